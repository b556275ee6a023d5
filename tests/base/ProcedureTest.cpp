/*
 * Exercises base::Procedure. It runs numbered statements, catches what each one throws, reports
 * each failure through the toolkit with the statement number in the location, and then lets
 * execution continue. Each table case drives a small body and records which statements ran. Both
 * that record and the reported statement numbers, in order, are compared with expectations. A
 * second test checks the description that heads each report, depending on what was thrown.
 */
#include "base/Procedure.h"
#include "ScriptedToolkit.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const char* why)
{
    // Every failing statement throws through here, so the procedure sees a standard exception
    // carrying the given message.
    throw std::runtime_error(why);
}

// Each case runs a small numbered procedure, recording which statements ran, and names the
// statement numbers whose failures must be reported, in order.
struct Case {
    const char* rule;
    // Called once per case with a fresh toolkit and procedure, so reports never carry over between
    // cases.
    std::function<void(base::Procedure&, QStringList&)> body;
    QStringList ran;
    std::vector<int> reported;
};

TEST(Procedure, GoesOnAfterFailuresByEachRule)
{
    const Case cases[] = {
        {"after a failed statement, the next statement",
         [](base::Procedure& p, QStringList& ran) {
             p.step(100, [&] { ran << QStringLiteral("100"); });
             p.step(102, [] { fail("boom"); });
             p.step(104, [&] { ran << QStringLiteral("104"); });
         },
         {QStringLiteral("100"), QStringLiteral("104")},
         {102}},
        {"a failed test counts as true",
         [](base::Procedure& p, QStringList& ran) {
             // This test never returns a value, so the procedure must report statement 100 and
             // still choose the then branch.
             if (p.test(100, []() -> bool { fail("cannot test"); }))
                 p.step(102, [&] { ran << QStringLiteral("then"); });
             else
                 p.step(104, [&] { ran << QStringLiteral("else"); });
             p.step(106, [&] { ran << QStringLiteral("after"); });
         },
         {QStringLiteral("then"), QStringLiteral("after")},
         {100}},
        {"a test that holds is not reported",
         [](base::Procedure& p, QStringList& ran) {
             if (!p.test(100, [] { return false; }))
                 ran << QStringLiteral("false branch");
         },
         {QStringLiteral("false branch")},
         {}},
        {"a failed assignment keeps the old value",
         [](base::Procedure& p, QStringList& ran) {
             QString current = QStringLiteral("before");
             // The producer throws before returning, so current keeps "before" and only 128 is
             // reported.
             p.assign(128, current, []() -> QString { fail("index gone"); });
             ran << current;
             p.assign(130, current, [] { return QStringLiteral("after"); });
             ran << current;
         },
         {QStringLiteral("before"), QStringLiteral("after")},
         {128}},
        {"a failure inside a loop: the body goes on and so does the loop",
         [](base::Procedure& p, QStringList& ran) {
             for (int i = 1; i <= 3; ++i) {
                 // Passes 1 and 2 throw and pass 3 does not, while 128 runs on every pass: texts
                 // 1, 2, 3 and two reports of 126.
                 p.step(126, [&] {
                     if (i != 3)
                         fail("odd pass");
                 });
                 p.step(128, [&] { ran << QString::number(i); });
             }
             p.step(160, [&] { ran << QStringLiteral("end"); });
         },
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("end")},
         {126, 126}},
        {"two failing statements give two reports in statement order",
         [](base::Procedure& p, QStringList&) {
             p.step(140, [] { fail("first"); });
             p.step(142, [] { fail("second"); });
         },
         {},
         {140, 142}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        ScriptedToolkit toolkit;
        base::Procedure p{toolkit, QStringLiteral("Form1"), QStringLiteral("PushButton3_Click")};
        QStringList ran;
        c.body(p, ran);
        EXPECT_EQ(ran, c.ran);
        ASSERT_EQ(toolkit.messages.size(), c.reported.size());
        // The failure counter must equal the number of boxes shown.
        EXPECT_EQ(p.failures(), int(c.reported.size()));
        // Reports are matched by index, so swapping 140 and 142 would fail.
        for (size_t i = 0; i < c.reported.size(); ++i)
            EXPECT_TRUE(toolkit.messages[i].text.contains(
                QStringLiteral("in Cellwick2021/08/31.Form1.PushButton3_Click at line %1\r\r").arg(c.reported[i])))
                << toolkit.messages[i].text.toStdString();
    }
}

TEST(Procedure, ReportsTheFailuresOwnDescription)
{
    ScriptedToolkit toolkit;
    base::Procedure p{toolkit, QStringLiteral("Form1"), QStringLiteral("PushButton3_Click")};
    std::unique_ptr<int> document;
    p.step(140, [] { throw std::runtime_error("Ünreadable file"); });
    // document stays null, and the expected report for 142 names it as never created.
    p.step(142, [&] { base::required(document, "document"); });
    // A thrown int, not an exception object, must still be caught and reported with the generic
    // description.
    p.step(144, [] { throw 42; });
    const QStringList texts = toolkit.messageTexts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Ünreadable file\r\n")));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("The document was never created: an earlier step failed.\r\n")));
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("Unexpected failure.\r\n")));
}

} // namespace
