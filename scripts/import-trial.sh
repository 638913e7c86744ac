#!/usr/bin/env bash
# Marketplace export files imported through the order window as a seller does it, under a
# window manager on a virtual X server: a GBK orders file and items file with ="…" order
# numbers, CRLF line ends, long state texts, style values holding "/", a refunded line
# ("交易关闭") in a "交易成功" order, orders of a shop the program has and of one it does
# not, and a number a spreadsheet turned into "8.8E+18". The files are imported first with
# the wrong shop chosen, then with the shop they name, turned into sales orders with
# "同步所有订单", and imported and synced again. Keys go to the window that has the
# keyboard and clicks to places in the order window (xdotool). Screenshots of each step and
# what the program stored are left in the output folder; the script ends with 0 when every
# order is booked as expected (stock, money, the month's stock value) or refused with its
# reason and still listed, and the second import added nothing.
# Needs: a build (scripts/build.sh), xvfb, openbox, xdotool, sqlite3, python3 and
# imagemagick (screenshots); on Debian: apt-get install -y openbox xdotool imagemagick
# At the end, an export of forty orders of the second shop is imported with the default
# shop still chosen: the warning must fit the screen (1280x900) with its frame.
# Usage: scripts/import-trial.sh [bin folder (build/bin)] [output folder]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(realpath "${1:-$top/build/bin}")"
out="$(realpath -m "${2:-$top/build/import-trial}")"
for tool in Xvfb openbox xdotool sqlite3 python3 import; do
  command -v "$tool" >/dev/null || { echo "import-trial: $tool is missing" >&2; exit 2; }
done
rm -rf "$out"
mkdir -p "$out/run" "$out/files"
cp -a "$bin/Vendrel" "$bin/Data" "$out/run/"
[ -d "$bin/rave" ] && cp -a "$bin/rave" "$out/run/"

# A fresh copy of the shipped data file with the seller's second shop (and its warehouse),
# the style groups under the marketplace's names, three products under the item titles and
# their stock in that shop's warehouse (a few shirts also in the default one: they stay).
sqlite3 "$out/run/Data/Kestal.mdb" <<'SQL'
INSERT INTO Warehouse (Id, Name) VALUES (2, '春风仓库');
INSERT INTO Shop (Id, Name, ShortName, DefaultWarehouse) VALUES (2, '春风服饰旗舰店', '春风服饰', 2);
INSERT INTO StyleDefine (Id, StyleName) VALUES (1, '颜色分类'), (2, '尺码');
INSERT INTO AllStyle (Id, StyleId, ItemName) VALUES (1, 1, '红色/白色拼接'), (2, 1, '黑色'), (3, 2, '175/92A'),
  (4, 2, '180/96A'), (5, 1, '白色');
INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, SortFlg, Unit, QryCode, DefaultPrice) VALUES
  ('男士T恤', '2026夏季新款男士纯棉短袖T恤', 'P', '20001', 0, '件', 'P-1', 59),
  ('帆布鞋', '经典百搭帆布鞋', 'P', '20002', 0, '双', 'P-2', 89),
  ('保温杯', '不锈钢保温杯500ml', 'P', '20003', 0, '个', 'P-3', 45);
INSERT INTO PdtStyle (PdtCode, StyleId) VALUES ('20001', 1), ('20001', 2), ('20002', 1);
INSERT INTO PdtCount (PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice) VALUES
  ('20001', '1:1,2:3', 2, 20, 30), ('20001', '1:2,2:4', 2, 20, 30), ('20002', '1:5', 2, 10, 50),
  ('20003', '', 2, 30, 20), ('20001', '1:1,2:3', 1, 5, 30);
SQL

# The pair as the seller pages export it, dated in the last days.
python3 - "$out/files" <<'PY'
import datetime, os, sys
out = sys.argv[1]
day = lambda n, t: (datetime.date.today() - datetime.timedelta(days=n)).isoformat() + " " + t
oh = ["订单编号", "买家会员名", "买家支付宝账号", "买家应付货款", "买家应付邮费", "总金额", "买家实际支付金额",
      "订单状态", "买家留言", "收货人姓名", "收货地址 ", "运送方式", "联系手机", "订单创建时间", "订单付款时间 ",
      "宝贝标题 ", "宝贝种类 ", "宝贝总数量", "店铺Id", "店铺名称", "订单关闭原因", "退款金额"]
ih = ["订单编号", "标题", "价格", "购买数量", "外部系统编号", "商品属性", "套餐信息", "备注", "订单状态", "商家编码"]
shop, other = ("58231467", "春风服饰旗舰店"), ("60012345", "秋月家居专营店")
T, S, C = "2026夏季新款男士纯棉短袖T恤", "经典百搭帆布鞋", "不锈钢保温杯500ml"
orders = [  # number, buyer, paid, state, time, shop, refund, items (title, price, amount, style, line state)
    ("3315842160561234561", "tb_sunny88", "163.00", "交易成功", day(5, "09:15:22"), shop, "45.00",
     [(T, "59.00", "2", "颜色分类:红色/白色拼接;尺码:175/92A", "交易成功"), (C, "45.00", "1", "", "交易关闭")]),
    ("3315842160561234562", "小雨点点", "148.00", "卖家已发货，等待买家确认", day(4, "20:01:05"), shop, "0.00",
     [(T, "59.00", "1", "颜色分类:黑色;尺码:180/96A", "卖家已发货，等待买家确认"),
      (S, "89.00", "1", "颜色分类:白色", "卖家已发货，等待买家确认")]),
    ("3315842160561234563", "jack_chen", "90.00", "买家已付款，等待卖家发货", day(3, "11:30:00"), shop, "0.00",
     [(C, "45.00", "2", "", "买家已付款，等待卖家发货")]),
    ("3315842160561234564", "tb_abc123", "89.00", "等待买家付款", day(2, "08:00:00"), shop, "0.00",
     [(S, "89.00", "1", "颜色分类:白色", "等待买家付款")]),
    ("3315842160561234565", "home_lover", "45.00", "交易成功", day(3, "15:45:10"), other, "0.00",
     [(C, "45.00", "1", "", "交易成功")]),
    ("8.8E+18", "excel_user", "59.00", "交易成功", day(2, "10:10:10"), shop, "0.00",
     [(T, "59.00", "1", "颜色分类:黑色;尺码:180/96A", "交易成功")]),
    ("3315842160561234567", "名字很长的买家会员", "59.00", "交易成功", day(1, "12:00:00"), shop, "0.00",
     [(T, "59.00", "1", "颜色:黑色;尺码:180/96A", "交易成功")]),
    ("3315842160561234568", "tb_close", "45.00", "交易关闭", day(1, "13:00:00"), shop, "45.00",
     [(C, "45.00", "1", "", "交易关闭")]),
]
def cell(v):
    return v if v.startswith('="') or not any(c in v for c in ',"\r\n') else '"' + v.replace('"', '""') + '"'
def row(cells):
    return ",".join(cell(c) for c in cells) + "\r\n"
ol, il = [row(oh)], [row(ih)]
for num, buyer, paid, state, time, (shopid, shopname), refund, items in orders:
    number = num if "E+" in num else '="%s"' % num
    goods = "%.2f" % sum(float(p) * float(a) for _, p, a, _, _ in items)
    values = {"订单编号": number, "买家会员名": buyer, "买家支付宝账号": "buyer@example.com", "买家应付货款": goods,
              "买家应付邮费": "0.00", "总金额": goods, "买家实际支付金额": paid, "订单状态": state,
              "买家留言": "请尽快发货，谢谢！", "收货人姓名": "王小明", "收货地址 ": "浙江省 杭州市 西湖区 文三路 100号",
              "运送方式": "快递", "联系手机": "'13800000000", "订单创建时间": time, "订单付款时间 ": time,
              "宝贝标题 ": items[0][0], "宝贝种类 ": str(len(items)), "宝贝总数量": str(sum(int(a) for _, _, a, _, _ in items)),
              "店铺Id": shopid, "店铺名称": shopname, "订单关闭原因": "买家申请退款" if refund != "0.00" else "订单未关闭",
              "退款金额": refund}
    ol.append(row([values[c] for c in oh]))
    for title, price, amount, style, line in items:
        il.append(row([number, title, price, amount, "", style, "", "", line, ""]))
open(os.path.join(out, "ExportOrderList.csv"), "wb").write("".join(ol).encode("gbk"))
open(os.path.join(out, "ExportOrderDetailList.csv"), "wb").write("".join(il).encode("gbk"))

# The export of forty orders of the second shop (to be imported with the default shop
# chosen), beside two numbers a spreadsheet changed and an order dated 9999-12-31.
ol, il = [row(oh)], [row(ih)]
forty = [('="33158421605624%05d"' % n, day(2 + n % 5, "10:%02d:00" % n), shop) for n in range(40)]
forty += [("1.2E+18", day(1, "09:00:00"), shop), ("3.3E+18", day(1, "09:30:00"), shop),
          ('="3315842160562499999"', "9999-12-31 23:59:59", shop)]
for number, time, (shopid, shopname) in forty:
    values = {"订单编号": number, "买家会员名": "tb_buyer", "买家支付宝账号": "buyer@example.com", "买家应付货款": "45.00",
              "买家应付邮费": "0.00", "总金额": "45.00", "买家实际支付金额": "45.00", "订单状态": "交易成功",
              "买家留言": "", "收货人姓名": "王小明", "收货地址 ": "浙江省 杭州市 西湖区 文三路 100号", "运送方式": "快递",
              "联系手机": "'13800000000", "订单创建时间": time, "订单付款时间 ": time, "宝贝标题 ": C, "宝贝种类 ": "1",
              "宝贝总数量": "1", "店铺Id": shopid, "店铺名称": shopname, "订单关闭原因": "订单未关闭", "退款金额": "0.00"}
    ol.append(row([values[c] for c in oh]))
    il.append(row([number, C, "45.00", "1", "", "", "", "", "交易成功", ""]))
open(os.path.join(out, "ExportOrderList40.csv"), "wb").write("".join(ol).encode("gbk"))
open(os.path.join(out, "ExportOrderDetailList40.csv"), "wb").write("".join(il).encode("gbk"))
PY

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
Xvfb -displayfd 4 -screen 0 1280x900x24 4>"$out/display" >"$out/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$out/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$out/display")"
openbox >"$out/openbox.log" 2>&1 &
pids+=($!)
sleep 1
(cd "$out/run" && HOME="$out/run" XDG_RUNTIME_DIR="$out/run" LANG=zh_CN.UTF-8 QT_QPA_PLATFORM=xcb \
  QTWEBENGINE_DISABLE_SANDBOX=1 ./Vendrel >"$out/program.log" 2>&1) &
pids+=($!)

step=0
# The window in front (a grab through the X server: popups and framed windows come whole).
shot() {
  sleep 1
  step=$((step + 1))
  local win
  win=$(xdotool getactivewindow 2>/dev/null || echo root)
  import -window "$win" "$out/$(printf %02d "$step")-$1.png" 2>/dev/null || true
}
keys() { xdotool key --delay 120 "$@"; sleep 0.6; }
typed() { xdotool type --delay 60 "$1"; sleep 0.4; }
# A click at a place of the window in front.
click() { xdotool mousemove --window "$(xdotool getactivewindow)" "$1" "$2" click 1; sleep 0.8; }
front() {
  for _ in $(seq 80); do
    [ "$(xdotool getactivewindow getwindowname 2>/dev/null || true)" = "$1" ] && return 0
    sleep 0.25
  done
  echo "import-trial: \"$1\" never had the keyboard (in front: $(xdotool getactivewindow getwindowname 2>/dev/null || true))" >&2
  shot "missing"
  exit 1
}
query() { sqlite3 "$out/run/Data/Kestal.mdb" "$1"; }
failed=0
expect() { # what, got, wanted
  if [ "$2" = "$3" ]; then echo "import-trial: $1: $2"; else echo "import-trial: $1: $2, expected $3" >&2; failed=1; fi
}

# The order window's places (it opens at 997x666): its tabs, the shop box and the import
# button of the download tab, the sync button of the list tab.
listTab=(55 67); downloadTab=(144 67); shopBox=(152 139); importButton=(598 139); syncAll=(802 209)

# Login, then the sales module on the left ("销售管理") and its fourth icon,
# "销售订单下载管理", as the help says.
front "用户登录"
keys ctrl+a; typed admin; keys Tab; typed admin; keys Return
front "Brisa电商进销存系统V30"
keys Down Return Down Down Down; shot sales-module; keys Return
front "订单管理"
shot order-window

# Imports the pair (ExportOrderList$2.csv and ExportOrderDetailList$2.csv) with the shop
# box at $1 presses of Down from its first shop; leaves the message box of the outcome in
# front.
importFiles() {
  click "${downloadTab[@]}"
  click "${shopBox[@]}"; keys Home; for _ in $(seq "$1"); do keys Down; done; keys Return
  click "${importButton[@]}"
  front "选择订单文件"; typed "$out/files/ExportOrderList${2:-}.csv"; keys Return
  front "选择宝贝明细文件"; typed "$out/files/ExportOrderDetailList${2:-}.csv"; keys Return
}

# The default shop chosen by mistake: every order is refused with its reason and listed.
importFiles 0
front "警告"; shot wrong-shop; keys Return
front "订单管理"; shot listed-refused
expect "orders refused for the shop" "$(query "SELECT COUNT(*) FROM PdtOrder WHERE OrderShowId <> '' AND ImportFlg = 2")" 8

# The shop the files name: the refusals give way to the orders, but for the two that stay
# refused (the unknown shop, the spreadsheet's number).
importFiles 1
front "警告"; shot right-shop; keys Return
front "订单管理"; shot listed
expect "orders listed" "$(query "SELECT COUNT(*) FROM PdtOrder WHERE OrderShowId <> ''")" 8
expect "orders refused" "$(query "SELECT group_concat(OrderId) FROM (SELECT OrderId FROM PdtOrder WHERE OrderShowId <> '' AND ImportFlg = 2 ORDER BY OrderId)")" \
  "3315842160561234565,8.8E+18"

# Into sales orders.
click "${listTab[@]}"; click "${syncAll[@]}"
front "提示"; shot synced; keys Return
front "订单管理"; shot listed-synced

# The same files again add nothing, and a second sync books nothing more.
rows=$(query "SELECT COUNT(*) FROM PdtOrder")
importFiles 1
front "警告"; shot imported-again; keys Return
front "订单管理"
expect "rows after the second import" "$(query "SELECT COUNT(*) FROM PdtOrder")" "$rows"
click "${listTab[@]}"; click "${syncAll[@]}"
front "提示"; keys Return
front "订单管理"; shot listed-again

# What was booked: state and money of each sales order, stock by warehouse, and the
# month's stock value against the stock rows.
expect "sales orders (marketplace number: state, received, receivable)" \
  "$(query "SELECT group_concat(InitOrderId || ':' || SellState || ',' || ActuallyIncome || ',' || ShouldIncome, ' ')
            FROM (SELECT * FROM SellOrders ORDER BY InitOrderId)")" \
  "3315842160561234561:91,118.0,0.0 3315842160561234562:90,0.0,148.0 3315842160561234563:89,0.0,0.0 3315842160561234564:88,0.0,0.0 3315842160561234568:92,0.0,0.0"
expect "sales orders in the named shop and its warehouse" \
  "$(query "SELECT COUNT(*) FROM SellOrders WHERE ShopId = 2 AND WarehouseId = 2")" 5
expect "stock (warehouse:product:style:count)" \
  "$(query "SELECT group_concat(WarehouseId || ':' || PdtCode || ':' || PdtStyleString || ':' || PdtCount, ' ')
            FROM (SELECT * FROM PdtCount ORDER BY WarehouseId, PdtCode, PdtStyleString)")" \
  "1:20001:1:1,2:3:5.0 2:20001:1:1,2:3:18.0 2:20001:1:2,2:4:19.0 2:20002:1:5:9.0 2:20003::30.0"
expect "month's stock value against the stock rows" \
  "$(query "SELECT (SELECT Cost FROM PdtCost ORDER BY CostYear DESC, CostMonth DESC LIMIT 1) = (SELECT SUM(PdtCount * PdtPrice) FROM PdtCount)")" 1
expect "waiting with its reason" "$(query "SELECT ImportStr FROM PdtOrder WHERE OrderShowId <> '' AND OrderId = '3315842160561234567'")" \
  "商品规格和库中不匹配：规格“颜色:黑色”在库中不存在（商品“2026夏季新款男士纯棉短袖T恤”的规格组是：颜色分类、尺码）"

# The second shop's forty orders with the default shop chosen: one warning, inside the
# screen with its frame (the frame's extents as the window manager gives them).
refused=$(query "SELECT COUNT(*) FROM PdtOrder WHERE OrderShowId <> '' AND ImportFlg = 2")
importFiles 0 40
front "警告"; shot forty-refused
box=$(xdotool getactivewindow)
eval "$(xdotool getwindowgeometry --shell "$box")"
extents=$(xprop -id "$box" _NET_FRAME_EXTENTS | grep -o '[0-9][0-9, ]*$' | tr -d ' ' || true)
IFS=, read -r fl fr ft fb <<<"${extents:-0,0,0,0}"
echo "import-trial: the warning is ${WIDTH}x${HEIGHT} at ${X},${Y}, frame ${fl},${fr},${ft},${fb}"
expect "the warning inside the 1280x900 screen" \
  "$(( X - fl >= 0 && Y - ft >= 0 && X + WIDTH + fr <= 1280 && Y + HEIGHT + fb <= 900 ))" 1
keys Return
front "订单管理"; shot listed-forty
expect "orders refused from the forty" \
  "$(( $(query "SELECT COUNT(*) FROM PdtOrder WHERE OrderShowId <> '' AND ImportFlg = 2") - refused ))" 43

keys Escape
front "Brisa电商进销存系统V30"
echo "import-trial: screenshots in $out"
exit "$failed"
