#!/usr/bin/python3
"""Checks the version resource of a Windows program against the build's version.

For each EXE given, reads (with Debian's python3-pefile) the fixed part of
its VS_VERSION_INFO and its string table: FILEVERSION and PRODUCTVERSION
must be MAJOR.MINOR.PATCH.0 of --version, the strings FileVersion and
ProductVersion must be --version itself, and OriginalFilename the EXE's own
file name. Exit status 0 when all match, 1 otherwise.
"""

import argparse
import os
import sys

import pefile


def version_info(path):
    pe = pefile.PE(path, fast_load=True)
    pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    if not getattr(pe, "VS_FIXEDFILEINFO", None):
        return None, {}
    fixed = pe.VS_FIXEDFILEINFO[0]
    numbers = {
        "FILEVERSION": (fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF,
                        fixed.FileVersionLS >> 16, fixed.FileVersionLS & 0xFFFF),
        "PRODUCTVERSION": (fixed.ProductVersionMS >> 16, fixed.ProductVersionMS & 0xFFFF,
                           fixed.ProductVersionLS >> 16, fixed.ProductVersionLS & 0xFFFF),
    }
    strings = {}
    for info in pe.FileInfo[0] if getattr(pe, "FileInfo", None) else []:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                for key, value in table.entries.items():
                    strings[key.decode("utf-8")] = value.decode("utf-8")
    return numbers, strings


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--version", required=True, help="MAJOR.MINOR.PATCH")
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    expected_numbers = tuple(int(part) for part in args.version.split(".")) + (0,)

    failures = 0
    for program in args.programs:
        numbers, strings = version_info(program)
        print(f"{program}: {numbers} {strings}")
        if numbers is None:
            print(f"{program}: no version resource")
            failures += 1
            continue
        checks = [(name, numbers[name], expected_numbers) for name in ("FILEVERSION", "PRODUCTVERSION")]
        checks += [(name, strings.get(name), args.version) for name in ("FileVersion", "ProductVersion")]
        checks.append(("OriginalFilename", strings.get("OriginalFilename"), os.path.basename(program)))
        for name, found, expected in checks:
            if found != expected:
                print(f"{program}: {name} is {found!r}, expected {expected!r}")
                failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
