/*
 * Turns a caught failure into its text and reports it, counting every failure even when the
 * observer keeps the box from showing.
 */
#include "Procedure.h"

namespace base {

QString describeFailure(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        // Anything not derived from std::exception gets this fixed text.
        return QStringLiteral("Unexpected failure.");
    }
}

void Procedure::report(int number, const std::exception_ptr& failure)
{
    ++failures_;
    const QString description = describeFailure(failure);
    if (observer_ && !observer_(number, description))
        return;
    reportError(toolkit_, description, location_, number);
}

} // namespace base
