/*
 * Gathers the helpers windows are built with: finding the program's own files, reading a cursor
 * with its hot spot, tying line edits to settings, the face colour, a hover pointer, and keeping
 * windows on screen. HoverPointer filters the events of the widgets it watches and sets the cursor
 * on the whole window. The placing helpers all find the screen's free area, allow for the frame,
 * then shrink and clamp the window into it.
 */
#include "WindowSetup.h"
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "base/Paths.h"
#include "base/Procedure.h"
#include "base/SettingsStore.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include <stdexcept>

namespace app {

QString programFolder()
{
    const QString beside = QCoreApplication::applicationDirPath();
    // The installed layout is looked for one level above the program's folder; when that folder is
    // missing, the program's own folder is used as Qt gives it.
    const QString installed = QDir::cleanPath(beside + QStringLiteral("/../share/tabulynx"));
    return QFileInfo(installed).isDir() ? QDir::toNativeSeparators(installed) : beside;
}

QCursor loadCursorFile(const QString& path)
{
    const QPixmap image(path);
    if (image.isNull())
        throw std::runtime_error("The cursor file " + path.toStdString() + " cannot be read.");
    // A cursor file (an icon file of type 2) names its hot spot in its first entry; an icon's is
    // its centre.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // Fourteen bytes cover the six-byte header and the first entry as far as its hot spot;
        // words are little-endian, so bytes 0x05 0x00 at offset 10 give x = 5.
        const QByteArray head = file.read(14);
        auto word = [&](int at) { return int(uchar(head[at])) | int(uchar(head[at + 1])) << 8; };
        if (head.size() == 14 && word(0) == 0 && word(2) == 2)
            return QCursor(image, word(10), word(12));
    }
    return QCursor(image);
}

void loadCustomPointer(base::Procedure& p, HoverPointer& hover, const QString& programFolder, int test, int load)
{
    const QString file = programFolder + QStringLiteral("/HAND-M.CUR");
    // If the existence check throws, test counts it as true, so the load still runs and its own
    // failure is reported under the load number.
    if (p.test(test, [&] { return base::FileExists(file); }))
        p.step(load, [&] { hover.setCustomCursor(loadCursorFile(file)); });
}

QLineEdit* lineEdit(QWidget* parent, const char* name, const QString& hint)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(hint);
    return edit;
}

void storeAsTyped(base::SettingsStore& settings, std::initializer_list<std::pair<QLineEdit*, QString>> fields)
{
    // The connection's context is the field, so it ends with the field; settings is held by
    // reference and has to outlive every field, and each keystroke writes and syncs the whole
    // text.
    for (const auto& [field, key] : fields)
        QObject::connect(field, &QLineEdit::textChanged, field,
                         [&settings, key = key](const QString& text) { settings.write(key, text); });
}

void ApplyFaceColor(QWidget* window)
{
    auto face = [](QWidget* widget) {
        widget->setBackgroundRole(QPalette::Button);
        widget->setAutoFillBackground(true);
    };
    face(window);
    for (QWidget* child : window->findChildren<QWidget*>())
        if (qobject_cast<QRadioButton*>(child) || qobject_cast<QCheckBox*>(child) || qobject_cast<QGroupBox*>(child) ||
            qobject_cast<QLabel*>(child))
            face(child);
}

HoverPointer::HoverPointer(QWidget* window) : QObject(window), window_(window) {}

void HoverPointer::watchButton(QWidget* button)
{
    // eventFilter reads this property; widgets watched through watchPlain lack it and so get the
    // default pointer.
    button->setProperty("hoverCustom", true);
    button->installEventFilter(this);
}

void HoverPointer::watchPlain(QWidget* widget)
{
    widget->installEventFilter(this);
}

void HoverPointer::set(extract::Pointer pointer)
{
    // current_ is recorded first; the cursor always goes on the window, never on the watched
    // widget, and Custom shows an arrow until setCustomCursor is called.
    current_ = pointer;
    switch (pointer) {
    case extract::Pointer::Hourglass:
        window_->setCursor(Qt::WaitCursor);
        break;
    case extract::Pointer::Custom:
        window_->setCursor(custom_);
        break;
    case extract::Pointer::Default:
        window_->unsetCursor();
        break;
    }
}

bool HoverPointer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter && current_ != extract::Pointer::Hourglass)
        set(watched->property("hoverCustom").toBool() ? extract::Pointer::Custom : extract::Pointer::Default);
    return QObject::eventFilter(watched, event);
}

} // namespace app

namespace app {

namespace {
// What the window manager adds around a window; guessed for a window not yet shown.
QSize frameExtra(const QWidget* window)
{
    const QSize extra = window->frameGeometry().size() - window->geometry().size();
    // A hidden window has no frame yet, so a fixed size is used instead.
    return window->isVisible() && !extra.isEmpty() ? extra : QSize(16, 40);
}

QRect availableFor(const QWidget* window)
{
    const QScreen* screen = QGuiApplication::screenAt(window->frameGeometry().center());
    if (!screen)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void placeWithin(QWidget* window, const QRect& available, QPoint topLeft)
{
    const QSize extra = frameExtra(window);
    const QSize room = available.size() - extra;
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room).expandedTo(window->minimumSize()));
    const QSize whole = window->size() + extra;
    // QRect::right is left plus width minus one, hence the +1: in a 0..1919 area an 800-wide
    // window gets x in 0..1120. The max keeps the bound at the left edge when the window is wider
    // than the area.
    topLeft.setX(
        std::clamp(topLeft.x(), available.left(), std::max(available.left(), available.right() + 1 - whole.width())));
    topLeft.setY(
        std::clamp(topLeft.y(), available.top(), std::max(available.top(), available.bottom() + 1 - whole.height())));
    window->move(topLeft);
}
} // namespace

void fitIntoScreen(QWidget* window)
{
    const QRect available = availableFor(window);
    if (available.isEmpty())
        return;
    placeWithin(window, available, window->frameGeometry().topLeft());
}

void centreOnParent(QWidget* dialog)
{
    const QWidget* parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!parent)
        return;
    const QRect available = availableFor(parent);
    if (available.isEmpty())
        return;
    const QSize whole = dialog->size() + frameExtra(dialog);
    // The dialog's whole size is halved around the parent's frame centre: a centre of (960, 540)
    // and a 400 by 300 dialog give (760, 390) before clamping.
    placeWithin(dialog, available, parent->frameGeometry().center() - QPoint(whole.width() / 2, whole.height() / 2));
}

} // namespace app
