#!/usr/bin/env bash
# Builds if needed, then runs the program against the marketplace simulator on a free loopback port, with
# its own data folder. The simulator stops when the program ends.
# VORNIK_SANDBOX_DRIFT=SECONDS lets the source shops' stock move on its own every SECONDS (to watch a sync
# plan follow it); VORNIK_SANDBOX_SALES=SECONDS lets the logged-in shop sell every SECONDS (its stock goes down).
# VORNIK_SANDBOX_WEBHOOK_LOG=FILE keeps the plan's notices posted to the simulator's group robot in FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${VORNIK_BUILD_DIR:-build}"
CATALOGUE="${VORNIK_SANDBOX_CATALOGUE:-tools/fakemarket/sample-catalogue.json}"

scripts/build.sh

SIM_ARGS=(--port 0 --catalogue "$CATALOGUE")
if [[ -n "${VORNIK_SANDBOX_DRIFT:-}" ]]; then
    SIM_ARGS+=(--drift "$VORNIK_SANDBOX_DRIFT")
fi
if [[ -n "${VORNIK_SANDBOX_SALES:-}" ]]; then
    SIM_ARGS+=(--sales "$VORNIK_SANDBOX_SALES")
fi
if [[ -n "${VORNIK_SANDBOX_WEBHOOK_LOG:-}" ]]; then
    SIM_ARGS+=(--webhook-log "$VORNIK_SANDBOX_WEBHOOK_LOG")
fi
SIM_OUT="$(mktemp)"
"$BUILD_DIR/tools/fakemarket/fakemarket" "${SIM_ARGS[@]}" >"$SIM_OUT" &
SIM_PID=$!
stop_simulator() {
    kill "$SIM_PID" 2>/dev/null || true
    wait "$SIM_PID" 2>/dev/null || true
    rm -f "$SIM_OUT"
}
trap stop_simulator EXIT
trap 'exit 130' INT TERM

# shellcheck source=scripts/sandbox-env.sh
. scripts/sandbox-env.sh
if ! wait_for_simulator "$SIM_OUT" "$SIM_PID"; then
    echo "sandbox: the simulator did not start or did not report its address" >&2
    exit 1
fi
echo "sandbox: simulator at $BASE"
echo "sandbox: a group robot for the plan's notices at $BASE/robot/send (any path under /robot/)"

SANDBOX_HOME="$PWD/$BUILD_DIR/sandbox-home"
mkdir -p "$SANDBOX_HOME"
point_at_simulator
VORNIK_HOME="$SANDBOX_HOME" \
    "$BUILD_DIR/vornik"
