#pragma once

#include "ErrorReport.h"

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

namespace base {

// A reporting procedure: its statements carry numbers, a failing statement is reported with its
// number in the error box, and the procedure goes on with what follows. Handlers read like their
// numbered tables and need no try/catch of their own.
class Procedure {
public:
    Procedure(Toolkit& toolkit, const QString& object, const QString& name,
              const QString& projectWord = QStringLiteral("Cellwick"))
        : toolkit_(toolkit), location_(errorLocation(object, name, projectWord))
    {
    }

    // A statement; after a failure the caller simply goes on with the next one.
    template <typename F> void step(int number, F&& statement)
    {
        try {
            std::forward<F>(statement)();
        } catch (...) {
            report(number, std::current_exception());
        }
    }

    // A condition; a failure counts as true, so the branch it guards runs.
    template <typename F> bool test(int number, F&& condition)
    {
        try {
            return std::forward<F>(condition)();
        } catch (...) {
            report(number, std::current_exception());
            return true;
        }
    }

    // An assignment; after a failure the target keeps what it held.
    template <typename T, typename F> void assign(int number, T& target, F&& value)
    {
        try {
            target = std::forward<F>(value)();
        } catch (...) {
            report(number, std::current_exception());
        }
    }

    int failures() const { return failures_; }
    // Hears of every failure (its number and description) before it is shown; the box is shown
    // only when the observer answers true.
    void setObserver(std::function<bool(int, const QString&)> observer) { observer_ = std::move(observer); }
    const QString& location() const { return location_; }

private:
    void report(int number, const std::exception_ptr& failure);

    Toolkit& toolkit_;
    QString location_;
    int failures_ = 0;
    std::function<bool(int, const QString&)> observer_;
};

// The description a failure carries: what() for standard exceptions.
QString describeFailure(const std::exception_ptr& failure);

// The object behind a pointer that a failed statement may never have made.
template <typename T> T& required(const std::unique_ptr<T>& object, const char* what)
{
    if (!object)
        throw std::runtime_error(std::string("The ") + what + " was never created: an earlier step failed.");
    return *object;
}

} // namespace base
