#pragma once
// Driving the real window as an admin does: clicks on tabs, check boxes and list items, typing
// into fields, and answers to the message boxes and dialogs it opens.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/BotHarness.h"

namespace quorvane::test {

// Answers every modal dialog that opens while it lives. It looks for one every few milliseconds
// from the event loop the dialog runs, so nothing waits for an operator; `answer` gets each dialog
// once and must close it.
class ModalAnswerer {
  public:
    explicit ModalAnswerer(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(5);
    }
    int count() const { return count_; }

  private:
    // The answer runs from a timer of its own, so that this one keeps looking while a dialog
    // that the answer opens in turn is shown.
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == answered_) {
            return;
        }
        answered_ = modal;
        ++count_;
        QTimer::singleShot(0, modal, [this, modal] { answer_(modal); });
    }

    std::function<void(QWidget*)> answer_;
    QTimer timer_;
    QPointer<QWidget> answered_;
    int count_ = 0;
};

// What a message box showed before it was answered.
struct BoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Clicks `button` of every message box; any other dialog is cancelled so that it cannot block.
inline std::function<void(QWidget*)> Press(QMessageBox::StandardButton button,
                                           std::vector<BoxSeen>* seen = nullptr) {
    return [button, seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) {
            if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->reject();
            }
            return;
        }
        if (seen != nullptr) {
            seen->push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
        }
        QAbstractButton* target = box->button(button);
        if (target == nullptr) {
            target = box->buttons().front();
        }
        QTest::mouseClick(target, Qt::LeftButton);
    };
}

// A window manager gives the window its activation back when a dialog of it closes; the offscreen
// platform leaves that to the test.
inline bool Reactivate(BotHarness& h) {
    h.window.activateWindow();
    return QTest::qWaitForWindowActive(&h.window);
}

// The window shown and active, so that key presses and focus changes reach it as they would reach
// an operator's window.
inline bool ShowActive(BotHarness& h) {
    h.window.show();
    return Reactivate(h);
}

inline void ClickTab(BotHarness& h, int tab) {
    QTest::mouseClick(&h.window.ts(), Qt::LeftButton, {}, h.window.ts().tabRect(tab).center());
}

// A check box or option button is clicked on its indicator, at its left end.
inline void ClickIndicator(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Clicks into the field, selects what it holds and types the new text over it.
inline void TypeInto(QLineEdit* field, const QString& text) {
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) {
        QTest::keyClick(field, Qt::Key_Delete);
    } else {
        // Characters beyond ASCII have no key of their own in Qt Test: a key press carrying the
        // character, as a keyboard layout that has it sends.
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(field, c.toLatin1());
            } else {
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            }
        }
    }
}

inline void ClickListItem(QListWidget* list, const QString& name) {
    const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
    QVERIFY(!items.isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(items.front()).center());
}

inline QStringList Listed(const QListWidget* list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i) {
        names << list->item(i)->text();
    }
    return names;
}

inline std::string Line(const std::string& key, const std::string& value) {
    return "\"" + key + "\",\"" + value + "\"\r\n";
}

inline bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace quorvane::test
