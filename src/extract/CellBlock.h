#pragma once

#include "ModeHosts.h"
#include "base/Toolkit.h"
#include "office/Office.h"

#include <optional>
#include <vector>

namespace extract {

// True when the document has a sheet of exactly that name (letter case counts).
bool SheetExists(office::Document& document, const QString& sheetName);

// The texts of the content cells of the block upper-left:bottom-right on the named sheet, in the
// order the office enumerates them; empty when no sheet has the name or the block has no content.
std::vector<QString> CollectCellBlock(office::Document& document, const QString& upperLeft, const QString& bottomRight,
                                      const QString& sheetName);

// The block's texts joined by ", "; none when the block had no content cell at all.
std::optional<QString> blockText(const std::vector<QString>& texts);

// The cell-block run: one block text per file. It holds the thread (the windows repaint,
// nothing else gets in).
void runCellBlock(CellBlockHost& host, base::Toolkit& toolkit, office::Suite& suite);

} // namespace extract
