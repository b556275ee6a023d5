#!/bin/sh
# Times `tabulynx-cli cells` with the built-in reader against inflating content.xml alone
# (`unzip -p FILE content.xml`) and against the office path, in the same run: one sheet of
# ROWS x 10 cells (texts, whole numbers, numbers with a data style; 20,000 rows unless given) and
# 100 small files; then one sheet of ten times the rows, for the reader's memory. Reports seconds
# (inflating and the built-in reader the best of five runs), ratios and the program's peak memory;
# checks that the built-in reader took every file itself and printed what the office prints.
# Run by hand: bench/reader_bench.sh [BUILD_DIR] [ROWS]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/lib.sh"
build=${1:-$root/build}
rows=${2:-20000}
cli=$build/src/tabulynx-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

make_sheet "$work/large.ods" "$rows"

make_small_files "$work/small"

seconds() { # the elapsed time of a command, in seconds to the millisecond
    start=$(date +%s%N)
    "$@"
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.3f\n", ns / 1e9 }'
}
best() { # the shortest of five runs of a command, in seconds: a busy moment does not count
    for run in 1 2 3 4 5; do seconds "$@"; done | sort -n | head -1
}
ratio() {
    python3 -c "import sys; a, b = float(sys.argv[1]), float(sys.argv[2]); print('%.1f' % (a / max(b, 0.005)))" "$1" "$2"
}

report() { # label files...
    export OUT="$work/office.out"
    label=$1
    shift
    inflate=$(best sh -c 'for f in "$@"; do unzip -p "$f" content.xml >/dev/null; done' sh "$@")
    builtin=$(best sh -c '"$0" --engine builtin cells "$@" >/dev/null' "$cli" "$@")
    /usr/bin/time -f "%e %M" -o "$work/builtin.time" "$cli" --engine builtin cells "$@" >"$work/builtin.out"
    peak=$(($(cut -d' ' -f2 "$work/builtin.time") / 1024))
    office=$(seconds sh -c '"$0" --engine office --quiet cells "$@" >"$OUT"' "$cli" "$@")
    if cmp -s "$work/builtin.out" "$work/office.out"; then same="same output"; else same="OUTPUT DIFFERS"; fi
    echo "$label: unzip -p ${inflate} s, builtin ${builtin} s ($(ratio "$builtin" "$inflate")x inflating, peak ${peak} MB)," \
        "office ${office} s (builtin $(ratio "$office" "$builtin")x faster); $(wc -l <"$work/builtin.out") lines, $same"
}

report "one sheet of $rows x 10 cells ($(du -k "$work/large.ods" | cut -f1) KB)" "$work/large.ods"
report "100 small files" "$work"/small/*.ods

# Ten times the rows: past the memory the reader keeps, it reads the sheet again as it prints.
make_sheet "$work/huge.ods" $((rows * 10))
inflate=$(seconds sh -c 'unzip -p "$1" content.xml >/dev/null' sh "$work/huge.ods")
/usr/bin/time -f "%e %M" -o "$work/huge.time" "$cli" --engine builtin cells "$work/huge.ods" >"$work/huge.out"
echo "one sheet of $((rows * 10)) x 10 cells ($(du -k "$work/huge.ods" | cut -f1) KB): unzip -p ${inflate} s," \
    "builtin $(cut -d' ' -f1 "$work/huge.time") s, peak $(($(cut -d' ' -f2 "$work/huge.time") / 1024)) MB;" \
    "$(wc -l <"$work/huge.out") lines"
