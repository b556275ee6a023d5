#pragma once

#include "Book.h"
#include "office/Office.h"

namespace odf {

// Which reader reads a file: the built-in one where it is certain of the office's texts and the
// office otherwise (auto), the built-in one alone, or the office alone.
enum class Engine { Auto, Builtin, Office };

// Parses "auto", "builtin" or "office"; false for anything else.
bool parseEngine(const QString& text, Engine& engine);

// Loads files through the chosen engine. A document read by the built-in reader answers what it
// can tell exactly and asks the office (loading the file there once) for the rest, such as the
// cells of a block; with the built-in engine alone that is a failure naming the reason.
class EngineSuite : public office::Suite {
public:
    EngineSuite(office::Suite& office, Engine engine, Limits limits = {});
    void setEngine(Engine engine) { engine_ = engine; }
    // The bounds of one file hold for the built-in reader as they do for the office.
    void setBounds(std::chrono::milliseconds time, qint64 memoryBytes)
    {
        limits_.time = time;
        limits_.memoryBytes = memoryBytes;
    }
    Engine engine() const { return engine_; }

    bool isReachable() override;
    std::unique_ptr<office::Document> loadHidden(const QString& path) override;
    bool unavailable() const override;

private:
    office::Suite& office_;
    Engine engine_;
    Limits limits_;
};

} // namespace odf
