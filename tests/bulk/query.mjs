// Reads marrowby-dump's JSON Lines with DuckDB and writes, as one JSON object
// on standard output, what the bulk check compares: every line's file and
// status, and the ten functions imported most often.
//   node query.mjs DUMP.jsonl
import { DuckDBInstance } from '@duckdb/node-api';

const path = process.argv[2];
if (!path) {
  console.error('usage: node query.mjs DUMP.jsonl');
  process.exit(64);
}
const quoted = "'" + path.replaceAll("'", "''") + "'";

// Only the members the queries read, so that a line's other members cost no
// schema guessing; a member a line lacks (imports of a failed file) is NULL.
// A line can be tens of megabytes (a DLL with a long list of exports): the
// limit on one object is lifted for DuckDB versions that would stop at one.
const view = `CREATE VIEW dump AS
SELECT * FROM read_json(${quoted},
    format = 'newline_delimited',
    maximum_object_size = 1073741824,
    columns = {file: 'VARCHAR', status: 'INTEGER', error: 'VARCHAR', reason: 'VARCHAR',
               imports: 'STRUCT(modules VARCHAR[][], thunks VARCHAR[][][])'})`;

// One row per file named in the lines (a file named twice shows lines = 2).
const filesSql = `SELECT file, count(*) AS lines, min(status) AS status,
       min(error) AS error, min(reason) AS reason
FROM dump
GROUP BY file
ORDER BY file`;

// A thunk row is [thunk RVA, value, hint, name]. A function imported by name
// is a row whose hint is a number: not "Ord:" (by ordinal, the name column
// holds the ordinal), not "MemAddr:" (the value is an address) and not "-"
// (the hint lies outside the file); rows with an empty name are left out.
const topSql = `WITH thunk AS (
    SELECT unnest(flatten(imports.thunks)) AS row
    FROM dump
    WHERE status = 0)
SELECT row[4] AS function, count(*) AS imports
FROM thunk
WHERE row[3] NOT IN ('-', 'Ord:', 'MemAddr:') AND row[4] <> ''
GROUP BY function
ORDER BY imports DESC, function
LIMIT 10`;

const namedSql = `SELECT count(*) AS thunk_rows,
       count(*) FILTER (WHERE row[3] NOT IN ('-', 'Ord:', 'MemAddr:') AND row[4] <> '') AS named
FROM (SELECT unnest(flatten(imports.thunks)) AS row FROM dump WHERE status = 0)`;

const instance = await DuckDBInstance.create(':memory:');
const connection = await instance.connect();
await connection.run(view);
const rows = async (sql) => (await connection.runAndReadAll(sql)).getRowObjectsJson();
const result = {
  duckdb: (await rows('SELECT version() AS version'))[0].version,
  sql: { view, files: filesSql, top: topSql, named: namedSql },
  files: await rows(filesSql),
  top: await rows(topSql),
  named: (await rows(namedSql))[0],
};
process.stdout.write(JSON.stringify(result) + '\n');
