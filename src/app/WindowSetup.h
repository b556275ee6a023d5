#pragma once

#include "extract/RunHost.h"

#include <QCursor>
#include <QObject>

class QWidget;

namespace app {

// The program's own folder, where the optional pointer and skin files live.
QString programFolder();

// The cursor in an image file; throws when the file cannot be read as one.
QCursor loadCursorFile(const QString& path);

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
