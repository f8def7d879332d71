#!/usr/bin/env bash
# The layer rules of the source tree, checked on every test run:
#  1. a file of the core library (vornik_core) includes no Qt Widgets or WebEngine header;
#  2. a folder of src/ includes only from the folders its row of the table allows.
# Usage: check-layers.sh SRC_DIR CORE_SOURCES_FILE QT_HEADERS_DIR
set -uo pipefail
src_dir="$1"
core_list="$2"
qt_headers="$3"
widget_dirs=("$qt_headers"/QtWidgets "$qt_headers"/QtWebEngine*)
if [ ! -d "$qt_headers/QtWidgets" ]; then
    echo "layers: no Qt Widgets headers under $qt_headers: the widget rule cannot be checked"
    exit 1
fi

# Folder -> the folders its files may include from. A folder below may never include one above, so the
# includes form no cycle: common; store, widgets; top; accounts, source; target; operations; sync, tools;
# app (the composition) on top.
declare -A allowed=(
    [common]="common"
    [widgets]="common widgets"
    [store]="common store"
    [top]="common store top"
    [accounts]="common widgets store top accounts"
    [source]="common widgets store top source"
    [target]="common widgets store top source target"
    [operations]="common widgets store top source target operations"
    [sync]="common widgets store top accounts source target operations sync"
    [tools]="common widgets store top source target operations tools"
    [app]="common widgets store top accounts source target operations sync tools app"
)

failures=0
fail() {
    echo "layers: $1"
    failures=$((failures + 1))
}

is_widget_header() {
    local header="$1"
    case "$header" in
    QtWidgets/* | QtWebEngine*) return 0 ;;
    esac
    local dir
    for dir in "${widget_dirs[@]}"; do
        [ -f "$dir/$header" ] && return 0
    done
    return 1
}

while IFS= read -r file; do
    [ -n "$file" ] && [ -f "$file" ] || continue
    while IFS= read -r header; do
        if is_widget_header "$header"; then
            fail "core file ${file#"$src_dir"/} includes the widget header <$header>"
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p' "$file")
    if grep -q '^[[:space:]]*#[[:space:]]*include[[:space:]]*"widgets/' "$file"; then
        fail "core file ${file#"$src_dir"/} includes a header of widgets/"
    fi
done <"$core_list"

while IFS= read -r -d '' file; do
    relative="${file#"$src_dir"/}"
    folder="${relative%%/*}"
    [ "$folder" = "$relative" ] && continue # src/main.cpp: the executable may include anything
    rules="${allowed[$folder]:-}"
    if [ -z "$rules" ]; then
        fail "$relative: the folder $folder has no row in the table"
        continue
    fi
    while IFS= read -r target; do
        [[ " $rules " == *" $target "* ]] || fail "$relative includes from $target/, which $folder/ may not"
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([A-Za-z_]*\)\/.*/\1/p' "$file")
done < <(find "$src_dir" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)

if [ "$failures" -gt 0 ]; then
    echo "layers: $failures rule(s) broken"
    exit 1
fi
echo "layers: every include keeps the layer rules"
