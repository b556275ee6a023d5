#pragma once

#include "DataStyle.h"

namespace odf {

// A date or time value (days from the null date) in a date or time style, as the office shows
// it; throws NeedsOffice for a value the reader cannot show for certain.
QString formatDateTime(const DataStyles::Style& style, double serial);

} // namespace odf
