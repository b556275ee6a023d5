#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

// Everything the program asks of the person or the desktop passes through here, so that tests
// can answer in advance and read back what was shown.
namespace base {

// Message box styles and answers, with the classic numeric values the program's logic uses.
enum MessageStyle : int { OkOnly = 0, YesNo = 4, Exclamation = 48 };
enum MessageAnswer : int { AnswerOk = 1, AnswerYes = 6, AnswerNo = 7 };

// The application title that boxes without a title of their own carry.
inline const QString kAppTitle = QStringLiteral("Tabulynx");

struct FileDialogRequest {
    QString title;
    QString filter; // caption|pattern pairs joined by '|', the first one shown
    bool multiSelect = false;
    bool save = false;
    QString fileName;            // proposed name (save dialogs)
    int* chosenFilter = nullptr; // where a save dialog writes which filter (from 0) was chosen
};

// The open dialog's answer did not fit its return buffer (the classic error 20476).
class FileDialogBufferTooSmall : public std::runtime_error {
public:
    FileDialogBufferTooSmall() : std::runtime_error("Buffer too small") {}
};

// A clipboard operation failed, for example while another program holds the clipboard.
class ClipboardError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Toolkit {
public:
    virtual ~Toolkit() = default;

    // Shows a message and returns the button pressed; an empty title means the application title.
    virtual int messageBox(const QString& text, int style, const QString& title = {}) = 0;
    // Asks for a line of text; Cancel returns an empty text.
    virtual QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) = 0;
    // Shows an open or save dialog; empty when cancelled. Several chosen files come back as the
    // folder followed by the names, each part separated by a NUL character.
    virtual QString fileDialog(const FileDialogRequest& request) = 0;
    // Lets the person pick a folder, opening on initialFolder; returns it without a trailing separator
    // (the root keeps its own), or empty when cancelled.
    virtual QString browseForFolder(const QString& title, const QString& initialFolder) = 0;
    // Empties the clipboard; throws ClipboardError when it cannot.
    virtual void clearClipboard() = 0;
    // Puts plain text on the clipboard; throws ClipboardError when it cannot.
    virtual void setClipboardText(const QString& text) = 0;
    // Lets pending window events run, then returns.
    virtual void yield() = 0;
    // Lets the windows repaint while a long action holds the thread; no click or key is handled
    // but a request to stop the action (Escape, or a control marked "stopsRuns").
    virtual void repaint() = 0;
    // Opens a folder, document or web address with its associated program; fire and forget.
    // False when no program could be started for it.
    virtual bool openExternally(const QString& target) = 0;
    // Starts a program apart from this one, which neither waits for it nor ends it; false when it
    // could not be started.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
    // Ends the program: all windows go and no further handler runs once control returns to the loop.
    virtual void endProgram() = 0;
};

} // namespace base
