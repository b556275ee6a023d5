/*
 * Collects a cell's text from its paragraph elements. Paragraphs are joined by newlines, spaces
 * are expanded from text:s, text:span and text:a are descended into, and bookmarks are skipped.
 * Any other element is left to the office. After each addition the text's length is checked
 * against its bound.
 */
#include "Paragraphs.h"

#include "Xml.h"
#include "Zip.h"

namespace odf {

void ParagraphText::paragraph(XmlStream& in)
{
    // The count rises on every call and only the first call adds no separator, so three paragraphs
    // "a", "b" and "c" give "a\nb\nc".
    if (paragraphs_++ > 0)
        text_ += QLatin1Char('\n');
    content(in);
}

void ParagraphText::content(XmlStream& in)
{
    for (;;) {
        const auto token = in.next();
        if (token == XmlStream::EndElement || token == XmlStream::EndDocument)
            return;
        if (token == XmlStream::Characters) {
            characters(in.text());
        } else if (in.is(Ns::Text, "s")) {
            const XmlValue count = in.attribute(Ns::Text, "c");
            int n = 1;
            // An absent c means one space. A c that is present but not an integer becomes 0, which
            // the range check below hands to the office.
            if (!count.isNull() && !count.toInteger(n))
                n = 0;
            if (n < 1 || n > 10000)
                needOffice(QStringLiteral("an unusual space count"));
            text_ += QString(n, QLatin1Char(' '));
            grew();
            in.skip();
        } else if (in.is(Ns::Text, "span") || in.is(Ns::Text, "a")) {
            linked_ = linked_ || in.is(Ns::Text, "a");
            content(in);
        } else if (in.is(Ns::Text, "bookmark") || in.is(Ns::Text, "bookmark-start") ||
                   in.is(Ns::Text, "bookmark-end")) {
            in.skip();
        } else {
            needOffice(QStringLiteral("<%1> in a cell's text").arg(in.qualifiedName()));
        }
    }
}

// The office keeps the white space of a cell's text as it is written, none of it collapsed.
void ParagraphText::characters(std::string_view chars)
{
    text_ += QString::fromUtf8(chars.data(), qsizetype(chars.size()));
    grew();
}

void ParagraphText::grew()
{
    if (text_.size() > maxChars_)
        throw ReadError("has a cell whose text would need more memory than its bound", ReadError::Kind::Memory);
}

} // namespace odf
