// The window on the settings document, driven with real keys and clicks: nothing the admin typed
// or the files hold is lost by a start, a failed start, an automatic restart or Apply; Apply
// names the bad field; the command editor asks before it drops anything.

#include <QCheckBox>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <filesystem>

#include "bot/core/SettingKeys.h"
#include "bot/ui/BadwordPage.h"
#include "bot/ui/BroadcastPage.h"
#include "bot/ui/CommandsPage.h"
#include "bot/ui/MiscPage.h"
#include "bot/ui/SetupPage.h"
#include "bot/ui/StatusLog.h"
#include "tests/support/BotHarness.h"
#include "tests/support/WindowDriving.h"

using namespace quorvane;
using namespace quorvane::test;
using quorvane::testing::FakeGameServer;

namespace {

enum Tab { kLog, kSetup, kBroadcast, kBadword, kCommands, kMisc };

const std::string kCommandFile =
    "\"!nextmap\",\"Next map: %m\"\r\n\"!time\",\"It is %t\"\r\n\"!rules\",\"Play fair\"\r\n";
const std::string kBadWordFile = "darn\r\nheck\r\n";
const std::string kAdvertFile = "A\r\nB\r\nC\r\n";

void WriteLists(BotHarness& h) {
    WriteBytes(h.Path("customcmd.txt"), kCommandFile);
    WriteBytes(h.Path("badwords.txt"), kBadWordFile);
    WriteBytes(h.Path("adverts.txt"), kAdvertFile);
}

// Clicks Apply and answers every box with `answer`; the boxes seen, in order.
std::vector<BoxSeen> ClickApply(BotHarness& h,
                                QMessageBox::StandardButton answer = QMessageBox::Ok) {
    std::vector<BoxSeen> seen;
    ModalAnswerer answerer(Press(answer, &seen));
    QTest::mouseClick(&h.window.cmdApply(), Qt::LeftButton);
    return seen;
}

// A folder whose settings point at a port where nothing answers: the start fails.
void PrepareSilentFolder(BotHarness& h) {
    WriteLists(h);
    h.PrepareFolder({{"cod_serverport", std::to_string(FakeGameServer::ClosedPort())},
                     {"chat_startup_msg", "0"}});
    h.bot.gateway.SetReplyTimeoutForTests(200);
}

}  // namespace

class TestSettingsWindow : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // A first start that found no server left the command list empty, and Apply then wrote an
    // empty customcmd.txt.
    void applyAfterAFailedFirstStartKeepsTheCommandFile() {
        BotHarness h;
        PrepareSilentFolder(h);
        h.bot.core.StartCore();
        QVERIFY(!h.bot.switches.CoreActive);
        QVERIFY(ShowActive(h));
        ClickTab(h, kCommands);
        QCOMPARE(Listed(h.window.commandsPage().lstCommands),
                 (QStringList{"!nextmap", "!time", "!rules"}));
        const std::vector<BoxSeen> seen = ClickApply(h);
        QCOMPARE(seen.size(), std::size_t{1});
        QCOMPARE(seen[0].title, QString("Restart"));
        QCOMPARE(ReadBytes(h.Path("customcmd.txt")), kCommandFile);
        QCOMPARE(ReadBytes(h.Path("badwords.txt")), kBadWordFile);
        QCOMPARE(ReadBytes(h.Path("adverts.txt")), kAdvertFile);
    }

    // The list files of a folder without settings.txt are what the pages show, and Apply leaves
    // them as they are.
    void aFirstRunShowsAndKeepsTheListFiles() {
        BotHarness h;
        WriteLists(h);
        h.bot.core.StartCore();
        QVERIFY(ShowActive(h));
        QCOMPARE(h.window.badwordPage().txtBadwords->toPlainText(), QString("darn\nheck"));
        QCOMPARE(h.window.broadcastPage().txtBroadcasts->toPlainText(), QString("A\nB\nC"));
        ClickTab(h, kSetup);
        TypeInto(h.window.setupPage().txtServerAddress, "127.0.0.1");
        TypeInto(h.window.setupPage().txtServerPort, "28960");
        ClickApply(h);
        QCOMPARE(ReadBytes(h.Path("settings.txt")),
                 Line("cod_serverip", "127.0.0.1") + Line("cod_serverport", "28960"));
        QCOMPARE(ReadBytes(h.Path("customcmd.txt")), kCommandFile);
        QCOMPARE(ReadBytes(h.Path("badwords.txt")), kBadWordFile);
        QCOMPARE(ReadBytes(h.Path("adverts.txt")), kAdvertFile);
    }

    // While a first start waits on a server that does not answer, the admin adds a command and
    // types a password: the file keeps the other commands, and the fill keeps the password.
    void whatIsDoneDuringAFirstStartIsKept() {
        BotHarness h;
        WriteLists(h);
        h.server.SetDefaultResponse(FakeGameServer::Silence());
        h.PrepareFolder({{"chat_startup_msg", "0"}});
        h.bot.gateway.SetReplyTimeoutForTests(300);
        QVERIFY(ShowActive(h));
        bool done = false;
        QTimer::singleShot(50, [&h, &done] {
            ClickTab(h, kCommands);
            CommandsPage& page = h.window.commandsPage();
            {
                ModalAnswerer answerer([](QWidget* modal) {
                    if (auto* dialog = qobject_cast<QInputDialog*>(modal)) {
                        dialog->setTextValue("!discord");
                    }
                    static_cast<QDialog*>(modal)->accept();
                });
                QTest::mouseClick(page.cmdCommandAdd, Qt::LeftButton);
            }
            Reactivate(h);
            QTest::keyClicks(page.txtResponse, "discord.gg/x");
            QTest::mouseClick(page.cmdCommandUpdate, Qt::LeftButton);
            ClickTab(h, kSetup);
            TypeInto(h.window.setupPage().txtServerRcon, "typed");
            done = true;
        });
        h.bot.core.StartCore();
        QTRY_VERIFY(done);
        QCOMPARE(ReadBytes(h.Path("customcmd.txt")),
                 kCommandFile + Line("!discord", "discord.gg/x"));
        QCOMPARE(h.window.setupPage().txtServerRcon->text(), QString("typed"));
        QVERIFY(h.window.windowTitle().endsWith(" - changes not applied"));
    }

    // Tab from the status log goes to what the admin sees, never into a page out of view.
    void tabFromTheStatusLogStaysOnTheVisiblePage() {
        BotHarness h;
        h.PrepareFolder();
        QVERIFY(ShowActive(h));
        const QString port = h.window.setupPage().txtServerPort->text();
        QTest::mouseClick(h.window.txtStatus().viewport(), Qt::LeftButton);
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus == nullptr || focus->isVisible());
            QVERIFY(!h.window.setupPage().isAncestorOf(focus));
        }
        QTest::keyClicks(QApplication::focusWidget(), "QQ");
        QCOMPARE(h.window.setupPage().txtServerPort->text(), port);
        QVERIFY(!h.window.PagesEdited());
    }

    // "Warn the player", an automatic restart, then Apply: the file says warn, and so does the
    // page.
    void theChosenReactionSurvivesAnAutomaticRestart() {
        BotHarness h;
        PrepareSilentFolder(h);
        // The first pause is 10 "seconds": half a second here.
        h.bot.restarts.SetSecondForTests(std::chrono::milliseconds(50));
        h.bot.core.StartCore();
        QVERIFY(h.bot.restarts.Pending());
        QVERIFY(ShowActive(h));
        ClickTab(h, kBadword);
        ClickIndicator(h.window.badwordPage().chkBadwordDetect);
        ClickIndicator(h.window.badwordPage().optBadwordMethod[1]);
        const auto starts = [&h] {
            const auto messages = h.Messages();
            return std::count(messages.begin(), messages.end(), "Starting Quorvane core...");
        };
        QTRY_VERIFY_WITH_TIMEOUT(starts() >= 2 && h.bot.restarts.Pending(), 20000);
        QVERIFY(h.window.badwordPage().optBadwordMethod[1]->isChecked());
        ClickApply(h);
        QVERIFY(Holds(ReadBytes(h.Path("settings.txt")), Line("chat_swearbot_method", "1")));
        QVERIFY(h.window.badwordPage().optBadwordMethod[1]->isChecked());
    }

    // Apply checks the port and the PB kick length too: the first bad field is named, shown and
    // focused, and nothing is saved or restarted.
    void applyNamesABadField_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("a port with a letter")
            << int(kSetup) << "txtServerPort"
            << "28960x"
            << "Server port (cod_serverport) \"28960x\" is not a whole number from 1 to 65535";
        QTest::newRow("a PB kick length that is no number")
            << int(kMisc) << "txtPBKickLength"
            << "abc"
            << "PB kick length (in minutes) (game_pb_kicklength) \"abc\" is not a whole number "
               "from 0 to 32767";
        QTest::newRow("a bad word message the server's code page cannot hold")
            << int(kBadword) << "txtBadwordMsg" << QString::fromUtf8("Grüße ✓")
            << QString::fromUtf8(
                   "Bad word message (chat_swearbot_message) \"Grüße ✓\" holds "
                   "\"ü\", which the server's code page windows-1251 has no "
                   "character for");
    }
    void applyNamesABadField() {
        QFETCH(int, tab);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        BotHarness h;
        WriteLists(h);
        h.PrepareFolder({{"cod_codepage", "windows-1251"},
                         {"chat_startup_msg", "0"},
                         {"chat_swearbot_enabled", "1"},
                         {"game_pb", "1"}});
        h.bot.core.StartCore();
        QVERIFY(h.bot.switches.CoreActive);
        const std::string settings = ReadBytes(h.Path("settings.txt"));
        QVERIFY(ShowActive(h));
        ClickTab(h, tab);
        auto* edit = h.window.findChild<QLineEdit*>(field);
        TypeInto(edit, typed);
        ClickTab(h, kLog);
        const auto mark = h.Mark();
        const std::vector<BoxSeen> seen = ClickApply(h);
        QCOMPARE(seen.size(), std::size_t{1});
        QCOMPARE(seen[0].title, QString("Input error"));
        QCOMPARE(seen[0].text, message + "\n\nNothing was saved.");
        QCOMPARE(h.window.ts().currentIndex(), tab);
        QVERIFY(Reactivate(h));
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(ReadBytes(h.Path("settings.txt")), settings);
        QCOMPARE(h.MessagesSince(mark), std::vector<std::string>{});
        QVERIFY(h.bot.switches.CoreActive);
    }

    // A number refused when Apply checks it stops Apply: no restart question follows.
    void aRefusedNumberStopsApply() {
        BotHarness h;
        WriteLists(h);
        h.PrepareFolder({{"chat_ads_enabled", "1"}, {"chat_startup_msg", "0"}});
        h.bot.core.StartCore();
        const std::string settings = ReadBytes(h.Path("settings.txt"));
        QVERIFY(ShowActive(h));
        ClickTab(h, kBroadcast);
        TypeInto(h.window.broadcastPage().txtBroadcastDelay, "1.5");
        std::vector<BoxSeen> seen;
        {
            ModalAnswerer answerer(Press(QMessageBox::Ok, &seen));
            QTest::keyClick(h.window.broadcastPage().txtBroadcastDelay, Qt::Key_N, Qt::AltModifier);
            // An access key clicks its button a moment later.
            QTRY_COMPARE(seen.size(), std::size_t{1});
            QTest::qWait(300);
        }
        QCOMPARE(seen.size(), std::size_t{1});
        QCOMPARE(seen[0].title, QString("Input error"));
        QCOMPARE(h.window.broadcastPage().txtBroadcastDelay->text(), QString("120"));
        QCOMPARE(ReadBytes(h.Path("settings.txt")), settings);
    }

    // The editor asks before a changed response is dropped by another selection or by Apply,
    // and before Remove deletes a command from the file.
    void theEditorAsksBeforeDroppingAnything_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("response");  // of !time in the file afterwards
        QTest::newRow("another command selected, the change saved")
            << "select" << int(QMessageBox::Yes) << "Time: %t";
        QTest::newRow("another command selected, the change dropped")
            << "select" << int(QMessageBox::No) << "It is %t";
        QTest::newRow("another command selected, cancelled: the selection stays")
            << "select" << int(QMessageBox::Cancel) << "It is %t";
        QTest::newRow("Apply saves the change when asked to")
            << "apply" << int(QMessageBox::Yes) << "Time: %t";
        QTest::newRow("Remove answered No keeps the command")
            << "remove" << int(QMessageBox::No) << "It is %t";
    }
    void theEditorAsksBeforeDroppingAnything() {
        QFETCH(QString, action);
        QFETCH(int, answer);
        QFETCH(QString, response);
        BotHarness h;
        WriteLists(h);
        h.PrepareFolder({{"chat_startup_msg", "0"}});
        h.bot.core.StartCore();
        QVERIFY(ShowActive(h));
        ClickTab(h, kCommands);
        CommandsPage& page = h.window.commandsPage();
        ClickListItem(page.lstCommands, "!time");
        if (action != "remove") {
            TypeInto(page.txtResponse, "Time: %t");
        }
        std::vector<BoxSeen> seen;
        {
            ModalAnswerer answerer(Press(QMessageBox::StandardButton(answer), &seen));
            if (action == "select") {
                ClickListItem(page.lstCommands, "!rules");
            } else if (action == "apply") {
                QTest::mouseClick(&h.window.cmdApply(), Qt::LeftButton);
            } else {
                QTest::mouseClick(page.cmdCommandRemove, Qt::LeftButton);
            }
        }
        QVERIFY(!seen.empty());
        QCOMPARE(seen[0].title,
                 QString(action == "remove" ? "Remove command" : "Changed response"));
        QVERIFY(Holds(ReadBytes(h.Path("customcmd.txt")), Line("!time", response.toStdString())));
        QCOMPARE(Listed(page.lstCommands), (QStringList{"!nextmap", "!time", "!rules"}));
        if (answer == QMessageBox::Cancel) {
            QCOMPARE(page.lstCommands->selectedItems().front()->text(), QString("!time"));
            QCOMPARE(page.txtResponse->text(), QString("Time: %t"));
        }
    }

    // What is changed and not applied shows in the caption, and Quit names it.
    void unappliedChangesAreMarkedAndQuitNamesThem() {
        BotHarness h;
        WriteLists(h);
        h.PrepareFolder({{"chat_startup_msg", "0"}});
        QVERIFY(ShowActive(h));
        QCOMPARE(h.window.windowTitle(), QString("Quorvane v0.4.0"));
        ClickTab(h, kMisc);
        TypeInto(h.window.miscPage().txtGlobalPrefix, "^2New^7 - ");
        QCOMPARE(h.window.windowTitle(), QString("Quorvane v0.4.0 - changes not applied"));
        QVERIFY(h.window.miscPage().txtGlobalPrefix->toolTip().contains("(chat_global_prefix)"));
        std::vector<BoxSeen> seen;
        {
            ModalAnswerer answerer(Press(QMessageBox::No, &seen));
            QTest::mouseClick(&h.window.cmdQuit(), Qt::LeftButton);
        }
        QCOMPARE(seen.size(), std::size_t{1});
        QVERIFY2(seen[0].text.endsWith("Changed and not applied: Global chat prefix"),
                 qPrintable(seen[0].text));
        // Typed back as it was: nothing is changed any more.
        TypeInto(h.window.miscPage().txtGlobalPrefix,
                 QString::fromLatin1(key::chat_global_prefix.defaultValue));
        QCOMPARE(h.window.windowTitle(), QString("Quorvane v0.4.0"));
    }

    // Test connection asks the server with what the Setup page holds, before any Apply.
    void testConnectionSaysWhatTheServerAnswered_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("found");
        QTest::newRow("the server answers with its name")
            << "secret" << false << "The game server at 127.0.0.1 port %1 answered: Test Server.";
        QTest::newRow("the server refuses the password")
            << "wrong" << false
            << "The game server at 127.0.0.1 port %1 answered, but refused the rcon password.";
        QTest::newRow("nothing answers")
            << "secret" << true
            << "No answer from 127.0.0.1 port %1: check the address and the port, and that the "
               "game server runs.";
    }
    void testConnectionSaysWhatTheServerAnswered() {
        QFETCH(QString, password);
        QFETCH(bool, silent);
        QFETCH(QString, found);
        BotHarness h;
        h.server.RequirePassword("secret");
        if (silent) {
            h.server.SetDefaultResponse(FakeGameServer::Silence());
            h.server.OnCommand("sv_hostname", FakeGameServer::Silence());
        }
        h.bot.gateway.SetReplyTimeoutForTests(300);
        QVERIFY(ShowActive(h));
        ClickTab(h, kSetup);
        TypeInto(h.window.setupPage().txtServerAddress, "127.0.0.1");
        TypeInto(h.window.setupPage().txtServerPort, QString::number(h.server.port()));
        TypeInto(h.window.setupPage().txtServerRcon, password);
        std::vector<BoxSeen> seen;
        {
            ModalAnswerer answerer(Press(QMessageBox::Ok, &seen));
            QTest::mouseClick(h.window.setupPage().cmdTestConnection, Qt::LeftButton);
        }
        QCOMPARE(seen.size(), std::size_t{1});
        QCOMPARE(seen[0].title, QString("Test connection"));
        QCOMPARE(seen[0].text, found.arg(h.server.port()));
        QVERIFY(!std::filesystem::exists(h.Path("settings.txt")));
    }
};

QTEST_MAIN(TestSettingsWindow)
#include "test_settings_window.moc"
