#!/bin/sh
# Formulas through the built-in reader. One sheet of ROWS x 3 cells, two of them formulas (200,000
# formula cells unless given: a number, a product and sum over it, a comparison choosing a text),
# written with their results as the office writes them: `tabulynx-cli cells` with the built-in
# reader against inflating content.xml alone (best of five each), with the program's peak memory;
# the same for five times the rows. Then, when the shared corpus is there, the whole corpus through
# `tabulynx-cli cells --jobs 2` with the default engine against the office path (one run each),
# and whether both print the same bytes.
# Run by hand: bench/formula_bench.sh [BUILD_DIR] [ROWS]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
rows=${2:-100000}
cli=$build/src/tabulynx-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

make_formulas() { # FILE ROWS
    python3 - "$1" "$2" <<'EOF'
import sys, zipfile
path, n = sys.argv[1], int(sys.argv[2])
def row(i):
    a = i * 0.5
    b = a * 2 + 1
    word = 'big' if b > 100 else 'small'
    return ('<table:table-row><table:table-cell office:value-type="float" office:value="%r"><text:p>%g</text:p></table:table-cell>'
            '<table:table-cell table:formula="of:=[.A%d]*2+1" office:value-type="float" office:value="%r"><text:p>%g</text:p></table:table-cell>'
            '<table:table-cell table:formula="of:=IF([.B%d]&gt;100;&quot;big&quot;;&quot;small&quot;)" office:value-type="string" '
            'office:string-value="%s"><text:p>%s</text:p></table:table-cell></table:table-row>' % (a, a, i, b, b, i, word, word))
content = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content '
           'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
           'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
           'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
           'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2"><office:body><office:spreadsheet>'
           '<table:table table:name="S">' + ''.join(row(i) for i in range(1, n + 1)) +
           '</table:table></office:spreadsheet></office:body></office:document-content>')
manifest = ('<?xml version="1.0" encoding="UTF-8"?><manifest:manifest '
            'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">'
            '<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
            '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>')
with zipfile.ZipFile(path, 'w') as z:
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.spreadsheet')
    z.writestr('META-INF/manifest.xml', manifest, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('content.xml', content, compress_type=zipfile.ZIP_DEFLATED)
EOF
}

seconds() { # the elapsed time of a command, in seconds to the millisecond
    start=$(date +%s%N)
    "$@"
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.3f\n", ns / 1e9 }'
}
best() { # the shortest of five runs: a busy moment does not count
    for run in 1 2 3 4 5; do seconds "$@"; done | sort -n | head -1
}
peak() { # the program's peak memory in MB
    /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1 | awk '{ printf "%.0f\n", $1 / 1024 }'
}

sheet() { # FILE LABEL
    "$cli" --engine builtin --format tsv cells "$1" >"$work/out.tsv"
    formulas=$(($(wc -l <"$work/out.tsv") - 1))
    inflate=$(best sh -c 'unzip -p "$1" content.xml >/dev/null' sh "$1")
    reader=$(best sh -c '"$1" --engine builtin --format tsv cells "$2" >/dev/null' sh "$cli" "$1")
    memory=$(peak "$cli" --engine builtin --format tsv cells "$1")
    echo "$2: $formulas texts; inflating content.xml $inflate s, built-in reader $reader s" \
        "($(python3 -c "print('%.1f' % ($reader / max($inflate, 0.005)))")x), peak $memory MB"
}

make_formulas "$work/formulas.ods" "$rows"
sheet "$work/formulas.ods" "$((rows * 2)) formula cells"
make_formulas "$work/more.ods" "$((rows * 5))"
sheet "$work/more.ods" "$((rows * 10)) formula cells"

corpus=$root/../shared/corpus
if [ -d "$corpus" ]; then
    find "$corpus" -maxdepth 1 -type f ! -name '*.md' | sort >"$work/list"
    auto=$(seconds sh -c '"$1" --jobs 2 --format tsv --files-from "$2" cells >"$3/auto.tsv" 2>"$3/auto.err" || true' \
        sh "$cli" "$work/list" "$work")
    office=$(seconds sh -c '"$1" --engine office --jobs 2 --format tsv --files-from "$2" cells >"$3/office.tsv" 2>"$3/office.err" || true' \
        sh "$cli" "$work/list" "$work")
    same=different
    cmp -s "$work/auto.tsv" "$work/office.tsv" && same=same
    echo "corpus ($(wc -l <"$work/list") files, cells --jobs 2): default engine $auto s, office $office s" \
        "($(python3 -c "print('%.1f' % ($office / max($auto, 0.005)))")x faster); output $same"
    if [ $same = different ]; then
        diff "$work/auto.tsv" "$work/office.tsv" | head -20
    fi
fi
