#!/bin/sh
# Runs every benchmark and prints one table: each figure against its baseline, measured in the same run in
# interleaved pairs, and the resident memory of the benchmark's process when the figure was taken.
# The benchmarks that depend on the store's size run against generated stores of each size given
# (default 10,000, 50,000 and 200,000 SKU rows a side); the others once, at their own size.
#
#   bench/run_all.sh [ROWS...]     (BUILD_DIR: the build folder, default build; about 15 minutes)
#
# The table is Markdown, for the README; every benchmark's own output goes to $BUILD_DIR/bench-logs.
set -eu
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
sizes=${*:-10000 50000 200000}

if [ ! -x "$build/bench/bench_targetlist" ]; then
    scripts/build.sh >/dev/null
fi
ninja -C "$build" -j2 >/dev/null
logs="$build/bench-logs"
mkdir -p "$logs"
table="$logs/table.txt"
: >"$table"

# Runs one benchmark; its TABLE lines join the table whether or not its goals were met.
run() {
    name=$1
    shift
    log="$logs/$name$(echo "$*" | tr -c 'a-z0-9\n' '_').log"
    echo "running $name $*" >&2
    "$build/bench/$name" "$@" >"$log" 2>&1 || true
    grep '^TABLE|' "$log" >>"$table" || echo "TABLE|$name|no figures: see $log|||||||" >>"$table"
}

for rows in $sizes; do
    run bench_targetlist --rows "$rows"
    run bench_sourcefill --rows "$rows"
    run bench_startup --rows "$rows"
    run bench_csvimport --rows "$rows"
done
run bench_sourcerows
run bench_addurl
run bench_batchupload

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
memory=$(awk '/^MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)
echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores of $cpu, $memory, $(. /etc/os-release && echo "$PRETTY_NAME")," \
    "load average at the end $(cut -d' ' -f1-3 /proc/loadavg)."
echo
echo "| benchmark | figure | rows | baseline | subject | ratio | goal | goal met | resident |"
echo "|---|---|--:|--:|--:|--:|---|---|--:|"
awk -F'|' '
    function time(ms) {
        if (ms == "") return ""
        return ms >= 1000 ? sprintf("%.1f s", ms / 1000) : sprintf("%s ms", ms)
    }
    { printf "| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", $2, $3, $4, time($5), time($6), $7, $8, $9,
             $10 == "" ? "" : $10 " MB" }' "$table"
