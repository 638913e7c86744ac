#!/usr/bin/env bash
# The program worked from the keyboard alone, as a new user would, under a window manager
# on a virtual X server: from the login to a paid till sale, a saved sales order (one line
# through the line editor) and the stock list exported to a workbook. Every key goes to the
# window that has the keyboard (xdotool); nothing is clicked. Screenshots of each step and what the program stored are
# left in the output folder; the script ends with 0 when the sale, the order and the
# workbook are there.
# Needs: a build (scripts/build.sh), xvfb, openbox, xdotool, sqlite3, x11-utils and netpbm
# (screenshots); on Debian: apt-get install -y openbox xdotool x11-utils netpbm
# Usage: scripts/keyboard-trial.sh [bin folder (build/bin)] [output folder]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(realpath "${1:-$top/build/bin}")"
out="$(realpath -m "${2:-$top/build/keyboard-trial}")"
for tool in Xvfb openbox xdotool sqlite3 xwininfo xprop xwdtopnm; do
  command -v "$tool" >/dev/null || { echo "keyboard-trial: $tool is missing" >&2; exit 2; }
done
rm -rf "$out"
mkdir -p "$out/run"
cp -a "$bin/Vendrel" "$bin/Data" "$out/run/"
[ -d "$bin/rave" ] && cp -a "$bin/rave" "$out/run/"
# A fresh copy of the shipped data file with four products in stock in the default warehouse.
sqlite3 "$out/run/Data/Kestal.mdb" <<'SQL'
INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, SortFlg, Unit, QryCode, DefaultPrice, BarCode)
VALUES ('毛巾', '毛巾', 'P', '10001', 0, '条', 'P-1', 17.75, ''), ('香皂', '香皂', 'P', '10003', 0, '块', 'P-2', 10, ''),
       ('牙刷', '牙刷', 'P', '10004', 0, '支', 'P-3', 6.5, ''), ('水杯', '水杯', 'P', '10005', 0, '个', 'P-4', 3, '6905');
INSERT INTO PdtCount (PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice)
VALUES ('10001', '', 1, 100, 8), ('10003', '', 1, 100, 5), ('10004', '', 1, 100, 2), ('10005', '', 1, 100, 1);
SQL

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
# The server keeps its screen in a file (-fbdir): the screenshots are cut from what is on
# the screen itself. (xwd's reading of a window, or of the root, gives back black for a
# dialog over another window under Xvfb, though the dialog is drawn on the screen.)
mkdir -p "$out/screen"
Xvfb -displayfd 4 -screen 0 1280x900x24 -fbdir "$out/screen" 4>"$out/display" >"$out/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$out/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$out/display")"
openbox >"$out/openbox.log" 2>&1 &
pids+=($!)
sleep 1
(cd "$out/run" && HOME="$out/run" XDG_RUNTIME_DIR="$out/run" QT_QPA_PLATFORM=xcb QTWEBENGINE_DISABLE_SANDBOX=1 \
  ./Vendrel >"$out/program.log" 2>&1) &
pids+=($!)

step=0
# The window in front with its frame, cut from the screen (the whole screen when none is).
shot() {
  sleep 1
  step=$((step + 1))
  local win cut=(cat) x y w h left=0 right=0 top=0 bottom=0 ext
  win=$(xdotool getactivewindow 2>/dev/null || true)
  if [ -n "$win" ]; then
    x=$(xwininfo -id "$win" 2>/dev/null | sed -n 's/^ *Absolute upper-left X: *//p')
    y=$(xwininfo -id "$win" 2>/dev/null | sed -n 's/^ *Absolute upper-left Y: *//p')
    w=$(xwininfo -id "$win" 2>/dev/null | sed -n 's/^ *Width: *//p')
    h=$(xwininfo -id "$win" 2>/dev/null | sed -n 's/^ *Height: *//p')
    ext=$(xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/^.*= *//p' | tr -d ' ')
    [ -n "$ext" ] && IFS=, read -r left right top bottom <<<"$ext"
    if [ -n "$x" ] && [ -n "$y" ] && [ -n "$w" ] && [ -n "$h" ]; then
      x=$((x - left)); y=$((y - top)); w=$((w + left + right)); h=$((h + top + bottom))
      [ "$x" -lt 0 ] && { w=$((w + x)); x=0; }
      [ "$y" -lt 0 ] && { h=$((h + y)); y=0; }
      [ $((x + w)) -gt 1280 ] && w=$((1280 - x))
      [ $((y + h)) -gt 900 ] && h=$((900 - y))
      [ "$w" -gt 0 ] && [ "$h" -gt 0 ] && cut=(pamcut -left "$x" -top "$y" -width "$w" -height "$h")
    fi
  fi
  xwdtopnm "$out/screen/Xvfb_screen0" 2>/dev/null | "${cut[@]}" 2>/dev/null \
    | pnmtopng >"$out/$(printf %02d "$step")-$1.png" 2>/dev/null || true
}
keys() { xdotool key --delay 120 "$@"; sleep 0.6; }
typed() { xdotool type --delay 80 "$1"; sleep 0.4; }
# Waits for a window whose title is $1 to have the keyboard.
front() {
  for _ in $(seq 60); do
    [ "$(xdotool getactivewindow getwindowname 2>/dev/null || true)" = "$1" ] && return 0
    sleep 0.25
  done
  echo "keyboard-trial: \"$1\" never had the keyboard (in front: $(xdotool getactivewindow getwindowname 2>/dev/null || true))" >&2
  shot "missing"
  exit 1
}
query() { sqlite3 "$out/run/Data/Kestal.mdb" "$1"; }

# Login: the name is remembered empty; Tab to the password, Enter logs in.
front "用户登录"
keys ctrl+a; typed admin; keys Tab; typed admin; shot login; keys Return
front "Brisa电商进销存系统V30"
shot main

# Till: left bar Down to "销售管理", Enter, Down to "商品POS机销售", Enter.
keys Down Return Down; shot module; keys Return
front "商品Pos销售"
typed 10001; keys Return
typed 10003; keys Return
keys Tab Tab Tab; typed 10004; keys Return     # typed while the lines have the keyboard
shot till
keys F5
front "POS收银"
typed 50; shot payment; keys Return
front "商品Pos销售"
shot next-sale
keys Escape
front "Brisa电商进销存系统V30"

# A sales order: Alt into the menu, Right to "销售管理", Down, Enter on "商品日常销售".
keys alt Right Down; shot menu; keys Return
front "增加销售订单"
# One line through "添加" and the line editor: Shift+Tab from the code box over "删除" and
# "修改". The editor opens in the product tree's search box, where Enter finds the code;
# Tab goes on over the tree and the product's read-only fields to the quantity; Enter adds
# the line and Esc goes back with it. Tab from "添加" over "修改" and "删除" to the code box.
keys shift+Tab shift+Tab shift+Tab Return
front "销售订单商品添加"
typed 10004; keys Return
for _ in $(seq 6); do keys Tab; done
typed 3; shot line-editor; keys Return
keys Escape
front "增加销售订单"
keys Tab Tab Tab
typed 10001; keys Return
typed 10005; keys Return
# Tab from the code box over the quantity, the input kind, "添加" and the lines to
# "保存订单" (the picture button shows a focus frame), and Enter.
for _ in $(seq 5); do keys Tab; done
shot order
keys Return
front "保存选项"
keys Down; shot save-option; keys Return
front "提示"        # "保存成功!"
keys Return
front "Brisa电商进销存系统V30"

# The stock list: F10 opens the first menu, Right three times opens "库存管理" with its
# first item "库存查询" marked, Enter.
keys F10 Right Right Right Return
front "现库存查询"
shot stock-list
# The keyboard is in the tree's search box; Shift+Tab goes back over the kind box to the
# toolbar pictures on the row above: "退出", then "导出到Excel". Enter exports.
keys shift+Tab shift+Tab shift+Tab
shot export-picture
keys Return
front "导出到Excel"
shot save-dialog   # proposes 现库存查询.xlsx in the user's folder
keys Return
front "数据导出"    # "导出Excel文件成功!"
shot exported
keys Return
front "现库存查询"
keys Escape
front "Brisa电商进销存系统V30"

paid=$(query "SELECT COUNT(*) FROM SellOrders WHERE State = 98 AND SellState = 91")
orders=$(query "SELECT COUNT(*) FROM SellOrders o WHERE State = 98 AND SellState = 89
  AND (SELECT COUNT(*) FROM SellOrderItem i WHERE i.OrderId = o.OrderId) = 3
  AND EXISTS (SELECT 1 FROM SellOrderItem i WHERE i.OrderId = o.OrderId AND i.PdtCode = '10004' AND i.ItemCount = 3)")
workbook="$out/run/现库存查询.xlsx"
[ -s "$workbook" ] && exported=yes || exported=no
echo "keyboard-trial: paid till sales: $paid, saved sales orders: $orders, stock list exported: $exported;" \
  "screenshots in $out"
[ "$paid" -ge 1 ] && [ "$orders" -ge 1 ] && [ "$exported" = yes ]
