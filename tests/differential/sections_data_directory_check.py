#!/usr/bin/python3
"""Compares the section rows and data directory texts that Marrowby shows with
an independent reading of the same files by python3-pefile.

    sections_data_directory_check.py --tool build/native/tests/differential/rows_check PATH...

Each PATH is a PE file or a folder searched for them (files starting with "MZ"
that pefile reads as PE). Checked for every file:
  - one section row per header, in table order: the name up to its first zero
    byte, VirtualAddress, VirtualSize, PointerToRawData, SizeOfRawData and
    Characteristics as eight upper-case hex digits;
  - the 16 data-directory pairs read at offset 96 of the optional header: for
    PE32 these are pefile's DATA_DIRECTORY entries; for PE32+ they are
    SizeOfHeapCommit (low, high), LoaderFlags and NumberOfRvaAndSizes, then
    pefile's entries 0 to 13, since the program reads every optional header in
    its 32-bit layout;
  - whether entries 0 and 1 lead into a section (the first section in table
    order with VirtualAddress <= rva < VirtualAddress + SizeOfRawData, and the
    place it gives inside the file).
Exits 1 on any difference or when no file was compared.
"""

import argparse
import subprocess
import sys

import pefile

import program_model
from cell_texts import escaped, name_text
from pe_files import find_pe_files

BATCH = 200


def section_name(raw, field):
    """A section name as rows_check prints it."""
    return escaped(name_text(raw, field, "ascii"), backslash="\\\\", delete_too=True)


def expected_rows(path, data, pe):
    """The lines rows_check should print for one file, by the program's model."""
    lines = ["\t".join(["section", str(i)] + row)
             for i, row in enumerate(program_model.section_rows(pe, section_name))]
    lines.append("optional_header\t%d" % program_model.has_optional_header(pe, data))
    pairs = program_model.directory_texts(pe, data)
    for i, (rva, size) in enumerate(pairs):
        lines.append("data_directory\t%d\t%s\t%s" % (i, rva, size))
    for kind, index in (("export_table", 0), ("import_table", 1)):
        rva = program_model.directory_rva(pairs, index)
        lines.append("%s\t%d" % (kind, program_model.leads_into_section(pe, data, rva)))
    return lines


def run_tool(tool, paths):
    output = subprocess.run([tool] + paths, check=True, capture_output=True).stdout
    files = {}
    current = None
    for line in output.decode("utf-8").split("\n"):
        if line.startswith("file\t"):
            current = line[5:]
            files[current] = []
        elif line and current is not None:
            files[current].append(line)
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()

    readable = []
    kinds = {"PE32": 0, "PE32+": 0, "other": 0}
    skipped = 0
    for path in find_pe_files(args.paths, skip_links=False):
        try:
            with open(path, "rb") as f:
                data = f.read()
            pe = pefile.PE(data=data, fast_load=True)
        except pefile.PEFormatError:
            skipped += 1
            continue
        magic = pe.OPTIONAL_HEADER.Magic
        kinds["PE32" if magic == program_model.PE32 else
              "PE32+" if magic == program_model.PE32_PLUS else "other"] += 1
        readable.append((path, data, pe))

    mismatches = 0
    sections = values = 0
    for first in range(0, len(readable), BATCH):
        batch = readable[first:first + BATCH]
        shown = run_tool(args.tool, [path for path, _, _ in batch])
        for path, data, pe in batch:
            expected = expected_rows(path, data, pe)
            actual = shown.get(path, ["error\tno output"])
            if actual != expected:
                mismatches += 1
                print("MISMATCH %s" % path)
                for index in range(max(len(actual), len(expected))):
                    a = actual[index] if index < len(actual) else "(none)"
                    e = expected[index] if index < len(expected) else "(none)"
                    if a != e:
                        print("  shown:    %s\n  expected: %s" % (a, e))
                continue
            sections += sum(1 for line in actual if line.startswith("section\t"))
            values += 32

    print("files compared: %d (PE32 %d, PE32+ %d, other %d); not PE to pefile: %d"
          % (len(readable), kinds["PE32"], kinds["PE32+"], kinds["other"], skipped))
    print("section rows matched: %d; data-directory values matched: %d; files differing: %d"
          % (sections, values, mismatches))
    if not readable:
        print("no PE file found to compare", file=sys.stderr)
        return 1
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
