// The window in the server's code page: Cyrillic typed into the pages reaches the files as
// Windows-1251 bytes and comes back, and the status log shows the server's name in its letters.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QtTest>

#include "bot/ui/BadwordPage.h"
#include "bot/ui/ModerationPage.h"
#include "bot/ui/MiscPage.h"
#include "tests/support/BotHarness.h"

using namespace quorvane;
using quorvane::test::BotHarness;
using quorvane::test::ReadBytes;
using quorvane::test::VariableReply;
using quorvane::test::WriteBytes;

namespace {

// Types each character as a key press that carries it, as a Cyrillic keyboard layout does (QTest's
// own key clicks know only ASCII).
void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

}  // namespace

class TestCodePageWindow : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void cyrillicTypedOnThePagesIsStoredInTheCodePage() {
        BotHarness h;
        h.server.OnCommand("sv_hostname",
                           VariableReply("sv_hostname", "\xD1\xE5\xF0\xE2\xE5\xF0"));  // Сервер
        h.PrepareFolder({{"cod_codepage", "windows-1251"}, {"chat_swearbot_enabled", "1"}});
        WriteBytes(h.Path("badwords.txt"), "\xF7\xE5\xF0\xF2\r\n");  // черт
        h.bot.core.StartCore();
        QVERIFY(h.bot.switches.CoreActive);
        QVERIFY(h.window.txtStatus().toPlainText().contains(
            QStringLiteral("Quorvane core v0.4.0 loaded on Сервер")));

        h.window.show();
        h.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&h.window));
        h.window.ts().setCurrentIndex(3);
        QPlainTextEdit* words = h.window.badwordPage().txtBadwords;
        QCOMPARE(words->toPlainText(), QStringLiteral("черт"));
        words->setFocus();
        QTest::keyClick(words, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(words, Qt::Key_Return);
        TypeText(words, QStringLiteral("Ёлки"));
        QLineEdit* message = h.window.badwordPage().txtBadwordMsg;
        message->selectAll();
        TypeText(message, QStringLiteral("%n, не ругайся"));

        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            box->button(QMessageBox::Ok)->click();
        });
        h.window.cmdApply().click();

        QCOMPARE(ReadBytes(h.Path("badwords.txt")),
                 std::string("\xF7\xE5\xF0\xF2\r\n\xA8\xEB\xEA\xE8\r\n"));
        const std::string settings = ReadBytes(h.Path("settings.txt"));
        QVERIFY(settings.find(
                    "\"chat_swearbot_message\",\"%n, \xED\xE5 \xF0\xF3\xE3\xE0\xE9\xF1\xFF\"") !=
                std::string::npos);
        QVERIFY(settings.find("\"cod_codepage\",\"windows-1251\"") != std::string::npos);
        QVERIFY(h.bot.switches.CoreActive);
        QCOMPARE(words->toPlainText(), QStringLiteral("черт\nЁлки"));
        QCOMPARE(message->text(), QStringLiteral("%n, не ругайся"));
        // The list read back catches the new word in capitals.
        QVERIFY(h.bot.badWords.ContainsBadWord("\xB8\xCB\xCA\xC8"));  // ёЛКИ
    }

    // An empty list is offered the shipped lists: a click puts them in the box in the server's
    // letters and the allowed words in the moderation page's box; Apply saves both, and the filter
    // then reads a word typed with the keyboard left in the English layout.
    void anEmptyListIsOfferedTheShippedLists() {
        BotHarness h;
        h.PrepareFolder({{"cod_codepage", "windows-1251"},
                         {"chat_swearbot_enabled", "1"},
                         {"chat_swearbot_normalise", "1"}});
        WriteBytes(h.Path("badwords.txt"), "");
        h.bot.core.StartCore();
        QVERIFY(h.bot.switches.CoreActive);
        h.window.show();
        h.window.ts().setCurrentIndex(3);
        BadwordPage& page = h.window.badwordPage();
        QCOMPARE(page.txtBadwords->toPlainText(), QString());
        QVERIFY(page.cmdShippedLists->isVisible());

        QTest::mouseClick(page.cmdShippedLists, Qt::LeftButton);
        const QStringList lines = page.txtBadwords->toPlainText().split(u'\n');
        QVERIFY(lines.contains(QStringLiteral("*fuck*")));
        QVERIFY(lines.contains(QStringLiteral("бля*")));
        QVERIFY(!page.cmdShippedLists->isVisible());
        QVERIFY(h.window.moderationPage().txtAllowedWords->toPlainText().split(u'\n').contains(
            QStringLiteral("команд*")));
        QVERIFY(h.window.txtStatus().toPlainText().contains(
            QStringLiteral("Shipped bad words put in the list (English, Russian and Ukrainian)")));

        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            box->button(QMessageBox::Ok)->click();
        });
        h.window.cmdApply().click();
        QVERIFY(h.bot.switches.CoreActive);
        QVERIFY(ReadBytes(h.Path("badwords.txt")).find("\r\n\xE1\xEB\xFF*\r\n") !=
                std::string::npos);  // бля*
        QVERIFY(ReadBytes(h.Path("allowwords.txt")).find("\xEA\xEE\xEC\xE0\xED\xE4*\r\n") !=
                std::string::npos);  // команд*
        QVERIFY(h.bot.badWords.ContainsBadWord(",kzzz"));
        QVERIFY(!h.bot.badWords.ContainsBadWord("\xEA\xEE\xEC\xE0\xED\xE4\xE0"));  // команда
    }
};

QTEST_MAIN(TestCodePageWindow)
#include "test_code_page_window.moc"
