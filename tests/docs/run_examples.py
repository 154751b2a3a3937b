#!/usr/bin/python3
"""Runs every example of the manual page (as `man` renders it), docs/dump.md
and docs/bulk.md on real files, and checks that each gives what the text
says.

How an example is written (the same in the rendered page and in Markdown):

  * A code block whose lines start with "$ " holds shell commands. A command
    goes on over the next line when its line ends with "|" or "\\". The lines
    after a command, up to the next "$ " line, are what it prints (standard
    output and standard error, as a terminal shows them); "..." stands for
    any number of lines. A command must exit with status 0, unless its line
    ends with the comment "# exit status N".
  * In docs/bulk.md a code block that starts with SELECT, WITH, CREATE or
    COPY is DuckDB SQL: run, in order, by tests/bulk/sql.mjs after every
    CREATE before it, in the folder where the shell examples ran. It must
    succeed and give rows.
  * A block that starts with "from pyspark" or "dump." is PySpark: there is
    no Spark here, so it is compiled, not run.
  * A block right after the line "<!-- run by scripts/test.d/NAME.sh -->" is
    run by that script instead (it needs more than a scratch folder: a
    build of its own, say); the script must exist and name the document.
  * Any other block is shown text (output, a JSON line, a table), never a
    command: a block whose first word is a program fails the check, so that
    a command cannot hide by losing its "$ ".

The examples run in a scratch folder holding the files the texts name:
zlib1.dll (a real 32-bit DLL), win64/kernel32.dll (a real 64-bit one),
dlls/ and corpus/ (real DLLs, and in corpus/ a text file too), notes.txt,
empty.dll, 中文.dll (a DLL with GBK names), ordinal.dll (one that imports by
ordinal; both from tests/dump/make_dump_fixtures), tests/bulk/ (the pinned DuckDB),
and no missing.dll. marrowby-dump is the build under test, first on PATH.
"""
import argparse
import os
import py_compile
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
STATUS = re.compile(r"\s+# exit status (\d+)$")
SQL_START = ("SELECT", "WITH", "CREATE", "COPY")
PYSPARK_START = ("from pyspark", "dump.")


class Example:
    def __init__(self, source, command, expected, status):
        self.source = source        # "docs/dump.md:123"
        self.command = command      # one shell command, its lines joined by newlines
        self.expected = expected    # the lines shown after it
        self.status = status


RUN_BY = re.compile(r"^<!-- run by (scripts/test\.d/[\w.-]+\.sh) -->$")


def blocks_of_markdown(path):
    """(first line number, lines, the script that runs it or None) of each
    indented (4 spaces) or fenced code block, with the indent taken off."""
    lines = open(path, encoding="utf-8").read().split("\n")
    blocks, current, start, fenced = [], None, 0, False
    previous_blank = True
    run_by = {}  # block start -> the script named just before it
    marker = None
    for number, line in enumerate(lines, 1):
        if line.strip():
            match = RUN_BY.match(line.strip())
            if match:
                marker = match.group(1)
            elif not line.startswith("    "):
                marker = None
        if current is None and line.startswith("    ") and previous_blank and marker:
            run_by[number] = marker
        if line.startswith("```"):
            if fenced:
                blocks.append((start, current))
                current, fenced = None, False
            else:
                current, start, fenced = [], number + 1, True
            continue
        if fenced:
            current.append(line)
            continue
        if line.startswith("    ") and (current is not None or previous_blank):
            if current is None:
                current, start = [], number
            current.append(line[4:])
        elif line.strip() == "" and current is not None:
            current.append("")
        else:
            if current is not None:
                blocks.append((start, current))
            current = None
        previous_blank = line.strip() == ""
    if current is not None:
        blocks.append((start, current))
    # Blank lines inside a block belong to it; those at its end do not.
    result = []
    for start, block in blocks:
        while block and block[-1] == "":
            block.pop()
        if block:
            result.append((start, block, run_by.get(start)))
    return result


def blocks_of_manual(text):
    """The blocks of the rendered page that stand out from its paragraphs
    (indented further; outside EXAMPLES, not as far as a tagged paragraph's
    body): runs of lines between empty lines, the common indent taken off."""
    blocks = []
    lines = text.split("\n")
    section = ""
    i = 0
    while i < len(lines):
        indent = len(lines[i]) - len(lines[i].lstrip())
        if lines[i].strip() and indent == 0:
            section = lines[i].strip()
        further = 7 < indent and (section == "EXAMPLES" or indent < 14)
        if lines[i].strip() and (lines[i].lstrip().startswith("$ ") or further):
            indent = len(lines[i]) - len(lines[i].lstrip())
            block = []
            start = i + 1
            while i < len(lines) and lines[i].strip() != "":
                block.append(lines[i][indent:])
                i += 1
            blocks.append((start, block, None))
        i += 1
    return blocks


def shell_examples(source, start, block):
    """The commands of a "$ " block with what each shows."""
    examples = []
    i = 0
    while i < len(block):
        line = block[i]
        if not line.startswith("$ "):
            raise ValueError("%s:%d: a line before the first command: %r" % (source, start + i, line))
        number = start + i
        command = [line[2:]]
        i += 1
        while i < len(block) and re.search(r"(\||\\)\s*$", command[-1]):
            command.append(block[i])
            i += 1
        expected = []
        while i < len(block) and not block[i].startswith("$ "):
            expected.append(block[i])
            i += 1
        text = "\n".join(command)
        status = 0
        match = STATUS.search(text)
        if match:
            status = int(match.group(1))
        examples.append(Example("%s:%d" % (source, number), text, expected, status))
    return examples


def matches(expected, actual):
    """Whether the shown lines are the printed ones; "..." is any lines."""
    if not expected:
        return True
    if expected[0] == "...":
        return any(matches(expected[1:], actual[k:]) for k in range(len(actual) + 1))
    return bool(actual) and actual[0] == expected[0] and matches(expected[1:], actual[1:])


def looks_like_a_command(block):
    first = block[0].split()
    if not first:
        return False
    word = first[0]
    return word in ("marrowby-dump", "marrowby-dump.exe", "cd", "mkdir") or (
        re.fullmatch(r"[a-z][a-z0-9._-]*", word) is not None and shutil.which(word) is not None)


def copy(source, target):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copyfile(source, target)


def first_existing(*paths):
    for path in paths:
        if os.path.isfile(path):
            return path
    raise SystemExit("none of these files is here: " + ", ".join(paths))


def make_scratch(work, dump, fixtures):
    """The files the examples name, and marrowby-dump first on PATH."""
    scratch = os.path.join(work, "scratch")
    os.makedirs(os.path.join(work, "bin"))
    os.symlink(dump, os.path.join(work, "bin", "marrowby-dump"))
    zlib = first_existing("/usr/lib/x86_64-linux-gnu/wine/i386-windows/zlib1.dll",
                          "/usr/i686-w64-mingw32/lib/zlib1.dll")
    copy(zlib, os.path.join(scratch, "zlib1.dll"))
    copy(first_existing("/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/kernel32.dll"),
         os.path.join(scratch, "win64", "kernel32.dll"))
    mingw = sorted(os.path.join(d, f) for d in ("/usr/i686-w64-mingw32/lib",)
                   for f in os.listdir(d) if f.endswith(".dll"))
    mingw += sorted(os.path.join(root, f) for root, _, files in os.walk("/usr/lib/gcc/i686-w64-mingw32")
                    for f in files if f.endswith(".dll"))
    names = set()
    for path in mingw + [zlib]:
        name = os.path.basename(path)
        if name in names:
            continue
        names.add(name)
        copy(path, os.path.join(scratch, "dlls", name))
        copy(path, os.path.join(scratch, "corpus", name))
    with open(os.path.join(scratch, "corpus", "readme.dll"), "w") as f:
        f.write("not a DLL\n")
    with open(os.path.join(scratch, "notes.txt"), "w") as f:
        f.write("notes\n")
    open(os.path.join(scratch, "empty.dll"), "wb").close()
    subprocess.run([fixtures, os.path.join(work, "fixtures")], check=True)
    copy(os.path.join(work, "fixtures", "gbk.dll"), os.path.join(scratch, "中文.dll"))
    copy(os.path.join(work, "fixtures", "ordinal.dll"), os.path.join(scratch, "ordinal.dll"))
    bulk = os.path.join(scratch, "tests", "bulk")
    for name in ("package.json", "package-lock.json", "sql.mjs"):
        copy(os.path.join(ROOT, "tests", "bulk", name), os.path.join(bulk, name))
    return scratch


def run_shell(example, scratch, env):
    run = subprocess.run(["bash", "-c", example.command], cwd=scratch, env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
    text = run.stdout.decode("utf-8", "replace")
    actual = text.split("\n")
    if actual and actual[-1] == "":
        actual.pop()
    problems = []
    if run.returncode != example.status:
        problems.append("exit status %d, the text says %d" % (run.returncode, example.status))
    if not matches(example.expected, actual):
        problems.append("printed:\n%s\nthe text shows:\n%s" %
                        ("\n".join(actual[:40]), "\n".join(example.expected)))
    return problems


def run_sql(source, statement, creates, scratch, env):
    run = subprocess.run(["node", "tests/bulk/sql.mjs"] + creates + [statement], cwd=scratch,
                         env=env, capture_output=True, text=True, timeout=600)
    if run.returncode != 0:
        return ["DuckDB failed: " + run.stderr.strip()]
    rows = run.stdout.rstrip("\n").split("\n")[1:]
    if not statement.startswith(("CREATE", "COPY")) and not rows:
        return ["no rows"]
    return []


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--dump", required=True, help="the marrowby-dump to run")
    parser.add_argument("--fixtures", required=True, help="the built make_dump_fixtures")
    parser.add_argument("--manual", default=os.path.join(ROOT, "app/marrowby-dump/marrowby-dump.1"))
    parser.add_argument("docs", nargs="*",
                        default=[os.path.join(ROOT, "docs/dump.md"), os.path.join(ROOT, "docs/bulk.md")])
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="marrowby-examples-")
    try:
        scratch = make_scratch(work, os.path.abspath(args.dump), os.path.abspath(args.fixtures))
        env = dict(os.environ, PATH=os.path.join(work, "bin") + os.pathsep + os.environ["PATH"],
                   LC_ALL="C.UTF-8", MANWIDTH="80")
        env.pop("MARROWBY_DUMP", None)
        failures = []
        counts = {"shell": 0, "sql": 0, "pyspark": 0}

        def check(source, problems):
            for problem in problems:
                failures.append("%s: %s" % (source, problem))

        # The page as a reader sees it: rendered by man at 80 columns.
        rendered = subprocess.run(["man", "-l", args.manual], env=env, capture_output=True,
                                  text=True, check=True).stdout
        manual = os.path.relpath(args.manual, ROOT) + " (rendered)"
        sources = [(manual, blocks_of_manual(rendered))]
        for doc in args.docs:
            sources.append((os.path.relpath(doc, ROOT), blocks_of_markdown(doc)))
        for source, blocks in sources:
            creates = []
            for start, block, run_by in blocks:
                head = block[0]
                where = "%s:%d" % (source, start)
                if run_by:
                    script = os.path.join(ROOT, run_by)
                    doc = source.split(" ")[0]
                    if not os.path.isfile(script) or doc not in open(script, encoding="utf-8").read():
                        failures.append("%s: %s does not run this block of %s" % (where, run_by, doc))
                    else:
                        print("%s: run by %s" % (where, run_by))
                elif head.startswith("$ "):
                    try:
                        examples = shell_examples(source, start, block)
                    except ValueError as error:
                        failures.append(str(error))
                        continue
                    for example in examples:
                        counts["shell"] += 1
                        print("%s: $ %s" % (example.source, example.command.replace("\n", "\n    ")))
                        check(example.source, run_shell(example, scratch, env))
                elif head.startswith(SQL_START):
                    # A block may hold several statements, each ending with ";".
                    text = "\n".join(block).strip()
                    for statement in re.split(r";\s*\n", text.rstrip(";")):
                        statement = statement.strip()
                        counts["sql"] += 1
                        print("%s: SQL %s" % (where, statement.split("\n")[0]))
                        check(where, run_sql(where, statement, creates, scratch, env))
                        if statement.startswith("CREATE"):
                            creates.append(statement)
                elif head.startswith(PYSPARK_START):
                    counts["pyspark"] += 1
                    path = os.path.join(work, "example.py")
                    with open(path, "w") as f:
                        f.write("\n".join(block) + "\n")
                    try:
                        py_compile.compile(path, doraise=True)
                    except py_compile.PyCompileError as error:
                        failures.append("%s: not Python: %s" % (where, error.msg))
                elif looks_like_a_command(block):
                    failures.append("%s: a command without its \"$ \": %s" % (where, head))
        print("\n%d shell commands, %d SQL statements run; %d PySpark blocks compiled" %
              (counts["shell"], counts["sql"], counts["pyspark"]))
        if failures:
            print("\nFAIL:\n" + "\n\n".join(failures))
            return 1
        print("every example gives what the text says")
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
