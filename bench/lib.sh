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

# One sheet of ROWS x 10 cells at PATH: texts, whole numbers, numbers with a data style.
make_sheet() { # path rows
python3 - "$1" "$2" <<'EOF'
import sys, zipfile
path, rows = sys.argv[1], int(sys.argv[2])
ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"')
def content():
    yield ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document-content %s office:version="1.3">'
           '<office:automatic-styles><number:number-style style:name="N1"><number:number number:decimal-places="2" '
           'number:min-integer-digits="1" number:grouping="true"/></number:number-style>'
           '<style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>'
           '</office:automatic-styles><office:body><office:spreadsheet><table:table table:name="Large">' % ns)
    for r in range(rows):
        cells = []
        for c in range(10):
            if c % 3 == 0:
                cells.append('<table:table-cell office:value-type="string"><text:p>Item %d-%d in the list</text:p>'
                             '</table:table-cell>' % (r, c))
            elif c % 3 == 1:
                cells.append('<table:table-cell office:value-type="float" office:value="%d"/>' % (r * 10 + c))
            else:
                cells.append('<table:table-cell table:style-name="ce1" office:value-type="float" '
                             'office:value="%d.25"/>' % (r * 7 + c))
        yield '<table:table-row>%s</table:table-row>' % ''.join(cells)
    yield '</table:table></office:spreadsheet></office:body></office:document-content>'
with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.spreadsheet', zipfile.ZIP_STORED)
    z.writestr('META-INF/manifest.xml',
               '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">'
               '<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
               '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
               '</manifest:manifest>')
    with z.open('content.xml', 'w') as entry:
        for piece in content():
            entry.write(piece.encode())
EOF
}
