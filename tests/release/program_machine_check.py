#!/usr/bin/python3
"""Checks that a Windows program is built for the machine its zip names.

Reads (with Debian's python3-pefile) the COFF header's Machine and the
optional header's Magic of each EXE given: --machine i386 wants 0x14C with a
PE32 optional header (0x10B), --machine amd64 wants 0x8664 with PE32+
(0x20B). The 32-bit programs never run on machines whose kernel refuses
32-bit code, so this is how a 64-bit program slipping into the x86 zip (or
the other way round) is caught. Exit status 0 when all match, 1 otherwise.
"""

import argparse
import sys

import pefile

MACHINES = {
    "i386": (0x14C, 0x10B),
    "amd64": (0x8664, 0x20B),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--machine", required=True, choices=sorted(MACHINES))
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    want_machine, want_magic = MACHINES[args.machine]

    status = 0
    for program in args.programs:
        pe = pefile.PE(program, fast_load=True)
        machine = pe.FILE_HEADER.Machine
        magic = pe.OPTIONAL_HEADER.Magic
        print(f"{program}: Machine 0x{machine:X}, optional header magic 0x{magic:X}")
        if machine != want_machine or magic != want_magic:
            print(f"{program}: expected Machine 0x{want_machine:X} and magic 0x{want_magic:X} ({args.machine})")
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
