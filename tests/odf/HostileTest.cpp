// Files built as an attacker or a careless writer builds them: the built-in reader refuses each
// with a one-line reason of the right kind, hands it to the office, or gives exactly the office's
// texts; never other texts, and never more time or memory than its bounds.
#include "OfficeFixture.h"
#include "odf/Book.h"
#include "odf/Zip.h"
#include "office/CellWalk.h"
#include "office/EngineSuite.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

namespace {

// Writes the packages: each is a small spreadsheet, then taken apart the way its name says.
constexpr const char* kMaker = R"(
import struct, sys, zipfile, zlib
d = sys.argv[1]
MIME = 'application/vnd.oasis.opendocument.spreadsheet'
NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
      'xmlns:loext="urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0"')

def content(tables, styles=''):
    return ('<?xml version="1.0" encoding="UTF-8"?><office:document-content ' + NS + '>'
            '<office:automatic-styles>' + styles + '</office:automatic-styles>'
            '<office:body><office:spreadsheet>' + tables + '</office:spreadsheet></office:body></office:document-content>')

def common(styles):
    return ('<?xml version="1.0" encoding="UTF-8"?><office:document-styles ' + NS + '><office:styles>' + styles +
            '</office:styles></office:document-styles>')

def table(name, rows):
    return '<table:table table:name="' + name + '">' + rows + '</table:table>'

def cell(inner, attributes=''):
    return '<table:table-cell ' + attributes + '>' + inner + '</table:table-cell>'

def text(t):
    return cell('<text:p>' + t + '</text:p>', 'office:value-type="string"')

def row(cells, attributes=''):
    return '<table:table-row ' + attributes + '>' + cells + '</table:table-row>'

def number(value, style):
    return cell('', 'office:value-type="float" office:value="%s" table:style-name="%s"' % (value, style))

def manifest(parts, root=MIME):
    return ('<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">' +
            ('<manifest:file-entry manifest:full-path="/" manifest:media-type="' + root + '"/>' if root else '') +
            ''.join('<manifest:file-entry manifest:full-path="%s" manifest:media-type="text/xml"/>' % p for p in parts) +
            '</manifest:manifest>')

def package(name, content_xml, styles_xml=None, extra=(), listed=True, mimetype=True, root=MIME):
    with zipfile.ZipFile(d + '/' + name, 'w', zipfile.ZIP_DEFLATED) as z:
        if mimetype:
            z.writestr('mimetype', MIME, zipfile.ZIP_STORED)
        if listed:
            z.writestr('META-INF/manifest.xml', manifest(['content.xml'] + (['styles.xml'] if styles_xml else []), root))
        z.writestr('content.xml', content_xml)
        if styles_xml is not None:
            z.writestr('styles.xml', styles_xml)
        for entry, data in extra:
            z.writestr(entry, data)
    return open(d + '/' + name, 'rb').read()

sound = package('sound.ods', content(table('S', row(text('sound')))))
package('no-manifest.ods', content(table('S', row(text('sound')))), listed=False)
# Without a mimetype entry the office goes by the manifest's type of the package.
package('no-mimetype.ods', content(table('S', row(text('sound') + number('2.5', '')))), mimetype=False)
package('no-mimetype-text.ods', content(table('S', row(text('sound')))), mimetype=False, root='application/vnd.oasis.opendocument.text')
package('no-mimetype-no-type.ods', content(table('S', row(text('sound')))), mimetype=False, root=None)

# Damaged packages, each one way.
package('two-contents.ods', content(table('S', row(text('first')))), extra=[('content.xml', content(table('S', row(text('last')))))])
central = sound.rindex(b'PK\x01\x02', 0, sound.rindex(b'content.xml'))
local = sound.index(b'content.xml') - 30
def patched(name, changes):
    b = bytearray(sound)
    for offset, data in changes:
        b[offset:offset + len(data)] = data
    open(d + '/' + name, 'wb').write(bytes(b))
def field(offset):
    return struct.unpack('<I', sound[offset:offset + 4])[0]
# The directory and the local header agree, and both lie; or they differ.
patched('crc-zero.ods', [(central + 16, b'\0\0\0\0'), (local + 14, b'\0\0\0\0')])
wrong = struct.pack('<I', field(central + 16) ^ 1)
patched('crc-wrong.ods', [(central + 16, wrong), (local + 14, wrong)])
short = struct.pack('<I', field(central + 24) - 7)
patched('size-lies.ods', [(central + 24, short), (local + 22, short)])
patched('local-name.ods', [(local + 30, b'CONTENT.XML')])
patched('local-crc.ods', [(local + 14, wrong)])

# Structure the office reads its own way.
package('endless-rows.ods', content(table('S', row(cell(''), 'table:number-rows-repeated="9223372036854775807"') * 2 + row(text('after')))))
package('many-sheets.ods', content(''.join(table('S%d' % i, '') for i in range(10000)) + table('Last', row(text('x')))))
for name, names in [('same-names.ods', ['SAME', 'SAME']), ('case-names.ods', ['Case', 'CASE'])]:
    package(name, content(''.join(table(n, row(text(n))) for n in names)))
package('min-decimals.ods', content(table('S', row(number('3.14159', 'ce1'))),
        '<number:number-style style:name="N1"><number:number number:decimal-places="2" loext:min-decimal-places="3"/></number:number-style>'
        '<style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>'))

# Styles as other writers arrange them; the reader must show what the office shows, or hand over.
percent = '<number:percentage-style style:name="P1"><number:number number:decimal-places="2" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>'
fixed = '<number:number-style style:name="P1"><number:number number:decimal-places="3" number:min-integer-digits="1"/></number:number-style>'
package('duplicate-styles.ods', content(table('S', row(number('0.5', 'ce1'))),
        percent + fixed + '<style:style style:name="ce1" style:family="table-cell" style:data-style-name="P1"/>'
        '<style:style style:name="ce1" style:family="table-cell"/>'))
chain = ''.join('<style:style style:name="c%d" style:family="table-cell" style:parent-style-name="c%d"/>' % (i, i + 1) for i in range(40))
chain += '<style:style style:name="c40" style:family="table-cell" style:data-style-name="P1"/>'
package('deep-chain.ods', content(table('S', row(number('0.5', 'ce1'))),
        '<style:style style:name="ce1" style:family="table-cell" style:parent-style-name="c0" style:data-style-name=""/>'),
        common(percent + chain))
package('loop-chain.ods', content(table('S', row(number('0.5', 'ce1'))),
        '<style:style style:name="ce1" style:family="table-cell" style:parent-style-name="a"/>'),
        common('<style:style style:name="a" style:family="table-cell" style:parent-style-name="b"/>'
               '<style:style style:name="b" style:family="table-cell" style:parent-style-name="a"/>'))
package('common-style-content-data.ods', content(table('S', row(number('0.5', 'Named'))), percent),
        common('<style:style style:name="Named" style:family="table-cell" style:data-style-name="P1"/>'))
package('empty-currency-symbol.ods', content(table('S', row(cell('', 'office:value-type="currency" office:value="0" table:style-name="ce1"'))),
        '<style:style style:name="ce1" style:family="table-cell" style:data-style-name="C1"/>'),
        common('<number:currency-style style:name="C1"><number:currency-symbol/><number:number number:decimal-places="2" '
               'number:min-integer-digits="1"/></number:currency-style>'))
package('other-currency.ods', content(table('S', row(cell('', 'office:value-type="currency" office:currency="GBP" office:value="3.14" table:style-name="ce1"'))),
        '<number:currency-style style:name="C1"><number:currency-symbol>$</number:currency-symbol><number:number number:decimal-places="2" '
        'number:min-integer-digits="1"/></number:currency-style><style:style style:name="ce1" style:family="table-cell" style:data-style-name="C1"/>'))
package('empty-map.ods', content(table('S', row(number('0.59', 'ce1'))),
        fixed.replace('</number:number-style>', '<style:map style:condition="value()&gt;=0" style:apply-style-name=""/></number:number-style>') +
        '<style:style style:name="ce1" style:family="table-cell" style:data-style-name="P1"/>'))
package('time-in-number-style.ods', content(table('S', row(cell('', 'office:value-type="time" office:time-value="PT23H59M59S" table:style-name="ce1"'))),
        fixed + '<style:style style:name="ce1" style:family="table-cell" style:data-style-name="P1"/>'))

# Bombs: a few bytes that stand for far more.
package('blank-bomb.ods', content(table('S', row(text('<text:s text:c="10000"/>' * 20000)))))
with zipfile.ZipFile(d + '/zip-bomb.ods', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('mimetype', MIME, zipfile.ZIP_STORED)
    empty = row(cell(''))
    body = empty * (80 * 1024 * 1024 // len(empty))
    z.writestr('content.xml', content(table('S', body + row(text('late')))))
)";

// Holds one of three results of a read: taken, where the built-in reader keeps the file; handed
// over, where it names a reason for the office to read it; or refused, where it throws a
// ReadError. Which one applies follows from the flags and from whether handedOver is empty.
struct Outcome {
    // True only when readBook returned and its needsOffice text was empty.
    bool taken = false;
    // The needsOffice text as given; it is non-empty exactly when the file is handed over.
    QString handedOver;
    bool refused = false;
    // Meaningful only when refused is true. Damaged is merely the starting value and says nothing
    // about a file that was read.
    odf::ReadError::Kind kind = odf::ReadError::Kind::Damaged;
    std::string reason;
};

// Turns readBook's result, or its ReadError, into an Outcome. Any other exception passes through
// to the test and fails it. Default limits are those of a default-built odf::Limits.
Outcome read(const QString& path, const odf::Limits& limits = {})
{
    Outcome outcome;
    try {
        const odf::Book book = odf::readBook(path, limits);
        outcome.handedOver = book.needsOffice;
        // After a normal return exactly one of taken and handed over holds. After a ReadError both
        // stay false and refused is set.
        outcome.taken = book.needsOffice.isEmpty();
    } catch (const odf::ReadError& e) {
        outcome.refused = true;
        outcome.kind = e.kind();
        // The text of what() is kept as it is, because the tests compare it literally against
        // one-line reasons.
        outcome.reason = e.what();
    }
    return outcome;
}

// Every sheet's texts of a file the reader takes, against the office's.
void expectTheOfficesTexts(const QString& path)
{
    // Reads with default limits. A ReadError here is not caught and fails the calling test.
    const odf::Book book = odf::readBook(path);
    // A failed ASSERT returns only from this helper, so the calling loop goes on with its next
    // file.
    ASSERT_EQ(book.needsOffice, QString());
    const auto document = sharedOffice().loadHidden(path);
    // The counts must agree before book.sheets is indexed by the office's sheet numbers in the
    // loop below.
    ASSERT_EQ(document->sheetCount(), int(book.sheets.size()));
    for (int i = 0; i < document->sheetCount(); ++i) {
        const auto sheet = document->sheet(i);
        EXPECT_EQ(sheet->name(), book.sheets[size_t(i)].name);
        // Both sides are keyed by (row, column), so the order in which cells arrive does not
        // matter, and on a mismatch gtest prints the differing entries.
        std::map<std::pair<int, int>, QString> office, reader;
        // The office side lists only non-empty cells. A reader cell with empty text would
        // therefore show up as an extra entry.
        for (const office::CellText& cell : office::nonEmptyCells(*sheet))
            office[{cell.row, cell.column}] = cell.text;
        for (const odf::Cell& cell : book.sheets[size_t(i)].cells)
            reader[{cell.row, cell.column}] = cell.text;
        EXPECT_EQ(reader, office) << "sheet " << i;
    }
    document->close();
}

// The fixture builds every package once for the whole suite by running the embedded Python maker
// into a temporary directory. The tests then only read those files.
class Hostile : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Owned through this raw static pointer and deleted in TearDownTestSuite, which also
        // removes every file made here, the FIFO included.
        dir_ = new QTemporaryDir;
        QProcess python;
        // The script comes in through -c and receives the directory as sys.argv[1]. This needs
        // python3 on PATH.
        python.start("python3", {"-c", kMaker, dir_->path()});
        // Allows 120 s, since the zip bomb alone writes content of about 80 MiB before compressing
        // it.
        ASSERT_TRUE(python.waitForFinished(120000));
        // On a non-zero exit the script's stderr, such as a Python traceback, is shown with the
        // failure.
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    }
    static void TearDownTestSuite() { delete dir_; }
    static QString file(const char* name) { return dir_->filePath(QString::fromLatin1(name)); }
    static QTemporaryDir* dir_;
};
QTemporaryDir* Hostile::dir_ = nullptr;

TEST_F(Hostile, DamagedPackagesAreRefusedAsDamaged)
{
    // Checks that the unpatched base file is taken. The patched copies differ from it only in the
    // bytes named per case, so each refusal comes from that patch.
    ASSERT_TRUE(read(file("sound.ods")).taken);
    // Each name is paired with its exact expected reason. crc-zero and crc-wrong change the
    // checksum in both the directory and the local header alike, so only the data reveals the
    // fault. size-lies shrinks both size fields by 7. local-name and local-crc change the local
    // header alone, which makes it disagree with the directory.
    const std::pair<const char*, const char*> cases[] = {
        {"two-contents.ods", "has two zip entries named content.xml"},
        {"crc-zero.ods", "has a damaged zip entry content.xml (its checksum is wrong)"},
        {"crc-wrong.ods", "has a damaged zip entry content.xml (its checksum is wrong)"},
        {"size-lies.ods", "has a zip entry content.xml larger than its directory says"},
        {"local-name.ods", "has a zip entry content.xml whose local header differs from the directory"},
        {"local-crc.ods", "has a zip entry content.xml whose local header differs from the directory"},
    };
    for (const auto& [name, reason] : cases) {
        const Outcome outcome = read(file(name));
        // The kind has to be Damaged, not merely some refusal, so that a wrongly classed error
        // still fails.
        EXPECT_TRUE(outcome.refused && outcome.kind == odf::ReadError::Kind::Damaged) << name;
        // The reason is compared word for word and logged with the file name, because several
        // cases share one reason.
        EXPECT_EQ(outcome.reason, reason) << name;
    }
}

TEST_F(Hostile, WhatTheOfficeReadsItsOwnWayIsHandedOver)
{
    // These files cover a missing manifest, a missing mimetype without a spreadsheet root type,
    // huge repeat counts, 10001 sheets, sheet names that are the same or differ only in case, and
    // styles or cells the reader does not model.
    for (const char* name :
         {"no-manifest.ods", "no-mimetype-text.ods", "no-mimetype-no-type.ods", "endless-rows.ods", "many-sheets.ods",
          "same-names.ods", "case-names.ods", "min-decimals.ods", "loop-chain.ods", "common-style-content-data.ods",
          "other-currency.ods", "time-in-number-style.ods", "empty-map.ods"}) {
        const Outcome outcome = read(file(name));
        // Being handed over means neither taken nor refused. The reason is printed so that an
        // unexpected refusal shows why.
        EXPECT_FALSE(outcome.taken || outcome.refused) << name << ": " << outcome.reason;
    }
}

TEST_F(Hostile, StylesAsOtherWritersArrangeThemShowAsInTheOffice)
{
    for (const char* name :
         {"duplicate-styles.ods", "deep-chain.ods", "empty-currency-symbol.ods", "no-mimetype.ods"}) {
        SCOPED_TRACE(name);
        const Outcome outcome = read(file(name));
        // A file may be taken only if its texts then match the office's on every sheet. Otherwise
        // it must be handed over, and a refusal fails.
        if (outcome.taken)
            expectTheOfficesTexts(file(name));
        else
            EXPECT_FALSE(outcome.refused) << outcome.reason;
    }
}

TEST_F(Hostile, BombsAreRefusedWithinTheirBounds)
{
    odf::Limits limits;
    // Sets 512 MiB as the memory bound. The blank bomb's single cell holds 20000 text:s elements
    // of 10000 spaces each, which stands for 200,000,000 spaces, and it must be refused as a
    // Memory error.
    limits.memoryBytes = 512LL << 20;
    const Outcome blanks = read(file("blank-bomb.ods"), limits);
    EXPECT_TRUE(blanks.refused && blanks.kind == odf::ReadError::Kind::Memory) << blanks.reason;

    QElapsedTimer timer;
    timer.start();
    // Uses default limits. The bomb decompresses to about 80 MiB of empty rows, and it must be
    // refused with kind Refused rather than read through to the cell at its end.
    const Outcome zip = read(file("zip-bomb.ods"));
    EXPECT_TRUE(zip.refused && zip.kind == odf::ReadError::Kind::Refused) << zip.reason;

    // The time bound ends any reading; a file past it fails whatever the engine.
    limits.time = std::chrono::milliseconds(0);
    // With a time bound of zero even the small sound.ods is refused as a Time error.
    const Outcome late = read(file("sound.ods"), limits);
    EXPECT_TRUE(late.refused && late.kind == odf::ReadError::Kind::Time) << late.reason;
    // The engine suite gets the same zero bound with the Auto engine, so loading has to fail
    // through the office path as well. Its message must end with the file name and "took longer
    // than 0 s.".
    office::EngineSuite suite(sharedOffice(), office::Engine::Auto, limits);
    try {
        suite.loadHidden(file("sound.ods"));
        // Reached only when loadHidden returned without throwing.
        ADD_FAILURE() << "read past its time";
    } catch (const office::OfficeError& e) {
        EXPECT_TRUE(std::string(e.what()).ends_with("sound.ods took longer than 0 s.")) << e.what();
    }
}

// A FIFO, a folder: never waited on, never read.
TEST_F(Hostile, WhatIsNoFileIsNotOpened)
{
    const QString fifo = file("fifo.ods");
    // Creates the FIFO in the suite's directory with mode 0600. No writer ever opens it, so a
    // plain blocking open for reading would hang the test here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Covers the FIFO and the temporary directory itself. Both must be refused as Damaged with the
    // same reason, without being waited on.
    for (const QString& path : {fifo, dir_->path()}) {
        const Outcome outcome = read(path);
        EXPECT_TRUE(outcome.refused && outcome.kind == odf::ReadError::Kind::Damaged) << path.toStdString();
        EXPECT_EQ(outcome.reason, "cannot be opened as a file");
    }
}

} // namespace
