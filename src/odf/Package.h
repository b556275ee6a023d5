#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace odf {

class XmlStream;

// Reads a spreadsheet's XML parts in the order their meaning needs: styles.xml, then content.xml,
// each as it inflates; a flat .fods file whole. The package is checked first: encryption and
// damage are refused with ReadError, what the office would repair or does not read as a
// spreadsheet is left to it (NeedsOffice). Past the deadline, throws ReadError::Time.
void readSpreadsheetParts(const QString& path, std::chrono::steady_clock::time_point deadline,
                          const std::function<void(XmlStream& in, bool stylesPart)>& read);

// Whether the file is a package whose manifest says it is encrypted (password-protected); false
// for anything that cannot be read as a package.
bool isPasswordProtected(const QString& path);

} // namespace odf
