#pragma once

#include "Evaluate.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <string>
#include <vector>

namespace odf {

// The cells of a workbook kept for its formulas: every value with its format, and the formulas
// whose shown text the office computes again as it loads the file. Their texts are known once the
// whole file is read, so the reader keeps a stand-in until then.
class FormulaCells : public formula::Cells {
public:
    // A formula the office computes again as it loads the file.
    struct Formula {
        int sheet = 0, row = 0, column = 0;
        std::string source;
        formula::Value stored; // what the file says it computed
        // Whether a number it computes shows in the format the office infers for it (in the
        // general format); otherwise only an error, a text or nothing is taken.
        bool inferred = true;
        bool blank = false; // it shows nothing in the file
        enum class State : quint8 { Waiting, Busy, Done } state = State::Waiting;
        formula::Format format; // the format the office gives it, once computed
        formula::Value result;  // what it computes, once computed
    };

    explicit FormulaCells(qint64 memoryBytes) : memoryBytes_(memoryBytes) {}

    void addSheet(const QString& name);
    // A cell of the sheet added last, in reading order (row by row, left to right).
    void add(int row, int column, const formula::CellEntry& entry);
    void addFormula(Formula formula, const formula::CellEntry& entry);
    void setSettings(const formula::Settings& settings) { settings_ = settings; }
    void setNames(const formula::Names& names) { rangeNames_ = names; }
    // The sheet added last: the format of its empty cells in some columns (their column's style),
    // and where empty cells have a style of their own, whose format the reader does not keep.
    void setColumnFormat(int firstColumn, int endColumn, formula::Format format);
    void markStyledEmptyCells(qint64 row, qint64 rows, qint64 column, qint64 columns);
    // The rows the sheet added last has in the file; past them no column's style reaches.
    void setRowCount(qint64 rows) { sheets_.back().rows = rows; }

    // Computes every formula and gives the text each shows, in reading order, to `shown` (sheet,
    // row, column, text). Throws NeedsOffice for a formula whose result the reader cannot
    // reproduce or whose format it cannot tell.
    void computeAll(const DataStyles& styles, std::chrono::steady_clock::time_point deadline,
                    const std::function<void(int, int, int, const QString&)>& shown);

    // formula::Cells
    int sheetIndex(const QString& name) const override;
    int sheetCount() const override { return int(sheets_.size()); }
    formula::CellEntry cell(int sheet, int row, int column) override;
    formula::Format formatAt(int sheet, int row, int column) override;
    const formula::Node* named(const QString& name) override;
    void forEach(int sheet, int firstRow, int firstColumn, int lastRow, int lastColumn,
                 const std::function<bool(int, int, const formula::CellEntry&)>& visit) override;

private:
    struct Stored {
        int row;
        int formula; // index into formulas_, or -1
        formula::CellEntry entry;
    };
    struct ColumnFormat {
        int first, end;
        formula::Format format;
    };
    struct Block {
        qint64 row, endRow, column, endColumn;
    };
    struct Sheet {
        std::vector<std::vector<Stored>> columns; // by column, as far as the last one used
        std::vector<ColumnFormat> columnFormats;
        std::vector<Block> styledEmpties; // where empty cells have a style of their own
        bool manyStyledEmpties = false;   // too many places to keep: anywhere
        qint64 rows = 0;
    };

    const Stored* find(int sheet, int row, int column) const;
    formula::CellEntry resolved(const Stored& stored);
    void checkPrecision(const formula::CellEntry& entry) const;
    void compute(Formula& formula);
    void account(qint64 bytes);

    std::vector<QString> names_; // case-folded
    std::vector<Sheet> sheets_;
    std::vector<Formula> formulas_;
    formula::Settings settings_;
    formula::Names rangeNames_;
    QHash<QString, formula::Node> parsedNames_;
    const DataStyles* styles_ = nullptr;
    qint64 memoryBytes_;
    qint64 used_ = 0;
    int depth_ = 0;
    qint64 visited_ = 0; // cells read through ranges, all formulas together
};

} // namespace odf
