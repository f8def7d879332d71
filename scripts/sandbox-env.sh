# Sourced by sandbox.sh and screenshots.sh: the simulator's address and the program pointed at it.

# Waits for the simulator started as PID (writing to OUT) to say where it listens, and sets BASE
# ("http://127.0.0.1:PORT"). Fails when it ended or said nothing within ten seconds.
wait_for_simulator() {
    local out="$1" pid="$2" line
    BASE=""
    for _ in $(seq 100); do
        line="$(head -n 1 "$out")"
        if [[ "$line" == "listening on "* ]]; then
            BASE="${line#listening on }"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# Points every address of the program at the simulator at $BASE.
point_at_simulator() {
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
    # As root (in a container, say) Chromium refuses to start its sandbox and the login's browser would end
    # the program; the sandbox's pages are the simulator's own.
    if [ "$(id -u)" -eq 0 ]; then
        export QTWEBENGINE_DISABLE_SANDBOX=1
    fi
}
