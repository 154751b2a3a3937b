#!/usr/bin/python3
"""Holds the export rows that export_check (beside this script) prints against
an independent reading of the same files with Debian's pefile.

For every PE file under the given folders (by default Wine's DLLs and the
MinGW-w64 runtime), pefile locates the export directory and reads the raw
address, name and ordinal tables through its own RVA translation; this script
forms the rows from those raw values by the program's rule (one row per
non-empty slot, ordinal Base + i wrapping at 2^32, the name of the first
ordinal-table entry holding index i, names cut to their field with "...").
pefile's own export list is a second check: every function it lists must be a
row with the same RVA, and a named row must carry one of the names pefile
gives that ordinal.

Exit status 0 when every file agrees, 1 on any mismatch.
"""

import argparse
import os
import struct
import subprocess
import sys

import pefile

from cell_texts import fit, hex4, hex8, name_text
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

FUNCTION_NAME_UNITS = 100
MODULE_NAME_UNITS = 16
# The tool runs with this character set; names are decoded with the same one.
CHARSET = "cp1252"


def scan_limit(units):
    """Bytes enough to fill a field of `units` (as the program reads them)."""
    return 4 * units + 8


def name_at(pe, rva, units):
    """The name at `rva` as its field shows it; "-" when the RVA leads into no
    section."""
    if rva is None or pe.get_section_by_rva(rva) is None:
        return "-"
    return name_text(pe.get_string_at_rva(rva, scan_limit(units)), units, CHARSET)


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


class Expected:
    """The texts the program's rule gives from pefile's reading of a file."""

    def __init__(self):
        self.fields = {}
        self.rows = []
        self.unreadable = None  # why pefile could not read what the rule needs


DIRECTORY_FORMAT = "<IIHHIIIIIII"
DIRECTORY_NAMES = [
    "Characteristics", "TimeDateStamp", "MajorVersion", "MinorVersion", "Name", "Base",
    "NumberOfFunctions", "NumberOfNames", "AddressOfFunctions", "AddressOfNames",
    "AddressOfNameOrdinals",
]


def expected_from_raw_tables(pe, directory_rva):
    exp = Expected()
    raw = pe.get_data(directory_rva, 40)
    if len(raw) < 40:
        exp.unreadable = "export directory"
        return exp
    d = dict(zip(DIRECTORY_NAMES, struct.unpack(DIRECTORY_FORMAT, raw)))
    for field in ["Characteristics", "TimeDateStamp", "Base", "Name", "NumberOfFunctions",
                  "NumberOfNames", "AddressOfFunctions", "AddressOfNames",
                  "AddressOfNameOrdinals"]:
        exp.fields[field] = hex8(d[field])
    exp.fields["ModuleName"] = name_at(pe, d["Name"], MODULE_NAME_UNITS)

    if d["NumberOfFunctions"] == 0 or pe.get_section_by_rva(d["AddressOfFunctions"]) is None:
        return exp
    named = (pe.get_section_by_rva(d["AddressOfNames"]) is not None
             and pe.get_section_by_rva(d["AddressOfNameOrdinals"]) is not None)
    first = {}
    for j in range(d["NumberOfNames"] if named else 0):
        ordinal = pe.get_word_at_rva(d["AddressOfNameOrdinals"] + 2 * j)
        if ordinal is None:
            exp.unreadable = "ordinal table entry %d" % j
            return exp
        first.setdefault(ordinal, j)
    for i in range(d["NumberOfFunctions"]):
        rva = pe.get_dword_at_rva(d["AddressOfFunctions"] + 4 * i)
        if rva is None:
            exp.unreadable = "address table entry %d" % i
            return exp
        if rva == 0:
            continue
        name = "-"
        if i in first:
            name_rva = pe.get_dword_at_rva(d["AddressOfNames"] + 4 * first[i])
            name = name_at(pe, name_rva, FUNCTION_NAME_UNITS)
        exp.rows.append((hex4(d["Base"] + i), hex8(rva), name))
    return exp


def pefile_list_disagreements(pe, rows):
    """Where pefile's own export list contradicts the rows; None when pefile
    gave up on the table (it then says so in its warnings)."""
    # pefile stops at 8,192 symbols by default; some real DLLs export more.
    pe.max_symbol_exports = 1 << 20
    pe.parse_data_directories(
        directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_EXPORT"]])
    if any("export" in w.lower() for w in pe.get_warnings()):
        return None
    entry = getattr(pe, "DIRECTORY_ENTRY_EXPORT", None)
    if entry is None:
        return None
    by_ordinal = {ordinal: (rva, name) for ordinal, rva, name in rows}
    names = {}
    problems = []
    for symbol in entry.symbols:
        ordinal = hex4(symbol.ordinal)
        if ordinal not in by_ordinal:
            problems.append("pefile lists ordinal %s, no row has it" % ordinal)
            continue
        if by_ordinal[ordinal][0] != hex8(symbol.address):
            problems.append("ordinal %s: pefile RVA %08X, row %s"
                            % (ordinal, symbol.address, by_ordinal[ordinal][0]))
        if symbol.name is not None:
            names.setdefault(ordinal, set()).add(
                fit(symbol.name.decode(CHARSET, "replace"), FUNCTION_NAME_UNITS))
    for ordinal, (rva, name) in by_ordinal.items():
        if name == "-" and ordinal in names:
            problems.append("ordinal %s: row unnamed, pefile names it %s"
                            % (ordinal, sorted(names[ordinal])))
        elif name != "-" and name not in names.get(ordinal, set()):
            problems.append("ordinal %s: row name %r not among pefile's %s"
                            % (ordinal, name, sorted(names.get(ordinal, set()))))
    if len({hex4(s.ordinal) for s in entry.symbols}) != len(by_ordinal):
        problems.append("pefile lists %d functions, the rows are %d"
                        % (len(entry.symbols), len(by_ordinal)))
    return problems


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
        layout = "PE32+" if pe.OPTIONAL_HEADER.Magic == 0x20B else "PE32"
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
        expected = expected_from_raw_tables(pe, directory)
        if expected.unreadable:
            counts["skipped"] += 1
            print("skipped %s: pefile cannot read its %s" % (path, expected.unreadable))
            continue
        counts["with_exports"] += 1
        counts["pe32plus" if layout == "PE32+" else "pe32"] += 1
        counts["rows"] += len(expected.rows)
        counts["named"] += sum(1 for row in expected.rows if row[2] != "-")
        if ours["fields"] != expected.fields:
            for field, text in expected.fields.items():
                if ours["fields"].get(field) != text:
                    failures.append("%s: %s is %r, pefile gives %r"
                                    % (path, field, ours["fields"].get(field), text))
        if ours["rows"] != expected.rows:
            mismatches = [(k, a, b) for k, (a, b) in
                          enumerate(zip(ours["rows"], expected.rows)) if a != b]
            failures.append("%s: %d rows, pefile's tables give %d; first differences: %s"
                            % (path, len(ours["rows"]), len(expected.rows), mismatches[:3]))
            continue
        problems = pefile_list_disagreements(pe, expected.rows)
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
