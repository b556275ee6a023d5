#pragma once

#include "QtPrinters.h"
#include "base/Toolkit.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

// A toolkit for tests: answers come from queues filled in advance, and everything shown or
// asked for is recorded. An unexpected question fails loudly instead of guessing.
class ScriptedToolkit : public base::Toolkit {
public:
    struct Message {
        QString text;
        int style = 0;
        QString title; // as shown: the application title when none was given
    };

    std::deque<int> messageAnswers; // for Yes/No boxes; OK boxes need none
    std::deque<QString> inputAnswers;
    std::deque<std::function<QString(const base::FileDialogRequest&)>> fileDialogAnswers;
    std::deque<QString> folderAnswers;
    int clipboardFailures = 0; // the next this many clipboard calls fail

    std::vector<Message> messages;
    QStringList inputPrompts;
    std::vector<base::FileDialogRequest> fileDialogs;
    QStringList folderBrowsers; // title, then the folder it opened on, for each
    QStringList opened;
    QString clipboard;
    int yields = 0;
    int repaints = 0;
    int ended = 0;
    std::function<void()> onYield; // runs inside each yield, as a click would

    int messageBox(const QString& text, int style, const QString& title = {}) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString fileDialog(const base::FileDialogRequest& request) override;
    QString browseForFolder(const QString& title, const QString& initialFolder) override;
    void clearClipboard() override;
    void setClipboardText(const QString& text) override;
    void yield() override;
    void repaint() override
    {
        ++repaints;
        if (onRepaint)
            onRepaint();
    }
    std::function<void()> onRepaint; // runs inside each repaint
    bool openExternally(const QString& target) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    bool opens = true;          // whether openExternally finds a program
    QList<QStringList> started; // each started program, then its arguments
    void endProgram() override;

    // Texts of all messages shown, in order.
    QStringList messageTexts() const;
};
