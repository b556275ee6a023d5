#pragma once

#include <QString>

#include <string_view>

namespace odf {

class XmlStream;

// A cell's paragraphs as the office shows them. Where the file leaves white space to be
// collapsed, or holds fields or other content, the office is asked instead (NeedsOffice).
class ParagraphText {
public:
    // Reads the paragraph element just started, to its end.
    void paragraph(XmlStream& in);
    const QString& text() const { return text_; }
    bool empty() const { return paragraphs_ == 0; }

private:
    void content(XmlStream& in);
    void characters(std::string_view chars);
    void append(const QString& text);

    QString text_;
    int paragraphs_ = 0;
    bool lastFromCharacters_ = false;
    bool atStart_ = true;
};

} // namespace odf
