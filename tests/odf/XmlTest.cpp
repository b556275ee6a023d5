#include "odf/Xml.h"
#include "XmlTokens.h"

#include <gtest/gtest.h>

namespace {

using odf::XmlStream;

const char* const kNs = "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"";

TEST(XmlStream, ReadsWhatQtReadsWhateverThePieces)
{
    const QList<QByteArray> documents = {
        // other prefixes than the usual ones, and a default namespace
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<o:document-content xmlns:o=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:p=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">"
        "<o:body><table name=\"S\"><table-row><table-cell o:value-type=\"float\" o:value=\"1.5\"/>"
        "<table-cell><p:p>x</p:p></table-cell></table-row></table></o:body></o:document-content>",
        // references, CDATA, comments, instructions, a document type without declarations
        QByteArray("<!DOCTYPE office:document-content PUBLIC \"-//x//EN\" \"office.dtd\">\n<!-- a - comment -->"
                   "<office:a ") +
            kNs +
            "><?pi data?><text:p>&lt;&amp;&gt;&quot;&apos;&#65;&#x42;&#x1F600;"
            "<![CDATA[<not a tag> & ]]]]><!-- inside --></text:p></office:a>",
        // attribute values: white space becomes spaces, referenced white space stays, either quote
        QByteArray("<office:a ") + kNs +
            " table:f='say \"hi\"' table:g=\"a\tb\nc\r\nd&#10;e&#9;f\" table:h = \"x > y\"/>",
        // line ends in text, multibyte text, white space between elements
        QByteArray("<office:a ") + kNs +
            ">\r\n  <text:p>one\r\ntwo\rthree \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80</text:p>\n</office:a>\n",
        // a prefix bound again inside, and undone after
        "<a:x xmlns:a=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"><a:y "
        "xmlns:a=\"urn:else\"><a:z/></a:y><a:z/></a:x>",
        // one declaration gone and another of the same prefix come, between two uses
        "<a:x xmlns:a=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"><a:y xmlns:a=\"urn:else\"><a:w/></a:y>"
        "<a:z xmlns:a=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"><a:w/></a:z><a:w/></a:x>",
        // a byte-order mark
        QByteArray("\xEF\xBB\xBF<office:a ") + kNs + "/>",
    };
    for (const QByteArray& document : documents) {
        SCOPED_TRACE(document.toStdString());
        const auto expected = qtXmlTokens(document);
        ASSERT_TRUE(expected);
        for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(7), document.size()})
            EXPECT_EQ(builtinXmlTokens(document, piece), *expected) << "in pieces of " << piece;
    }
}

TEST(XmlStream, RefusesWhatIsNotWellFormedAsQtDoes)
{
    const QByteArray open = QByteArray("<office:a ") + kNs + ">";
    const QList<QByteArray> documents = {
        open + "<text:p>x</text:span></office:a>",               // tags that do not match
        open + "<undeclared:p/></office:a>",                     // a prefix never declared
        open + "&nbsp;</office:a>",                              // an entity XML does not define
        open + "<text:p text:c=\"1\" text:c=\"2\"/></office:a>", // an attribute twice
        open + "<text:p text:c=\"<\"/></office:a>",              // '<' in a value
        open + "<text:p text:c=\"1\"text:d=\"2\"/></office:a>",  // no space between attributes
        open + "</office:a>text after",                          // text after the document's element
        open + "</office:a><office:b/>",                         // a second document element
        open + "<text:p>cut",                                    // the end comes too early
        open + "\xC3(</office:a>",                               // bytes that are not UTF-8
        open + "\xED\xA0\x80</office:a>",                        // an encoded surrogate
        open + "a\x01</office:a>",                               // a control character
        open + "&#0;</office:a>",                                // a reference to one
        open + "<!-- a -- b --></office:a>",                     // two dashes in a comment
        open + "a ]]> b</office:a>",                             // the end of a CDATA section in text
        open + "<text:p/ ></office:a>",                          // a broken empty tag
        "",                                                      // nothing at all
    };
    for (const QByteArray& document : documents) {
        SCOPED_TRACE(document.toStdString());
        EXPECT_FALSE(qtXmlTokens(document)) << "Qt takes it";
        for (const qsizetype piece : {qsizetype(1), qsizetype(1) << 20})
            EXPECT_THROW(builtinXmlTokens(document, piece), odf::ReadError) << "in pieces of " << piece;
    }
}

TEST(XmlStream, SaysWhereTheErrorIs)
{
    const QByteArray document = QByteArray("<office:a ") + kNs + ">\n<text:p>\nx\n</text:span>\n</office:a>";
    XmlStream in([&, given = false]() mutable { return std::exchange(given, true) ? QByteArray() : document; });
    in.setPart("content.xml");
    try {
        while (in.next() != XmlStream::EndDocument) {
        }
        FAIL() << "no error";
    } catch (const odf::ReadError& e) {
        EXPECT_STREQ(e.what(), "has an XML error in content.xml at line 4: Opening and ending tag mismatch.");
    }
}

TEST(XmlStream, LeavesToTheOfficeWhatItDoesNotRead)
{
    QByteArray deep;
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    const QList<QByteArray> documents = {
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>",
        QByteArray("\xFF\xFE<\0a\0/\0>\0", 10),
        "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
        deep,
    };
    for (const QByteArray& document : documents) {
        SCOPED_TRACE(document.toStdString());
        EXPECT_THROW(builtinXmlTokens(document, 4096), odf::NeedsOffice);
    }
}

} // namespace
