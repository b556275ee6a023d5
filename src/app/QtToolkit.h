#pragma once

#include "base/Toolkit.h"

#include <QElapsedTimer>

#include <functional>

class QWidget;

namespace app {

// The toolkit on Qt Widgets: real boxes, dialogs and clipboard.
class QtToolkit : public base::Toolkit {
public:
    // Boxes and dialogs are shown over the owner window once it is set.
    void setOwner(QWidget* owner) { owner_ = owner; }
    // Runs when the program ends, before anything else goes: the place to end the office.
    void setOnEnd(std::function<void()> onEnd) { onEnd_ = std::move(onEnd); }

    int messageBox(const QString& text, int style, const QString& title = {}) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString fileDialog(const base::FileDialogRequest& request) override;
    QString browseForFolder(const QString& title, const QString& initialFolder) override;
    void clearClipboard() override;
    void setClipboardText(const QString& text) override;
    void yield() override;
    void repaint() override;
    bool openExternally(const QString& target) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    void endProgram() override;

    // CR, LF and CR LF each become one line break.
    static QString displayText(const QString& text);
    // A name typed without an extension gets the one of the chosen filter, as "Text (*.txt)" gives
    // ".txt"; a filter for every file adds none.
    static QString withFilterExtension(const QString& fileName, const QString& qtFilter);

private:
    QWidget* owner_ = nullptr;
    std::function<void()> onEnd_;
    QElapsedTimer sinceYield_;
    QElapsedTimer sinceRepaint_;
};

} // namespace app
