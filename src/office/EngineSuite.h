#pragma once

#include "Office.h"
#include "odf/Book.h"

namespace office {

// Which reader reads a file: the built-in one where it is certain of the office's texts and the
// office otherwise (auto), the built-in one alone, or the office alone.
enum class Engine { Auto, Builtin, Office };

// Parses "auto", "builtin" or "office"; false for anything else.
bool parseEngine(const QString& text, Engine& engine);

// Whether the office, started with this process's environment, takes en-US as its locale: it
// reads LC_ALL, LC_CTYPE and LANG in this order, and "C" or none means en-US.
bool officeLocaleIsEnUs();

// The built-in reader's bounds for files the office would show in this process's locale.
odf::Limits officeLimits();

// Loads files through the chosen engine. A document read by the built-in reader answers what it
// can tell exactly and asks the office (loading the file there once) for the rest, such as the
// cells of a block; with the built-in engine alone that is a failure naming the reason.
class EngineSuite : public Suite {
public:
    EngineSuite(Suite& office, Engine engine, const odf::Limits& limits = officeLimits());
    void setEngine(Engine engine) { engine_ = engine; }
    // The bounds of one file hold for the built-in reader as they do for the office.
    void setBounds(std::chrono::milliseconds time, qint64 memoryBytes)
    {
        limits_.time = time;
        limits_.memoryBytes = memoryBytes;
    }
    Engine engine() const { return engine_; }

    bool isReachable() override;
    std::unique_ptr<Document> loadHidden(const QString& path) override;
    bool unavailable() const override;

private:
    Suite& office_;
    Engine engine_;
    odf::Limits limits_;
};

} // namespace office
