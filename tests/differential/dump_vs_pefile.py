#!/usr/bin/python3
"""Compares the JSON of marrowby-dump with python3-pefile's independent reading
of every PE file found on this machine.

    dump_vs_pefile.py --dump build/native/app/marrowby-dump/marrowby-dump [PATH...]

PATHs are files or folders searched for files that start with "MZ"; without
any, the usual places of Wine, MinGW, pyenv, Google Cloud SDK and /usr/share
are searched. Run with Debian's /usr/bin/python3 (it has python3-pefile).

What the program shows follows from its reading rules, so the comparison
models them on top of pefile's reading of the raw structures:
  - file header: seven fields; optional header: eleven fields read at their
    PE32 offsets (for PE32+ the fields at offsets 24 and 28 are the low and
    high halves of ImageBase);
  - sections: every header pefile reads, the name up to its first zero byte;
  - data directory: the 16 pairs at offset 96 of the optional header (for
    PE32+ these are SizeOfHeapCommit, LoaderFlags and NumberOfRvaAndSizes,
    then pefile's entries 0 to 13);
  - whether entries 0 and 1 lead into a section: the first section in table
    order with VirtualAddress <= rva < VirtualAddress + SizeOfRawData, and the
    place it gives inside the file; "exports"/"imports" are null otherwise;
  - exports (PE32): one row per non-zero address-table slot in index order,
    ordinal Base + index, its RVA, and the name of the first name-table entry
    whose ordinal-table entry holds the index, or "-". For PE32+ the export
    entry is SizeOfHeapCommit, and what lies there is no table pefile would
    read: its nine fields and rows are modelled from the raw bytes, with
    pefile's section table for the RVAs;
  - imports (PE32 only, since thunks are read as 32-bit entries): module names
    and descriptor fields, and per thunk its RVA, value, hint and name or
    "Ord:" ordinal.
Names are cut as the windows cut them: a name longer than its field of N
units shows N - 2 units and "…". Exits 1 on any difference or when no file
was compared.
"""

import argparse
import codecs
import json
import os
import subprocess
import sys
from collections import Counter
from concurrent.futures import ProcessPoolExecutor

import pefile

import program_model
from cell_texts import hex4, hex8, name_text
from pe_files import find_pe_files

DEFAULT_ROOTS = [
    "/usr/lib/x86_64-linux-gnu/wine",
    "/usr/lib/i386-linux-gnu/wine",
    "/usr/lib/wine",
    "/usr/i686-w64-mingw32",
    "/usr/x86_64-w64-mingw32",
    "/usr/lib/gcc/x86_64-w64-mingw32",
    "/usr/lib/gcc/i686-w64-mingw32",
    "/usr/lib/google-cloud-sdk",
    "/usr/lib/perf-core",
    "/usr/share",
    "/root/.pyenv",
    "/opt",
]

codecs.register_error("per_byte", lambda e: ("\ufffd" * (e.end - e.start), e.end))


def utf8_name(raw, field):
    """A name read from the file as the dump shows it: in UTF-8 (the dump runs
    in a UTF-8 locale), one U+FFFD per byte that forms no character."""
    return name_text(raw, field, "utf-8", "per_byte")


class Comparison:
    def __init__(self):
        self.rows = Counter()
        self.notes = Counter()
        self.mismatches = []

    def check(self, path, what, got, expected, kind):
        self.rows[kind] += 1
        if got != expected:
            self.mismatches.append("%s: %s: dump %r, pefile %r" % (path, what, got, expected))


def compare_headers(c, path, pe, dump):
    fh = pe.FILE_HEADER
    expected = {
        "Machine": hex4(fh.Machine), "NumberOfSections": hex4(fh.NumberOfSections),
        "TimeDateStamp": hex8(fh.TimeDateStamp),
        "PointerToSymbolTable": hex8(fh.PointerToSymbolTable),
        "NumberOfSymbols": hex8(fh.NumberOfSymbols),
        "SizeOfOptionalHeader": hex4(fh.SizeOfOptionalHeader),
        "Characteristics": hex4(fh.Characteristics),
    }
    c.check(path, "file_header", dump["file_header"], expected, "header fields")
    oh = pe.OPTIONAL_HEADER
    if oh.Magic == program_model.PE32_PLUS:
        base_of_data, image_base = oh.ImageBase & 0xFFFFFFFF, oh.ImageBase >> 32
    else:
        base_of_data, image_base = oh.BaseOfData, oh.ImageBase
    expected = {
        "AddressOfEntryPoint": hex8(oh.AddressOfEntryPoint), "ImageBase": hex8(image_base),
        "BaseOfCode": hex8(oh.BaseOfCode), "BaseOfData": hex8(base_of_data),
        "SizeOfImage": hex8(oh.SizeOfImage), "SizeOfHeaders": hex8(oh.SizeOfHeaders),
        "SectionAlignment": hex8(oh.SectionAlignment), "FileAlignment": hex8(oh.FileAlignment),
        "Subsystem": "%08X" % oh.Subsystem, "CheckSum": "%04X" % oh.CheckSum,
        "DllCharacteristics": hex4(oh.DllCharacteristics),
    }
    c.check(path, "optional_header", dump["optional_header"], expected, "header fields")


def compare_sections(c, path, pe, dump):
    got = dump["sections"]
    expected_rows = program_model.section_rows(pe, utf8_name)
    c.check(path, "section count", len(got), len(expected_rows), "section rows")
    for i, (row, expected) in enumerate(zip(got, expected_rows)):
        c.check(path, "section %d" % i, row, expected, "section rows")


def compare_exports(c, path, pe, data, dump, entry_rva):
    raw = program_model.export_directory(pe, data, entry_rva)
    got = dump["exports"]
    c.check(path, "exports present", got is not None, raw is not None, "table presence")
    if got is None or raw is None:
        return
    header = dict(got["header"])
    expected = program_model.export_fields(pe, data, raw, utf8_name)
    module_name = expected.pop("ModuleName")
    c.check(path, "export directory", {k: v for k, v in header.items() if k != "ModuleName"},
            expected, "export fields")
    c.check(path, "export module name", header.get("ModuleName"), module_name, "export fields")
    if pe.OPTIONAL_HEADER.Magic == program_model.PE32:
        if not hasattr(pe, "DIRECTORY_ENTRY_EXPORT"):
            c.notes["export tables pefile could not read"] += 1
            return
        expected_rows = program_model.export_rows_of_pefile(pe, utf8_name)
        kind = "export rows"
    else:
        # What lies at SizeOfHeapCommit is no export table that pefile would
        # accept; the rows follow from the raw tables there.
        expected_rows = program_model.export_rows(pe, data, raw, utf8_name)
        kind = "export rows read from other data (PE32+)"
    c.check(path, "export row count", len(got["functions"]), len(expected_rows), kind)
    for i, (row, expected) in enumerate(zip(got["functions"], expected_rows)):
        c.check(path, "export row %d" % i, row, expected, kind)


def compare_imports(c, path, pe, data, dump, entry_rva):
    present = program_model.leads_into_section(pe, data, entry_rva)
    got = dump["imports"]
    c.check(path, "imports present", got is not None, present, "table presence")
    if got is None or not present or pe.OPTIONAL_HEADER.Magic != program_model.PE32:
        return
    if not hasattr(pe, "DIRECTORY_ENTRY_IMPORT"):
        c.notes["import tables pefile could not read"] += 1
        return
    table = program_model.translate(pe, data, entry_rva)
    modules, thunk_lists = got["modules"], got["thunks"]
    c.check(path, "thunk list count", len(thunk_lists), len(modules), "import modules")
    listed = set()
    for entry in pe.DIRECTORY_ENTRY_IMPORT:
        index = (entry.struct.get_file_offset() - table) // 20
        if index >= len(modules):
            # pefile goes on to the all-zero descriptor; the window stops at
            # the first zero FirstThunk.
            c.check(path, "descriptor %d FirstThunk" % index, 0, entry.struct.FirstThunk,
                    "import modules")
            continue
        listed.add(index)
        d = entry.struct
        expected = program_model.import_module_texts(pe, data, d, utf8_name)
        c.check(path, "module %d" % index, modules[index], expected, "import modules")
        array = d.OriginalFirstThunk or d.FirstThunk
        by_rva = {symbol.thunk_rva: symbol for symbol in entry.imports}
        rows = thunk_lists[index]
        c.check(path, "module %d thunk count" % index, len(rows), len(entry.imports),
                "thunk rows")
        for k, row in enumerate(rows):
            rva = array + 4 * k
            symbol = by_rva.get(rva)
            if symbol is None:
                c.check(path, "module %d thunk %08X" % (index, rva), row, None, "thunk rows")
                continue
            c.check(path, "module %d thunk %d" % (index, k), row,
                    program_model.thunk_texts(symbol, utf8_name), "thunk rows")
    for index in set(range(len(modules))) - listed:
        # pefile leaves out a module whose thunk array is empty.
        c.check(path, "module %d left out by pefile" % index, thunk_lists[index], [],
                "import modules")


def compare_file(c, dump_tool, path):
    env = dict(os.environ, LC_ALL="C.UTF-8")
    run = subprocess.run([dump_tool, "--json", path], capture_output=True, env=env)
    try:
        with open(path, "rb") as f:
            data = f.read()
        pe = pefile.PE(data=data, fast_load=True, max_symbol_exports=1 << 20)
    except (pefile.PEFormatError, OSError, ValueError) as error:
        if run.returncode == 2:
            c.notes["files neither reads as PE"] += 1
        else:
            c.notes["files pefile cannot read (%s)" % str(error)[:40]] += 1
        return False
    if run.returncode != 0:
        c.mismatches.append("%s: dump exit status %d: %s" % (path, run.returncode,
                                                              run.stderr.decode(errors="replace")))
        return False
    dump = json.loads(run.stdout)
    magic = pe.OPTIONAL_HEADER.Magic
    PE32, PE32_PLUS = program_model.PE32, program_model.PE32_PLUS
    if magic not in (PE32, PE32_PLUS):
        c.notes["files with an unknown Magic"] += 1
        return False
    if magic == PE32:
        pe.parse_data_directories(directories=[
            pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_EXPORT"],
            pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"]])
    c.notes["PE32 files" if magic == PE32 else "PE32+ files"] += 1

    compare_headers(c, path, pe, dump)
    compare_sections(c, path, pe, dump)
    pairs = program_model.directory_texts(pe, data)
    for i, pair in enumerate(pairs):
        c.check(path, "data directory %d" % i, dump["data_directory"][i], pair,
                "data directory pairs")
    export_rva = program_model.directory_rva(pairs, 0)
    import_rva = program_model.directory_rva(pairs, 1)
    compare_exports(c, path, pe, data, dump, export_rva)
    compare_imports(c, path, pe, data, dump, import_rva)
    return True


def compare_one(job):
    dump_tool, path = job
    c = Comparison()
    compared = compare_file(c, dump_tool, path)
    return compared, c


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dump", required=True, help="the marrowby-dump executable")
    parser.add_argument("paths", nargs="*", help="files or folders (default: the usual places)")
    args = parser.parse_args()

    files = find_pe_files(args.paths or DEFAULT_ROOTS)
    total = Comparison()
    compared = 0
    with ProcessPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
        for done, c in pool.map(compare_one, [(args.dump, path) for path in files], chunksize=8):
            compared += done
            total.rows.update(c.rows)
            total.notes.update(c.notes)
            total.mismatches.extend(c.mismatches)

    print("files starting with MZ: %d, compared: %d" % (len(files), compared))
    for note, count in sorted(total.notes.items()):
        print("  %s: %d" % (note, count))
    print("rows compared: %d" % sum(total.rows.values()))
    for kind, count in sorted(total.rows.items()):
        print("  %s: %d" % (kind, count))
    for mismatch in total.mismatches[:50]:
        print("MISMATCH " + mismatch)
    print("mismatches: %d" % len(total.mismatches))
    return 1 if total.mismatches or compared == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
