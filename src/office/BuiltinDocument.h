#pragma once

#include "Office.h"
#include "odf/Book.h"
#include "odf/Zip.h"

#include <chrono>

namespace office {

// A file the built-in reader has read, behind the office's interface. What the reader cannot
// tell (the cells of a block, the used area) is asked of the fallback office, which loads the
// file the first time; without one, that is a failure naming the reason. Sheets stay valid
// while they are kept, even past their document; once it is closed or gone they fail.
std::unique_ptr<Document> builtinDocument(odf::Book book, const QString& path, const odf::Limits& limits,
                                          std::chrono::milliseconds timeUsed, Suite* fallback);

// Why the built-in reader failed on a file, in the words the office's bounds use.
OfficeError readFailure(const QString& path, const odf::ReadError& e, const odf::Limits& limits);

// The file needs the office for a reason, and the office is not to be asked.
OfficeError needsOffice(const QString& path, const QString& reason);

} // namespace office
