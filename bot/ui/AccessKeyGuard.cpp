/*
 * Filters key presses on the window's text boxes, dropping any that hold Alt without Ctrl and
 * carry text, and passing every other event on.
 */
#include "bot/ui/AccessKeyGuard.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace quorvane {

AccessKeyGuard::AccessKeyGuard(QWidget* window) : QObject(window) {
    // Only boxes that exist when the guard is built are found; boxes added later are not guarded.
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        box->installEventFilter(this);
    }
    for (QPlainTextEdit* box : window->findChildren<QPlainTextEdit*>()) {
        box->installEventFilter(this);
    }
}

bool AccessKeyGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        if (modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::ControlModifier) &&
            !key->text().isEmpty()) {
            // Returning true stops the event before the box sees it. A bare Alt press has empty
            // text and still passes.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quorvane
