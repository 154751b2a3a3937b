"""What the program shows of a PE file, modelled on python3-pefile's reading
of the same file: the one model of the program's reading rules that every
check against pefile (the per-window checks and dump_vs_pefile.py) holds the
program's output against.

pefile gives the structures: the headers, the section headers, the data
directory, the import descriptors with their thunks, the export symbols. The
functions here apply the program's own rules to them:
  - an RVA lies in the first section in table order with VirtualAddress <=
    rva < VirtualAddress + SizeOfRawData, at PointerToRawData + (rva -
    VirtualAddress), and only when that place is inside the file;
  - the optional header is read in its PE32 layout whatever Magic says: the
    16 data-directory pairs lie at its offset 96, so in a PE32+ file they are
    SizeOfHeapCommit (low, high), LoaderFlags and NumberOfRvaAndSizes, then
    pefile's entries 0 to 13; a value not wholly in the file is "";
  - export rows: one per non-zero address-table slot in index order, ordinal
    Base + index, its RVA, and the name of the first name-table entry whose
    ordinal-table entry holds the index, or "-";
  - import rows: the table at data-directory entry 1 as the data directory
    window shows it (so in a PE32+ file at LoaderFlags), when it leads into a
    section; one row per descriptor up to the first zero FirstThunk or the
    first not wholly in the file, its name and five fields; per thunk of the
    array OriginalFirstThunk (or FirstThunk when that is 0) its RVA, value,
    and hint and name or "-" and "Ord:" ordinal, and no thunks when that
    array's RVA does not translate.
Names are handed to a `name(raw, field)` function of the check (raw bytes or
None, the field's size in UTF-16 units), which forms the text as its tool
prints it (cell_texts.name_text in the tool's character set).
"""

from cell_texts import hex4, hex8

PE32 = 0x10B
PE32_PLUS = 0x20B

# Fields of the names, in UTF-16 units with the terminator.
SECTION_NAME_FIELD = 9
EXPORT_MODULE_FIELD = 16
EXPORT_NAME_FIELD = 100
IMPORT_MODULE_FIELD = 20
IMPORT_NAME_FIELD = 30

# The part of the optional header in front of the data directory.
OPTIONAL_HEADER_FIXED_PART = 96


def dword(data, offset):
    if offset is None or offset + 4 > len(data):
        return None
    return int.from_bytes(data[offset:offset + 4], "little")


def word(data, offset):
    if offset is None or offset + 2 > len(data):
        return None
    return int.from_bytes(data[offset:offset + 2], "little")


def string_at(data, offset):
    """The bytes at `offset` up to the first zero byte or the end of the file;
    None when `offset` is not a place in the file."""
    if offset is None or offset >= len(data):
        return None
    end = data.find(b"\0", offset)
    return data[offset:] if end < 0 else data[offset:end]


def translate(pe, data, rva):
    """The file offset of `rva`, or None, by the program's rule."""
    if rva is None:
        return None
    for section in pe.sections:
        start = section.VirtualAddress
        if start <= rva < start + section.SizeOfRawData:
            offset = section.PointerToRawData + (rva - start)
            return offset if offset < len(data) else None
    return None


def leads_into_section(pe, data, rva):
    """Whether a data-directory entry's RVA names a table: not 0, and it
    translates."""
    return bool(rva) and translate(pe, data, rva) is not None


def has_optional_header(pe, data):
    """Whether the optional header's part in front of the data directory lies
    in the file: without it the program shows no header and no directory."""
    return pe.OPTIONAL_HEADER.get_file_offset() + OPTIONAL_HEADER_FIXED_PART <= len(data)


def directory_texts(pe, data):
    """The 16 [RVA, size] texts of the data directory window."""
    optional = pe.OPTIONAL_HEADER
    start = optional.get_file_offset()
    entries = list(optional.DATA_DIRECTORY)
    if optional.Magic == PE32:
        values = []
        entries = entries[:16]
    elif optional.Magic == PE32_PLUS:
        values = [optional.SizeOfHeapCommit & 0xFFFFFFFF, optional.SizeOfHeapCommit >> 32,
                  optional.LoaderFlags, optional.NumberOfRvaAndSizes]
        entries = entries[:14]
    else:
        # No layout pefile would read there: the bytes at the place.
        values = []
        entries = []
    for entry in entries:
        values += [entry.VirtualAddress, entry.Size]
    present = has_optional_header(pe, data)
    texts = []
    for index in range(32):
        offset = start + OPTIONAL_HEADER_FIXED_PART + 4 * index
        if not present or offset + 4 > len(data):
            texts.append("")
        elif index < len(values):
            texts.append(hex8(values[index]))
        else:
            # Past pefile's NumberOfRvaAndSizes: the bytes at their place.
            texts.append(hex8(dword(data, offset)))
    return [texts[2 * i:2 * i + 2] for i in range(16)]


def directory_rva(pairs, index):
    """The RVA that entry `index` of directory_texts shows, 0 when empty."""
    text = pairs[index][0]
    return int(text, 16) if text else 0


def section_rows(pe, name):
    """One row of six texts per section header."""
    return [[name(section.Name, SECTION_NAME_FIELD), hex8(section.VirtualAddress),
             hex8(section.Misc_VirtualSize), hex8(section.PointerToRawData),
             hex8(section.SizeOfRawData), hex8(section.Characteristics)]
            for section in pe.sections]


EXPORT_DIRECTORY_WORDS = [
    "Characteristics", "TimeDateStamp", "MajorMinorVersion", "Name", "Base",
    "NumberOfFunctions", "NumberOfNames", "AddressOfFunctions", "AddressOfNames",
    "AddressOfNameOrdinals",
]
EXPORT_FIELDS = ["Characteristics", "TimeDateStamp", "Base", "Name", "NumberOfFunctions",
                 "NumberOfNames", "AddressOfFunctions", "AddressOfNames",
                 "AddressOfNameOrdinals"]


def export_directory(pe, data, rva):
    """The export directory's 32-bit words at `rva`, each None where it does
    not lie wholly in the file; None when `rva` names no table."""
    if not leads_into_section(pe, data, rva):
        return None
    at = translate(pe, data, rva)
    return {key: dword(data, at + 4 * i) for i, key in enumerate(EXPORT_DIRECTORY_WORDS)}


def export_fields(pe, data, directory, name):
    """The export window's nine number fields and "ModuleName"."""
    fields = {key: "" if directory[key] is None else hex8(directory[key])
              for key in EXPORT_FIELDS}
    fields["ModuleName"] = name(string_at(data, translate(pe, data, directory["Name"])),
                                EXPORT_MODULE_FIELD)
    return fields


def export_rows(pe, data, directory, name):
    """The export rows read from the raw tables: the address table up to
    NumberOfFunctions or the end of the file, the name of the first
    ordinal-table entry holding each index; the name and ordinal tables only
    when the whole directory lies in the file and both translate."""
    if None in (directory["Base"], directory["NumberOfFunctions"],
                directory["AddressOfFunctions"]):
        return []
    functions = translate(pe, data, directory["AddressOfFunctions"])
    if functions is None:
        return []
    names = ordinals = None
    count = 0
    if directory["AddressOfNameOrdinals"] is not None:
        names = translate(pe, data, directory["AddressOfNames"])
        ordinals = translate(pe, data, directory["AddressOfNameOrdinals"])
        if names is not None and ordinals is not None:
            count = min(directory["NumberOfNames"], (len(data) - ordinals) // 2)
    first = {}
    for j in range(count):
        first.setdefault(word(data, ordinals + 2 * j), j)
    last = min(directory["NumberOfFunctions"], (len(data) - functions) // 4)
    rows = []
    for i in range(last):
        rva = dword(data, functions + 4 * i)
        if rva == 0:
            continue
        text = "-"
        if i in first:
            name_rva = dword(data, names + 4 * first[i])
            if name_rva is not None:
                text = name(string_at(data, translate(pe, data, name_rva)), EXPORT_NAME_FIELD)
        rows.append([hex4(directory["Base"] + i), hex8(rva), text])
    return rows


def export_rows_of_pefile(pe, name):
    """pefile's own export list (pe.DIRECTORY_ENTRY_EXPORT) as the rows: the
    first symbol pefile lists for an index gives its name, since pefile lists
    the named exports in name-table order before the rest."""
    export = pe.DIRECTORY_ENTRY_EXPORT
    base = export.struct.Base
    by_index = {}
    for symbol in export.symbols:
        by_index.setdefault(symbol.ordinal - base, (symbol.address, symbol.name))
    return [[hex4(base + index), hex8(rva), name(symbol_name, EXPORT_NAME_FIELD)]
            for index, (rva, symbol_name) in sorted(by_index.items()) if rva]


IMPORT_DESCRIPTOR_SIZE = 20
FIRST_THUNK_AT = 16  # within the descriptor


def import_table_rva(pe, data):
    """The RVA of the descriptor table the import window lists: entry 1 as the
    data directory window shows it, when it leads into a section; else 0."""
    rva = directory_rva(directory_texts(pe, data), 1)
    return rva if leads_into_section(pe, data, rva) else 0


def import_descriptor_offsets(pe, data):
    """The file offsets of the descriptors the import window lists, one row
    each: from the table up to the first with a zero FirstThunk or the first
    not wholly in the file."""
    offsets = []
    at = translate(pe, data, import_table_rva(pe, data))
    while at is not None and at + IMPORT_DESCRIPTOR_SIZE <= len(data):
        if dword(data, at + FIRST_THUNK_AT) == 0:
            break
        offsets.append(at)
        at += IMPORT_DESCRIPTOR_SIZE
    return offsets


def thunk_array_rva(descriptor):
    """The thunk array a module row lists: the lookup table
    (OriginalFirstThunk) when it is not 0, else the address table."""
    return descriptor.OriginalFirstThunk or descriptor.FirstThunk


def lists_no_thunks(pe, data, descriptor):
    """Whether the module row lists no thunks because its thunk array's RVA
    does not translate (pefile then falls back to the address table)."""
    return translate(pe, data, thunk_array_rva(descriptor)) is None


def import_module_texts(pe, data, descriptor, name):
    """A module row: the name at the descriptor's Name RVA and five fields."""
    raw = string_at(data, translate(pe, data, descriptor.Name))
    return [name(raw, IMPORT_MODULE_FIELD), hex8(descriptor.Name),
            hex8(descriptor.TimeDateStamp), hex8(descriptor.OriginalFirstThunk),
            hex8(descriptor.FirstThunk), hex8(descriptor.ForwarderChain)]


def thunk_texts(symbol, name):
    """A thunk row from one of pefile's imported symbols (PE32: 32-bit
    entries)."""
    value = symbol.struct_table.AddressOfData & 0xFFFFFFFF
    if symbol.import_by_ordinal:
        tail = ["-", "Ord:%08X" % symbol.ordinal]
    else:
        tail = [hex4(symbol.hint), name(symbol.name, IMPORT_NAME_FIELD)]
    return [hex8(symbol.thunk_rva), hex8(value)] + tail
