#pragma once

#include "Printer.h"
#include "office/Office.h"

#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace cli {

// One mode, run over one loaded document; a failure that ends the file is thrown.
using Mode = std::function<void(office::Document& document, const QString& file, Printer& out)>;

struct ModeCall {
    Mode mode;
    bool dropsDuplicates; // whether --unique means anything for the mode
    QStringList columns;  // the fields of its results, for separated values
    // Whether the mode only visits the sheets' texts: then a document the built-in reader took
    // never asks the office for anything while the mode runs.
    bool visitsOnly = false;
};

// The mode a subcommand names, with its leading arguments taken from args; false with a reason
// when the subcommand is unknown or its arguments do not fit. What args holds after them are
// FILEs: at least one, unless filesListed (they come from --files-from).
bool makeMode(const QString& name, QStringList& args, const QStringList& setTexts, bool filesListed, ModeCall& call,
              QString& reason);

} // namespace cli
