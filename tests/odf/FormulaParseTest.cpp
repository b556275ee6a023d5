#include "QtPrinters.h"
#include "odf/CellValue.h"
#include "odf/Formula.h"
#include "odf/Xml.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each formula as the office stores it, and its tree: the office's precedence (a sign binds
// tighter than "^", "^" goes left to right, "%" tighter than all), its references and arrays.
TEST(FormulaParse, ReadsTheOfficesFormulasWithItsPrecedence)
{
    const struct {
        const char* formula;
        const char* tree;
    } cases[] = {
        {"of:=1+2*3", "(+ 1 (* 2 3))"},
        // Errors the office writes: constants, and references whose cells were deleted.
        {"of:=#N/A", "#N/A"},
        {"of:=1/#DIV/0!", "(/ 1 #DIV/0!)"},
        {"of:=[.#REF!]+[.A#REF!]", "(+ #REF! #REF!)"},
        {"of:=(1+2)*3", "(* (+ 1 2) 3)"},
        {"of:=-2^2", "(^ (- 2) 2)"},
        {"of:=2^3^2", "(^ (^ 2 3) 2)"},
        {"of:=2^-1", "(^ 2 (- 1))"},
        {"of:=50%*2", "(* (% 50) 2)"},
        {"of:=1-2-3", "(- (- 1 2) 3)"},
        {"of:=1&2=\"12\"", "(= (& 1 2) \"12\")"},
        {"of:=1<>2", "(<> 1 2)"},
        {"of:=1<=2", "(<= 1 2)"},
        {"of:= 1 >= 2 ", "(>= 1 2)"},
        {"of:=.5+1.25e2", "(+ 0.5 125)"},
        {"of:=\"a\"\"b\"", "\"a\"b\""},
        {"of:=[.A1]+[$Sheet2.B3:.C9]", "(+ A1 Sheet2!B3:C9)"},
        {"of:=[$Sheet1.A1:$Sheet3.A1]", "Sheet1!A1:Sheet3!A1"},
        {"of:=['My ''x'''.$A$1]", "My 'x'!A1"},
        {"of:=SUM([.A:.B];[.$3:.$5])", "(SUM A:B 3:5)"},
        {"of:=[.AMJ1048576]", "AMJ1048576"},
        {"of:=IF([.A1];;2)", "(IF A1 _ 2)"},
        {"of:=TRUE()", "(TRUE)"},
        {"oooc:=sum(1;2)", "(SUM 1 2)"},
        {"of:=COM.MICROSOFT.IFS(1;2)", "(COM.MICROSOFT.IFS 1 2)"},
        {"of:=MyRange*2", "(* MyRange 2)"},
        {"of:={1;2|3;-4}", "({} ({} 1 2) ({} 3 -4))"},
        {"of:={\"a\";\"b\"}", "({} ({} \"a\" \"b\"))"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(odf::formula::describe(odf::formula::parse(c.formula)), QString::fromUtf8(c.tree)) << c.formula;
}

// What the parser cannot read is the office's to compute, never a guess; nesting beyond any
// person's formula is refused instead of running out of stack.
TEST(FormulaParse, LeavesWhatItCannotReadToTheOffice)
{
    const std::string deep = "of:=" + std::string(100000, '(') + "1" + std::string(100000, ')');
    const std::string signs = "of:=" + std::string(100000, '-') + "1";
    const std::string calls = [] {
        std::string f = "of:=";
        for (int i = 0; i < 50000; ++i)
            f += "ABS(";
        return f + "1" + std::string(50000, ')');
    }();
    const std::string formulas[] = {
        "msoxl:=A1",
        "of:1+1",
        "of:=[.#NAME?]",
        "of:=['file:///tmp/x.ods'#$Sheet1.A1]",
        "of:=#BOGUS!",
        "of:=1+",
        "of:=SUM(1",
        "of:=\"abc",
        "of:=[.A1:.B]",
        "of:=[.A]",
        "of:=[.A0]",
        "of:=[.AMK1]",
        "of:=[.A1048577]",
        "of:=[Sheet1A1]",
        "of:=[.A1",
        "of:={1;2|3}",
        "of:=1 2",
        "of:=[.A1]~[.B1]",
        "of:=1e999",
        deep,
        signs,
        calls,
    };
    for (const std::string& formula : formulas)
        EXPECT_THROW(odf::formula::parse(formula), odf::NeedsOffice) << formula.substr(0, 60);
}

// Functions the office computes at every load, and links to other files, are found wherever they
// stand; names that only look like them are not.
TEST(FormulaParse, FindsWhatTheOfficeRecalculatesOrLinks)
{
    const std::pair<const char*, bool> cases[] = {
        {"of:=RAND()", true},
        {"of:=1+rand ()", true},
        {"of:=IF(NOW()>[.A1];1;2)", true},
        {"of:=SUM(OFFSET([.A1];1;1))", true},
        {"oooc:=['file:///tmp/x.ods'#$Sheet1.A1]", true},
        {"of:=\"This cell is a formula\"", false},
        {"of:=SUM([.A1:.B2])", false},
        {"of:=CELLS([.A1])", false},
        {"of:=ISNOW([.A1])", false},
    };
    for (const auto& [formula, expected] : cases)
        EXPECT_EQ(odf::recalculatedOrLinked(formula), expected) << formula;
}

} // namespace
