#pragma once

#include "Zip.h"

#include <QXmlStreamReader>

#include <functional>

// What the built-in reader's parts share: the package's namespaces, a streaming XML reader, and
// the signal that only the office can tell a file's texts exactly.
namespace odf {

inline const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
inline const QString kTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
inline const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
inline const QString kStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
inline const QString kNumber = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0");
inline const QString kDraw = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0");

// The office's sheet limits: cells past them are dropped when it loads a file.
inline constexpr qint64 kMaxRows = 1048576;
inline constexpr qint64 kMaxColumns = 1024;

// The built-in reader found what only the office can tell exactly.
struct NeedsOffice {
    QString reason;
};

[[noreturn]] inline void needOffice(const QString& reason)
{
    throw NeedsOffice{reason};
}

// An XML document read as it streams in.
class XmlStream {
public:
    explicit XmlStream(std::function<QByteArray()> more) : more_(std::move(more))
    {
        xml_.setNamespaceProcessing(true);
    }
    // The next token; throws ReadError at a syntax error or at an end too early.
    QXmlStreamReader::TokenType next()
    {
        for (;;) {
            const QXmlStreamReader::TokenType token = xml_.readNext();
            if (!xml_.hasError())
                return token;
            if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                const QByteArray piece = more_();
                if (!piece.isEmpty()) {
                    xml_.addData(piece);
                    continue;
                }
            }
            throw ReadError(QStringLiteral("has an XML error in %1 at line %2: %3")
                                .arg(part_)
                                .arg(xml_.lineNumber())
                                .arg(xml_.errorString())
                                .toStdString());
        }
    }
    // Moves to the next child element of the element being read: false at that element's end.
    bool nextChild()
    {
        for (;;) {
            const QXmlStreamReader::TokenType token = next();
            if (token == QXmlStreamReader::StartElement)
                return true;
            if (token == QXmlStreamReader::EndElement || token == QXmlStreamReader::EndDocument)
                return false;
        }
    }
    // Skips the rest of the element just started.
    void skip()
    {
        for (int depth = 1; depth > 0;) {
            const auto token = next();
            if (token == QXmlStreamReader::StartElement)
                ++depth;
            else if (token == QXmlStreamReader::EndElement)
                --depth;
            else if (token == QXmlStreamReader::EndDocument)
                return;
        }
    }
    QXmlStreamReader& xml() { return xml_; }
    void setPart(const QString& part) { part_ = part; }
    QStringView attribute(const QString& ns, const char* name) const
    {
        return xml_.attributes().value(ns, QLatin1String(name));
    }
    bool is(const QString& ns, const char* name) const
    {
        return xml_.namespaceUri() == ns && xml_.name() == QLatin1String(name);
    }

private:
    QXmlStreamReader xml_;
    std::function<QByteArray()> more_;
    QString part_;
};

} // namespace odf
