/*
 * Turns an XML document into comparable lines with two readers, the built-in stream and
 * QXmlStreamReader. Both name namespaces by the same short names, sort each start tag's
 * attributes, and gather consecutive character tokens into one "C" line that is emitted before the
 * next element token. The built-in stream pulls its input through a callback in slices of the
 * given size, so slice boundaries can fall anywhere in the bytes. Equal lists for many slice sizes
 * show that the stream's results do not depend on where its input is cut.
 */
#include "XmlTokens.h"

#include "odf/Xml.h"

#include <QXmlStreamReader>

#include <map>

using odf::Ns;
using odf::XmlStream;

namespace {

// Namespaces by the short names the token lists below use.
QString shortName(Ns ns)
{
    // at() throws out_of_range for any Ns value missing from this table.
    static const std::map<Ns, QString> names = {
        {Ns::None, ""},      {Ns::Office, "office"}, {Ns::Table, "table"},
        {Ns::Text, "text"},  {Ns::Style, "style"},   {Ns::Number, "number"},
        {Ns::Draw, "draw"},  {Ns::Loext, "loext"},   {Ns::Manifest, "manifest"},
        {Ns::Formula, "of"}, {Ns::Other, "other"},
    };
    return names.at(ns);
}

// A namespace URI not listed here maps to "other", the same name Ns::Other gets above, so both
// readers produce the same line for an unknown namespace.
QString shortName(QStringView uri)
{
    static const std::map<QString, QString> names = {
        {"", ""},
        {"urn:oasis:names:tc:opendocument:xmlns:office:1.0", "office"},
        {"urn:oasis:names:tc:opendocument:xmlns:table:1.0", "table"},
        {"urn:oasis:names:tc:opendocument:xmlns:text:1.0", "text"},
        {"urn:oasis:names:tc:opendocument:xmlns:style:1.0", "style"},
        {"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0", "number"},
        {"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0", "draw"},
        {"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0", "loext"},
        {"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0", "manifest"},
        {"urn:oasis:names:tc:opendocument:xmlns:of:1.2", "of"},
    };
    const auto it = names.find(uri.toString());
    return it == names.end() ? QStringLiteral("other") : it->second;
}

} // namespace

QStringList builtinXmlTokens(const QByteArray& document, qsizetype piece)
{
    qsizetype at = 0;
    // Each call returns the next slice of at most piece bytes. Once at reaches the end, mid
    // returns an empty array.
    XmlStream in([&] {
        const QByteArray next = document.mid(at, piece);
        at += next.size();
        return next;
    });
    QStringList tokens;
    QString text;
    int depth = 0;
    for (;;) {
        const XmlStream::Token token = in.next();
        // Any token other than Characters closes the pending run. Characters "a" then "b" then an
        // end element give "C ab" followed by "E ...".
        if (token != XmlStream::Characters && !text.isEmpty())
            tokens << "C " + std::exchange(text, QString());
        if (token == XmlStream::EndDocument)
            return tokens;
        if (token == XmlStream::Characters) {
            // Each character token is decoded from UTF-8 and appended to the current run.
            text += QString::fromUtf8(in.text().data(), qsizetype(in.text().size()));
        } else if (token == XmlStream::StartElement) {
            ++depth;
            QStringList attributes;
            for (const XmlStream::Attribute& a : in.attributes())
                attributes << shortName(a.ns) + ":" + QString::fromUtf8(a.name.data(), qsizetype(a.name.size())) + "=" +
                                  QString::fromUtf8(a.value.data(), qsizetype(a.value.size()));
            attributes.sort();
            tokens << "S " + shortName(in.ns()) + ":" +
                          QString::fromUtf8(in.name().data(), qsizetype(in.name().size())) + " " + attributes.join(' ');
        } else {
            --depth;
            tokens << "E " + shortName(in.ns()) + ":" +
                          QString::fromUtf8(in.name().data(), qsizetype(in.name().size()));
        }
    }
}

std::optional<QStringList> qtXmlTokens(const QByteArray& document)
{
    QXmlStreamReader xml(document);
    xml.setNamespaceProcessing(true);
    QStringList tokens;
    QString text;
    int depth = 0;
    while (!xml.atEnd()) { // comments and instructions do not part a text run
        const auto token = xml.readNext();
        if ((token == QXmlStreamReader::StartElement || token == QXmlStreamReader::EndElement) && !text.isEmpty())
            tokens << "C " + std::exchange(text, QString());
        // Whitespace before or after the root element arrives as Characters at depth 0 and is
        // dropped. CDATA sections also arrive as Characters and join the same run.
        if (token == QXmlStreamReader::Characters && depth > 0) {
            text += xml.text();
        } else if (token == QXmlStreamReader::StartElement) {
            ++depth;
            QStringList attributes;
            for (const QXmlStreamAttribute& a : xml.attributes())
                attributes << shortName(a.namespaceUri()) + ":" + a.name().toString() + "=" + a.value().toString();
            attributes.sort();
            tokens << "S " + shortName(xml.namespaceUri()) + ":" + xml.name().toString() + " " + attributes.join(' ');
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            tokens << "E " + shortName(xml.namespaceUri()) + ":" + xml.name().toString();
        }
    }
    // On any error, including a document that ends early, the reader reports atEnd and the loop
    // stops; the partial tokens are then discarded.
    if (xml.hasError())
        return std::nullopt;
    return tokens;
}
