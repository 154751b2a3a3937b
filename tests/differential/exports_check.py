#!/usr/bin/python3
"""Holds the export rows that export_check (beside this script) prints against
an independent reading of the same files with Debian's pefile.

For every PE file under the given folders (by default Wine's DLLs and the
MinGW-w64 runtime), pefile gives the section headers and the export entry of
the file's own layout; the export fields and rows follow from the raw tables
by the program's model (program_model.py: one row per non-empty slot, ordinal
Base + i wrapping at 2^32, the name of the first ordinal-table entry holding
index i, names cut to their field with "..."). pefile's own export list, read
through its own RVA translation, is a second check: the rows must be the ones
it lists.

Exit status 0 when every file agrees, 1 on any mismatch.
"""

import argparse
import os
import subprocess
import sys

import pefile

import program_model
from cell_texts import name_text
from pe_files import files_under, starts_with_mz

DEFAULT_ROOTS = [
    "/usr/lib/x86_64-linux-gnu/wine",
    "/usr/lib/i386-linux-gnu/wine",
    "/usr/lib/wine",
    "/usr/lib/gcc/x86_64-w64-mingw32",
    "/usr/lib/gcc/i686-w64-mingw32",
    "/usr/x86_64-w64-mingw32",
    "/usr/i686-w64-mingw32",
    "/usr/share/wine",
]

# The tool runs with this character set; names are decoded with the same one.
CHARSET = "cp1252"


def shown_name(raw, field):
    """A name as export_check prints it: in code page 1252, cut to its field."""
    return name_text(raw, field, CHARSET)


def find_files(roots):
    """The files under the folders that start with "MZ" (links left out) and
    the roots that are files, each path once, in path order."""
    files = []
    for root in roots:
        if os.path.isfile(root):
            files.append(root)
            continue
        for path in files_under(root):
            if os.path.isfile(path) and not os.path.islink(path) and starts_with_mz(path):
                files.append(path)
    return sorted(set(files))


def pefile_list_disagreements(pe, rows):
    """Where pefile's own export list contradicts the rows; None when pefile
    gave up on the table (it then says so in its warnings)."""
    # pefile stops at 8,192 symbols by default; some real DLLs export more.
    pe.max_symbol_exports = 1 << 20
    pe.parse_data_directories(
        directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_EXPORT"]])
    if any("export" in w.lower() for w in pe.get_warnings()):
        return None
    if getattr(pe, "DIRECTORY_ENTRY_EXPORT", None) is None:
        return None
    listed = program_model.export_rows_of_pefile(pe, shown_name)
    if listed == rows:
        return []
    first = next((i for i, (a, b) in enumerate(zip(rows, listed)) if a != b),
                 min(len(rows), len(listed)))
    return ["%d rows, pefile's export list gives %d; first difference at %d: %s != pefile %s"
            % (len(rows), len(listed), first, rows[first] if first < len(rows) else None,
               listed[first] if first < len(listed) else None)]


def run_tool(tool, files):
    """The tool's FILE/FIELD/ROW lines, by path."""
    result = {}
    output = subprocess.run([tool, "--charset", "CP1252"] + files, check=True,
                            stdout=subprocess.PIPE).stdout.decode("utf-8")
    current = None
    for line in output.split("\n"):
        if not line:
            continue
        parts = line.split("\t")
        if parts[0] == "FILE":
            current = {"state": parts[2], "layout": parts[3], "fields": {}, "rows": []}
            result[parts[1]] = current
        elif parts[0] == "FIELD":
            current["fields"][parts[1]] = parts[2]
        elif parts[0] == "ROW":
            current["rows"].append(tuple(parts[1:4]))
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", required=True, help="the export_check executable")
    parser.add_argument("paths", nargs="*", help="files or folders (default: %s)"
                        % ", ".join(DEFAULT_ROOTS))
    args = parser.parse_args()

    files = find_files(args.paths or DEFAULT_ROOTS)
    if not files:
        print("exports check: no PE files found", file=sys.stderr)
        return 1
    shown = {}
    for start in range(0, len(files), 200):
        shown.update(run_tool(args.tool, files[start:start + 200]))

    counts = dict(files=0, with_exports=0, rows=0, named=0, pe32=0, pe32plus=0,
                  listed_by_pefile=0, skipped=0)
    failures = []
    for path in files:
        ours = shown.get(path)
        try:
            pe = pefile.PE(path, fast_load=True)
        except pefile.PEFormatError:
            if ours and ours["state"] not in ("not-pe", "unreadable", "no-exports"):
                failures.append("%s: pefile rejects it, the tool found exports" % path)
            continue
        counts["files"] += 1
        layout = "PE32+" if pe.OPTIONAL_HEADER.Magic == program_model.PE32_PLUS else "PE32"
        directory = pe.OPTIONAL_HEADER.DATA_DIRECTORY[0].VirtualAddress
        has_exports = directory != 0 and pe.get_section_by_rva(directory) is not None
        if ours is None or ours["layout"] != layout:
            failures.append("%s: layout %s, tool says %s" % (path, layout, ours and ours["layout"]))
            continue
        if ours["state"] != ("exports" if has_exports else "no-exports"):
            failures.append("%s: pefile %s exports, tool says %s"
                            % (path, "finds" if has_exports else "finds no", ours["state"]))
            continue
        if not has_exports:
            continue
        with open(path, "rb") as f:
            data = f.read()
        raw = program_model.export_directory(pe, data, directory)
        if raw is None:
            counts["skipped"] += 1
            print("skipped %s: pefile finds exports the program's rule does not" % path)
            continue
        fields = program_model.export_fields(pe, data, raw, shown_name)
        rows = program_model.export_rows(pe, data, raw, shown_name)
        counts["with_exports"] += 1
        counts["pe32plus" if layout == "PE32+" else "pe32"] += 1
        counts["rows"] += len(rows)
        counts["named"] += sum(1 for row in rows if row[2] != "-")
        if ours["fields"] != fields:
            for field, text in fields.items():
                if ours["fields"].get(field) != text:
                    failures.append("%s: %s is %r, the model gives %r"
                                    % (path, field, ours["fields"].get(field), text))
        ours_rows = [list(row) for row in ours["rows"]]
        if ours_rows != rows:
            mismatches = [(k, a, b) for k, (a, b) in enumerate(zip(ours_rows, rows)) if a != b]
            failures.append("%s: %d rows, the model gives %d; first differences: %s"
                            % (path, len(ours_rows), len(rows), mismatches[:3]))
            continue
        problems = pefile_list_disagreements(pe, rows)
        if problems is None:
            continue
        counts["listed_by_pefile"] += 1
        failures.extend("%s: %s" % (path, problem) for problem in problems[:5])

    print("exports check: %(files)d PE files read, %(with_exports)d with exports "
          "(%(pe32)d PE32, %(pe32plus)d PE32+), %(rows)d rows compared (%(named)d named); "
          "%(listed_by_pefile)d files also held against pefile's own export list; "
          "%(skipped)d skipped" % counts)
    for failure in failures:
        print("MISMATCH " + failure)
    if failures:
        print("exports check: %d mismatches" % len(failures), file=sys.stderr)
        return 1
    if counts["with_exports"] == 0:
        print("exports check: no file with exports was compared", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
