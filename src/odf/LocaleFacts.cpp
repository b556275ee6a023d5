// The locales whose number styles the reader shows itself. Written by the office tests
// (LocaleFacts.TheTableIsTheOfficesOwn with TABULYNX_PRINT_LOCALE_FACTS set) from the installed
// office's locale data, and compared with it on every run of those tests: nothing here is guessed.
#include "LocaleFacts.h"

namespace odf {

namespace {
// One locale's number facts as UTF-16 literals. Only the locales of kRows become entries of
// localeFactsTable; the list tables below are matched against them and add to them, so a list row
// whose language and country have no kRows row is dropped without a trace.
struct Row {
    // Lowercase language code, compared case-sensitively with each list row's language and with
    // what localeFacts is asked for; "nb" and "nn" are two locales although both have country
    // "NO".
    const char16_t* language;
    // Uppercase country code; only the pair with language names a locale, so de CH, fr CH and it
    // CH are three separate rows sharing a country.
    const char16_t* country;
    // A single comma or full stop in every row here; it does not follow from the language, as de
    // DE has a comma and de CH a full stop.
    const char16_t* decimal;
    // A full stop, comma, apostrophe or no-break space (U+00A0), never an ordinary space, so a
    // comparison against a plain space will not match the rows of fr FR, sv SE or pl PL.
    const char16_t* thousands;
    // The one symbol given where a style leaves its symbol empty; it can be a legacy symbol that
    // kCurrencies lists after the euro, as DM is for de DE.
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
// The names of dates and times, as LocaleFacts::names lists them.
struct ListRow {
    // Matched together with country against the entries built from kRows; both must be exactly
    // equal, case included.
    const char16_t* language;
    const char16_t* country;
    // Read by the lambda given to spread for each table: split at every bar for names and
    // currencies, taken whole for dates, and cut into its first two bar-separated sections for
    // booleans.
    const char16_t* items; // separated by "|"
};
// Each row must split into exactly kNameCount pieces in LocaleName order, or localeFactsTable
// ignores it: 2 day halves, 12 months, 12 short months, 7 days and 7 short days make 2+12+12+7+7 =
// 40. Locales without a row here, such as fi FI, pl PL or ru RU, keep an empty names list, so a
// caller has to check for empty before indexing. No name can contain a bar.
const ListRow kNames[] = {
    {u"de", u"DE", u"vorm.|nachm.|Januar|Februar|M\u00E4rz|April|Mai|Juni|Juli|August|September|Oktober|November|Dezember|Jan|Feb|M\u00E4r|Apr|Mai|Jun|Jul|Aug|Sep|Okt|Nov|Dez|Sonntag|Montag|Dienstag|Mittwoch|Donnerstag|Freitag|Samstag|So|Mo|Di|Mi|Do|Fr|Sa"},
    {u"de", u"CH", u"vorm.|nachm.|Januar|Februar|M\u00E4rz|April|Mai|Juni|Juli|August|September|Oktober|November|Dezember|Jan|Feb|M\u00E4r|Apr|Mai|Jun|Jul|Aug|Sep|Okt|Nov|Dez|Sonntag|Montag|Dienstag|Mittwoch|Donnerstag|Freitag|Samstag|So|Mo|Di|Mi|Do|Fr|Sa"},
    {u"de", u"AT", u"vorm.|nachm.|J\u00E4nner|Februar|M\u00E4rz|April|Mai|Juni|Juli|August|September|Oktober|November|Dezember|J\u00E4n|Feb|M\u00E4r|Apr|Mai|Jun|Jul|Aug|Sep|Okt|Nov|Dez|Sonntag|Montag|Dienstag|Mittwoch|Donnerstag|Freitag|Samstag|So|Mo|Di|Mi|Do|Fr|Sa"},
    {u"fr", u"FR", u"AM|PM|janvier|f\u00E9vrier|mars|avril|mai|juin|juillet|ao\u00FBt|septembre|octobre|novembre|d\u00E9cembre|janv.|f\u00E9vr.|mars|avr.|mai|juin|juil.|ao\u00FBt|sept.|oct.|nov.|d\u00E9c.|dimanche|lundi|mardi|mercredi|jeudi|vendredi|samedi|dim.|lun.|mar.|mer.|jeu.|ven.|sam."},
    {u"fr", u"CH", u"AM|PM|janvier|f\u00E9vrier|mars|avril|mai|juin|juillet|ao\u00FBt|septembre|octobre|novembre|d\u00E9cembre|janv.|f\u00E9vr.|mars|avr.|mai|juin|juil.|ao\u00FBt|sept.|oct.|nov.|d\u00E9c.|dimanche|lundi|mardi|mercredi|jeudi|vendredi|samedi|dim.|lun.|mar.|mer.|jeu.|ven.|sam."},
    {u"fr", u"BE", u"AM|PM|janvier|f\u00E9vrier|mars|avril|mai|juin|juillet|ao\u00FBt|septembre|octobre|novembre|d\u00E9cembre|janv.|f\u00E9vr.|mars|avr.|mai|juin|juil.|ao\u00FBt|sept.|oct.|nov.|d\u00E9c.|dimanche|lundi|mardi|mercredi|jeudi|vendredi|samedi|dim.|lun.|mar.|mer.|jeu.|ven.|sam."},
    {u"fr", u"CA", u"AM|PM|janvier|f\u00E9vrier|mars|avril|mai|juin|juillet|ao\u00FBt|septembre|octobre|novembre|d\u00E9cembre|janv.|f\u00E9vr.|mars|avr.|mai|juin|juil.|ao\u00FBt|sept.|oct.|nov.|d\u00E9c.|dimanche|lundi|mardi|mercredi|jeudi|vendredi|samedi|dim.|lun.|mar.|mer.|jeu.|ven.|sam."},
    {u"it", u"IT", u"a.m.|p.m.|gennaio|febbraio|marzo|aprile|maggio|giugno|luglio|agosto|settembre|ottobre|novembre|dicembre|gen|feb|mar|apr|mag|giu|lug|ago|set|ott|nov|dic|domenica|luned\u00EC|marted\u00EC|mercoled\u00EC|gioved\u00EC|venerd\u00EC|sabato|dom|lun|mar|mer|gio|ven|sab"},
    {u"it", u"CH", u"a.m.|p.m.|gennaio|febbraio|marzo|aprile|maggio|giugno|luglio|agosto|settembre|ottobre|novembre|dicembre|gen|feb|mar|apr|mag|giu|lug|ago|set|ott|nov|dic|domenica|luned\u00EC|marted\u00EC|mercoled\u00EC|gioved\u00EC|venerd\u00EC|sabato|dom|lun|mar|mer|gio|ven|sab"},
    {u"es", u"ES", u"a.\u00A0m.|p.\u00A0m.|enero|febrero|marzo|abril|mayo|junio|julio|agosto|septiembre|octubre|noviembre|diciembre|ene|feb|mar|abr|may|jun|jul|ago|sep|oct|nov|dic|domingo|lunes|martes|mi\u00E9rcoles|jueves|viernes|s\u00E1bado|dom|lun|mar|mi\u00E9|jue|vie|s\u00E1b"},
    {u"es", u"MX", u"a.\u00A0m.|p.\u00A0m.|enero|febrero|marzo|abril|mayo|junio|julio|agosto|septiembre|octubre|noviembre|diciembre|ene|feb|mar|abr|may|jun|jul|ago|sep|oct|nov|dic|domingo|lunes|martes|mi\u00E9rcoles|jueves|viernes|s\u00E1bado|dom|lun|mar|mi\u00E9|jue|vie|s\u00E1b"},
    {u"nl", u"NL", u"AM|PM|januari|februari|maart|april|mei|juni|juli|augustus|september|oktober|november|december|jan|feb|mrt|apr|mei|jun|jul|aug|sep|okt|nov|dec|zondag|maandag|dinsdag|woensdag|donderdag|vrijdag|zaterdag|zo|ma|di|wo|do|vr|za"},
    {u"nl", u"BE", u"AM|PM|januari|februari|maart|april|mei|juni|juli|augustus|september|oktober|november|december|jan|feb|mrt|apr|mei|jun|jul|aug|sep|okt|nov|dec|zondag|maandag|dinsdag|woensdag|donderdag|vrijdag|zaterdag|zo|ma|di|wo|do|vr|za"},
    {u"pt", u"BR", u"AM|PM|janeiro|fevereiro|mar\u00E7o|abril|maio|junho|julho|agosto|setembro|outubro|novembro|dezembro|jan|fev|mar|abr|mai|jun|jul|ago|set|out|nov|dez|domingo|segunda-feira|ter\u00E7a-feira|quarta-feira|quinta-feira|sexta-feira|s\u00E1bado|dom|seg|ter|qua|qui|sex|s\u00E1b"},
    {u"pt", u"PT", u"AM|PM|janeiro|fevereiro|mar\u00E7o|abril|maio|junho|julho|agosto|setembro|outubro|novembro|dezembro|jan|fev|mar|abr|mai|jun|jul|ago|set|out|nov|dez|domingo|segunda-feira|ter\u00E7a-feira|quarta-feira|quinta-feira|sexta-feira|s\u00E1bado|dom|seg|ter|qua|qui|sex|s\u00E1b"},
    {u"sv", u"SE", u"fm|em|januari|februari|mars|april|maj|juni|juli|augusti|september|oktober|november|december|jan|feb|mar|apr|maj|jun|jul|aug|sep|okt|nov|dec|s\u00F6ndag|m\u00E5ndag|tisdag|onsdag|torsdag|fredag|l\u00F6rdag|s\u00F6|m\u00E5|ti|on|to|fr|l\u00F6"},
    {u"nb", u"NO", u"a.m.|p.m.|januar|februar|mars|april|mai|juni|juli|august|september|oktober|november|desember|jan.|feb.|mars|april|mai|juni|juli|aug.|sep.|okt.|nov.|des.|s\u00F8ndag|mandag|tirsdag|onsdag|torsdag|fredag|l\u00F8rdag|s\u00F8.|ma.|ti.|on.|to.|fr.|l\u00F8."},
    {u"nn", u"NO", u"a.m.|p.m.|januar|februar|mars|april|mai|juni|juli|august|september|oktober|november|desember|jan.|feb.|mars|april|mai|juni|juli|aug.|sep.|okt.|nov.|des.|sundag|m\u00E5ndag|tysdag|onsdag|torsdag|fredag|laurdag|su.|m\u00E5.|ty.|on.|to.|fr.|la."},
    {u"da", u"DK", u"AM|PM|januar|februar|marts|april|maj|juni|juli|august|september|oktober|november|december|jan|feb|mar|apr|maj|jun|jul|aug|sep|okt|nov|dec|s\u00F8ndag|mandag|tirsdag|onsdag|torsdag|fredag|l\u00F8rdag|s\u00F8n|man|tir|ons|tor|fre|l\u00F8r"},
    {u"hu", u"HU", u"de.|du.|janu\u00E1r|febru\u00E1r|m\u00E1rcius|\u00E1prilis|m\u00E1jus|j\u00FAnius|j\u00FAlius|augusztus|szeptember|okt\u00F3ber|november|december|I.|II.|III.|IV.|V.|VI.|VII.|VIII.|IX.|X.|XI.|XII.|vas\u00E1rnap|h\u00E9tf\u0151|kedd|szerda|cs\u00FCt\u00F6rt\u00F6k|p\u00E9ntek|szombat|V|H|K|Sze|Cs|P|Szo"},
    {u"tr", u"TR", u"AM|PM|Ocak|\u015Eubat|Mart|Nisan|May\u0131s|Haziran|Temmuz|A\u011Fustos|Eyl\u00FCl|Ekim|Kas\u0131m|Aral\u0131k|Oca|\u015Eub|Mar|Nis|May|Haz|Tem|A\u011Fu|Eyl|Eki|Kas|Ara|Pazar|Pazartesi|Sal\u0131|\u00C7ar\u015Famba|Per\u015Fembe|Cuma|Cumartesi|Paz|Pzt|Sal|\u00C7ar|Per|Cum|Cmt"},
    {u"el", u"GR", u"\u03A0\u039C|\u039C\u039C|\u0399\u03B1\u03BD\u03BF\u03C5\u03B1\u03C1\u03AF\u03BF\u03C5|\u03A6\u03B5\u03B2\u03C1\u03BF\u03C5\u03B1\u03C1\u03AF\u03BF\u03C5|\u039C\u03B1\u03C1\u03C4\u03AF\u03BF\u03C5|\u0391\u03C0\u03C1\u03B9\u03BB\u03AF\u03BF\u03C5|\u039C\u03B1\u0390\u03BF\u03C5|\u0399\u03BF\u03C5\u03BD\u03AF\u03BF\u03C5|\u0399\u03BF\u03C5\u03BB\u03AF\u03BF\u03C5|\u0391\u03C5\u03B3\u03BF\u03CD\u03C3\u03C4\u03BF\u03C5|\u03A3\u03B5\u03C0\u03C4\u03B5\u03BC\u03B2\u03C1\u03AF\u03BF\u03C5|\u039F\u03BA\u03C4\u03C9\u03B2\u03C1\u03AF\u03BF\u03C5|\u039D\u03BF\u03B5\u03BC\u03B2\u03C1\u03AF\u03BF\u03C5|\u0394\u03B5\u03BA\u03B5\u03BC\u03B2\u03C1\u03AF\u03BF\u03C5|\u0399\u03B1\u03BD|\u03A6\u03B5\u03B2|\u039C\u03B1\u03C1|\u0391\u03C0\u03C1|\u039C\u03B1\u03CA|\u0399\u03BF\u03C5\u03BD|\u0399\u03BF\u03C5\u03BB|\u0391\u03C5\u03B3|\u03A3\u03B5\u03C0|\u039F\u03BA\u03C4|\u039D\u03BF\u03B5|\u0394\u03B5\u03BA|\u039A\u03C5\u03C1\u03B9\u03B1\u03BA\u03AE|\u0394\u03B5\u03C5\u03C4\u03AD\u03C1\u03B1|\u03A4\u03C1\u03AF\u03C4\u03B7|\u03A4\u03B5\u03C4\u03AC\u03C1\u03C4\u03B7|\u03A0\u03AD\u03BC\u03C0\u03C4\u03B7|\u03A0\u03B1\u03C1\u03B1\u03C3\u03BA\u03B5\u03C5\u03AE|\u03A3\u03AC\u03B2\u03B2\u03B1\u03C4\u03BF|\u039A\u03C5\u03C1|\u0394\u03B5\u03C5|\u03A4\u03C1\u03B9|\u03A4\u03B5\u03C4|\u03A0\u03B5\u03BC|\u03A0\u03B1\u03C1|\u03A3\u03B1\u03B2"},
    {u"en", u"GB", u"AM|PM|January|February|March|April|May|June|July|August|September|October|November|December|Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec|Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sun|Mon|Tue|Wed|Thu|Fri|Sat"},
    {u"en", u"AU", u"AM|PM|January|February|March|April|May|June|July|August|September|October|November|December|Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec|Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sun|Mon|Tue|Wed|Thu|Fri|Sat"},
    {u"en", u"CA", u"AM|PM|January|February|March|April|May|June|July|August|September|October|November|December|Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec|Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sun|Mon|Tue|Wed|Thu|Fri|Sat"},
    {u"en", u"NZ", u"AM|PM|January|February|March|April|May|June|July|August|September|October|November|December|Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec|Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sun|Mon|Tue|Wed|Thu|Fri|Sat"},
    {u"en", u"IE", u"a.m.|p.m.|January|February|March|April|May|June|July|August|September|October|November|December|Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec|Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sun|Mon|Tue|Wed|Thu|Fri|Sat"},
    {u"en", u"ZA", u"AM|PM|January|February|March|April|May|June|July|August|September|October|November|December|Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec|Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sun|Mon|Tue|Wed|Thu|Fri|Sat"},
    {u"ja", u"JP", u"\u5348\u524D|\u5348\u5F8C|\u4E00\u6708|\u4E8C\u6708|\u4E09\u6708|\u56DB\u6708|\u4E94\u6708|\u516D\u6708|\u4E03\u6708|\u516B\u6708|\u4E5D\u6708|\u5341\u6708|\u5341\u4E00\u6708|\u5341\u4E8C\u6708|1\u6708|2\u6708|3\u6708|4\u6708|5\u6708|6\u6708|7\u6708|8\u6708|9\u6708|10\u6708|11\u6708|12\u6708|\u65E5\u66DC\u65E5|\u6708\u66DC\u65E5|\u706B\u66DC\u65E5|\u6C34\u66DC\u65E5|\u6728\u66DC\u65E5|\u91D1\u66DC\u65E5|\u571F\u66DC\u65E5|\u65E5|\u6708|\u706B|\u6C34|\u6728|\u91D1|\u571F"},
    {u"zh", u"CN", u"\u4E0A\u5348|\u4E0B\u5348|\u4E00\u6708|\u4E8C\u6708|\u4E09\u6708|\u56DB\u6708|\u4E94\u6708|\u516D\u6708|\u4E03\u6708|\u516B\u6708|\u4E5D\u6708|\u5341\u6708|\u5341\u4E00\u6708|\u5341\u4E8C\u6708|1\u6708|2\u6708|3\u6708|4\u6708|5\u6708|6\u6708|7\u6708|8\u6708|9\u6708|10\u6708|11\u6708|12\u6708|\u661F\u671F\u65E5|\u661F\u671F\u4E00|\u661F\u671F\u4E8C|\u661F\u671F\u4E09|\u661F\u671F\u56DB|\u661F\u671F\u4E94|\u661F\u671F\u516D|\u65E5|\u4E00|\u4E8C|\u4E09|\u56DB|\u4E94|\u516D"},
    {u"zh", u"TW", u"\u4E0A\u5348|\u4E0B\u5348|\u4E00\u6708|\u4E8C\u6708|\u4E09\u6708|\u56DB\u6708|\u4E94\u6708|\u516D\u6708|\u4E03\u6708|\u516B\u6708|\u4E5D\u6708|\u5341\u6708|\u5341\u4E00\u6708|\u5341\u4E8C\u6708|1\u6708|2\u6708|3\u6708|4\u6708|5\u6708|6\u6708|7\u6708|8\u6708|9\u6708|10\u6708|11\u6708|12\u6708|\u661F\u671F\u65E5|\u661F\u671F\u4E00|\u661F\u671F\u4E8C|\u661F\u671F\u4E09|\u661F\u671F\u56DB|\u661F\u671F\u4E94|\u661F\u671F\u516D|\u65E5|\u4E00|\u4E8C|\u4E09|\u56DB|\u4E94|\u516D"},
    {u"ko", u"KR", u"\uC624\uC804|\uC624\uD6C4|January|February|March|April|May|June|July|August|September|October|November|December|Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec|\uC77C\uC694\uC77C|\uC6D4\uC694\uC77C|\uD654\uC694\uC77C|\uC218\uC694\uC77C|\uBAA9\uC694\uC77C|\uAE08\uC694\uC77C|\uD1A0\uC694\uC77C|\uC77C|\uC6D4|\uD654|\uC218|\uBAA9|\uAE08|\uD1A0"},
};
// The currencies of each locale, as LocaleFacts::currencies lists them.
const ListRow kCurrencies[] = {
    {u"de", u"DE", u"\u20AC EUR|DM DEM"},
    {u"de", u"CH", u"CHF CHF|SFr. CHF"},
    {u"de", u"AT", u"\u20AC EUR|\u00F6S ATS"},
    {u"fr", u"FR", u"\u20AC EUR|F FRF"},
    {u"fr", u"CH", u"CHF CHF|sFr. CHF|SFr. CHF"},
    {u"fr", u"BE", u"\u20AC EUR|FB BEF"},
    {u"fr", u"CA", u"$ CAD"},
    {u"it", u"IT", u"\u20AC EUR|\u20A4 ITL|L. ITL"},
    {u"it", u"CH", u"CHF CHF|SFr. CHF"},
    {u"es", u"ES", u"\u20AC EUR|\u20A7 ESP|Pts ESP"},
    {u"es", u"MX", u"$ MXN"},
    {u"nl", u"NL", u"fl NLG|\u20AC EUR"},
    {u"nl", u"BE", u"\u20AC EUR|BF BEF|fl NLG"},
    {u"pt", u"BR", u"R$ BRL"},
    {u"pt", u"PT", u"Esc. PTE|$ PTE|\u20AC EUR"},
    {u"sv", u"SE", u"kr SEK"},
    {u"nb", u"NO", u"kr NOK"},
    {u"nn", u"NO", u"kr NOK"},
    {u"da", u"DK", u"kr DKK|kr. DKK"},
    {u"fi", u"FI", u"\u20AC EUR|mk FIM"},
    {u"pl", u"PL", u"z\u0142 PLN|PLZ PLZ"},
    {u"cs", u"CZ", u"K\u010D CZK"},
    {u"sk", u"SK", u"\u20AC EUR|Sk SKK"},
    {u"hu", u"HU", u"Ft HUF"},
    {u"ru", u"RU", u"\u20BD RUB|\u0440\u0443\u0431. RUB|\u0440. RUR"},
    {u"uk", u"UA", u"\u0433\u0440\u043D. UAH"},
    {u"tr", u"TR", u"\u20BA TRY|TL TRY|YTL TRY|TL TRL"},
    {u"el", u"GR", u"\u20AC EUR|\u0394\u03C1\u03C7 GRD"},
    {u"en", u"GB", u"\u00A3 GBP"},
    {u"en", u"AU", u"$ AUD"},
    {u"en", u"CA", u"$ CAD"},
    {u"en", u"NZ", u"$ NZD"},
    {u"en", u"IE", u"\u20AC EUR|IR\u00A3 IEP|\u00A3 GBP"},
    {u"en", u"ZA", u"R ZAR"},
    {u"ja", u"JP", u"\uFFE5 JPY|\u00A5 JPY"},
    {u"zh", u"CN", u"\uFFE5 CNY"},
    {u"zh", u"TW", u"NT$ TWD"},
    {u"ko", u"KR", u"\uFFE6 KRW"},
};
// The form of each locale's system date, as LocaleFacts::dateForm gives it.
const ListRow kDates[] = {
    {u"de", u"DE", u"{D2}.{M2}.{Y4}"},
    {u"de", u"CH", u"{D2}.{M2}.{Y4}"},
    {u"de", u"AT", u"{D2}.{M2}.{Y4}"},
    {u"fr", u"FR", u"{D2}/{M2}/{Y4}"},
    {u"fr", u"CH", u"{D2}.{M2}.{Y4}"},
    {u"fr", u"BE", u"{D2}/{M2}/{Y4}"},
    {u"fr", u"CA", u"{Y4}-{M2}-{D2}"},
    {u"it", u"IT", u"{D2}/{M2}/{Y4}"},
    {u"it", u"CH", u"{D2}.{M2}.{Y4}"},
    {u"es", u"ES", u"{D2}/{M2}/{Y4}"},
    {u"es", u"MX", u"{D2}/{M2}/{Y4}"},
    {u"nl", u"NL", u"{D2}-{M2}-{Y4}"},
    {u"nl", u"BE", u"{D2}/{M2}/{Y4}"},
    {u"pt", u"BR", u"{D2}/{M2}/{Y4}"},
    {u"pt", u"PT", u"{D2}-{M2}-{Y4}"},
    {u"sv", u"SE", u"{Y4}-{M2}-{D2}"},
    {u"nb", u"NO", u"{D2}.{M2}.{Y4}"},
    {u"nn", u"NO", u"{D2}.{M2}.{Y4}"},
    {u"da", u"DK", u"{D2}-{M2}-{Y4}"},
    {u"fi", u"FI", u"{D2}.{M2}.{Y4}"},
    {u"pl", u"PL", u"{D1}.{M2}.{Y4}"},
    {u"cs", u"CZ", u"{D2}.{M2}.{Y4}"},
    {u"sk", u"SK", u"{D2}.{M2}.{Y4}"},
    {u"hu", u"HU", u"{Y4}.{M2}.{D2}."},
    {u"ru", u"RU", u"{D2}.{M2}.{Y4}"},
    {u"uk", u"UA", u"{D2}.{M2}.{Y4}"},
    {u"tr", u"TR", u"{D2}.{M2}.{Y4}"},
    {u"el", u"GR", u"{D2}/{M2}/{Y4}"},
    {u"en", u"GB", u"{D2}/{M2}/{Y4}"},
    {u"en", u"AU", u"{D2}/{M2}/{Y4}"},
    {u"en", u"CA", u"{Y4}-{M2}-{D2}"},
    {u"en", u"NZ", u"{D2}/{M2}/{Y4}"},
    {u"en", u"IE", u"{D2}/{M2}/{Y4}"},
    {u"en", u"ZA", u"{Y4}-{M2}-{D2}"},
    {u"ja", u"JP", u"{Y4}/{M2}/{D2}"},
    {u"zh", u"CN", u"{Y4}/{M1}/{D1}"},
    {u"zh", u"TW", u"{Y4}/{M2}/{D2}"},
    {u"ko", u"KR", u"{Y4}/{M1}/{D1}"},
};
// The words of each locale's booleans, as "TRUE|FALSE".
const ListRow kBooleans[] = {
    {u"de", u"DE", u"WAHR|FALSCH"},
    {u"de", u"CH", u"WAHR|FALSCH"},
    {u"de", u"AT", u"WAHR|FALSCH"},
    {u"fr", u"FR", u"VRAI|FAUX"},
    {u"fr", u"CH", u"VRAI|FAUX"},
    {u"fr", u"BE", u"VRAI|FAUX"},
    {u"fr", u"CA", u"VRAI|FAUX"},
    {u"it", u"IT", u"VERO|FALSO"},
    {u"it", u"CH", u"VERO|FALSO"},
    {u"es", u"ES", u"VERDADERO|FALSO"},
    {u"es", u"MX", u"VERDADERO|FALSO"},
    {u"nl", u"NL", u"WAAR|ONWAAR"},
    {u"nl", u"BE", u"WAAR|ONWAAR"},
    {u"pt", u"BR", u"VERDADEIRO|FALSO"},
    {u"pt", u"PT", u"VERDADEIRO|FALSO"},
    {u"sv", u"SE", u"SANT|FALSKT"},
    {u"nb", u"NO", u"SANN|USANN"},
    {u"nn", u"NO", u"SANN|USANN"},
    {u"da", u"DK", u"SAND|FALSK"},
    {u"fi", u"FI", u"TOSI|EP\u00C4TOSI"},
    {u"pl", u"PL", u"PRAWDA|FA\u0141SZ"},
    {u"cs", u"CZ", u"PRAVDA|NEPRAVDA"},
    {u"sk", u"SK", u"PRAVDA|NEPRAVDA"},
    {u"hu", u"HU", u"IGAZ|HAMIS"},
    {u"ru", u"RU", u"\u0418\u0421\u0422\u0418\u041D\u0410|\u041B\u041E\u0416\u042C"},
    {u"uk", u"UA", u"\u0406\u0421\u0422\u0418\u041D\u0410|\u0411\u0420\u0415\u0425\u041D\u042F"},
    {u"tr", u"TR", u"DO\u011ERU|YANLI\u015E"},
    {u"el", u"GR", u"\u03A3\u03A9\u03A3\u03A4\u038C|\u039B\u0386\u0398\u039F\u03A3"},
    {u"en", u"GB", u"TRUE|FALSE"},
    {u"en", u"AU", u"TRUE|FALSE"},
    {u"en", u"CA", u"TRUE|FALSE"},
    {u"en", u"NZ", u"TRUE|FALSE"},
    {u"en", u"IE", u"TRUE|FALSE"},
    {u"en", u"ZA", u"TRUE|FALSE"},
    {u"ja", u"JP", u"TRUE|FALSE"},
    {u"zh", u"CN", u"TRUE|FALSE"},
    {u"zh", u"TW", u"\u771F|\u5047"},
    {u"ko", u"KR", u"\uCC38|\uAC70\uC9D3"},
};
// clang-format on
} // namespace

// The table is built on the first call only: the function-local static is initialized once,
// thread-safely as C++11 guarantees, and is never changed afterwards. The returned reference and
// every pointer localeFacts hands out therefore stay valid until the program exits.
const std::vector<LocaleFacts>& localeFactsTable()
{
    // The immediately invoked lambda lets the table be filled step by step while still being
    // declared const.
    static const std::vector<LocaleFacts> table = [] {
        std::vector<LocaleFacts> facts;
        // One entry per kRows row, in kRows order. Nothing else adds entries, so the table has
        // exactly as many locales as kRows has rows, 38.
        for (const Row& row : kRows) {
            LocaleFacts f;
            // fromUtf16 reads each literal up to its terminating null.
            f.language = QString::fromUtf16(row.language);
            f.country = QString::fromUtf16(row.country);
            f.decimal = QString::fromUtf16(row.decimal);
            f.thousands = QString::fromUtf16(row.thousands);
            f.currency = QString::fromUtf16(row.currency);
            // Each entry holds its number facts before any list table is spread over it. Its
            // names, currencies, dateForm and boolean words start empty and stay so unless a list
            // row matches it.
            facts.push_back(f);
        }
        // Each list table's text given to its row's locale; lists are separated by "|".
        auto spread = [&facts](const auto& rows, auto take) {
            // rows is deduced per call, so the same lambda serves all four ListRow tables; the
            // items text is converted afresh for each matching entry.
            for (const ListRow& row : rows)
                for (LocaleFacts& f : facts)
                    if (f.language == QStringView(row.language) && f.country == QStringView(row.country))
                        take(f, QString::fromUtf16(row.items));
        };
        const QLatin1Char bar('|');
        // For example, the de DE row splits into 40 names, so names[kMonthNames] is "Januar" and
        // names[kShortDayNames] is "So". A row yielding any other count, such as 39 after a
        // dropped bar, leaves names empty rather than shifted, which keeps every LocaleName index
        // pointing at the right kind of name.
        spread(kNames, [bar](LocaleFacts& f, const QString& items) {
            if (const QStringList names = items.split(bar); names.size() == kNameCount)
                f.names = names;
        });
        // split keeps the row's order and every item, so de DE gives ["€ EUR", "DM DEM"] and
        // hasCurrency("DM", "DEM") is true. Symbol and code are joined by one space, the same way
        // hasCurrency builds its key.
        spread(kCurrencies, [bar](LocaleFacts& f, const QString& items) { f.currencies = items.split(bar); });
        // Taken as it is, with no splitting, since a date form holds no bar. A kRows locale
        // without a kDates row keeps dateForm empty, which the header treats as not known.
        spread(kDates, [](LocaleFacts& f, const QString& form) { f.dateForm = form; });
        // section counts bar-separated fields from 0, so "WAHR|FALSCH" gives "WAHR" and "FALSCH".
        // A text with no bar would make the whole text trueWord and leave falseWord empty.
        spread(kBooleans, [bar](LocaleFacts& f, const QString& items) {
            f.trueWord = items.section(bar, 0, 0);
            f.falseWord = items.section(bar, 1, 1);
        });
        return facts;
    }();
    return table;
}

// Linear search over the 38 entries with case-sensitive equality on both codes. ("de", "CH") finds
// the second entry, while ("de", "ch") or ("de", "LI") give nullptr, which leaves that locale to
// the office. The pointer refers into the static table and must not be deleted.
const LocaleFacts* localeFacts(QStringView language, QStringView country)
{
    for (const LocaleFacts& facts : localeFactsTable())
        if (facts.language == language && facts.country == country)
            return &facts;
    return nullptr;
}

} // namespace odf
