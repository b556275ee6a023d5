#pragma once

#include "DataStyle.h"

namespace odf {

// Arranges a whole date or time style as the office reads it, or marks it for the office.
void checkDateParts(DataStyles::Style& style);
// A date style of another language: what of its parts the reader cannot show for certain.
void checkLocaleDateParts(DataStyles::Style& style);
// A date style taken whole from its locale's formats and ordered by it: shown in one of the
// office's own formats; false where the reader does not know which.
bool systemDate(DataStyles::Style& style);

} // namespace odf
