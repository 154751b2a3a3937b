#!/usr/bin/python3
"""Holds the user's guides (docs/guide/guide-*.html) to what the programs do.

    guide_examples.py --dump EXE --dll DLL GUIDE...   runs every check; status 1 on a fault
    guide_examples.py --dump EXE --dll DLL --self-test GUIDE...
                                          shows each check catching a broken guide

Run under a Wine prefix ($WINEPREFIX) whose server runs for the user
"lilei" (USER=lilei), the user the guides' console sessions show. Each
guide's sessions run in its reader's language, which Wine takes from the
locale for the display language: guide-zh.html as a Chinese user's
(LANG=zh_CN.UTF-8, found in $MARROWBY_CHINESE_LOCPATH when the machine lacks
that locale), the others as an English user's (LC_ALL=C.UTF-8).

What a guide must hold to:
  - Console sessions: every <pre class="example"> is a cmd.exe session:
    "FOLDER><kbd>COMMAND</kbd>" lines, each followed by what the command
    prints. The sessions run in cmd.exe (wine cmd /c) from the first
    FOLDER, in a Downloads folder made here with the files the guides use
    (the zip unzipped into Downloads\\marrowby, the example DLL, a text file,
    and, as a download cut short, the DLL's first 1 KB under its own name in
    Downloads\\partial).
    A guide's sessions run in one console, in order, as its reader types
    them: PATH carries over; each session starts in the folder of its first
    prompt, and each later prompt must be the folder the console is then in. The lines
    shown must be what the command prints: a line starting
    "marrowby-dump: " or "Try 'marrowby-dump" on the error output, every
    other line on standard output, in order. A line "…" stands for any lines
    left out, a line ending in "…" for any line that starts so. A file a
    session writes is then read: a .json file must parse, every line of a
    .jsonl file must parse, a .txt file must be UTF-8.
    A session with data-needs="OPTION" runs only when the dump built here
    knows OPTION (its --help names it); otherwise it is listed as not run.
  - Blocks that cannot run under Wine: every other <pre> has class "no-wine"
    and starts with a command whose Wine program is a stub that prints
    nothing (certutil.exe, powershell.exe); that is checked each run, so the
    day Wine runs them the check asks for the block to become a session.
  - Commands in the text: a <code> that starts with "marrowby-dump " is one
    of the sessions' commands.
  - The worked example: every <span data-worked="KEY"> holds the value that
    KEY has in the example DLL, as marrowby-dump.exe --json gives it (the
    section is found as the windows find it), with the file offset also
    taken from python3-pefile and the long section name read from the file.
    Both guides name every KEY.
  - Both guides run the same sessions and have the same places (ids).
  - Chinese text: no white space between two Chinese characters outside
    <pre> (a browser shows a line break there as a space).
  - Option names (--json) appear only inside <code>, <kbd> or <pre>, which
    the page keeps from wrapping.
  - Every text the windows show (views/window_texts.h, views/*_rows.h,
    res/*.rc) is in each guide, with the window's own straight quotes.
"""
import argparse
import datetime
import html
import html.parser
import json
import os
import re
import subprocess
import sys
import tempfile

import pefile

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
USER = "lilei"
STUB_PROGRAMS = {"certutil": "certutil.exe", "Get-Content": "powershell.exe"}
CJK = "\u3000-\u303f\u4e00-\u9fff\uff00-\uffef\u2018-\u201d"
ERROR_LINE = re.compile(r"^(marrowby-dump: |Try 'marrowby-dump|请执行 'marrowby-dump)")
PROMPT = re.compile(r"^(?P<folder>[A-Z]:\\[^<>]*?)&gt;<kbd>(?P<command>.*)</kbd>$")


def wine_env(guide=None):
    """Wine's environment; for a guide, in its reader's language."""
    env = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=", USER=USER,
               LOGNAME=USER)
    for name in ("LANGUAGE", "LC_ALL", "LC_MESSAGES"):
        env.pop(name, None)
    if guide is not None and guide.endswith("-zh.html"):
        env["LANG"] = "zh_CN.UTF-8"
        if os.environ.get("MARROWBY_CHINESE_LOCPATH"):
            env["LOCPATH"] = os.environ["MARROWBY_CHINESE_LOCPATH"]
    else:
        env["LC_ALL"] = "C.UTF-8"
    return env


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


# ---- Reading the guide ------------------------------------------------------------------

class Page(html.parser.HTMLParser):
    """The page's <pre> blocks (raw), ids, <code> texts, worked values and the
    rendered text outside <pre> (block edges as \\0, which no browser shows
    as a space), with the text outside
    <code>/<kbd>/<pre>."""
    BLOCKS = {"p", "li", "td", "th", "tr", "h1", "h2", "h3", "ul", "ol", "table", "figure",
              "figcaption", "nav", "title", "head", "body", "html", "br", "pre", "div"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.ids = []
        self.codes = []
        self.worked = []  # (key, text)
        self.rendered = []
        self.bare = []  # text outside code, kbd, pre
        self._code = None
        self._worked = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag in self.BLOCKS:
            self.rendered.append("\0")
        if "id" in attrs:
            self.ids.append(attrs["id"])
        if tag == "code":
            self._code = ""
        if tag == "span" and "data-worked" in attrs:
            self._worked = [attrs["data-worked"], ""]
        self.stack.append(tag)

    def handle_endtag(self, tag):
        while self.stack and self.stack.pop() != tag:
            pass
        if tag in self.BLOCKS:
            self.rendered.append("\0")
        if tag == "code" and self._code is not None:
            self.codes.append(self._code)
            self._code = None
        if tag == "span" and self._worked is not None:
            self.worked.append(tuple(self._worked))
            self._worked = None

    def handle_data(self, data):
        if self._code is not None:
            self._code += data
        if self._worked is not None:
            self._worked[1] += data
        if "pre" in self.stack or "style" in self.stack or "title" in self.stack:
            return
        self.rendered.append(data)
        if "code" not in self.stack and "kbd" not in self.stack:
            self.bare.append(data)


def read_page(text):
    page = Page()
    page.feed(text)
    page.close()
    without_comments = re.sub(r"<!--.*?-->", "", text, flags=re.S)
    page.pres = re.findall(r"<pre([^>]*)>(.*?)</pre>", without_comments, re.S)
    return page


class Session:
    def __init__(self, guide, number, needs, steps):
        self.guide, self.number, self.needs, self.steps = guide, number, needs, steps

    def name(self):
        return f"{self.guide}: session {self.number} ({self.steps[0][1]})"


def sessions_of(guide, page):
    """The console sessions: lists of (folder, command, shown lines)."""
    found, faults = [], []
    for attributes, body in page.pres:
        classes = re.search(r'class="([^"]*)"', attributes)
        kind = classes.group(1) if classes else ""
        if kind == "no-wine":
            continue
        if kind != "example":
            faults.append(f"{guide}: a <pre> that is neither a session (class=\"example\") "
                          f"nor a measured no-wine block: {body[:60]!r}")
            continue
        needs = re.search(r'data-needs="([^"]*)"', attributes)
        steps = []
        for line in body.split("\n"):
            prompt = PROMPT.match(line)
            if prompt:
                steps.append((prompt.group("folder"), html.unescape(prompt.group("command")), []))
            elif not steps:
                faults.append(f"{guide}: a session does not start with a prompt: {line!r}")
                break
            else:
                steps[-1][2].append(html.unescape(re.sub(r"<[^>]+>", "", line)))
        if steps:
            found.append(Session(guide, len(found) + 1, needs.group(1) if needs else None, steps))
    return found, faults


def no_wine_blocks(page):
    return [html.unescape(body) for attributes, body in page.pres if 'class="no-wine"' in attributes]


# ---- Running the sessions ---------------------------------------------------------------

def prepare_downloads(prefix, dump, dll):
    downloads = os.path.join(prefix, "drive_c", "users", USER, "Downloads")
    subprocess.run(["rm", "-rf", downloads], check=True)
    os.makedirs(os.path.join(downloads, "marrowby"))
    subprocess.run(["cp", dump, os.path.join(downloads, "marrowby", "marrowby-dump.exe")],
                   check=True)
    subprocess.run(["cp", dll, downloads], check=True)
    with open(os.path.join(downloads, "notes.txt"), "w") as file:
        file.write("This is a text file, not a PE image.\n")
    # A download of the DLL that stopped after 1 KB.
    os.makedirs(os.path.join(downloads, "partial"))
    with open(dll, "rb") as whole, \
            open(os.path.join(downloads, "partial", os.path.basename(dll)), "wb") as part:
        part.write(whole.read(1024))
    return downloads


def batch_of(sessions):
    """One batch file for all of a guide's sessions, in order: the reader
    types them into one console, whose folder and PATH carry over."""
    lines = ["@echo off"]
    for number, session in enumerate(sessions):
        # A session starts where its first prompt says, as a console opened
        # there; within it the prompts follow the console.
        lines.append(f"cd /d {session.steps[0][0]}")
        for index, (_, command, _) in enumerate(session.steps):
            lines.append(f"echo @@@ {number}.{index} %CD%")
            lines.append(f"echo @@@ {number}.{index} 1>&2")
            if command.startswith("set /a "):
                # At the prompt set /a prints its result; in a batch file only
                # a console of its own does.
                command = f"cmd /c {command} & echo."
            lines.append(command)
    lines.append("echo @@@ end %CD%")
    lines.append("echo @@@ end 1>&2")
    return "\r\n".join(lines) + "\r\n"


def split_by_marks(text):
    parts, folders, current = {}, {}, None
    for line in text.replace("\r", "").split("\n"):
        mark = re.match(r"^@@@ (\S+) ?(.*?) *$", line)
        if mark:
            current = mark.group(1)
            parts[current] = []
            folders[current] = mark.group(2)
        elif current is not None:
            parts[current].append(line.rstrip())
    for lines in parts.values():
        while lines and lines[-1] == "":
            lines.pop()
    return parts, folders


def matches(shown, actual):
    """Whether `actual` lines are what `shown` says ("…" lines skip any)."""
    def line_matches(pattern, line):
        if pattern.endswith("…"):
            return line.startswith(pattern[:-1])
        return pattern == line

    def walk(i, j):
        if i == len(shown):
            return j == len(actual)
        if shown[i] == "…":
            return any(walk(i + 1, k) for k in range(j, len(actual) + 1))
        return j < len(actual) and line_matches(shown[i], actual[j]) and walk(i + 1, j + 1)
    return walk(0, 0)


def run_sessions(guide, sessions, work):
    path = os.path.join(work, f"sessions-{guide}.bat")
    with open(path, "w", encoding="utf-8") as file:
        file.write(batch_of(sessions))
    result = subprocess.run(["wine", "cmd", "/c", windows_path(path)], env=wine_env(guide),
                            capture_output=True, timeout=600)
    out, folders = split_by_marks(result.stdout.decode("utf-8", "replace"))
    err, _ = split_by_marks(result.stderr.decode("utf-8", "replace"))
    faults = []
    if "end" not in out:
        return [f"{guide}: the sessions did not run to their end"]
    for number, session in enumerate(sessions):
        for index, (folder, command, shown) in enumerate(session.steps):
            key = f"{number}.{index}"
            where = f"{session.name()}: {command}"
            if folders.get(key, "").lower() != folder.lower():
                faults.append(f"{where}: the prompt shows {folder}, the console is in "
                              f"{folders.get(key)}")
            shown_err = [line for line in shown if ERROR_LINE.match(line)]
            shown_out = [line for line in shown if not ERROR_LINE.match(line)]
            while shown_out and shown_out[-1] == "":
                shown_out.pop()
            if not matches(shown_out, out.get(key, [])):
                faults.append(f"{where}: the guide shows\n    " + "\n    ".join(shown_out) +
                              "\n  standard output is\n    " +
                              "\n    ".join(out.get(key, [])[:40]))
            if not matches(shown_err, err.get(key, [])):
                faults.append(f"{where}: the guide shows on the error output\n    " +
                              "\n    ".join(shown_err) + "\n  it is\n    " +
                              "\n    ".join(err.get(key, [])[:40]))
    return faults


def written_files_faults(downloads, sessions):
    faults = []
    for session in sessions:
        for _, command, _ in session.steps:
            target = re.search(r"(?<![0-9])> *(\S+)$", command)
            if not target:
                continue
            path = os.path.join(downloads, target.group(1))
            where = f"{session.name()}: {command}"
            if not os.path.isfile(path):
                faults.append(f"{where}: wrote no {target.group(1)}")
                continue
            data = open(path, "rb").read()
            try:
                text = data.decode("utf-8")
                if path.endswith(".jsonl"):
                    lines = text.splitlines()
                    for line in lines:
                        json.loads(line)
                    if not lines:
                        faults.append(f"{where}: {target.group(1)} is empty")
                elif path.endswith(".json"):
                    json.loads(text)
            except (UnicodeDecodeError, ValueError) as error:
                faults.append(f"{where}: {target.group(1)} does not read as its name says: {error}")
    return faults


def dump_help(dump_windows):
    result = subprocess.run(["wine", dump_windows, "--help"], env=wine_env(), capture_output=True)
    return result.stdout.decode("utf-8", "replace")


def stub_faults(page, guide, work):
    faults = []
    for block in no_wine_blocks(page):
        first = block.split()[0]
        program = STUB_PROGRAMS.get(first)
        if program is None:
            faults.append(f"{guide}: a no-wine block that is not measured here: {block[:50]!r}")
            continue
        probe = os.path.join(work, "probe.txt")
        with open(probe, "w") as file:
            file.write("probe\n")
        arguments = (["-hashfile", windows_path(probe), "SHA256"] if program == "certutil.exe"
                     else ["-Command", f"Get-FileHash -Algorithm SHA256 {windows_path(probe)}"])
        result = subprocess.run(["wine", program] + arguments, env=wine_env(),
                                capture_output=True, timeout=120)
        if result.stdout.strip():
            faults.append(f"{guide}: Wine's {program} now prints a result: make this block a "
                          f"session ({block[:40]!r})")
        else:
            print(f"not run: {guide}: {first} … ({program} under Wine is a stub that prints "
                  "nothing)")
    return faults


# ---- The worked example -----------------------------------------------------------------

def worked_values(dump_windows, dll, wanted):
    """KEY -> the value the example DLL gives it; `wanted` maps the keys that
    name things (function, variable, long-name-ref) to the guide's choice."""
    result = subprocess.run(["wine", dump_windows, "--json", windows_path(dll)], env=wine_env(),
                            capture_output=True, check=True)
    dump = json.loads(result.stdout.decode("utf-8"))
    functions = {row[2]: row for row in dump["exports"]["functions"]}
    sections = [dict(zip(("name", "rva", "size", "raw", "rawsize", "flags"),
                         [row[0]] + [int(v, 16) if i else v for i, v in enumerate(row[1:], 1)]))
                for row in dump["sections"]]

    def hex8(value):
        return f"{value:08X}"

    def section_holding(rva, size_key):
        for section in sections:
            if section["rva"] <= rva < section["rva"] + section[size_key]:
                return section
        return None

    values = {"dll": os.path.basename(dll)}
    header = dump["file_header"]
    values["timestamp"] = header["TimeDateStamp"]
    values["date"] = datetime.datetime.fromtimestamp(int(header["TimeDateStamp"], 16),
                                                     datetime.timezone.utc)
    values["symbol-table"] = header["PointerToSymbolTable"]
    values["symbol-count"] = header["NumberOfSymbols"]
    string_table = int(header["PointerToSymbolTable"], 16) + 18 * int(header["NumberOfSymbols"], 16)
    values["string-table"] = hex8(string_table)
    reference = wanted.get("long-name-ref")
    if reference and any(s["name"] == reference for s in sections):
        values["long-name-ref"] = reference
        data = open(dll, "rb").read()
        start = string_table + int(reference[1:])
        values["long-name"] = data[start:data.index(b"\0", start)].decode("ascii")

    function = wanted.get("function")
    if function in functions:
        ordinal, rva_text, _ = functions[function]
        rva = int(rva_text, 16)
        values.update({"function": function, "ordinal": ordinal, "rva": rva_text})
        section = section_holding(rva, "rawsize")  # as the windows translate an RVA
        if section:
            offset = section["raw"] + rva - section["rva"]
            values.update({
                "section": section["name"], "section-rva": hex8(section["rva"]),
                "raw-size": hex8(section["rawsize"]), "raw-offset": hex8(section["raw"]),
                "section-end": hex8(section["rva"] + section["rawsize"]),
                "distance": hex8(rva - section["rva"]), "offset": hex8(offset)})
            independent = pefile.PE(dll, fast_load=True).get_offset_from_rva(rva)
            if independent != offset:
                values["offset"] = f"(pefile says {independent:08X}, the sections {offset:08X})"
    variable = wanted.get("variable")
    if variable in functions:
        rva = int(functions[variable][1], 16)
        section = section_holding(rva, "size")
        values.update({"variable": variable, "variable-rva": functions[variable][1]})
        if section:
            values["variable-section"] = section["name"]
            values["variable-raw-size"] = hex8(section["rawsize"])
    return values


DATE_FORMATS = [
    (re.compile(r"^(\d+) (\w+) (\d{4}), (\d\d):(\d\d):(\d\d) UTC$"), "en"),
    (re.compile(r"^(\d{4})年(\d+)月(\d+)日 (\d\d):(\d\d):(\d\d)（UTC）$"), "zh"),
]
MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August",
          "September", "October", "November", "December"]


def date_of(text):
    for pattern, language in DATE_FORMATS:
        found = pattern.match(text)
        if not found:
            continue
        parts = found.groups()
        if language == "en":
            if parts[1] not in MONTHS:
                return None
            day, month, year = int(parts[0]), MONTHS.index(parts[1]) + 1, int(parts[2])
        else:
            year, month, day = (int(p) for p in parts[:3])
        return datetime.datetime(year, month, day, *(int(p) for p in parts[3:]),
                                 tzinfo=datetime.timezone.utc)
    return None


WORKED_KEYS = ["dll", "function", "ordinal", "rva", "section", "section-rva", "raw-size",
               "raw-offset", "section-end", "distance", "offset", "variable", "variable-rva",
               "variable-section", "variable-raw-size", "timestamp", "date", "symbol-table",
               "symbol-count", "string-table", "long-name-ref", "long-name"]


def worked_faults(guide, page, dump_windows, dll):
    faults = []
    wanted = {}
    for key, text in page.worked:
        if key in ("function", "variable", "long-name-ref"):
            wanted.setdefault(key, text)
    values = worked_values(dump_windows, dll, wanted)
    for key in WORKED_KEYS:
        if key not in {k for k, _ in page.worked}:
            faults.append(f"{guide}: the worked example never gives {key}")
    for key, text in page.worked:
        if key not in values:
            faults.append(f"{guide}: worked example: {key} \"{text}\" is not in "
                          f"{os.path.basename(dll)}")
        elif key == "date":
            if date_of(text) != values["date"]:
                faults.append(f"{guide}: worked example: the date \"{text}\" is not "
                              f"{values['date']:%Y-%m-%d %H:%M:%S} UTC")
        elif text != values[key]:
            faults.append(f"{guide}: worked example: {key} is \"{text}\", "
                          f"the DLL gives \"{values[key]}\"")
    if values.get("variable-raw-size") not in (None, "00000000"):
        faults.append(f"{guide}: worked example: the variable's section has bytes in the file")
    return faults


# ---- Text checks ------------------------------------------------------------------------

def text_faults(guide, page, session_commands):
    faults = []
    rendered = "".join(page.rendered)
    if guide.endswith("-zh.html"):
        for found in re.finditer(f"([{CJK}])([ \t\n]+)([{CJK}])", rendered):
            faults.append(f"{guide}: a browser shows a space between two Chinese characters: "
                          f"{rendered[max(0, found.start() - 12):found.end() + 12]!r}")
    bare = "".join(page.bare)
    for found in re.finditer(r"(?<![\w-])--[a-z][a-z-]*", bare):
        faults.append(f"{guide}: the option {found.group(0)} stands outside <code>, "
                      "where a line may break inside it")
    for code in page.codes:
        if code.startswith("marrowby-dump ") and code not in session_commands:
            faults.append(f"{guide}: the command <code>{code}</code> is run by no session")
    return faults


def window_texts(root):
    """Every text the windows show: the strings of views/window_texts.h and
    views/*_rows.h, and the captions and control texts of res/*.rc."""
    texts = set()
    views = os.path.join(root, "views")
    for name in sorted(os.listdir(views)):
        if name == "window_texts.h" or name.endswith("_rows.h"):
            source = open(os.path.join(views, name), encoding="utf-8").read()
            for found in re.findall(r'u"((?:[^"\\]|\\.)*)"', source):
                texts.add(found.replace('\\"', '"'))
    res = os.path.join(root, "res")
    for name in sorted(os.listdir(res)):
        if name.endswith(".rc"):
            source = open(os.path.join(res, name), encoding="utf-8").read()
            for found in re.findall(r'(?:CONTROL|CAPTION) "((?:[^"]|"")*)"', source):
                texts.add(found.replace('""', '"'))
    return sorted(text.strip() for text in texts if text.strip())


def label_faults(guide, page, labels):
    """Each window text is in the guide, quoted exactly."""
    rendered = "".join(page.rendered)
    faults = []
    for label in labels:
        if label not in rendered:
            faults.append(f"{guide}: the window text {label} is never explained")
        curly = re.sub(r'"([^"]*)"', "\u201c\\1\u201d", label)
        if curly != label and curly in rendered:
            faults.append(f"{guide}: the window shows {label}, the guide {curly}")
    return faults


# ---- Main ---------------------------------------------------------------------------------

def check(guides, texts, dump, dll, work, run=True):
    prefix = os.environ["WINEPREFIX"]
    faults, all_sessions, pages = [], {}, {}
    for guide, text in zip(guides, texts):
        page = read_page(text)
        pages[guide] = page
        sessions, found_faults = sessions_of(guide, page)
        faults += found_faults
        all_sessions[guide] = sessions
        commands = {command for s in sessions for _, command, _ in s.steps}
        faults += text_faults(guide, page, commands)
        faults += label_faults(guide, page, window_texts(REPOSITORY))
    names = list(all_sessions)
    for other in names[1:]:
        ours = [[c for _, c, _ in s.steps] for s in all_sessions[names[0]]]
        theirs = [[c for _, c, _ in s.steps] for s in all_sessions[other]]
        if ours != theirs:
            faults.append(f"{other} does not run the sessions {names[0]} runs")
        if sorted(pages[other].ids) != sorted(pages[names[0]].ids):
            faults.append(f"{other} does not have the places (ids) {names[0]} has: "
                          f"{sorted(set(pages[other].ids) ^ set(pages[names[0]].ids))}")
    dump_windows = windows_path(dump)
    for guide in guides:
        faults += worked_faults(guide, pages[guide], dump_windows, dll)
    if not run:
        return faults
    # A first console in a fresh profile may be slow to come up; the sessions
    # should not pay for it.
    subprocess.run(["wine", "cmd", "/c", "echo"], env=wine_env(), capture_output=True)
    help_text = dump_help(dump_windows)
    for guide in guides:
        downloads = prepare_downloads(prefix, dump, dll)
        ran = []
        for session in all_sessions[guide]:
            if session.needs and session.needs not in help_text:
                print(f"NOT RUN: {session.name()}: the dump built here has no {session.needs} yet")
                continue
            ran.append(session)
        faults += run_sessions(guide, ran, work)
        faults += written_files_faults(downloads, ran)
        faults += stub_faults(pages[guide], guide, work)
        print(f"{guide}: {len(ran)} sessions, "
              f"{sum(len(s.steps) for s in ran)} commands run")
    return faults


def self_test(guides, texts, dump, dll, work):
    """Each kind of fault, put into a copy of the real guides, is caught."""
    en, zh = texts
    cases = [
        ("a session's output changed", 0,
         lambda t: t.replace("0007\t00001590\t__stack_chk_fail", "0007\t00001591\t__stack_chk_fail", 1),
         "standard output is", True),
        ("a message changed", 0,
         lambda t: t.replace("notes.txt: not a PE file\n", "notes.txt: cannot load the file\n", 1),
         "on the error output", True),
        ("a wrong exit status", 0,
         lambda t: t.replace("<kbd>echo %ERRORLEVEL%</kbd>\n2", "<kbd>echo %ERRORLEVEL%</kbd>\n0"),
         "standard output is", True),
        ("a worked number changed", 0,
         lambda t: t.replace('data-worked="offset">00000B90', 'data-worked="offset">00000B80', 1),
         "offset is \"00000B80\"", False),
        ("a worked date changed", 1,
         lambda t: t.replace("2025年4月18日", "2025年4月19日"), "the date", False),
        ("a Chinese line broken", 1,
         lambda t: t.replace("，", "，\n", 1), "space between two Chinese characters", False),
        ("an option outside <code>", 0,
         lambda t: t.replace("<code>--json</code>", "--json", 1), "stands outside <code>", False),
        ("a command no session runs", 0,
         lambda t: t.replace("<code>-q</code> keeps", "<code>marrowby-dump -q *.dll</code> keeps"),
         "is run by no session", False),
        ("a session missing from one guide", 1,
         lambda t: re.sub(r'<pre class="example">C:\\Users\\lilei\\Downloads&gt;<kbd>marrowby-dump --jsonl missing.dll.*?</pre>', "", t, count=1, flags=re.S),
         "does not run the sessions", False),
        ("a window text quoted with other quotes", 1,
         lambda t: t.replace('"头部+段表"大小', "“头部+段表”大小"), "the guide “头部+段表”大小", False),
        ("a window text left unexplained", 0,
         lambda t: t.replace("ForwarderChin", "ForwarderChain"), "ForwarderChin is never explained",
         False),
        ("a block neither run nor measured", 0,
         lambda t: t.replace('<pre class="no-wine">certutil', "<pre>certutil"),
         "neither a session", False),
    ]
    failed = 0
    for what, which, change, expected, runs in cases:
        changed = list(texts)
        changed[which] = change(changed[which])
        if changed[which] == texts[which]:
            print(f"self-test: {what}: the change did not apply", file=sys.stderr)
            failed += 1
            continue
        faults = check(guides, changed, dump, dll, work, run=runs)
        caught = [f for f in faults if expected in f]
        print(f"self-test: {what}: " + ("caught: " + caught[0].splitlines()[0] if caught
                                         else f"NOT caught; faults: {faults}"))
        failed += not caught
    print(f"self-test: {len(cases) - failed} of {len(cases)} faults caught")
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dump", required=True, help="marrowby-dump.exe built here")
    parser.add_argument("--dll", required=True, help="the worked example's DLL")
    parser.add_argument("--self-test", action="store_true")
    parser.add_argument("guides", nargs="+")
    arguments = parser.parse_args()
    arguments.dump, arguments.dll = os.path.abspath(arguments.dump), os.path.abspath(arguments.dll)
    guides = [os.path.basename(g) for g in arguments.guides]
    texts = [open(g, encoding="utf-8").read() for g in arguments.guides]
    with tempfile.TemporaryDirectory() as work:
        if arguments.self_test:
            return self_test(guides, texts, arguments.dump, arguments.dll, work)
        faults = check(guides, texts, arguments.dump, arguments.dll, work)
    for fault in faults:
        print(fault, file=sys.stderr)
    print(f"{len(faults)} faults" if faults else "the guides' examples give what they say")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
