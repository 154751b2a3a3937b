#!/usr/bin/env python3
"""Makes marrowby.html, one file that needs no server and no network.

The page's template (page.html) gets its style (page.css) and one script:
the module's WebAssembly as base64 text, emscripten's JavaScript for it, and
the page's own script (page.js), which hands the module its bytes so that it
never fetches them. Its Content-Security-Policy allows exactly that script
and that style (by their SHA-256), the compiling of WebAssembly, and nothing
else: no connection, no other script or style, no picture, font, frame,
worker or form. The same inputs give the same page, byte for byte.
"""
import argparse
import base64
import hashlib
import pathlib
import sys


def source_hash(text):
    digest = hashlib.sha256(text.encode("utf-8")).digest()
    return "'sha256-" + base64.b64encode(digest).decode("ascii") + "'"


def policy(script, style):
    return "; ".join([
        "default-src 'none'",
        "script-src " + source_hash(script) + " 'wasm-unsafe-eval'",
        "style-src " + source_hash(style),
        "connect-src 'none'",
        "img-src 'none'",
        "font-src 'none'",
        "media-src 'none'",
        "object-src 'none'",
        "frame-src 'none'",
        "worker-src 'none'",
        "manifest-src 'none'",
        "form-action 'none'",
        "base-uri 'none'",
    ])


def check_inline(name, text, closer):
    # An inline script or style ends at the first closing tag, whatever
    # quotes it lies in; "<!--" and "<script" change how a script is read.
    lowered = text.lower()
    for bad in (closer, "<!--", "<script"):
        if bad in lowered:
            sys.exit(f"make_page.py: {name} holds {bad!r}, which would end or change the inline element")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--template", required=True)
    parser.add_argument("--style", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--module", required=True, help="emscripten's .js; its .wasm lies beside it")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    module = pathlib.Path(args.module)
    wasm = module.with_suffix(".wasm").read_bytes()
    script = "\n".join([
        '"use strict";',
        "const MARROWBY_WASM = \"" + base64.b64encode(wasm).decode("ascii") + "\";",
        module.read_text(encoding="utf-8").strip(),
        pathlib.Path(args.script).read_text(encoding="utf-8").strip(),
        "",
    ])
    style = "\n" + pathlib.Path(args.style).read_text(encoding="utf-8").strip() + "\n"
    check_inline("the script", script, "</script")
    check_inline("the style", style, "</style")

    page = pathlib.Path(args.template).read_text(encoding="utf-8")
    for key, value in (("@POLICY@", policy(script, style)), ("@STYLE@", style), ("@SCRIPT@", script)):
        if page.count(key) != 1:
            sys.exit(f"make_page.py: the template must hold {key} once")
        page = page.replace(key, value)
    pathlib.Path(args.out).write_text(page, encoding="utf-8", newline="\n")


if __name__ == "__main__":
    main()
