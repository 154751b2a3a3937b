// Runs SQL with the DuckDB that tests/bulk pins, for a machine without the
// duckdb program: each argument is one statement; the rows of the last are
// written tab-separated under a line of column names.
//   node tests/bulk/sql.mjs "SELECT ... FROM read_json('dump.jsonl') ..."
import { DuckDBInstance } from '@duckdb/node-api';

if (process.argv.length < 3) {
  console.error('usage: node sql.mjs SQL...');
  process.exit(64);
}
const connection = await (await DuckDBInstance.create(':memory:')).connect();
let result;
try {
  for (const sql of process.argv.slice(2)) result = await connection.runAndReadAll(sql);
} catch (error) {
  console.error('sql.mjs: ' + error.message);
  process.exit(1);
}
const text = (value) => (value === null ? 'NULL' : typeof value === 'object' ? JSON.stringify(value) : String(value));
const lines = [result.columnNames().join('\t')];
for (const row of result.getRowsJson()) lines.push(row.map(text).join('\t'));
process.stdout.write(lines.join('\n') + '\n');
