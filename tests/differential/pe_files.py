"""Finding the files the differential checks compare.

The checks look for PE files under root folders in slightly different ways
(whether links count, how much of the header must be there, in what order the
files come); each keeps its own way through the parameters and tests here.
"""

import os
import struct


def starts_with_mz(path):
    """Whether the file starts with "MZ" (False when it cannot be read)."""
    try:
        with open(path, "rb") as f:
            return f.read(2) == b"MZ"
    except OSError:
        return False


def pe_magic(path):
    """The optional header's Magic of a PE file, or None for any other file."""
    try:
        with open(path, "rb") as f:
            head = f.read(64)
            if len(head) < 64 or head[:2] != b"MZ":
                return None
            lfanew = struct.unpack_from("<I", head, 60)[0]
            f.seek(lfanew)
            nt = f.read(26)
    except OSError:
        return None
    if len(nt) < 26 or nt[:4] != b"PE\0\0":
        return None
    return struct.unpack_from("<H", nt, 24)[0]


def device_of(path):
    """The device `path` itself (not what a link names) lies on, or None."""
    try:
        return os.lstat(path).st_dev
    except OSError:
        return None


def files_under(root, same_device=False):
    """The path of every file os.walk lists under folder `root`, in walk order
    (nothing for a missing folder). With same_device, folders on another file
    system than `root` are not entered."""
    if same_device:
        try:
            device = os.stat(root).st_dev
        except OSError:
            return
    for folder, dirs, names in os.walk(root):
        if same_device:
            dirs[:] = [d for d in dirs if device_of(os.path.join(folder, d)) == device]
        for name in names:
            yield os.path.join(folder, name)


def find_pe_files(roots, skip_links=True):
    """The real paths of the files that start with "MZ", each once. A root is
    a file or a folder searched to any depth; the files of each root come in
    path order. With skip_links, a link (a root too) is passed over."""
    seen = set()
    found = []
    real_folders = {}
    for root in roots:
        if os.path.isfile(root):
            candidates = [root]
        elif os.path.isdir(root):
            candidates = sorted(files_under(root))
        else:
            continue
        for candidate in candidates:
            link = os.path.islink(candidate)
            if skip_links and link:
                continue
            # A name that is no link is the real one within its folder's real
            # path: the folder is resolved once, not once for each of its
            # files (a search over /usr/share is otherwise mostly lstat).
            folder, name = os.path.split(candidate)
            if folder not in real_folders:
                real_folders[folder] = os.path.realpath(folder)
            real = os.path.realpath(candidate) if link else os.path.join(real_folders[folder], name)
            if real in seen or not os.path.isfile(real):
                continue
            seen.add(real)
            if starts_with_mz(real):
                found.append(real)
    return found
