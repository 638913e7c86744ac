#!/usr/bin/env bash
# Saves screenshots of the login, main, rights and help windows, a message box and a file
# dialog, of every registered window as the layout test opens it, and of the windows in the
# other states users bring them into (editors in each mode, lists with rows, the node editor
# and the style picker opened from their windows, every module page, the order and finance
# windows' modes and openings), as the program draws them under X (a virtual X server), for
# a person to look at.
# Usage: scripts/screenshots.sh [folder]   (default build/screenshots; build first)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$top/build/screenshots}")"
mkdir -p "$out"
VENDREL_SCREENSHOT_DIR="$out" xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$top/build/bin/vendrel_tests" -platform xcb --gtest_filter='LookTest.Screenshots:EveryWindow/LayoutTest.*:Windows/LayoutStatesTest.*:OrderFinanceLayoutTest.*'
ls "$out"
