#pragma once

#include "odf/DataStyle.h"

#include <QString>

#include <map>

namespace xlsx {

// The data style the office makes of one of Excel's built-in number formats (by its id), in its
// en-US locale; null for the general format. Throws odf::NeedsOffice for an id whose texts the
// reader does not know for certain.
const odf::DataStyles::Style* builtinFormat(int id);

// The data style the office makes of a workbook's own format code, for the codes whose texts the
// reader knows: one section of digits (0 # , . % E+00) or of a date and time (d m y h s AM/PM),
// literals quoted or escaped, an en-US locale tag, and an "@" section for texts after it. Null for
// "General". Throws odf::NeedsOffice for any other code. The styles are kept in the cache.
const odf::DataStyles::Style* customFormat(const QString& code, std::map<QString, odf::DataStyles::Style>& cache);

} // namespace xlsx
