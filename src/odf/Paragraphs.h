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
    // Reads the paragraph element just started, to its end.
    void paragraph(XmlStream& in);
    const QString& text() const { return text_; }
    bool empty() const { return paragraphs_ == 0; }

private:
    void content(XmlStream& in);
    void characters(std::string_view chars);

    QString text_;
    int paragraphs_ = 0;
};

} // namespace odf
