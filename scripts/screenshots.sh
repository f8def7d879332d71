#!/usr/bin/env bash
# Renews the pictures of docs/images (the user guide's and the README's) from the sandbox: the marketplace
# simulator with its sample catalogue, the program on a fresh data folder, a virtual screen (Xvfb) of
# 1280x800, xdotool for the clicks and the typing, ImageMagick for the pictures.
#
#   scripts/screenshots.sh                                  # builds build/ if needed, as sandbox.sh does
#   VORNIK_BUILD_DIR=/elsewhere/build scripts/screenshots.sh   # uses that build as it is, builds nothing
#
# VORNIK_SHOTS_DIR names another output folder (default docs/images); VORNIK_SHOTS_KEEP=1 keeps the
# temporary folder (the data folder, the raw pictures, the logs) and prints where it is (a failed run always
# keeps it, with the screen as it was in raw/failed.png); VORNIK_SHOTS_TRACE=1 prints every step.
# Needs xvfb-run, xdotool and ImageMagick (scripts/install-deps.sh installs them); takes about two minutes.
# The clicks are placed for the Fusion style with the WenQuanYi Micro Hei font of Debian 12 (what
# scripts/install-deps.sh installs); every step waits for the window it expects and the script stops with a
# message when one does not come.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"

if [[ "${1:-}" != "--inside" ]]; then
    for tool in xvfb-run xdotool import; do
        if ! command -v "$tool" >/dev/null; then
            echo "screenshots: $tool is missing (scripts/install-deps.sh installs it)" >&2
            exit 1
        fi
    done
    if [[ -n "${VORNIK_BUILD_DIR:-}" ]]; then
        BUILD_DIR="$(cd "$VORNIK_BUILD_DIR" && pwd)"
    else
        scripts/build.sh
        BUILD_DIR="$ROOT/build"
    fi
    for program in "$BUILD_DIR/vornik" "$BUILD_DIR/tools/fakemarket/fakemarket"; do
        if [[ ! -x "$program" ]]; then
            echo "screenshots: $program is not built" >&2
            exit 1
        fi
    done
    export SHOTS_BUILD_DIR="$BUILD_DIR"
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" --inside
fi

# ---- inside the virtual screen --------------------------------------------------------------------------
[[ -n "${VORNIK_SHOTS_TRACE:-}" ]] && set -x

BUILD_DIR="$SHOTS_BUILD_DIR"
OUT="${VORNIK_SHOTS_DIR:-$ROOT/docs/images}"
CATALOGUE="$ROOT/tools/fakemarket/sample-catalogue.json"
# A convert earlier on the PATH may be a stand-in: ImageMagick's own when it is there.
CONVERT=convert
[[ -x /usr/bin/convert ]] && CONVERT=/usr/bin/convert
WORK="$(mktemp -d)"
mkdir -p "$OUT" "$WORK/home" "$WORK/raw"

SIM_PID=""
PROGRAM_PID=""
# Ends a process this script started: politely, then for good after five seconds.
end_process() {
    local pid="$1"
    [[ -n "$pid" ]] || return 0
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
}
finish() {
    local status=$?
    set +e
    if [[ $status -ne 0 ]]; then
        import -window root "$WORK/raw/failed.png" 2>/dev/null
        if [[ -n "$PROGRAM_PID" ]] && ! kill -0 "$PROGRAM_PID" 2>/dev/null; then
            wait "$PROGRAM_PID"
            echo "screenshots: the program has ended (status $?), see $WORK/program.out" >&2
        fi
    fi
    end_process "$PROGRAM_PID"
    end_process "$SIM_PID"
    if [[ "${VORNIK_SHOTS_KEEP:-}" == 1 || $status -ne 0 ]]; then
        echo "screenshots: the data folder, the raw pictures and the logs are in $WORK" >&2
    else
        rm -rf "$WORK"
    fi
}
trap finish EXIT

fail() {
    echo "screenshots: $*" >&2
    exit 1
}

# The newest visible window whose name matches (a regular expression), waited for up to $2 seconds.
wait_window() {
    local pattern="$1" seconds="${2:-15}" id=""
    for _ in $(seq $((seconds * 5))); do
        id="$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | tail -n 1 || true)"
        if [[ -n "$id" ]]; then
            sleep 0.4 # drawn
            echo "$id"
            return 0
        fi
        sleep 0.2
    done
    fail "no window \"$pattern\" after $seconds s (step: $STEP)"
}

wait_gone() {
    local id="$1"
    for _ in $(seq 50); do
        xdotool getwindowname "$id" >/dev/null 2>&1 || return 0
        xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$id" || return 0
        sleep 0.2
    done
    fail "window $id stays open (step: $STEP)"
}

# The main window, found anew each time: its native window is replaced when the login's embedded browser
# first comes into it.
main_window() {
    xdotool search --onlyvisible --name '^Vornik V' 2>/dev/null | tail -n 1
}

# A click at x, y inside a window (its own coordinates); "main" is the main window.
click() {
    local window="$1"
    [[ "$window" == main ]] && window="$(main_window)"
    xdotool mousemove --window "$window" "$2" "$3" click 1
    sleep 0.3
}

typed() {
    xdotool type --delay 40 -- "$1"
}

# Answers the next message box of the program with its default button (确定, or 是 for a question).
answer_box() {
    local box
    box="$(wait_window '^提示' "${1:-30}")"
    xdotool key Return
    wait_gone "$box"
    sleep 0.5
}

# A window as it is drawn, or a piece of the screen: WxH+X+Y.
raw_window() { import -window "$1" "$WORK/raw/$2.png"; }
raw_screen() { import -window root -crop "$1" +repage "$WORK/raw/$2.png"; }

# A small PNG: at most 256 colours, no metadata; a window gets a thin grey frame (there is no window
# manager to draw one).
publish() {
    local name="$1"
    "$CONVERT" "$WORK/raw/$name.png" -bordercolor '#9a9a9a' -border 1 -strip -dither None -colors 256 \
        "PNG8:$OUT/$name.png"
    echo "screenshots: $OUT/$name.png"
}

STEP="start"
SIM_OUT="$WORK/simulator.out"
"$BUILD_DIR/tools/fakemarket/fakemarket" --port 0 --catalogue "$CATALOGUE" >"$SIM_OUT" 2>&1 &
SIM_PID=$!
# shellcheck source=scripts/sandbox-env.sh
. scripts/sandbox-env.sh
wait_for_simulator "$SIM_OUT" "$SIM_PID" || fail "the simulator did not start or report its address: $(cat "$SIM_OUT")"

export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu"
point_at_simulator
VORNIK_HOME="$WORK/home" \
    "$BUILD_DIR/vornik" >"$WORK/program.out" 2>&1 &
PROGRAM_PID=$!

# The main window is 1180x760 at the screen's top left corner. Its coordinates below are those of the
# Fusion style with the Debian 12 fonts.
STEP="main window"
wait_window '^Vornik V' 60 >/dev/null
sleep 2 # the first load

# ---- App Key ---------------------------------------------------------------------------------------------
STEP="app key"
click main 28 8     # 文件(F)
click main 65 74    # 配置淘宝授权证书(K)...
KEY="$(wait_window '^配置淘宝授权证书')"
click "$KEY" 18 21     # 自定义淘宝授权应用证书
click "$KEY" 226 48    # App Key
typed "12345678"       # the simulator's test app
click "$KEY" 226 76    # App Secret
typed "0123456789abcdef0123456789abcdef"
sleep 0.3
raw_window "$KEY" app-key
xdotool key Escape # 取消: the sandbox works with the built-in app key
wait_gone "$KEY"

# ---- accounts ---------------------------------------------------------------------------------------------
STEP="accounts"
click main 36 88    # 帐号管理
ADMIN="$(wait_window '^店铺帐号管理')"
click "$ADMIN" 51 18   # 添加店铺帐号
EDIT="$(wait_window '^添加店铺帐号')"
typed "leafshop小店"
xdotool key Tab
typed "sandbox123"
xdotool key Tab
typed "沙盒里的示例店铺"
sleep 0.3
raw_window "$EDIT" account-edit
click "$EDIT" 215 164  # 确认
# Where the keychain cannot take the password (no session bus under Xvfb, or no login keyring) the first save
# says once that the data folder keeps it.
for _ in $(seq 50); do
    xdotool getwindowname "$EDIT" >/dev/null 2>&1 || break
    if xdotool search --onlyvisible --name '^提示' >/dev/null 2>&1; then
        answer_box 5
    fi
    sleep 0.2
done
wait_gone "$EDIT"
sleep 0.5
raw_window "$ADMIN" account-admin
click "$ADMIN" 294 18  # 关闭
wait_gone "$ADMIN"

STEP="login"
click main 175 88   # 帐号: opens the list
click main 175 88   # its one entry
click main 265 88   # 登录
sleep 8

# ---- source items -----------------------------------------------------------------------------------------
STEP="source items"
click main 184 34   # 配置源下载源(对方店铺)
CONFIG="$(wait_window '^配置源下载源')"
click "$CONFIG" 497 53 # 筛选: 组
sleep 0.5
xdotool mousemove --window "$CONFIG" 444 120 click 1 # 默认组
sleep 0.5
xdotool key Escape
sleep 0.3
click "$CONFIG" 86 18  # 搜索添加宝贝链接(源店铺)
ADD="$(wait_window '^搜索添加宝贝链接')"
click "$ADD" 356 22    # 淘宝店铺地址
typed "127.0.0.1:${BASE##*:}/shop/newshop/"
click "$ADD" 509 22    # 关键字
typed "纯棉"
click "$ADD" 319 230   # the address list
for item in item.htm?id=5200000001 item.htm?id=5200000002 mall/item.htm?id=5200000008; do
    typed "$BASE/$item"
    xdotool key Return
done
sleep 0.3
raw_window "$ADD" add-items
click "$ADD" 502 411   # 添加至下载源
answer_box             # 是否确认添加至下载源?
wait_gone "$ADD"
sleep 1
click "$CONFIG" 769 520 # 保存配置
answer_box
click "$CONFIG" 855 520 # 取消
wait_gone "$CONFIG"

STEP="source download"
click main 320 34   # 下载源宝贝库存数据
answer_box 60          # 完成"下载源宝贝库存数据"

STEP="source items after the download"
click main 184 34      # 配置源下载源(对方店铺): the items have their titles, codes and shops now
CONFIG="$(wait_window '^配置源下载源')"
raw_window "$CONFIG" source-config
xdotool key Escape     # 取消
wait_gone "$CONFIG"

# ---- target items -----------------------------------------------------------------------------------------
STEP="target items"
click main 397 88   # 配置目标下载源(我的店铺)
CONFIG="$(wait_window '^配置目标下载源')"
click "$CONFIG" 252 18 # 下载当前店铺销售中列表
answer_box             # 是否下载当前店铺销售中列表?
answer_box 60          # 完成"下载当前店铺销售中列表"
click "$CONFIG" 855 520 # 取消
wait_gone "$CONFIG"

STEP="target download"
click main 545 88   # 下载目标店铺宝贝数据
answer_box             # 是否 "使用[目标店铺配置]下载目标店铺宝贝列表"?
answer_box 60          # 完成"使用目标店铺配置下载目标店铺宝贝列表"

STEP="main window with both lists"
click main 54 34    # 显示源宝贝列表
sleep 2
raw_window "$(main_window)" main-window

STEP="association value"
click main 188 411  # 关联值
sleep 0.8
raw_screen 660x240+0+370 association
xdotool key Escape
sleep 0.5

# ---- upload and its history -------------------------------------------------------------------------------
STEP="upload"
click main 687 383  # 上传最新库存到目标店铺
answer_box             # 是否要上传更新目标店铺的宝贝库存数量?
sleep 5

STEP="upload history"
click main 141 8    # 操作(O)
click main 155 188  # 上传记录(R)...
HISTORY="$(wait_window '^上传记录')"
raw_window "$HISTORY" upload-history
xdotool key Escape
wait_gone "$HISTORY"

# ---- sync plan --------------------------------------------------------------------------------------------
STEP="sync plan"
click main 28 8     # 文件(F)
click main 55 52    # 设置同步计划(P)...
SYNC="$(wait_window '^设置同步计划')"
raw_window "$SYNC" sync-config
xdotool key Escape
wait_gone "$SYNC"

# ---- custom price list ------------------------------------------------------------------------------------
STEP="custom price list"
click main 228 62   # 自宝义商品价格列表
click main 140 89   # 导入商品价格列表...
OPEN="$(wait_window '^导入商品价格列表')"
typed "$ROOT/samples/custom-price-list.csv"
xdotool key Return
wait_gone "$OPEN"
PREVIEW="$(wait_window '^导入预览')"   # the file as it will be read, and 请确认是否要从文件导入商品价格数据?
raw_window "$PREVIEW" csv-import-preview
xdotool key Return     # 导入
wait_gone "$PREVIEW"
answer_box 30          # 导入商品价格数据,请确认. 共 4 项
click main 16 492   # 使用自定义商品价格列表
sleep 2
raw_window "$(main_window)" custom-price-list

# ---- formula ----------------------------------------------------------------------------------------------
STEP="formula"
click main 176 464  # 仅显示有库存差异的宝贝
sleep 1.5
click main 222 438  # 自定义公式
sleep 0.8
click main 18 470   # 源数量
click main 360 470  # its addend
xdotool key ctrl+a
typed "-1"
xdotool key Tab
sleep 0.5
raw_screen 1180x150+0+425 formula
click main 78 438   # back to the target list: asks whether to save
STEP="formula not saved"
BOX="$(wait_window '^提示')"
xdotool key n # 否: the formula stays as it was
wait_gone "$BOX"

for name in app-key account-edit account-admin add-items source-config main-window association upload-history \
    sync-config csv-import-preview custom-price-list formula; do
    publish "$name"
done
