#!/usr/bin/python3
"""Checks what a Windows user finds in a release zip.

    zip_guide_check.py ZIP...     checks each zip; status 1 and one line per fault
    zip_guide_check.py --self-test  shows that each kind of fault is caught

A zip passes when
  - the user's guide is at its top level, in Chinese and in English
    (guide-zh.html, guide-en.html), and the developers' README is not there;
  - neither guide speaks of setting up a development machine (package
    managers, Debian, the build scripts, CMake);
  - each guide names both downloads, the x64 zip and the x86 one, so that a
    user can tell which one a PC needs;
  - every picture and file a guide links lies in the zip, every "#place" it
    links is an id in the page it points to, and every picture is a PNG;
  - each guide shows every picture of the zip's pictures/;
  - SHA256SUMS names every other file of the zip once, with its SHA-256;
  - VERSION.txt names the version ("Marrowby VERSION"), the commit the zip
    was built from (40 hexadecimal digits) and the source archive published
    beside it (marrowby-VERSION-source.tar.gz), in English and in Chinese.
"""
import hashlib
import html.parser
import io
import posixpath
import re
import sys
import urllib.parse
import zipfile

GUIDES = ("guide-en.html", "guide-zh.html")
# The two downloads, by the end of their names (VERSION stands before it).
DOWNLOADS = ("-windows-x86_64.zip", "-windows-x86.zip")
SUMS = "SHA256SUMS"
VERSION = "VERSION.txt"
# Words that only a developer's set-up needs; a Windows user never types them.
DEVELOPER_WORDS = re.compile(
    r"apt-get|\bapt install\b|\bdpkg\b|debian|cmake|\bctest\b|scripts/|\bsudo\b|\.sh\b",
    re.IGNORECASE)


class LinksAndIds(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.links = []  # (tag, attribute, value)
        self.ids = set()

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if value is None:
                continue
            if name in ("href", "src"):
                self.links.append((tag, name, value))
            elif name in ("id", "name") and (name == "id" or tag == "a"):
                self.ids.add(value)


def parse(text):
    page = LinksAndIds()
    page.feed(text)
    page.close()
    return page


def is_file_entry(name):
    return not name.endswith("/")


def check_zip(data, label):
    """The faults of one zip (its bytes), each one line naming `label`."""
    faults = []
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        names = [info.filename for info in archive.infolist()]
        files = {name for name in names if is_file_entry(name)}

        def read(name):
            return archive.read(name)

        for guide in GUIDES:
            if guide not in files:
                faults.append(f"{label}: no {guide} at the top level")
        if "README.md" in files:
            faults.append(f"{label}: holds the developers' README.md")

        pages = {}
        for guide in GUIDES:
            if guide not in files:
                continue
            try:
                text = read(guide).decode("utf-8")
            except UnicodeDecodeError:
                faults.append(f"{label}: {guide} is not UTF-8")
                continue
            for found in sorted({m.group(0).lower() for m in DEVELOPER_WORDS.finditer(text)}):
                faults.append(f"{label}: {guide} speaks of developer set-up ('{found}')")
            for download in DOWNLOADS:
                if download not in text:
                    faults.append(f"{label}: {guide} does not name the download *{download}")
            pages[guide] = parse(text)

        def ids_of(name):
            if name not in pages and name.endswith(".html") and name in files:
                pages[name] = parse(read(name).decode("utf-8", "replace"))
            return pages[name].ids if name in pages else None

        for guide in GUIDES:
            if guide not in pages:
                continue
            for tag, attribute, value in pages[guide].links:
                link = urllib.parse.urlsplit(value)
                where = f"{label}: {guide}: <{tag} {attribute}=\"{value}\">"
                if link.scheme or link.netloc:
                    faults.append(f"{where} leads out of the zip")
                    continue
                target = guide
                if link.path:
                    path = urllib.parse.unquote(link.path)
                    target = posixpath.normpath(
                        posixpath.join(posixpath.dirname(guide), path))
                    if path.startswith("/") or target.startswith("../"):
                        faults.append(f"{where} leads out of the zip")
                        continue
                    if target not in files:
                        faults.append(f"{where}: {target} is not in the zip")
                        continue
                    if tag == "img" and not read(target).startswith(b"\x89PNG\r\n\x1a\n"):
                        faults.append(f"{where}: {target} is not a PNG picture")
                if link.fragment:
                    ids = ids_of(target)
                    if ids is not None and link.fragment not in ids:
                        faults.append(f"{where}: no id \"{link.fragment}\" in {target}")

        # Both guides show every picture the zip carries: one guide cannot
        # show less than the other, and no picture is left over.
        for guide in GUIDES:
            if guide not in pages:
                continue
            shown = {posixpath.normpath(urllib.parse.unquote(value))
                     for tag, attribute, value in pages[guide].links if tag == "img"}
            for name in sorted(files):
                if name.startswith("pictures/") and name not in shown:
                    faults.append(f"{label}: {name} is in the zip but {guide} does not show it")

        if VERSION not in files:
            faults.append(f"{label}: no {VERSION}")
        else:
            text = read(VERSION).decode("utf-8", "replace")
            version = re.match(r"Marrowby (\d+(?:\.\d+)*)\r?\n", text)
            commits = re.findall(r"(?<![0-9a-f])[0-9a-f]{40}(?![0-9a-f])", text)
            if not version:
                faults.append(f"{label}: {VERSION} does not start with the version")
            elif text.count(f"marrowby-{version.group(1)}-source.tar.gz") < 2:
                faults.append(f"{label}: {VERSION} does not name the source archive "
                              f"marrowby-{version.group(1)}-source.tar.gz in both languages")
            if len(commits) < 2 or len(set(commits)) != 1:
                faults.append(f"{label}: {VERSION} does not name one commit in both languages")
            if "提交" not in text:
                faults.append(f"{label}: {VERSION} says nothing in Chinese")

        if SUMS not in files:
            faults.append(f"{label}: no {SUMS}")
        else:
            listed = {}
            for line in read(SUMS).decode("utf-8").splitlines():
                match = re.fullmatch(r"([0-9a-f]{64})  (.+)", line)
                if not match:
                    faults.append(f"{label}: {SUMS}: not a line of sha256sum: {line!r}")
                    continue
                if match.group(2) in listed:
                    faults.append(f"{label}: {SUMS} names {match.group(2)} twice")
                listed[match.group(2)] = match.group(1)
            for name in sorted(files - {SUMS}):
                if name not in listed:
                    faults.append(f"{label}: {SUMS} leaves out {name}")
                elif hashlib.sha256(read(name)).hexdigest() != listed[name]:
                    faults.append(f"{label}: {SUMS}: wrong SHA-256 for {name}")
            for name in sorted(set(listed) - files):
                faults.append(f"{label}: {SUMS} names {name}, which is not in the zip")
    return faults


# ---- Self-test: each kind of fault in a small zip made here ----------------------

PNG = b"\x89PNG\r\n\x1a\n" + b"\0" * 16
GOOD_PAGE = ('<!DOCTYPE html><html><body><h2 id="start">Start</h2>'
             '<a href="#start">start</a> <a href="{other}#start">other</a> '
             '<img src="pictures/main-window.png"> <a href="LICENSE">LICENSE</a>'
             ' m-1-windows-x86_64.zip, m-1-windows-x86.zip</body></html>')


GOOD_VERSION = ("Marrowby 1.2.3\r\n\r\nBuilt from commit " + "ab" * 20 + "\r\n"
                "marrowby-1.2.3-source.tar.gz\r\n构建自源代码的提交 " + "ab" * 20 +
                "\r\nmarrowby-1.2.3-source.tar.gz\r\n")


def make_zip(files, sums=True):
    files = dict(files)
    if sums:
        files[SUMS] = "".join(f"{hashlib.sha256(body).hexdigest()}  {name}\n"
                              for name, body in sorted(files.items())).encode()
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as archive:
        for name, body in sorted(files.items()):
            archive.writestr(name, body)
    return out.getvalue()


def good_files():
    return {
        "guide-en.html": GOOD_PAGE.format(other="guide-zh.html").encode(),
        "guide-zh.html": GOOD_PAGE.format(other="guide-en.html").encode(),
        "pictures/main-window.png": PNG,
        "LICENSE": b"MIT\n",
        "marrowby.exe": b"MZ",
        VERSION: GOOD_VERSION.encode(),
    }


def changed(put=None, remove=()):
    files = good_files()
    files.update(put or {})
    for name in remove:
        files.pop(name)
    return files


def self_test():
    en = GOOD_PAGE.format(other="guide-zh.html")
    zh = GOOD_PAGE.format(other="guide-en.html")
    cases = [
        ("a good zip", make_zip(good_files()), None),
        ("no Chinese guide", make_zip(changed(remove=["guide-zh.html"])), "no guide-zh.html"),
        ("the developers' README", make_zip(dict(good_files(), **{"README.md": b"x"})),
         "developers' README.md"),
        ("apt-get in a guide",
         make_zip(changed({"guide-en.html": en.replace("</h2>", "</h2>apt-get install x").encode()})), "developer set-up ('apt-get')"),
        ("CMake in a guide",
         make_zip(changed({"guide-en.html": (en + "<!-- cmake --preset package -->").encode()})),
         "developer set-up ('cmake')"),
        ("a picture left out", make_zip(changed(remove=["pictures/main-window.png"])),
         "pictures/main-window.png is not in the zip"),
        ("a picture that is no PNG", make_zip(changed({"pictures/main-window.png": b"GIF89a"})),
         "is not a PNG picture"),
        ("a link out of the zip",
         make_zip(changed({"guide-en.html": en.replace('"LICENSE"', '"../LICENSE"').encode()})),
         "leads out of the zip"),
        ("a link to the web",
         make_zip(changed({"guide-en.html": en.replace('"LICENSE"', '"https://x.org/"').encode()})), "leads out of the zip"),
        ("a place that is not there",
         make_zip(changed({"guide-en.html": en.replace('"#start"', '"#install"').encode()})),
         'no id "install" in guide-en.html'),
        ("a place missing in the other guide",
         make_zip(changed({"guide-zh.html": zh.replace('id="start"', 'id="begin"').encode()})),
         'no id "start" in guide-zh.html'),
        ("no x86 download in a guide",
         make_zip(changed({"guide-zh.html": zh.replace("m-1-windows-x86.zip", "").encode()})),
         "guide-zh.html does not name the download *-windows-x86.zip"),
        ("no x64 download in a guide",
         make_zip(changed({"guide-en.html": en.replace("x86_64", "x64").encode()})),
         "guide-en.html does not name the download *-windows-x86_64.zip"),
        ("no SHA256SUMS", make_zip(good_files(), sums=False), "no SHA256SUMS"),
        ("no VERSION.txt", make_zip(changed(remove=[VERSION])), "no VERSION.txt"),
        ("no commit in VERSION.txt",
         make_zip(changed({VERSION: GOOD_VERSION.replace("ab" * 20, "(unknown)").encode()})),
         "does not name one commit"),
        ("a source archive of another version",
         make_zip(changed({VERSION: GOOD_VERSION.replace("1.2.3-source", "1.2.2-source", 1).encode()})),
         "does not name the source archive"),
        ("a picture no guide shows",
         make_zip(changed({"pictures/section-window.png": PNG})),
         "pictures/section-window.png is in the zip but guide-en.html does not show it"),
        ("a picture one guide leaves out",
         make_zip(changed({"pictures/section-window.png": PNG,
                           "guide-en.html": en.replace(
                               "</body>", '<img src="pictures/section-window.png"></body>').encode()})),
         "pictures/section-window.png is in the zip but guide-zh.html does not show it"),
    ]
    # A file changed after its sum was taken.
    files = good_files()
    archive = zipfile.ZipFile(io.BytesIO(make_zip(files)))
    sums = archive.read(SUMS)
    files["marrowby.exe"] = b"MZ changed"
    files[SUMS] = sums
    cases.append(("a wrong sum", make_zip(files, sums=False), "wrong SHA-256 for marrowby.exe"))

    failed = 0
    for what, data, expected in cases:
        faults = check_zip(data, what)
        if expected is None:
            ok = not faults
        else:
            ok = any(expected in fault for fault in faults)
        if not ok:
            failed += 1
            print(f"self-test: {what}: expected {expected or 'no fault'}, got {faults}",
                  file=sys.stderr)
    print(f"self-test: {len(cases) - failed} of {len(cases)} cases as expected")
    return 1 if failed else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) < 2 or argv[1].startswith("-"):
        print("usage: zip_guide_check.py ZIP... | --self-test", file=sys.stderr)
        return 64
    status = 0
    for path in argv[1:]:
        with open(path, "rb") as file:
            faults = check_zip(file.read(), path)
        for fault in faults:
            print(fault, file=sys.stderr)
        if faults:
            status = 1
        else:
            print(f"{path}: both guides, no developer set-up, every link inside the zip, "
                  "SHA256SUMS right")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
