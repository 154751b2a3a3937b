#!/usr/bin/python3
"""Checks the import window's rows against an independent PE reader.

Every PE file installed on this machine (under /usr, /opt and ~/.pyenv; not
scratch folders such as /tmp or work trees, where tests leave made-up files)
and a few PE32 images linked here with the MinGW binutils are read twice: by
import_check (the rows the window shows) and by Debian's python3-pefile.
For each import descriptor both must give the same six module texts, and for
PE32 images (Magic 0x10B) the same thunk rows: entry RVA, value, and hint and
name or ordinal. PE32+ images have 64-bit thunks, which the window reads as
32-bit words by design. The window also reads the optional header in its
PE32 layout, so in a PE32+ image it takes the import entry from where PE32+
keeps LoaderFlags and NumberOfRvaAndSizes: with LoaderFlags 0 it finds no
import table. For PE32+ images the check therefore only confirms that the
window finds a table exactly where the model does.

What the window should list comes from the one model of the program's reading
rules, program_model.py (the table, where its descriptors end, the thunk
array of each, the texts); this script only pairs it with pefile's reading
and counts the differences that pefile's own reading explains.

Names are compared as the window shows them: converted from code page 1252
and cut to their field (20 or 30 UTF-16 units with the terminator) as the
first N-2 units and "…".

Two readings of PE32 images differ on purpose; such differences are counted,
not failed:
- the window ends the descriptor table at the first zero FirstThunk, pefile
  at the first all-zero descriptor;
- pefile leaves out a descriptor that yields no imported symbols, the window
  lists it (with an empty thunk list).
- pefile stops reading thunks after MAX_IMPORT_SYMBOLS in all and says so in
  its warnings; rows after that point are not compared;
- when a non-zero OriginalFirstThunk does not translate, the window shows no
  thunks while pefile falls back to the FirstThunk array.
Any other difference fails the check. Exit status 0 when everything matched
and something was compared, 1 otherwise.
"""

import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

import pefile

import program_model
from cell_texts import escaped, name_text
from pe_files import files_under, pe_magic

PE_SUFFIXES = (
    ".exe", ".dll", ".sys", ".drv", ".ocx", ".cpl", ".acm", ".ax", ".efi",
    ".scr", ".tlb", ".ds", ".vxd", ".mui", ".com", ".msstyles",
)
CHARSET = "cp1252"
BATCH = 200


def shown_name(raw, field):
    """A name as the tool prints it: in code page 1252, cut to its field,
    escaped."""
    return escaped(name_text(raw, field, CHARSET))


# ---- Finding PE files --------------------------------------------------------


# Installed software only: files that tests write elsewhere are made-up on purpose.
DEFAULT_ROOTS = [r for r in ("/usr", "/opt", os.path.expanduser("~/.pyenv")) if os.path.isdir(r)]


def find_pe_files(roots):
    """The files with a PE signature and a name ending in one of PE_SUFFIXES
    under the folders (links and other file systems left out), in walk order."""
    found = []
    for root in roots:
        for path in files_under(root, same_device=True):
            if not os.path.basename(path).lower().endswith(PE_SUFFIXES):
                continue
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            if pe_magic(path) is not None:
                found.append(path)
    return found


# ---- PE32 samples linked here ------------------------------------------------

TOOL_PREFIX = "x86_64-w64-mingw32-"


def sample_modules():
    """(module name, [(function name, ordinal), ...], [ordinals imported by ordinal])"""
    lengths = [1, 18, 28, 29, 30, 31, 64, 200]
    long_names = [("N%d_" % n + "x" * n)[:n] if n > 3 else "F" * n for n in lengths]
    return [
        ("KERNEL32.dll", [("ExitProcess", 0x1A3), ("GetStdHandle", 2), ("WriteFile", 0x7FFF),
                          ("Sleep", 0xFFFF)], []),
        ("USER32.dll", [("MessageBoxA", 1)], [5, 1, 0xFFFF, 0x1234]),
        ("ABCDEFGHIJKLMNO.dll", [("OnlyOne", 9)], []),            # 19 units
        ("ABCDEFGHIJKLMNOP.dll", [], [3]),                          # 20 units
        ("A_rather_long_module_name_for_the_field.dll", [(n, i + 10) for i, n in
                                                         enumerate(long_names)], []),
        ("MANY.dll", [("Function%d" % i, i + 1) for i in range(3000)], list(range(3001, 3500))),
    ]


def link_samples(folder):
    """Links PE32 images with the MinGW binutils; returns their paths (none
    when the tools are missing)."""
    tools = [TOOL_PREFIX + t for t in ("as", "ld", "dlltool")]
    if not all(shutil.which(t) for t in tools):
        return []
    script = os.path.join(folder, "i386pe.x")
    # The x86-64 binutils can emit PE32 but ship only the PE32+ linker script.
    with open("/usr/x86_64-w64-mingw32/lib/ldscripts/i386pep.x") as f:
        text = f.read().replace("OUTPUT_FORMAT(pei-x86-64)", "OUTPUT_FORMAT(pei-i386)")
    with open(script, "w") as f:
        f.write("\n".join(l for l in text.splitlines() if not l.startswith("SEARCH_DIR")))
    modules = sample_modules()
    libraries = []
    refs = []
    for index, (module, named, ordinals) in enumerate(modules):
        definition = os.path.join(folder, "m%d.def" % index)
        with open(definition, "w") as f:
            f.write("LIBRARY %s\nEXPORTS\n" % module)
            for name, ordinal in named:
                f.write("%s @%d\n" % (name, ordinal))
                refs.append(name)
            for ordinal in ordinals:
                f.write("Ord%d_%d @%d NONAME\n" % (index, ordinal, ordinal))
                refs.append("Ord%d_%d" % (index, ordinal))
        library = os.path.join(folder, "libm%d.a" % index)
        subprocess.run([TOOL_PREFIX + "dlltool", "-m", "i386", "--as-flags=--32", "-d",
                        definition, "-l", library], check=True, cwd=folder)
        libraries.append(library)
    samples = []
    # One image with every module, and one whose imports come in another order
    # and without the biggest module.
    for variant, chosen in (("all", refs), ("some", [r for r in reversed(refs)
                                                      if not r.startswith("Function")])):
        source = os.path.join(folder, "%s.s" % variant)
        with open(source, "w") as f:
            f.write(".text\n.globl _start\n_start:\n  ret\n.data\n")
            for ref in chosen:
                f.write("  .long __imp__%s\n" % ref)
        obj = source[:-2] + ".o"
        image = os.path.join(folder, "sample_%s.exe" % variant)
        subprocess.run([TOOL_PREFIX + "as", "--32", "-o", obj, source], check=True)
        subprocess.run([TOOL_PREFIX + "ld", "-m", "i386pe", "-T", script, "-e", "_start",
                        "-o", image, obj] + libraries, check=True)
        samples.append(image)
    return samples


# ---- The two readings --------------------------------------------------------


def run_tool(tool, paths):
    """{path: {"error", "table", "modules": [(offset, texts)], "thunks": {row: [texts]},
    "truncated": set}}"""
    result = subprocess.run([tool, "--charset", "CP1252", "-"], input="\n".join(paths) + "\n",
                            capture_output=True, text=True, check=True)
    files = {}
    current = None
    for line in result.stdout.split("\n"):
        if not line:
            continue
        fields = line.split("\t")
        kind = fields[0]
        if kind == "file":
            current = {"error": None, "table": 0, "modules": [], "thunks": {},
                       "truncated": set()}
            files[fields[1]] = current
        elif kind == "error":
            current["error"] = fields[1]
        elif kind == "table":
            current["table"] = int(fields[1])
        elif kind == "module":
            current["modules"].append((int(fields[2]), fields[3:]))
        elif kind == "thunk":
            current["thunks"].setdefault(int(fields[1]), []).append(fields[2:])
        elif kind == "truncated":
            current["truncated"].add(int(fields[1]))
    return files


def pefile_reading(pe, data):
    """(descriptor offset, module texts, thunk rows, descriptor) per
    descriptor pefile reads, the texts by the program's model."""
    pe.parse_data_directories(
        directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"]])
    entries = []
    for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []):
        d = entry.struct
        texts = program_model.import_module_texts(pe, data, d, shown_name)
        thunks = [program_model.thunk_texts(imp, shown_name) for imp in entry.imports]
        entries.append((d.get_file_offset(), texts, thunks, d))
    return entries


class Tally:
    def __init__(self):
        self.files = 0
        self.pe32 = 0
        self.pe32plus = 0
        self.modules = 0
        self.thunks = 0
        self.explained = {}
        self.mismatches = []

    def explain(self, why):
        self.explained[why] = self.explained.get(why, 0) + 1

    def mismatch(self, path, what):
        self.mismatches.append("%s: %s" % (path, what))


def has_import_entry(pe):
    directory = pe.OPTIONAL_HEADER.DATA_DIRECTORY
    index = pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"]
    return len(directory) > index and directory[index].VirtualAddress != 0


def lookup_falls_back(pe, data, descriptor, thunks):
    """Whether the window lists no thunks because the lookup table's RVA does
    not translate, while pefile read the FirstThunk array instead."""
    return (descriptor.OriginalFirstThunk != 0
            and program_model.lists_no_thunks(pe, data, descriptor)
            and int(thunks[0][0], 16) == descriptor.FirstThunk)


def compare(path, ours, data, tally):
    if ours["error"]:
        tally.mismatch(path, "import_check: " + ours["error"])
        return
    try:
        pe = pefile.PE(data=data, fast_load=True)
    except pefile.PEFormatError as error:
        tally.explain("pefile refuses the file (%s)" % error.value.split(".")[0])
        return
    table = program_model.import_table_rva(pe, data) != 0
    if pe.OPTIONAL_HEADER.Magic != program_model.PE32:
        if not has_import_entry(pe):
            return
        tally.files += 1
        tally.pe32plus += 1
        if ours["table"] != table:
            tally.mismatch(path, "PE32+: the window %s an import table, the model %s" % (
                "finds" if ours["table"] else "finds no", "one" if table else "none"))
        elif table:
            tally.explain("PE32+ whose PE32-layout import entry leads into a section, "
                          "not comparable")
        else:
            tally.explain("PE32+ read in the PE32 layout: no import table")
        return
    entries = pefile_reading(pe, data)
    if not entries and not ours["modules"]:
        return
    capped = any("Excessive number of imports" in w for w in pe.get_warnings())
    tally.files += 1
    tally.pe32 += 1
    listed = program_model.import_descriptor_offsets(pe, data)
    if [offset for offset, _ in ours["modules"]] != listed:
        tally.mismatch(path, "the window lists %d descriptors, the model %d" % (
            len(ours["modules"]), len(listed)))
    rows = {offset: (row, texts) for row, (offset, texts) in enumerate(ours["modules"])}
    matched = set()
    for offset, texts, thunks, descriptor in entries:
        if offset not in rows:
            if offset not in listed:
                tally.explain("descriptor after a zero FirstThunk, left out by the window")
            else:
                tally.mismatch(path, "descriptor at %#x missing from the window" % offset)
            continue
        row, our_texts = rows[offset]
        matched.add(offset)
        tally.modules += 1
        if our_texts != texts:
            tally.mismatch(path, "module row %d: %s != pefile %s" % (row, our_texts, texts))
        our_thunks = ours["thunks"].get(row, [])
        if row in ours["truncated"]:
            tally.explain("thunk rows beyond the tool's limit")
            our_thunks = our_thunks[: len(thunks)]
        if capped and len(thunks) < len(our_thunks) and our_thunks[: len(thunks)] == thunks:
            tally.explain("thunk rows after pefile's cap on import symbols")
            our_thunks = our_thunks[: len(thunks)]
        if not our_thunks and thunks and lookup_falls_back(pe, data, descriptor, thunks):
            tally.explain("untranslatable lookup table: no thunks, pefile reads the IAT")
            continue
        if our_thunks != thunks:
            first = next((i for i, (a, b) in enumerate(zip(our_thunks, thunks)) if a != b),
                         min(len(our_thunks), len(thunks)))
            tally.mismatch(path, "module row %d: %d thunk rows, pefile %d; first difference at "
                           "%d: %s != pefile %s" % (
                               row, len(our_thunks), len(thunks), first,
                               our_thunks[first] if first < len(our_thunks) else None,
                               thunks[first] if first < len(thunks) else None))
        tally.thunks += min(len(our_thunks), len(thunks))
    for row, (offset, texts) in enumerate(ours["modules"]):
        if offset in matched:
            continue
        if not ours["thunks"].get(row):
            tally.explain("descriptor without thunks, left out by pefile")
        elif capped:
            tally.explain("descriptor after pefile's cap on import symbols")
        else:
            tally.mismatch(path, "module row %d (%s) unknown to pefile" % (row, texts[0]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", required=True, help="the import_check executable")
    parser.add_argument("--root", action="append",
                        help="where to look (default: %s)" % " ".join(DEFAULT_ROOTS))
    parser.add_argument("--no-samples", action="store_true", help="link no PE32 samples")
    parser.add_argument("--show", type=int, default=20, help="mismatches to print")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="imports_check_")
    try:
        samples = [] if args.no_samples else link_samples(work)
        paths = samples + find_pe_files(args.root or DEFAULT_ROOTS)
        tally = Tally()
        seen = set()
        unique = 0
        changed = 0
        for start in range(0, len(paths), BATCH):
            batch = []
            digests = {}
            for path in paths[start:start + BATCH]:
                try:
                    with open(path, "rb") as f:
                        digest = hashlib.sha1(f.read()).digest()
                except OSError:
                    continue
                if digest in seen:
                    continue
                seen.add(digest)
                digests[path] = digest
                batch.append(path)
            unique += len(batch)
            ours = run_tool(args.tool, batch)
            for path in batch:
                try:
                    with open(path, "rb") as f:
                        data = f.read()
                except OSError:
                    changed += 1
                    continue
                # A file rewritten while it was read (a build running beside us)
                # is left out: both readers must see the same bytes.
                if hashlib.sha1(data).digest() != digests[path]:
                    changed += 1
                    continue
                compare(path, ours[path], data, tally)

        print("imports check: %d PE files found (%d linked here), %d distinct, %d changed while "
              "read" % (len(paths), len(samples), unique, changed))
        print("  files with imports compared: %d (%d PE32, %d PE32+)" % (
            tally.files, tally.pe32, tally.pe32plus))
        print("  module rows compared: %d; thunk rows compared: %d" % (tally.modules,
                                                                     tally.thunks))
        for why, count in sorted(tally.explained.items()):
            print("  explained difference: %s: %d" % (why, count))
        print("  mismatches: %d" % len(tally.mismatches))
        for line in tally.mismatches[: args.show]:
            print("    " + line)
        if tally.mismatches or tally.modules == 0 or tally.thunks == 0:
            return 1
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
