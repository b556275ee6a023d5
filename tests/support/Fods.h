#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Small spreadsheets written as flat OpenDocument text, which the office loads like any other:
// each test states the cells it needs beside its expectations.
struct FodsSheet {
    QString name;
    std::vector<QStringList> rows; // an empty text is an empty cell
};

// Writes the sheets to path (text cells; blanks, tabs and line breaks kept) and returns path.
QString writeFods(const QString& path, const std::vector<FodsSheet>& sheets);

// Writes sheets of raw markup to path and returns path: each sheet a list of rows, a row either a
// whole <table:table-row> element or the cells of one; styles go into the automatic styles,
// commonStyles into the document's styles.
QString writeFodsMarkup(const QString& path, const std::vector<std::pair<QString, QStringList>>& sheets,
                        const QString& styles = {}, const QString& commonStyles = {});
