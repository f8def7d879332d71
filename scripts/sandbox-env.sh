# Sourced by sandbox.sh and screenshots.sh: points every address of the program at the simulator listening
# at $BASE ("http://127.0.0.1:PORT").
export VORNIK_TOP_URL="$BASE/router/rest"
export VORNIK_CONTAINER_URL="$BASE/container"
export VORNIK_CONTAINER2_URL="$BASE/container2"
export VORNIK_LOGIN_URL="$BASE/member/login.jhtml"
export VORNIK_ITEM_URL="$BASE/item.htm"
export VORNIK_MALL_ITEM_URL="$BASE/mall/item.htm"
export VORNIK_MARKET_DOMAIN=127.0.0.1
export VORNIK_MALL_DOMAIN=127.0.0.1
export VORNIK_TIPS_URL="$BASE/VNKTIPS.asp"
export VORNIK_OPEN_URL="$BASE/"
# As root (in a container, say) Chromium refuses to start its sandbox and the login's browser would end the
# program; the sandbox's pages are the simulator's own.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
