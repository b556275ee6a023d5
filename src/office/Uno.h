#pragma once

// What the office's backend shares between keeping the connection and reading documents: text
// conversion, UNO failures as OfficeError, and the watch over the office while it reads a file.

#include "Office.h"
#include "OfficeProcess.h"
#include "base/Paths.h"

#include <QString>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <com/sun/star/uno/Reference.hxx>
#include <rtl/ustring.hxx>

#include <atomic>
#include <memory>
#include <string>

namespace office {

namespace css = com::sun::star;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

inline QString toQString(const OUString& s)
{
    return QString(reinterpret_cast<const QChar*>(s.getStr()), s.getLength());
}

inline OUString toOUString(const QString& s)
{
    return OUString(reinterpret_cast<const sal_Unicode*>(s.utf16()), s.size());
}

// The office's message of a UNO failure, without the source position some builds append.
std::string describe(const css::uno::Exception& e);

// Every UNO failure crosses the boundary as an OfficeError carrying the office's own message.
template <typename F> auto guarded(F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const css::uno::Exception& e) {
        throw OfficeError(describe(e));
    }
}

inline css::beans::PropertyValue BuildPropertyValue(const char* name, const css::uno::Any& value)
{
    css::beans::PropertyValue property;
    property.Name = OUString::createFromAscii(name);
    property.Value = value;
    return property;
}

// Lets go of a remote object. Over a bridge whose office has died the release itself can fail;
// that must not escape a destructor.
template <typename T> void releaseQuietly(Reference<T>& reference) noexcept
{
    try {
        reference.clear();
    } catch (...) {
    }
}

// The file a document came from, and the watch over the office while it reads it: a failure after
// the office has been ended, or has ended by itself, says so instead of the bridge's last words.
struct FileScope {
    OfficeProcess* process;
    QString path;
    std::shared_ptr<std::atomic<bool>> bridgeGone;

    template <typename F> auto call(F&& f) -> decltype(f())
    {
        process->enterCall();
        struct Leave {
            OfficeProcess* process;
            ~Leave() { process->leaveCall(); }
        } leave{process};
        try {
            return guarded(std::forward<F>(f));
        } catch (const OfficeError&) {
            if (const QString reason = failureReason(); !reason.isEmpty())
                throw OfficeError(base::messageBytes(reason));
            throw;
        }
    }

    // Why the office could not finish the file, when the office is the reason.
    QString failureReason() const
    {
        if (const QString breach = process->breach(); !breach.isEmpty())
            return QStringLiteral("%1 %2 to read; the office was ended.").arg(path, breach);
        if (bridgeGone->load() || !process->running()) {
            process->waitForEnd(2000);
            return QStringLiteral("The office ended while reading %1 (%2).").arg(path, process->endDescription());
        }
        return {};
    }
};

} // namespace office
