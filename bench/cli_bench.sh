#!/bin/sh
# Times tabulynx-cli cells with one office and with two, in the same run: over 100 small files and
# over the shared corpus (when it is there), checks that both give the same output byte for byte,
# and reports the peak memory of the program and of the largest office process, and the cost of
# an office start with its network sandbox. Then, with the built-in reader alone: each output
# format on one sheet of 20,000 x 10 cells (best of five, against JSON Lines), and the corpus with
# one job and with one per core (best of three, same bytes).
# Run by hand: bench/cli_bench.sh [BUILD_DIR]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/lib.sh"
build=${1:-$root/build}
cli=$build/src/tabulynx-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

make_small_files "$work/small"

# The largest resident sizes that tabulynx-cli itself and any one office process reached while
# the command ran, in MB.
peaks() {
    own=0
    office=0
    # Until the command has ended (a finished child stays a zombie until it is waited for).
    while ps -p "$1" -o stat= 2>/dev/null | grep -qv Z; do
        for rss in $(ps -C tabulynx-cli -o rss= 2>/dev/null); do
            [ "$rss" -gt "$own" ] && own=$rss
        done
        for rss in $(ps -C soffice.bin -o rss= 2>/dev/null); do
            [ "$rss" -gt "$office" ] && office=$rss
        done
        sleep 0.1
    done
    echo "program peak $((own / 1024)) MB, largest office $((office / 1024)) MB"
}

run() { # label jobs files...
    label=$1
    jobs=$2
    shift 2
    /usr/bin/time -f "%e" -o "$work/time" "$cli" --jobs "$jobs" --quiet cells "$@" >"$work/$label.$jobs.out" 2>"$work/$label.$jobs.err" &
    pid=$!
    memory=$(peaks $pid)
    wait $pid || true
    echo "$label --jobs $jobs: $(tail -1 "$work/time") s, $memory, $(wc -l <"$work/$label.$jobs.out") lines"
}

compare() {
    if cmp -s "$work/$1.1.out" "$work/$1.2.out" && cmp -s "$work/$1.1.err" "$work/$1.2.err"; then
        echo "$1: --jobs 2 output identical to --jobs 1"
    else
        # Cells of functions that the office recalculates at every load (RAND, NOW) differ
        # between any two runs; name the files for a look.
        echo "$1: $(diff "$work/$1.1.out" "$work/$1.2.out" | grep -c '^<') lines differ, in:" \
            "$(diff "$work/$1.1.out" "$work/$1.2.out" | grep '^<' | sed 's/^< {"file": "\([^"]*\)".*/\1/' | sort -u | tr '\n' ' ')"
        diff "$work/$1.1.err" "$work/$1.2.err" | head -20
    fi
}

run small 1 "$work"/small/*.ods
run small 2 "$work"/small/*.ods
compare small

corpus="$root/../shared/corpus"
if [ -d "$corpus" ]; then
    run corpus 1 "$corpus"/*.ods "$corpus"/*.ots "$corpus"/*.sxc "$corpus"/*.fods
    run corpus 2 "$corpus"/*.ods "$corpus"/*.ots "$corpus"/*.sxc "$corpus"/*.fods
    compare corpus
    # One file of the corpus (1,000 sheets) takes the office longer than the 60 s bound to load,
    # alone more than half of the one-job time; the rest shows how two offices share the work.
    ls "$corpus"/*.ods "$corpus"/*.ots "$corpus"/*.sxc "$corpus"/*.fods | grep -v scBigFile >"$work/rest.list"
    run rest 1 --files-from "$work/rest.list"
    run rest 2 --files-from "$work/rest.list"
    compare rest
fi

# An office start, sandbox included: a run of one empty-bodied file, five times.
start=$(date +%s.%N)
for n in 1 2 3 4 5; do "$cli" --jobs 1 --quiet cells "$root/tests/fixtures/runs.ods" >/dev/null; done
end=$(date +%s.%N)
echo "start, load one small file, end: $(echo "($end - $start) / 5" | bc -l | cut -c1-5) s each"

# The built-in reader alone: no office, so the times are the program's own.
best() { # the shortest of RUNS runs of a command, in seconds to the millisecond
    runs=$1
    shift
    for run in $(seq "$runs"); do
        start=$(date +%s%N)
        "$@" || true # the corpus holds files that fail
        end=$(date +%s%N)
        echo $(((end - start) / 1000000))
    done | sort -n | head -1 | awk '{ printf "%.3f\n", $1 / 1000 }'
}
ratio() {
    python3 -c "import sys; print('%.2f' % (float(sys.argv[1]) / max(float(sys.argv[2]), 0.001)))" "$1" "$2"
}
make_sheet "$work/large.ods" 20000
# The formats take turns, so that a busy moment of the machine does not favour one.
for run in 1 2 3 4 5; do
    for format in jsonl csv tsv text; do
        best 1 sh -c '"$0" --engine builtin --format "$2" cells "$1" >/dev/null' "$cli" "$work/large.ods" "$format" \
            >>"$work/format.$format"
    done
done
jsonl=$(sort -n "$work/format.jsonl" | head -1)
for format in jsonl csv tsv text; do
    took=$(sort -n "$work/format.$format" | head -1)
    echo "one sheet of 20,000 x 10 cells, builtin, --format $format: $took s ($(ratio "$took" "$jsonl")x JSON Lines)"
done

if [ -d "$corpus" ]; then
    ls "$corpus"/*.ods "$corpus"/*.ots "$corpus"/*.sxc "$corpus"/*.fods >"$work/corpus.list"
    for run in 1 2 3; do
        best 1 sh -c '"$0" --engine builtin --quiet --jobs 1 cells --files-from "$1" >"$2" 2>&1' \
            "$cli" "$work/corpus.list" "$work/builtin.1.out" >>"$work/corpus.1"
        best 1 sh -c '"$0" --engine builtin --quiet cells --files-from "$1" >"$2" 2>&1' \
            "$cli" "$work/corpus.list" "$work/builtin.n.out" >>"$work/corpus.n"
    done
    one=$(sort -n "$work/corpus.1" | head -1)
    cores=$(sort -n "$work/corpus.n" | head -1)
    if cmp -s "$work/builtin.1.out" "$work/builtin.n.out"; then same="same bytes"; else same="OUTPUT DIFFERS"; fi
    echo "corpus, builtin: --jobs 1 $one s, one job per core ($(nproc)) $cores s ($(ratio "$cores" "$one")x); $same"
fi
