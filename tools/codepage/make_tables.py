#!/usr/bin/env python3
"""Makes the tables by which the native build converts names in a chosen
Windows code page exactly as Windows' MultiByteToWideChar does, in two steps:

    make_tables.py RECORDS_FOLDER TABLES.txt    # from Wine's records
    make_tables.py --source TABLES.txt OUT.cpp  # the C++ the build compiles

The source is MultiByteToWideChar itself, as Wine runs it on this machine:
tests/codepage/record_code_pages (the Windows build) writes, for every code
page --codepage accepts, what the program's own AnsiToUtf16 gives for every
single byte, every two-byte sequence and further strings (cp<N>.bin, format in
tests/codepage/code_page_inputs.h). From those the first step takes, per code
page, the character of each byte, which bytes lead a two-byte character, and
the character of each lead byte followed by each byte; it checks that these
tables give every recorded result, longer strings included, and stops without
writing when one does not. UTF-8 (65001) needs no table. It writes them in a
compact text form, committed as views/generated/codepage_tables.txt (the
format is at the top of that file). The second step, run by the native build,
writes that text out as the C++ arrays of views/ansi_text_tables_posix.h.

    tools/codepage/make_tables.sh    # records under Wine, then the first step
"""
import struct
import sys
from pathlib import Path

NOT_A_TRAIL_BYTE = 0xFFFF  # the lead byte alone, then the byte as itself
NO_TABLE = {65001}  # converted by rule in views/ansi_text_posix.cpp
LINE_WIDTH = 100

TABLES_HEADER = """\
# Made by tools/codepage/make_tables.py from what Wine's MultiByteToWideChar
# gives for every single byte and two-byte sequence (docs/code_pages.md).
# Do not edit: run tools/codepage/make_tables.sh. The native build writes the
# C++ tables from it (make_tables.py --source).
#
# "codepage N" starts a code page; "single" is followed by the UTF-16 unit of
# each of its 256 bytes alone; "lead XX", for each byte XX that leads a
# two-byte character, by the unit of XX followed by each of the 256 bytes
# (FFFF: that byte does not trail XX). Units are hexadecimal; "X+N" is X and
# the N units after it counting up, "X*N" is X N times.
"""


def read_records(path):
    data = path.read_bytes()
    at, records = 0, []
    while at < len(data):
        count = data[at]
        at += 1
        given = data[at:at + count]
        at += count
        (units,) = struct.unpack_from("<H", data, at)
        at += 2
        records.append((given, struct.unpack_from("<%dH" % units, data, at)))
        at += 2 * units
    return records


def derive(code_page, records):
    single = []
    for byte in range(256):
        given, units = records[byte]
        assert given == bytes([byte]) and len(units) == 1, (code_page, byte, units)
        assert units[0] != NOT_A_TRAIL_BYTE, (code_page, byte)
        single.append(units[0])
    pairs = {}
    for lead in range(256):
        row = [records[256 + lead * 256 + trail][1] for trail in range(256)]
        if all(row[t] == (single[lead], single[t]) for t in range(256)):
            continue
        entries = []
        for trail, units in enumerate(row):
            if len(units) == 1:
                assert units[0] != NOT_A_TRAIL_BYTE, (code_page, lead, trail)
                entries.append(units[0])
            elif units == (single[lead], single[trail]):
                entries.append(NOT_A_TRAIL_BYTE)
            else:
                sys.exit("code page %d: %02X %02X gives %s, which no table holds"
                         % (code_page, lead, trail, units))
        pairs[lead] = entries
    return single, pairs


def convert(single, pairs, given):
    units, at = [], 0
    while at < len(given):
        byte = given[at]
        if byte in pairs and at + 1 < len(given):
            unit = pairs[byte][given[at + 1]]
            if unit != NOT_A_TRAIL_BYTE:
                units.append(unit)
                at += 2
                continue
        units.append(single[byte])
        at += 1
    return tuple(units)


def tables_from_records(folder):
    """[(code page, single, pairs)] from the recorder's files, checked
    against every record."""
    files = sorted(folder.glob("cp*.bin"), key=lambda p: int(p.stem[2:]))
    tables = []
    for path in files:
        code_page = int(path.stem[2:])
        if code_page in NO_TABLE:
            continue
        records = read_records(path)
        single, pairs = derive(code_page, records)
        # The single bytes and pairs give the tables; the longer strings test them.
        for given, units in records[256 + 65536:]:
            if convert(single, pairs, given) != units:
                sys.exit("code page %d: the tables do not give %s for %s"
                         % (code_page, units, given.hex(" ")))
        assert len(pairs) < 256
        tables.append((code_page, single, pairs))
        print("code page %d: %d lead bytes, %d records match" % (code_page, len(pairs),
                                                                 len(records)))
    return tables


# ---- The committed text ------------------------------------------------------


def tokens(units):
    """The units as runs: "X*N" for N equal units, "X+N" for X and the N after
    it counting up, else "X"."""
    out, at = [], 0
    while at < len(units):
        end = at
        while end + 1 < len(units) and units[end + 1] == units[at]:
            end += 1
        if end > at:
            out.append("%X*%d" % (units[at], end - at + 1))
        else:
            while end + 1 < len(units) and units[end + 1] == units[end] + 1:
                end += 1
            out.append("%X" % units[at] if end == at else "%X+%d" % (units[at], end - at))
        at = end + 1
    return out


def wrapped(head, units):
    lines, line = [], head
    for token in tokens(units):
        if len(line) + 1 + len(token) > LINE_WIDTH:
            lines.append(line)
            line = " " + token
        else:
            line += " " + token
    lines.append(line)
    return lines


def write_text(tables, path):
    lines = TABLES_HEADER.splitlines()
    for code_page, single, pairs in tables:
        lines += ["", "codepage %d" % code_page] + wrapped("single", single)
        for lead in sorted(pairs):
            lines += wrapped("lead %02X" % lead, pairs[lead])
    path.write_text("\n".join(lines) + "\n")


def read_text(path):
    """The tables of a file write_text made: [(code page, single, pairs)]."""
    tables, units = [], None
    words = []
    for line in path.read_text().splitlines():
        if not line.startswith("#"):
            words += line.split()
    at = 0
    while at < len(words):
        word = words[at]
        at += 1
        if word == "codepage":
            tables.append((int(words[at]), [], {}))
            at += 1
        elif word == "single":
            units = tables[-1][1]
        elif word == "lead":
            units = tables[-1][2].setdefault(int(words[at], 16), [])
            at += 1
        elif "*" in word:
            unit, count = word.split("*")
            units += [int(unit, 16)] * int(count)
        elif "+" in word:
            unit, more = word.split("+")
            units += range(int(unit, 16), int(unit, 16) + int(more) + 1)
        else:
            units.append(int(word, 16))
    for code_page, single, pairs in tables:
        assert len(single) == 256, code_page
        assert all(len(row) == 256 for row in pairs.values()), code_page
    return tables


# ---- The C++ the build compiles ------------------------------------------------


def array(kind, name, values):
    lines = ["constexpr %s %s[%d] = {" % (kind, name, len(values))]
    for start in range(0, len(values), 12):
        lines.append("    " + " ".join("0x%04X," % v for v in values[start:start + 12]))
    lines.append("};")
    return lines


def write_source(tables, output):
    out = [
        "// Written by the build from views/generated/codepage_tables.txt",
        "// (tools/codepage/make_tables.py --source): not in the repository.",
        "// clang-format off",
        '#include "views/ansi_text_tables_posix.h"',
        "",
        "namespace {",
        "",
    ]
    entries = []
    for code_page, single, pairs in tables:
        out += array("char16_t", "kSingle%d" % code_page, single)
        lead_row, pair_units = "nullptr", "nullptr"
        if pairs:
            rows = [0] * 256
            flat = []
            for number, lead in enumerate(sorted(pairs)):
                rows[lead] = number + 1
                flat += pairs[lead]
            out += array("uint8_t", "kLeadRow%d" % code_page, rows)
            out += array("char16_t", "kPairs%d" % code_page, flat)
            lead_row, pair_units = "kLeadRow%d" % code_page, "kPairs%d" % code_page
        out.append("")
        entries.append("    {%d, kSingle%d, %s, %s}," % (code_page, code_page, lead_row,
                                                          pair_units))
    out += ["}  // namespace", "", "const CodePageTable kCodePageTables[] = {"]
    out += entries
    out += ["};", "const size_t kCodePageTableCount = %d;" % len(entries), ""]
    output.write_text("\n".join(out))


def main():
    args = sys.argv[1:]
    if len(args) == 3 and args[0] == "--source":
        write_source(read_text(Path(args[1])), Path(args[2]))
    elif len(args) == 2:
        tables = tables_from_records(Path(args[0]))
        output = Path(args[1])
        write_text(tables, output)
        if read_text(output) != tables:
            sys.exit("%s does not read back as the tables it was made from" % output)
    else:
        sys.exit("usage: make_tables.py RECORDS_FOLDER TABLES.txt\n"
                 "       make_tables.py --source TABLES.txt OUTPUT.cpp")


main()
