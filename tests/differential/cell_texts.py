"""The texts of the program's cells, formed the way the windows form them, for
the differential checks to hold against what the tools print."""

import struct

ELLIPSIS = "\u2026"
NO_NAME = "-"


def hex4(value):
    """At least four upper-case hex digits of the low 32 bits."""
    return "%04X" % (value & 0xFFFFFFFF)


def hex8(value):
    """Eight upper-case hex digits of the low 32 bits."""
    return "%08X" % (value & 0xFFFFFFFF)


def fit(text, field):
    """The name as a field of `field` UTF-16 units (terminator included) shows
    it: whole when it fits, else its first `field` - 2 units and "..." (a
    character of two units that would be split is left out)."""
    units = text.encode("utf-16-le", "surrogatepass")
    if len(units) // 2 <= field - 1:
        return text
    keep = field - 2
    if keep > 0:
        last = struct.unpack_from("<H", units, 2 * (keep - 1))[0]
        if 0xD800 <= last < 0xDC00:
            keep -= 1
    return units[: 2 * keep].decode("utf-16-le", "surrogatepass") + ELLIPSIS


def name_text(raw, field, encoding, errors="replace"):
    """A name read from the file as its field shows it: the bytes up to the
    first zero byte in `encoding`, cut to the field; "-" when there is none."""
    if raw is None:
        return NO_NAME
    return fit(raw.split(b"\0", 1)[0].decode(encoding, errors), field)


def escaped(text, backslash="\\x5C", delete_too=False):
    """`text` as a check tool prints it on one line: control characters (and
    DEL with delete_too) as \\xNN, a backslash as `backslash`."""
    out = []
    for ch in text:
        if ch == "\\":
            out.append(backslash)
        elif ord(ch) < 0x20 or (delete_too and ord(ch) == 0x7F):
            out.append("\\x%02X" % ord(ch))
        else:
            out.append(ch)
    return "".join(out)
