# Shared by the benchmark scripts: source it after setting root (the repository).

# 100 copies of the small fixture workbook in the folder DIR (made here).
make_small_files() {
    mkdir "$1"
    i=0
    while [ $i -lt 100 ]; do
        cp "$root/tests/fixtures/cells.ods" "$1/book$i.ods"
        i=$((i + 1))
    done
}
