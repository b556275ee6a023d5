/*
 * Reads one block of cells from a named sheet in each listed file and lists the block's texts,
 * joined, as one result. SheetExists decides for each file whether the sheet is there.
 * CollectCellBlock reads the block from the first sheet with that name, and blockText joins the
 * texts or gives none for an empty block. runCellBlock drives this per file: it reports a missing
 * sheet as a failed file and skips a block text already listed unless duplicates are kept.
 */
#include "CellBlock.h"

#include "RunLog.h"
#include "RunSteps.h"

namespace extract {

bool SheetExists(office::Document& document, const QString& sheetName)
{
    // Every sheet is visited even after a match; the result only says whether any sheet matched.
    bool exists = false;
    const int count = document.sheetCount();
    for (int index = 0; index < count; ++index)
        if (document.sheet(index)->name() == sheetName)
            exists = true;
    return exists;
}

std::vector<QString> CollectCellBlock(office::Document& document, const QString& upperLeft, const QString& bottomRight,
                                      const QString& sheetName)
{
    std::vector<QString> texts;
    const int count = document.sheetCount();
    for (int index = 0; index < count; ++index) {
        const auto sheet = document.sheet(index);
        if (sheet->name() != sheetName)
            continue;
        // The range is built as "upperLeft:bottomRight": "A1" and "C3" give "A1:C3".
        for (const office::CellText& cell : sheet->contentCells(upperLeft + QLatin1Char(':') + bottomRight))
            texts.push_back(cell.text);
        // Only the first sheet with the name is read; the break keeps a later sheet of the same
        // name from adding its cells.
        break;
    }
    return texts;
}

std::optional<QString> blockText(const std::vector<QString>& texts)
{
    if (texts.empty())
        return std::nullopt;
    QString joined;
    for (const QString& text : texts)
        joined += text + QStringLiteral(", ");
    // chop(2) drops the last ", ", so {"a", "b"} gives "a, b". A single empty text gives an empty
    // string, not none.
    joined.chop(2);
    return joined;
}

void runCellBlock(CellBlockHost& host, base::Toolkit& toolkit, office::Suite& suite)
{
    base::Procedure p{toolkit, QStringLiteral("Form4"), QStringLiteral("PushButton4_Click")};
    results::ReportList& input = host.inputList();
    results::ReportList& results = host.resultsList();

    // This run has no in-progress flag; it checks only the three fields and the file list.
    if (p.test(102, [&] {
            return host.upperLeft().isEmpty() || host.bottomRight().isEmpty() || host.sheetName().isEmpty();
        })) {
        showMessage(p, toolkit, 182, QStringLiteral("Fill out Upper Left, Lower Right, and Sheet Name."));
        return;
    }
    if (p.test(104, [&] { return input.rowCount() == 0; })) {
        showMessage(p, toolkit, 180, QStringLiteral("No files added."));
        return;
    }
    rebuildLayout(p, host, {106, 108, 110, 112, 114, 116, 118, 120});

    const int files = fileCount(p, 122, input);
    beginFiles(host);
    int i = 1;
    for (; i <= files && moreFiles(host, suite); ++i) {
        toolkit.repaint();
        QString currentFile;
        p.assign(124, currentFile, [&] { return input.text(i - 1, 0); });
        FileReport report(p, host, currentFile);
        p.step(126, [&] { host.setPointer(Pointer::Hourglass); });
        const std::unique_ptr<office::Document> document = openDocument(p, suite, {128, 130, 132}, currentFile);

        // Each file starts without a block, so that a failed read never repeats another file's.
        std::vector<QString> current;
        // The sheet is looked up by its exact name before reading, so a missing sheet gets a
        // message and a failed report rather than just an empty block.
        if (p.test(134, [&] { return SheetExists(loadedDocument(document, currentFile), host.sheetName()); })) {
            p.assign(136, current, [&] {
                return CollectCellBlock(loadedDocument(document, currentFile), host.upperLeft(), host.bottomRight(),
                                        host.sheetName());
            });
        } else {
            showMessage(p, toolkit, 138, QStringLiteral("Sheet does not exist"));
            // A file without the sheet gives nothing: it failed, whatever its box said.
            report.fail(QStringLiteral("It has no sheet named \"") + host.sheetName() + QStringLiteral("\"."));
        }

        std::optional<QString> block;
        p.assign(140, block, [&] { return blockText(current); });
        // A file without the sheet, or with an empty block, leaves current empty, so blockText
        // gives none and nothing is added.
        if (block) {
            // The origin's cell is the block upper-cased: "a1" and "c3" give "A1:C3".
            const results::Origin origin{currentFile, host.sheetName(),
                                         (host.upperLeft() + QLatin1Char(':') + host.bottomRight()).toUpper()};
            if (p.test(152, [&] { return host.keepDuplicates(); }))
                addResult(p, host, {154, 156, 158, 160}, origin, *block);
            else if (!p.test(162, [&] { return results.containsItem(*block); }))
                addResult(p, host, {164, 166, 168, 170}, origin, *block);
        }
        p.step(172, [&] { loadedDocument(document, currentFile).close(); });
        p.step(174, [&] { host.setPointer(Pointer::Default); });
    }
    // i - 1 is the number of files handled; moreFiles can end the loop early.
    showMessage(p, toolkit, 178, endFiles(host, suite, i - 1, files));
}

} // namespace extract
