#pragma once

#include "extract/RunHost.h"

#include <QCursor>
#include <QObject>
#include <QPushButton>

#include <initializer_list>
#include <utility>

class QLineEdit;
class QWidget;

namespace base {
class Procedure;
class SettingsStore;
} // namespace base

namespace app {

// The program's own folder, where its samples and its optional pointer and skin files live: beside
// the program in the build tree, share/tabulynx beside bin/ once installed. The windows are handed
// it when made (tests hand them another).
QString programFolder();

// The cursor in an image file; throws when the file cannot be read as one.
QCursor loadCursorFile(const QString& path);

// The two start-up steps of every window for its custom pointer: whether the pointer file lies
// in the program folder (test), and loading it (load).
class HoverPointer;
void loadCustomPointer(base::Procedure& p, HoverPointer& hover, const QString& programFolder, int test, int load);

// A named single-line field with a hint of what it takes.
QLineEdit* lineEdit(QWidget* parent, const char* name, const QString& hint);

// Stores each field's whole text under its key the moment it changes.
void storeAsTyped(base::SettingsStore& settings, std::initializer_list<std::pair<QLineEdit*, QString>> fields);

// Lets each of the window's named buttons call its handler.
template <class Window>
void connectClicks(Window* window, std::initializer_list<std::pair<const char*, void (Window::*)()>> handlers)
{
    for (const auto& [name, handler] : handlers)
        QObject::connect(window->template findChild<QPushButton*>(QString::fromLatin1(name)), &QPushButton::clicked,
                         window, handler);
}

// Moves and, if need be, shrinks a window so that all of it, frame included, lies on the
// available part of the screen it is mostly on (the taskbar left free).
void fitIntoScreen(QWidget* window);
// Places a dialog centred on the window it belongs to, within the screen.
void centreOnParent(QWidget* dialog);

// Gives the window, and its option buttons, check boxes, frames and labels, the face colour.
void ApplyFaceColor(QWidget* window);

// A window's pointer: custom over its buttons, default over its plain surfaces, and left alone
// while it shows the hourglass, which doubles as the busy signal.
class HoverPointer : public QObject {
public:
    explicit HoverPointer(QWidget* window);

    void setCustomCursor(const QCursor& cursor) { custom_ = cursor; }
    void watchButton(QWidget* button);
    void watchPlain(QWidget* widget);
    void set(extract::Pointer pointer);
    extract::Pointer current() const { return current_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QCursor custom_{Qt::ArrowCursor};
    extract::Pointer current_ = extract::Pointer::Default;
};

} // namespace app
