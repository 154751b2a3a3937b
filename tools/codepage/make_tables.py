#!/usr/bin/env python3
"""Makes views/ansi_text_tables_posix.cpp, the tables by which the native
build converts names in a chosen Windows code page exactly as Windows'
MultiByteToWideChar does.

The source is MultiByteToWideChar itself, as Wine runs it on this machine:
tests/codepage/record_code_pages (the Windows build) writes, for every code
page --codepage accepts, what the program's own AnsiToUtf16 gives for every
single byte, every two-byte sequence and further strings (cp<N>.bin, format in
tests/codepage/code_page_inputs.h). From those this script takes, per code
page, the character of each byte, which bytes lead a two-byte character, and
the character of each lead byte followed by each byte; it then checks that
these tables give every recorded result, longer strings included, and stops
without writing when one does not. UTF-8 (65001) needs no table.

    tools/codepage/make_tables.sh    # records under Wine, then runs this
"""
import struct
import sys
from pathlib import Path

NOT_A_TRAIL_BYTE = 0xFFFF  # the lead byte alone, then the byte as itself
NO_TABLE = {65001}  # converted by rule in views/ansi_text_posix.cpp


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


def array(kind, name, values):
    lines = ["constexpr %s %s[%d] = {" % (kind, name, len(values))]
    for start in range(0, len(values), 12):
        lines.append("    " + " ".join("0x%04X," % v for v in values[start:start + 12]))
    lines.append("};")
    return lines


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_tables.py RECORDS_FOLDER OUTPUT.cpp")
    folder, output = Path(sys.argv[1]), Path(sys.argv[2])
    files = sorted(folder.glob("cp*.bin"), key=lambda p: int(p.stem[2:]))
    out = [
        "// Made by tools/codepage/make_tables.py from what Wine's MultiByteToWideChar",
        "// gives for every single byte and two-byte sequence (docs/code_pages.md).",
        "// Do not edit: run tools/codepage/make_tables.sh.",
        "// clang-format off",
        '#include "views/ansi_text_tables_posix.h"',
        "",
        "namespace {",
        "",
    ]
    entries = []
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
        out += array("char16_t", "kSingle%d" % code_page, single)
        lead_row, pair_units = "nullptr", "nullptr"
        if pairs:
            assert len(pairs) < 256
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
        print("code page %d: %d lead bytes, %d records match" % (code_page, len(pairs),
                                                                 len(records)))
    out += ["}  // namespace", "", "const CodePageTable kCodePageTables[] = {"]
    out += entries
    out += ["};", "const size_t kCodePageTableCount = %d;" % len(entries), ""]
    output.write_text("\n".join(out))


main()
