#pragma once

#include "Uno.h"

#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>

namespace office {

// A spreadsheet the office has loaded, read through its UNO interfaces: every call goes through
// the file's scope, so that a failure says when the office itself was the reason.
std::unique_ptr<Document> unoDocument(const Reference<css::sheet::XSpreadsheetDocument>& document,
                                      std::shared_ptr<FileScope> scope);

} // namespace office
