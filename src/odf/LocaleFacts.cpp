// The locales whose number styles the reader shows itself. Written by the office tests
// (LocaleFacts.TheTableIsTheOfficesOwn with TABULYNX_PRINT_LOCALE_FACTS set) from the installed
// office's locale data, and compared with it on every run of those tests: nothing here is guessed.
#include "LocaleFacts.h"

namespace odf {

namespace {
struct Row {
    const char16_t* language;
    const char16_t* country;
    const char16_t* decimal;
    const char16_t* thousands;
    const char16_t* currency;
};
// clang-format off
const Row kRows[] = {
    // language, country, decimal separator, thousands separator, currency symbol
    {u"de", u"DE", u",", u".", u"DM"},
    {u"de", u"CH", u".", u"'", u"CHF"},
    {u"de", u"AT", u",", u".", u"\u00F6S"},
    {u"fr", u"FR", u",", u"\u00A0", u"F"},
    {u"fr", u"CH", u".", u"'", u"CHF"},
    {u"fr", u"BE", u",", u".", u"FB"},
    {u"fr", u"CA", u",", u"\u00A0", u"$"},
    {u"it", u"IT", u",", u".", u"\u20A4"},
    {u"it", u"CH", u".", u"'", u"CHF"},
    {u"es", u"ES", u",", u".", u"\u20A7"},
    {u"es", u"MX", u".", u",", u"$"},
    {u"nl", u"NL", u",", u".", u"fl"},
    {u"nl", u"BE", u",", u".", u"BF"},
    {u"pt", u"BR", u",", u".", u"R$"},
    {u"pt", u"PT", u",", u"\u00A0", u"$"},
    {u"sv", u"SE", u",", u"\u00A0", u"kr"},
    {u"nb", u"NO", u",", u"\u00A0", u"kr"},
    {u"nn", u"NO", u",", u"\u00A0", u"kr"},
    {u"da", u"DK", u",", u".", u"kr."},
    {u"fi", u"FI", u",", u"\u00A0", u"mk"},
    {u"pl", u"PL", u",", u"\u00A0", u"z\u0142"},
    {u"cs", u"CZ", u",", u"\u00A0", u"K\u010D"},
    {u"sk", u"SK", u",", u"\u00A0", u"Sk"},
    {u"hu", u"HU", u",", u"\u00A0", u"Ft"},
    {u"ru", u"RU", u",", u"\u00A0", u"\u20BD"},
    {u"uk", u"UA", u",", u"\u00A0", u"\u0433\u0440\u043D."},
    {u"tr", u"TR", u",", u".", u"\u20BA"},
    {u"el", u"GR", u",", u".", u"\u0394\u03C1\u03C7"},
    {u"en", u"GB", u".", u",", u"\u00A3"},
    {u"en", u"AU", u".", u",", u"$"},
    {u"en", u"CA", u".", u",", u"$"},
    {u"en", u"NZ", u".", u",", u"$"},
    {u"en", u"IE", u".", u",", u"IR\u00A3"},
    {u"en", u"ZA", u",", u"\u00A0", u"R"},
    {u"ja", u"JP", u".", u",", u"\uFFE5"},
    {u"zh", u"CN", u".", u",", u"\uFFE5"},
    {u"zh", u"TW", u".", u",", u"NT$"},
    {u"ko", u"KR", u".", u",", u"\uFFE6"},
};
// clang-format on
} // namespace

const std::vector<LocaleFacts>& localeFactsTable()
{
    static const std::vector<LocaleFacts> table = [] {
        std::vector<LocaleFacts> facts;
        for (const Row& row : kRows)
            facts.push_back({QString::fromUtf16(row.language), QString::fromUtf16(row.country),
                             QString::fromUtf16(row.decimal), QString::fromUtf16(row.thousands),
                             QString::fromUtf16(row.currency)});
        return facts;
    }();
    return table;
}

const LocaleFacts* localeFacts(QStringView language, QStringView country)
{
    for (const LocaleFacts& facts : localeFactsTable())
        if (facts.language == language && facts.country == country)
            return &facts;
    return nullptr;
}

} // namespace odf
