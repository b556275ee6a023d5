#pragma once

#include <QString>

#include <string_view>

namespace odf {

class XmlStream;

// A cell's paragraphs as the office shows them: white space as written, blanks from their
// elements, lines between paragraphs. For fields or other content the office is asked instead
// (NeedsOffice).
class ParagraphText {
public:
    // A text longer than maxChars is refused (ReadError::Memory): a few bytes of markup can
    // stand for billions of blanks.
    explicit ParagraphText(qint64 maxChars) : maxChars_(maxChars) {}
    // Reads the paragraph element just started, to its end.
    void paragraph(XmlStream& in);
    const QString& text() const { return text_; }
    bool empty() const { return paragraphs_ == 0; }
    // More than one paragraph, or a link: text the office shows without its text style.
    bool rich() const { return paragraphs_ > 1 || linked_; }

private:
    void content(XmlStream& in);
    void characters(std::string_view chars);
    void grew();

    QString text_;
    int paragraphs_ = 0;
    bool linked_ = false;
    qint64 maxChars_;
};

} // namespace odf
