#!/bin/bash
# setup PREFIX: makes the private Wine prefix once (settings, fonts) and starts
# a persistent wineserver for it; teardown PREFIX: stops that server.
set -eu
action=$1
export WINEPREFIX=$2
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
here=$(cd "$(dirname "$0")" && pwd)

case "$action" in
setup)
    # A server left from a run without a display would refuse to make windows.
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    if [ ! -f "$WINEPREFIX/.marrowby-ready" ]; then
        rm -rf "$WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        wineboot -i >/dev/null 2>&1
        wineserver -w
        wine reg import "$here/wine-settings.reg" >/dev/null 2>&1
        wineserver -w
        ln -sf /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
        touch "$WINEPREFIX/.marrowby-ready"
    fi
    # Detached from our output: a test runner waits for its pipes to close.
    wineserver -p >/dev/null 2>&1 </dev/null
    wine wineboot >/dev/null 2>&1 </dev/null
    ;;
teardown)
    wineserver -k 2>/dev/null || true
    ;;
*)
    echo "usage: $0 setup|teardown PREFIX" >&2
    exit 64
    ;;
esac
