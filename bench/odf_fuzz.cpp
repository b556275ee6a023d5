// Feeds the built-in readers damaged variants of real spreadsheets for a while: packages with
// bytes flipped, cut short or spliced, an OpenDocument file's content.xml mutated as a flat file
// and an Excel workbook's parts mutated and packed again (tags cut, digits changed, repeat counts
// made huge). Any crash ends the run with the input left in WORK/last-input; a file that takes
// more than 20 s, or memory past 2 GB, counts as a failure.
// Run by hand: odf_fuzz SECONDS SEED WORK FILE...
#include "ForeignOds.h"
#include "odf/Book.h"
#include "odf/Zip.h"
#include "xlsx/Workbook.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>

namespace {

std::mt19937 randomBits;

int pick(int n)
{
    return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(randomBits);
}

// One random change to the bytes: a flip, a cut, a splice of another part, a repeat, a big number.
void mutate(QByteArray& data)
{
    if (data.isEmpty())
        return;
    switch (pick(8)) {
    case 0:
        for (int i = 0, n = 1 + pick(16); i < n; ++i)
            data[pick(int(data.size()))] = char(pick(256));
        break;
    case 1:
        data.truncate(pick(int(data.size())));
        break;
    case 2: {
        const int from = pick(int(data.size())), length = pick(4096);
        data.insert(pick(int(data.size())), data.mid(from, length));
        break;
    }
    case 3:
        data.remove(pick(int(data.size())), pick(4096));
        break;
    case 4: { // a repeat count or any number made huge
        const qsizetype at = data.indexOf("repeated=\"", pick(int(data.size())));
        if (at >= 0)
            data.insert(at + 10, QByteArray::number(pick(2) ? 999999999 : pick(100000)));
        break;
    }
    case 5: { // a digit changed anywhere in an attribute value
        for (int tries = 0; tries < 64; ++tries) {
            const int i = pick(int(data.size()));
            if (data[i] >= '0' && data[i] <= '9') {
                data[i] = char('0' + pick(10));
                break;
            }
        }
        break;
    }
    case 6: { // a piece of XML syntax or of multibyte text put anywhere
        static const char* const pieces[] = {
            "<!--",
            "-->",
            "<![CDATA[",
            "]]>",
            "&#x",
            "&#1114112;",
            "&amp",
            "&lt;",
            "<?x ?>",
            "<!DOCTYPE a [",
            "xmlns:table=\"\" ",
            "xmlns:x=\"urn:x\" ",
            "<a>",
            "</a>",
            "/>",
            "\"",
            "'",
            "=",
            "\xC3",
            "\xE2\x82\xAC",
            "\xF0\x9F\x98",
            "\xED\xA0\x80",
            "\r\n",
            "\t",
            "<table:table-cell>",
            "<text:p>",
            "<text:s text:c=\"9\"/>",
            "<text:span>",
        };
        data.insert(pick(int(data.size())), pieces[pick(int(std::size(pieces)))]);
        break;
    }
    default: { // a tag cut out
        const qsizetype start = data.indexOf('<', pick(int(data.size())));
        const qsizetype end = start < 0 ? -1 : data.indexOf('>', start);
        if (end > start)
            data.remove(start, end - start + 1);
        break;
    }
    }
}

void timedOut(int)
{
    static const char message[] = "odf_fuzz: a file took more than 20 s; see last-input\n";
    (void)!write(2, message, sizeof message - 1);
    _exit(3);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: odf_fuzz SECONDS SEED WORK FILE...\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    randomBits.seed(unsigned(std::atol(argv[2])));
    const QDir work(QString::fromLocal8Bit(argv[3]));
    std::signal(SIGALRM, timedOut);

    // The inputs: each package's bytes, its content.xml for flat-file variants, and a workbook's parts.
    struct Seed {
        QByteArray bytes;
        bool flat = false;
        std::vector<std::pair<QByteArray, QByteArray>> parts; // a workbook's, to mutate one and pack again
    };
    std::vector<Seed> seeds;
    for (int i = 4; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > (8 << 20))
            continue;
        seeds.push_back({file.readAll(), path.endsWith(QLatin1String(".fods")), {}});
        try {
            odf::ZipArchive zip(path);
            if (const auto* content = zip.find("content.xml"))
                seeds.push_back({zip.readAll(*content, 16 << 20), true, {}});
            // A workbook's parts, unless they are large: the seeds stay well within the memory bound.
            qint64 inflated = 0;
            for (const auto& entry : zip.entries())
                inflated += qint64(entry.size);
            if (xlsx::isWorkbookPath(path) && inflated <= (8 << 20)) {
                Seed parts;
                for (const auto& entry : zip.entries())
                    parts.parts.push_back({entry.name, zip.readAll(entry, 8 << 20)});
                seeds.push_back(parts);
            }
        } catch (const odf::ReadError&) {
        }
    }
    if (seeds.empty())
        return 2;
    // The bound holds for the reading, beyond what the seeds themselves take.
    QFile statm(QStringLiteral("/proc/self/statm"));
    qulonglong pages = 0;
    if (statm.open(QIODevice::ReadOnly))
        pages = statm.readAll().split(' ').value(0).toULongLong();
    const rlim_t bound = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (2048ULL << 20);
    const rlimit memory{bound, bound};
    setrlimit(RLIMIT_AS, &memory);
    const QString input = work.filePath(QStringLiteral("last-input"));
    const auto start = std::chrono::steady_clock::now();
    long runs = 0, refused = 0, handedOver = 0, taken = 0;
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        const Seed& seed = seeds[size_t(pick(int(seeds.size())))];
        QByteArray data = seed.bytes;
        bool workbook = false;
        if (!seed.parts.empty()) {
            auto parts = seed.parts;
            for (int i = 0, n = 1 + pick(4); i < n; ++i)
                mutate(parts[size_t(pick(int(parts.size())))].second);
            data = zipPackage(parts);
            workbook = true;
        } else {
            for (int i = 0, n = 1 + pick(4); i < n; ++i)
                mutate(data);
        }
        const QString path = input + (workbook    ? QStringLiteral(".xlsx")
                                      : seed.flat ? QStringLiteral(".fods")
                                                  : QStringLiteral(".ods"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 2;
        file.write(data);
        file.close();
        alarm(20);
        try {
            const odf::Book book = workbook ? xlsx::readWorkbook(path) : odf::readBook(path);
            ++(book.needsOffice.isEmpty() ? taken : handedOver);
        } catch (const odf::ReadError&) {
            ++refused;
        }
        alarm(0);
        ++runs;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld inputs in %.0f s: %ld taken, %ld handed to the office, %ld refused with a reason; peak %ld MB\n",
                runs, seconds, taken, handedOver, refused, usage.ru_maxrss / 1024);
    return 0;
}
