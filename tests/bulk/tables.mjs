// Runs SQL statements in turn with the DuckDB that tests/bulk pins and
// writes the rows of each statement that gives rows as sql.mjs does (a line
// of column names, then the rows, tab-separated), one table after another,
// each followed by an empty line.
//   node tests/bulk/tables.mjs "CREATE TABLE ..." "SELECT ..." "SELECT ..."
import { DuckDBInstance } from '@duckdb/node-api';

if (process.argv.length < 3) {
  console.error('usage: node tables.mjs SQL...');
  process.exit(64);
}
const connection = await (await DuckDBInstance.create(':memory:')).connect();
const text = (value) => (value === null ? 'NULL' : typeof value === 'object' ? JSON.stringify(value) : String(value));
const out = [];
for (const sql of process.argv.slice(2)) {
  let result;
  try {
    result = await connection.runAndReadAll(sql);
  } catch (error) {
    console.error('tables.mjs: ' + error.message);
    process.exit(1);
  }
  if (/^\s*(CREATE|COPY)\b/i.test(sql)) continue;
  out.push(result.columnNames().join('\t'));
  for (const row of result.getRowsJson()) out.push(row.map(text).join('\t'));
  out.push('');
}
process.stdout.write(out.join('\n') + (out.length ? '\n' : ''));
