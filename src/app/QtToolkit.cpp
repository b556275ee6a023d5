#include "QtToolkit.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <cstdlib>

namespace app {
namespace {
// The classic dialog returned all names in one buffer of this many characters.
constexpr qsizetype kFileNameBuffer = 30000;

QString titleOr(const QString& title)
{
    return title.isEmpty() ? base::kAppTitle : title;
}

// "Caption|*.a;*.b|All|*.*" becomes Qt's "Caption (*.a *.b);;All (*)".
QString qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (patterns == QStringLiteral("*.*"))
            patterns = QStringLiteral("*");
        QString caption = parts[i];
        caption.remove(QRegularExpression(QStringLiteral("\\s*\\(.*\\)$")));
        entries << caption + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}
} // namespace

QString QtToolkit::displayText(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QString QtToolkit::withFilterExtension(const QString& fileName, const QString& qtFilter)
{
    static const QRegularExpression firstPattern(QStringLiteral("\\(\\*\\.([^ *?.)]+)[ )]"));
    const QRegularExpressionMatch match = firstPattern.match(qtFilter);
    if (fileName.isEmpty() || !match.hasMatch() || QFileInfo(fileName).fileName().contains(QLatin1Char('.')))
        return fileName;
    return fileName + QLatin1Char('.') + match.captured(1);
}

int QtToolkit::messageBox(const QString& text, int style, const QString& title)
{
    QMessageBox box(owner_);
    box.setWindowTitle(titleOr(title));
    box.setText(displayText(text));
    box.setIcon((style & base::Exclamation) == base::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon);
    if ((style & 7) == base::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? base::AnswerYes : base::AnswerNo;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return base::AnswerOk;
}

QString QtToolkit::inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(owner_, titleOr(title), displayText(prompt), QLineEdit::Normal, defaultText, &ok);
    return ok ? text : QString();
}

QString QtToolkit::fileDialog(const base::FileDialogRequest& request)
{
    const QString filter = qtFilter(request.filter);
    if (request.save) { // the program asks about overwriting itself
        QString chosenFilter;
        const QString name = QFileDialog::getSaveFileName(owner_, request.title, request.fileName, filter,
                                                          &chosenFilter, QFileDialog::DontConfirmOverwrite);
        if (request.chosenFilter)
            *request.chosenFilter = int(filter.split(QStringLiteral(";;")).indexOf(chosenFilter));
        return withFilterExtension(name, chosenFilter);
    }
    if (!request.multiSelect)
        return QFileDialog::getOpenFileName(owner_, request.title, request.fileName, filter);

    const QStringList files = QFileDialog::getOpenFileNames(owner_, request.title, request.fileName, filter);
    if (files.size() <= 1)
        return files.value(0);
    // Several files: the folder, then each name, NUL-separated, as the classic dialog returned them.
    QString joined = QDir::toNativeSeparators(QFileInfo(files.first()).absolutePath());
    for (const QString& file : files)
        joined += QChar(0) + QFileInfo(file).fileName();
    if (joined.size() >= kFileNameBuffer)
        throw base::FileDialogBufferTooSmall();
    return joined;
}

QString QtToolkit::browseForFolder(const QString& title, const QString& initialFolder)
{
    const QString folder = QFileDialog::getExistingDirectory(owner_, title, initialFolder);
    return folder.isEmpty() ? folder : QDir::toNativeSeparators(QDir::cleanPath(folder));
}

void QtToolkit::clearClipboard()
{
    QGuiApplication::clipboard()->clear();
}

void QtToolkit::setClipboardText(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text);
    if (clipboard->text() != text)
        throw base::ClipboardError("The clipboard could not be set.");
}

void QtToolkit::yield()
{
    // Exports yield for every cell; letting the window in every few milliseconds keeps it just as
    // responsive without spending the time of the export on it.
    if (sinceYield_.isValid() && sinceYield_.elapsed() < 8)
        return;
    QCoreApplication::processEvents();
    sinceYield_.start();
}

namespace {
// While a long action repaints, the only input that gets through is a request to stop it: the
// Escape key, or a click on a control marked "stopsRuns". Other clicks and keys are dropped.
class StopRequestsOnly : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            return static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            for (const QObject* o = watched; o; o = o->parent())
                if (o->property("stopsRuns").toBool())
                    return false;
            return true;
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }
};
} // namespace

void QtToolkit::repaint()
{
    // Often enough that the desktop never calls the window hung.
    if (sinceRepaint_.isValid() && sinceRepaint_.elapsed() < 100)
        return;
    StopRequestsOnly gate;
    qApp->installEventFilter(&gate);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&gate);
    sinceRepaint_.start();
}

bool QtToolkit::openExternally(const QString& target)
{
    // A local folder or file by its path, anything else as an address.
    return QDesktopServices::openUrl(QDir::isAbsolutePath(target) ? QUrl::fromLocalFile(target)
                                                                  : QUrl::fromUserInput(target));
}

bool QtToolkit::startProgram(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

void QtToolkit::endProgram()
{
    // At once, even from inside a handler that is still running: nothing is saved at this point
    // (settings are stored as they change), so only the office needs ending first.
    if (onEnd_)
        onEnd_();
    std::quick_exit(0);
}

} // namespace app
