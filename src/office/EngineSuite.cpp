/*
 * Picks, for each file, between the built-in ODF/XLSX reader and the wrapped office suite. It also
 * derives the built-in reader's limits from the locale the office would start in. Unless the
 * office engine is chosen, loadHidden tries the built-in reader first. It falls back to the office
 * on a damaged file or on a book listing what only the office handles, except when the built-in
 * engine stands alone.
 */
#include "EngineSuite.h"

#include "BuiltinDocument.h"
#include "PackageCheck.h"
#include "xlsx/Workbook.h"

namespace office {

bool parseEngine(const QString& text, Engine& engine)
{
    if (text == QLatin1String("auto"))
        engine = Engine::Auto;
    else if (text == QLatin1String("builtin"))
        engine = Engine::Builtin;
    else if (text == QLatin1String("office"))
        engine = Engine::Office;
    else
        return false;
    return true;
}

bool officeLocaleIsEnUs()
{
    QByteArray locale;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        locale = qgetenv(name);
        if (!locale.isEmpty())
            break;
    }
    // Accepts "C", "POSIX", names such as "C.UTF-8", and any en_US variant such as "en_US.UTF-8".
    return locale.isEmpty() || locale == "C" || locale == "POSIX" || locale.startsWith("C.") ||
           locale.startsWith("en_US");
}

odf::Limits officeLimits()
{
    odf::Limits limits;
    limits.enUsNumbers = officeLocaleIsEnUs();
    return limits;
}

EngineSuite::EngineSuite(Suite& office, Engine engine, const odf::Limits& limits)
    : office_(office), engine_(engine), limits_(limits)
{
}

bool EngineSuite::isReachable()
{
    return engine_ == Engine::Builtin || office_.isReachable();
}

bool EngineSuite::unavailable() const
{
    return engine_ != Engine::Builtin && office_.unavailable();
}

std::unique_ptr<Document> EngineSuite::loadHidden(const QString& path)
{
    if (engine_ == Engine::Office)
        return office_.loadHidden(path);
    if (engine_ == Engine::Builtin)
        requireLocalFile(path); // the office's own reasons for these
    odf::Book book;
    // Timing covers only the built-in read and is handed to the document with the book.
    const auto start = std::chrono::steady_clock::now();
    try {
        book = xlsx::isWorkbookPath(path) ? xlsx::readWorkbook(path, limits_) : odf::readBook(path, limits_);
    } catch (const odf::ReadError& e) {
        // A file past a bound fails whatever the engine; the office may still repair a damaged one.
        if (engine_ == Engine::Builtin || e.kind() != odf::ReadError::Kind::Damaged)
            throw readFailure(path, e, limits_);
        return office_.loadHidden(path);
    }
    if (!book.needsOffice.isEmpty()) {
        if (engine_ == Engine::Builtin)
            throw needsOffice(path, book.needsOffice);
        return office_.loadHidden(path);
    }
    const auto used = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // Only in auto mode does the document get the office to ask for what it cannot answer; with
    // the built-in engine it gets a null suite.
    return builtinDocument(std::move(book), path, limits_, used, engine_ == Engine::Auto ? &office_ : nullptr);
}

} // namespace office
