#!/usr/bin/python3
"""Checks that a Windows program needs no DLL but the allowed system ones.

Reads the import table and the delay-load import table of each EXE given
(with Debian's python3-pefile) and compares every DLL it names, ignoring
case, with the --allow list. A MinGW runtime DLL (libstdc++-6.dll,
libgcc_s_seh-1.dll, libwinpthread-1.dll) in the list means the program would
not start on a machine without MinGW. Prints each program's DLLs; exit status
0 when every DLL is allowed, 1 otherwise.
"""

import argparse
import sys

import pefile


def imported_dlls(path):
    pe = pefile.PE(path, fast_load=True)
    pe.parse_data_directories(directories=[
        pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"],
        pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT"],
    ])
    entries = getattr(pe, "DIRECTORY_ENTRY_IMPORT", []) + getattr(pe, "DIRECTORY_ENTRY_DELAY_IMPORT", [])
    return [entry.dll.decode("ascii", "replace") for entry in entries]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--allow", required=True, help="comma-separated DLL names")
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    allowed = {name.strip().lower() for name in args.allow.split(",") if name.strip()}

    status = 0
    for program in args.programs:
        dlls = imported_dlls(program)
        print(f"{program}: {', '.join(dlls) if dlls else '(no imports)'}")
        refused = [dll for dll in dlls if dll.lower() not in allowed]
        if refused:
            print(f"{program}: imports not allowed: {', '.join(refused)}")
            status = 1
        if not dlls:
            print(f"{program}: no import table found")
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
