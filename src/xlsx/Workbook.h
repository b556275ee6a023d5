#pragma once

#include "odf/Book.h"

#include <QString>

// The built-in reader of Excel workbooks (Office Open XML, .xlsx and .xlsm): the same book of
// shown texts as the OpenDocument reader gives, or why only the office can tell them.
namespace xlsx {

// Whether the built-in reader takes the file by its name: .xlsx and .xlsm.
bool isWorkbookPath(const QString& path);

// Reads a workbook's sheets and the texts the office shows for their cells. Throws
// odf::ReadError when the file is damaged, claims more than its bounds or takes longer; the
// book's needsOffice says why only the office can tell the texts exactly.
odf::Book readWorkbook(const QString& path, const odf::Limits& limits = {});

} // namespace xlsx
