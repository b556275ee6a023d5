/*
 * Implements the scripted toolkit: each call appends what it was shown or asked to a public member
 * and, where an answer is needed, takes the next one from that question's queue in the order the
 * test filled it. Clipboard calls fail while clipboardFailures counts down, and yield and repaint
 * run the test's hooks.
 */
#include "ScriptedToolkit.h"

#include <stdexcept>

namespace {
// An empty queue throws logic_error naming the kind of question, so a test that asks more than it
// scripted fails at that very call.
template <typename T> T next(std::deque<T>& queue, const char* what)
{
    if (queue.empty())
        throw std::logic_error(std::string("ScriptedToolkit: no answer queued for ") + what);
    T answer = std::move(queue.front());
    queue.pop_front();
    return answer;
}
} // namespace

int ScriptedToolkit::messageBox(const QString& text, int style, const QString& title)
{
    messages.push_back({text, style, title.isEmpty() ? base::kAppTitle : title});
    // The low three bits of style select the buttons. Only Yes/No boxes take a queued answer;
    // every other box returns AnswerOk and leaves the queue alone.
    if ((style & 7) == base::YesNo)
        return next(messageAnswers, "a Yes/No box");
    return base::AnswerOk;
}

QString ScriptedToolkit::inputBox(const QString& prompt, const QString&, const QString&)
{
    inputPrompts << prompt;
    return next(inputAnswers, "an input box");
}

QString ScriptedToolkit::fileDialog(const base::FileDialogRequest& request)
{
    fileDialogs.push_back(request);
    // The queued item is a function that is called with the request, so an answer can depend on
    // what the dialog asked for.
    return next(fileDialogAnswers, "a file dialog")(request);
}

QString ScriptedToolkit::browseForFolder(const QString& title, const QString& initialFolder)
{
    folderBrowsers << title << initialFolder;
    return next(folderAnswers, "a folder browser");
}

void ScriptedToolkit::clearClipboard()
{
    // Each failing call uses up one count and leaves the clipboard as it was. With
    // clipboardFailures 2, the first two clipboard calls throw and the third succeeds.
    if (clipboardFailures > 0) {
        --clipboardFailures;
        throw base::ClipboardError("Can't open Clipboard");
    }
    clipboard.clear();
}

void ScriptedToolkit::setClipboardText(const QString& text)
{
    if (clipboardFailures > 0) {
        --clipboardFailures;
        throw base::ClipboardError("Can't open Clipboard");
    }
    clipboard = text;
}

void ScriptedToolkit::yield()
{
    ++yields;
    if (onYield)
        onYield();
}

bool ScriptedToolkit::openExternally(const QString& target)
{
    opened << target;
    return opens;
}

bool ScriptedToolkit::startProgram(const QString& program, const QStringList& arguments)
{
    started << (QStringList{program} + arguments);
    return true;
}

void ScriptedToolkit::endProgram()
{
    ++ended;
}

QStringList ScriptedToolkit::messageTexts() const
{
    QStringList texts;
    for (const Message& m : messages)
        texts << m.text;
    return texts;
}
