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

from cell_texts import escaped, hex8, name_text
from pe_files import find_pe_files

BATCH = 200
# The section name's field, in UTF-16 units with the terminator.
SECTION_NAME_FIELD = 9


def expected_rows(path, data, pe):
    """The lines rows_check should print for one file, from pefile's reading."""
    lines = []
    for i, section in enumerate(pe.sections):
        name = escaped(name_text(section.Name, SECTION_NAME_FIELD, "ascii"),
                       backslash="\\\\", delete_too=True)
        lines.append("\t".join([
            "section", str(i), name, hex8(section.VirtualAddress),
            hex8(section.Misc_VirtualSize), hex8(section.PointerToRawData),
            hex8(section.SizeOfRawData), hex8(section.Characteristics)]))

    optional = pe.OPTIONAL_HEADER
    start = optional.get_file_offset()
    has_optional = start + 96 <= len(data)
    lines.append("optional_header\t%d" % has_optional)

    directory = list(optional.DATA_DIRECTORY)
    if optional.Magic == 0x10B:
        pairs = [(d.VirtualAddress, d.Size) for d in directory]
    elif optional.Magic == 0x20B:
        pairs = [(optional.SizeOfHeapCommit & 0xFFFFFFFF, optional.SizeOfHeapCommit >> 32),
                 (optional.LoaderFlags, optional.NumberOfRvaAndSizes)]
        pairs += [(d.VirtualAddress, d.Size) for d in directory]
    else:
        pairs = []
    values = [value for pair in pairs[:16] for value in pair]
    texts = []
    for index in range(32):
        offset = start + 96 + 4 * index
        if not has_optional or offset + 4 > len(data):
            texts.append("")
        elif index < len(values):
            texts.append(hex8(values[index]))
        else:
            # Entries past pefile's NumberOfRvaAndSizes: the bytes at their place.
            texts.append(hex8(int.from_bytes(data[offset:offset + 4], "little")))
    for i in range(16):
        lines.append("data_directory\t%d\t%s\t%s" % (i, texts[2 * i], texts[2 * i + 1]))

    def leads_into_section(text):
        if text == "" or int(text, 16) == 0:
            return 0
        rva = int(text, 16)
        for section in pe.sections:
            if section.VirtualAddress <= rva < section.VirtualAddress + section.SizeOfRawData:
                return int(section.PointerToRawData + (rva - section.VirtualAddress) < len(data))
        return 0

    lines.append("export_table\t%d" % leads_into_section(texts[0]))
    lines.append("import_table\t%d" % leads_into_section(texts[2]))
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
        kinds["PE32" if magic == 0x10B else "PE32+" if magic == 0x20B else "other"] += 1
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
