// The main window as the operator works it: the real window of a whole bot in a temporary program
// folder, driven with mouse clicks and key presses, every dialog answered as it opens, and the
// settings and list files read back from the folder.

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bot/ui/BadwordPage.h"
#include "bot/ui/BroadcastPage.h"
#include "bot/ui/CommandsPage.h"
#include "bot/ui/MiscPage.h"
#include "bot/ui/SetupPage.h"
#include "platform/Twips.h"
#include "tests/support/BotHarness.h"
#include "tests/support/WindowDriving.h"

#ifndef _WIN32
#include <sys/mount.h>
#include <sys/resource.h>
#endif

using namespace quorvane;
using quorvane::test::AppendBytes;
using quorvane::test::BotHarness;
using quorvane::test::ReadBytes;
using quorvane::test::WriteBytes;
using quorvane::testing::FakeGameServer;
using namespace quorvane::test;
using Strings = std::vector<std::string>;

namespace {

// Indices into the tab bar, in the bar's order: ClickTab clicks tabRect(tab) and the tests compare
// them with ts().currentIndex(), so kLog is the first tab (0) and kJournal the eighth (7).
enum Tab { kLog, kSetup, kBroadcast, kBadword, kCommands, kMisc, kModeration, kJournal };

// The folder of a running bot with every feature switched on and a few commands to edit.
void StartWithFeatures(BotHarness& h,
                       const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    // Two bad words; later tests rely on "heck" being one of them, since the reaction test chats
    // "what the heck", and on both lines surviving a failed start ("darn\r\nheck\r\n").
    WriteBytes(h.Path("badwords.txt"), "darn\r\nheck\r\n");
    // Three commands in this order, which several tests depend on: Down from !nextmap selects
    // !time, End selects !rules, removing !time leaves !nextmap and !rules, and the table's third
    // entry (index 2) is !rules with "Play fair".
    WriteBytes(h.Path("customcmd.txt"),
               "\"!nextmap\",\"Next map: %m\"\r\n\"!time\",\"It is %t\"\r\n\"!rules\",\"Play "
               "fair\"\r\n");
    // Three broadcast lines, later compared byte for byte with the list files after a failed start
    // and after a failed write.
    WriteBytes(h.Path("adverts.txt"), "A\r\nB\r\nC\r\n");
    // Settings every caller starts from. The extra pairs go after these, so a test that passes a
    // key listed here, such as game_pb, hands PrepareFolder that key twice with its own value
    // last.
    std::vector<std::pair<std::string, std::string>> pairs{
        {"chat_ads_enabled", "1"},
        {"chat_ads_interval", "30"},
        {"chat_swearbot_enabled", "1"},
        {"chat_swearbot_method", "0"},
        {"chat_customcommands_enabled", "1"},
        {"chat_startup_msg", "0"},
        {"game_pb", "1"},
    };
    pairs.insert(pairs.end(), extra.begin(), extra.end());
    // The files above are written first, so the start that follows reads them together with the
    // settings written here.
    h.PrepareFolder(pairs);
    h.bot.core.StartCore();
    QVERIFY(h.bot.switches.CoreActive);
}

// The program folder on a file system with no room left: a small tmpfs mounted over it where the
// test may mount one, or else a file size limit of one byte, under which a write that grows a file
// fails with EFBIG on any file system (the signal that would end the process ignored). Files the
// test writes before Fill() are there as usual; Fill() takes the last room.
class FullDisk {
  public:
    // Mounting needs the privilege to mount, so mounted_ is often false and Fill falls back to the
    // file size limit. A mount hides what the folder held before it, so the guard must exist
    // before the test writes its files; the full-disk test builds it before StartWithFeatures.
    explicit FullDisk(std::string folder) : folder_(std::move(folder)) {
#ifndef _WIN32
        mounted_ = mount("quorvane-test", folder_.c_str(), "tmpfs", 0, "size=64k") == 0;
#endif
    }
    // Undoes Fill in reverse: the soft limit goes back before SIGXFSZ regains its default action,
    // so no write in between can end the process. MNT_DETACH unmounts even while files on the
    // mount are still open.
    ~FullDisk() {
#ifndef _WIN32
        if (limited_) {
            setrlimit(RLIMIT_FSIZE, &saved_);
            std::signal(SIGXFSZ, SIG_DFL);
        }
        if (mounted_) {
            umount2(folder_.c_str(), MNT_DETACH);
        }
#endif
    }
    // Copies are deleted because each guard must undo its mount and its limit exactly once.
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // False where neither way is open to the test: it should skip.
    bool Fill() {
#ifndef _WIN32
        // On the mount, 4 KiB blocks are written until a write or flush fails, so the 64 KiB tmpfs
        // has no room left when Fill returns. If the filler cannot even be opened the loop ends at
        // once, and the folder is taken as full anyway.
        if (mounted_) {
            std::FILE* filler = std::fopen((folder_ + "/filler").c_str(), "wb");
            const std::string block(4096, 'x');
            while (filler != nullptr &&
                   std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
                   std::fflush(filler) == 0) {
            }
            if (filler != nullptr) {
                std::fclose(filler);
            }
            // The text the bot's report must end with; the full-disk test builds its expected ">
            // Could not write ...: " line from reason().
            reason_ = std::strerror(ENOSPC);
            return true;
        }
        // The limit in force is saved first so the destructor can restore it; without a saved
        // value Fill reports that neither way is open.
        if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) {
            return false;
        }
        // A write past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process;
        // ignored, the write fails with EFBIG instead and the bot can report it.
        std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit drops to one byte and the hard limit is kept, so raising the soft
        // limit again in the destructor is allowed without privilege. Any write that would take a
        // file past one byte then fails.
        rlimit one = saved_;
        one.rlim_cur = 1;
        // limited_ tells the destructor whether there is a limit to give back; a refused setrlimit
        // makes Fill return false and the test skip.
        limited_ = setrlimit(RLIMIT_FSIZE, &one) == 0;
        reason_ = std::strerror(EFBIG);
        return limited_;
#else
        // Neither a mount nor a file size limit exists here, so every full-disk row skips.
        return false;
#endif
    }

    // The system's words for the failure a write meets.
    const std::string& reason() const {
        // Empty until Fill succeeds; only the mount or the EFBIG path sets it.
        return reason_;
    }

  private:
    // The mount point, which is also the bot's program folder, so the filler and every file the
    // bot writes share the one small file system.
    std::string folder_;
    std::string reason_;
    // Set by the constructor; it decides both how Fill fills the folder and whether the destructor
    // unmounts.
    bool mounted_ = false;
    // Set only when Fill lowered the limit.
    bool limited_ = false;
#ifndef _WIN32
    // The limit as it was before Fill, restored whole by the destructor.
    rlimit saved_{};
#endif
};

// Clicks Apply and answers its question with `answer`.
void Apply(BotHarness& h, QMessageBox::StandardButton answer = QMessageBox::Ok) {
    // The click does not return until the restart question is answered. The answerer lives only
    // for the click, so its timer stops before the checks below and cannot answer a later dialog
    // of the test.
    std::vector<BoxSeen> seen;
    {
        ModalAnswerer answerer(Press(answer, &seen));
        QTest::mouseClick(&h.window.cmdApply(), Qt::LeftButton);
    }
    // Exactly one box, titled Restart: an input error box from a refused number field, or a second
    // question, fails here instead of passing unnoticed.
    QCOMPARE(seen.size(), std::size_t{1});
    QCOMPARE(seen[0].title, QString("Restart"));
}

// Each entry is a variable, a tab and its meaning; both help texts list the same entries in this
// order.
constexpr const char* kVariableLines[] = {
    "%n\tThe name of the player who used the command (without colours)",
    "%s\tThe name of the server",
    "%m\tThe name of the next map",
    "%g\tThe gametype that will be used on the next map",
    "%t\tThe current time",
    "%d\tThe current date",
    "%v\tThe running Quorvane version",
};

// Lines are joined with CRLF between them and none after the last: {"a", "", "b"} gives
// "a\r\n\r\nb". The full-disk test also uses it to print the status messages when its check fails.
std::string Joined(const Strings& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += (i == 0 ? "" : "\r\n") + lines[i];
    }
    return text;
}

// The exact text the command page's help box must show, compared byte for byte after converting
// the box's text to Latin-1.
std::string CommandHelp() {
    Strings lines{
        "Add a command in the list on the left and use the 'response' box to set what message "
        "Quorvane displays when players use the command. (Note that anyone can use the commands)",
        "",
        "You can also use special variables to place real-time stats into the response message. "
        "Currently the supported variables are as follows: "};
    // The variables follow the intro's last line directly, with no blank line between them.
    lines.insert(lines.end(), std::begin(kVariableLines), std::end(kVariableLines));
    lines.insert(lines.end(),
                 {"", "Post on the Quorvane forums if you'd like to make suggestions for others."});
    return Joined(lines);
}

// The broadcast help: unlike the command help, a line holding one blank stands between the intro
// and the variables, and one line of the intro is built from several literals joined with +.
std::string BroadcastHelp() {
    Strings lines{
        "This window configures broadcasts, which are messages that are displayed by console "
        "every x seconds (you can decide using the box on the right). ",
        "",
        std::string("You can use the first tick box to set whether the order of the messages is "
                    "random (note: you must have 5 or more messages) or whether ") +
            "Quorvane should use the order you specify in the box below. The second tickbox "
            "allows you to set whether broadcasts should start with the global chat prefix " +
            "(you can configure this on the Misc tab). The large box is where you enter the "
            "actual text for the broadcasts. Like with custom commands, you can use variables in "
            "broadcasts to display live information. " +
            "Currently the supported variables are as follows: ",
        " "};
    lines.insert(lines.end(), std::begin(kVariableLines), std::end(kVariableLines));
    lines.insert(lines.end(),
                 {"", "Post on the Quorvane forums if you'd like to make suggestions for others."});
    return Joined(lines);
}

// Run as a separate process by quitAnsweredYesEndsTheProgramAndSavesNothing: a running bot whose
// prefix was changed on the page, then Quit answered with Yes. Returning at all is a failure.
int QuitAnsweredYes() {
    // A whole bot of its own, since this runs in the child process; its temporary folder lands
    // where the parent's TMPDIR, TMP and TEMP point.
    BotHarness h;
    h.PrepareFolder();
    // The distinct exit codes 2, 3 and 4 tell the parent which step failed, since it prints the
    // child's output only when the exit code is not 0.
    if (!ShowActive(h)) {
        return 2;
    }
    // The bot is started after the window is shown and active, so the Quit click below reaches an
    // active window.
    h.bot.core.StartCore();
    if (!h.bot.switches.CoreActive) {
        return 3;
    }
    // The prefix is changed with setText and never applied; the parent checks that
    // chat_global_prefix never reaches settings.txt.
    h.window.miscPage().txtGlobalPrefix->setText("never applied");
    // The answerer must live across the click: Yes ends the process from inside the click, so the
    // return after it is reached only if quitting did not end it.
    ModalAnswerer yes(Press(QMessageBox::Yes));
    QTest::mouseClick(&h.window.cmdQuit(), Qt::LeftButton);
    return 4;
}

}  // namespace

// Each private slot is a test; a slot whose name ends in _data fills the rows that the slot of the
// same name without it runs once each.
class TestMainWindow : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Exactly one page is in view and enabled once a tab was clicked: the selected one at 360
    // twips from the left, the others far out of view.
    void clickingATabShowsItsPageAlone_data() {
        // The only column is the tab clicked last, as a Tab value.
        QTest::addColumn<int>("tab");
        QTest::newRow("the Log tab shows the status log alone") << int(kLog);
        QTest::newRow("the Setup tab shows the Setup page alone") << int(kSetup);
        QTest::newRow("the Broadcast tab shows its page alone") << int(kBroadcast);
        QTest::newRow("the Badword tab shows its page alone") << int(kBadword);
        QTest::newRow("the Ingame commands tab shows its page alone") << int(kCommands);
        QTest::newRow("the Misc tab shows its page alone") << int(kMisc);
        QTest::newRow("the Moderation tab shows its page alone") << int(kModeration);
        QTest::newRow("the Journal tab shows its page alone") << int(kJournal);
    }
    // Each row builds a fresh bot and window, so a tab selected in one row cannot carry over to
    // the next.
    void clickingATabShowsItsPageAlone() {
        QFETCH(int, tab);
        BotHarness h;
        QVERIFY(ShowActive(h));
        // Before any selection the Log page is in view and the others are out of view but enabled.
        for (int i = 0; i < FrmFrontend::kTabCount; ++i) {
            // At start the Log page sits at x 24 and every other page at TwipsToPixels(-20000),
            // far to the left of the window, yet all of them are enabled.
            QCOMPARE(h.window.pTabs(i).x(), i == kLog ? 24 : platform::TwipsToPixels(-20000));
            QVERIFY(h.window.pTabs(i).isEnabled());
        }
        // Clicking another tab first makes the selection really change, even for kLog, which is
        // already selected: for kBroadcast (2) the first click goes to kMisc (5), since the tabs
        // number at least eight.
        ClickTab(h, (tab + 3) % FrmFrontend::kTabCount);
        ClickTab(h, tab);
        QCOMPARE(h.window.ts().currentIndex(), tab);
        for (int i = 0; i < FrmFrontend::kTabCount; ++i) {
            const QWidget& page = h.window.pTabs(i);
            const bool selected = i == tab;
            // The selected page is at (24, 40) and the others keep y 40 at the far-left x; only
            // the selected page is both enabled and visible.
            QCOMPARE(page.pos(), QPoint(selected ? 24 : platform::TwipsToPixels(-20000), 40));
            QCOMPARE(page.isEnabled(), selected);
            QCOMPARE(page.isVisible(), selected);
        }
    }

    // Keys and modifiers are stored as ints because the rows hold plain values; the test converts
    // them back to Qt::Key and Qt::KeyboardModifiers.
    void ctrlTabStepsToTheNextTab_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("to");
        // Ctrl+Tab moves one tab to the right and wraps from Journal to Log; Ctrl+Shift+Tab leaves
        // the tab alone, whether it arrives as Key_Tab or as Key_Backtab.
        const int ctrl = Qt::ControlModifier;
        const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::newRow("Ctrl+Tab on Setup selects Broadcast settings")
            << int(kSetup) << int(Qt::Key_Tab) << ctrl << int(kBroadcast);
        QTest::newRow("Ctrl+Tab on Misc settings selects Moderation")
            << int(kMisc) << int(Qt::Key_Tab) << ctrl << int(kModeration);
        QTest::newRow("Ctrl+Tab on Journal selects Log")
            << int(kJournal) << int(Qt::Key_Tab) << ctrl << int(kLog);
        QTest::newRow("Ctrl+Shift+Tab on Misc settings does nothing")
            << int(kMisc) << int(Qt::Key_Tab) << ctrlShift << int(kMisc);
        QTest::newRow("Ctrl+Shift+Tab as the back-tab key does nothing either")
            << int(kMisc) << int(Qt::Key_Backtab) << ctrlShift << int(kMisc);
    }
    void ctrlTabStepsToTheNextTab() {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, to);
        BotHarness h;
        QVERIFY(ShowActive(h));
        ClickTab(h, from);
        // The key goes to the widget that has the focus after the tab click, as a real key press
        // would, and to the window itself when nothing has the focus.
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr ? target : &h.window, Qt::Key(key),
                        Qt::KeyboardModifiers(modifiers));
        QCOMPARE(h.window.ts().currentIndex(), to);
        // The page of the reached tab is moved into view at (24, 40) as well, not only the tab bar
        // changed.
        QCOMPARE(h.window.pTabs(to).pos(), QPoint(24, 40));
    }

    // The operator changes the prefix, ticks a box and types a poll interval, then applies: Cancel
    // leaves files, core and pages alone; OK writes the file and the restart shows what it wrote.
    void applyWritesThePagesOnlyWhenConfirmed_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("Cancel writes nothing and leaves the core running") << false;
        QTest::newRow("OK writes the settings, restarts and shows what was written") << true;
    }
    void applyWritesThePagesOnlyWhenConfirmed() {
        QFETCH(bool, confirm);
        BotHarness h;
        // chat_usetell starts at 0, so the one click on chkUseTell below ticks it.
        StartWithFeatures(h, {{"chat_usetell", "0"}});
        QVERIFY(ShowActive(h));
        // The four files are read whole, so a Cancel can be shown to leave each of them byte for
        // byte as before.
        const auto files = [&h] {
            Strings bytes;
            for (const char* name :
                 {"settings.txt", "adverts.txt", "badwords.txt", "customcmd.txt"}) {
                bytes.push_back(ReadBytes(h.Path(name)));
            }
            return bytes;
        };
        const Strings before = files();
        ClickTab(h, kMisc);
        TypeInto(h.window.miscPage().txtGlobalPrefix, "^2New^7 - ");
        ClickIndicator(h.window.miscPage().chkUseTell);
        QVERIFY(h.window.miscPage().chkUseTell->isChecked());
        ClickTab(h, kSetup);
        // The interval is typed in seconds; with OK it must reach the file as 3000 milliseconds
        // and the master timer as 3000.
        TypeInto(h.window.setupPage().txtLogPollInteval, "3");
        // The mark is the status log's position before Apply; MessagesSince returns only the
        // entries after it.
        const auto mark = h.Mark();

        Apply(h, confirm ? QMessageBox::Ok : QMessageBox::Cancel);

        // In both rows the core keeps running and the pages keep what was typed: Cancel touches
        // nothing, and after OK the restart refills the pages with the values just written.
        QVERIFY(h.bot.switches.CoreActive);
        QCOMPARE(h.window.miscPage().txtGlobalPrefix->text(), QString("^2New^7 - "));
        QVERIFY(h.window.miscPage().chkUseTell->isChecked());
        QCOMPARE(h.window.setupPage().txtLogPollInteval->text(), QString("3"));
        // Cancel leaves every file as it was and writes no entry to the status log.
        if (!confirm) {
            QCOMPARE(files(), before);
            QCOMPARE(h.MessagesSince(mark), Strings{});
            return;
        }
        const std::string after = ReadBytes(h.Path("settings.txt"));
        QVERIFY2(Holds(after, Line("chat_global_prefix", "^2New^7 - ")), after.c_str());
        QVERIFY(Holds(after, Line("chat_usetell", "1")));
        QVERIFY(Holds(after, Line("log_interval", "3000")));
        const Strings messages = h.MessagesSince(mark);
        // The restart logs the shutdown first and the load line last, so Apply really stopped and
        // restarted the core.
        QCOMPARE(messages.front(), std::string("Quorvane core shutting down..."));
        QCOMPARE(messages.back(), std::string("Quorvane core v0.4.0 loaded on Test Server"));
        // The restarted core uses what was written: the master timer takes log_interval in
        // milliseconds, and loaded holds the new prefix.
        QCOMPARE(h.bot.masterTimer.Interval(), 3000);
        QCOMPARE(h.bot.loaded.chat_global_prefix, std::string("^2New^7 - "));
    }

    // A new user's folder: no settings file, so the start fails and the pages show the keys'
    // defaults. Pointing the Setup page at the log and the server and applying saves what was
    // typed into a new settings.txt, and the bot then runs.
    void firstApplyWithoutSettingsSavesWhatWasTypedAndStarts() {
        // Without PrepareFolder the folder has no settings.txt, so the start fails and the pages
        // show the keys' defaults.
        BotHarness h;
        // An empty log file, so the log path typed below names a file that exists.
        WriteBytes(h.Path("games_mp.log"), "");
        h.bot.core.StartCore();
        QVERIFY(!h.bot.switches.CoreActive);
        QVERIFY(ShowActive(h));
        ClickTab(h, kSetup);
        TypeInto(h.window.setupPage().txtLogPath, QString::fromStdString(h.Path("games_mp.log")));
        TypeInto(h.window.setupPage().txtServerAddress, QString::fromStdString(h.server.host()));
        TypeInto(h.window.setupPage().txtServerPort, QString::number(h.server.port()));
        const auto mark = h.Mark();

        Apply(h);

        // The new file holds exactly the three typed keys, in this order and nothing else:
        // defaults the admin left alone are not written.
        QCOMPARE(ReadBytes(h.Path("settings.txt")),
                 Line("cod_logfile", h.Path("games_mp.log")) +
                     Line("cod_serverip", h.server.host()) +
                     Line("cod_serverport", std::to_string(h.server.port())));
        // Apply stops before it starts; with the core already stopped, that is the first entry
        // after the mark.
        QCOMPARE(h.MessagesSince(mark).front(), std::string("> Quorvane is already stopped"));
        QVERIFY(h.bot.switches.CoreActive);
        QVERIFY(!h.bot.switches.FatalError);
    }

    // The interval is shown in seconds with a point and stored in milliseconds; a page that was
    // not touched stores what it was filled with.
    void pollIntervalIsShownInSecondsAndStoredInMilliseconds() {
        BotHarness h;
        StartWithFeatures(h, {{"log_interval", "2500"}});
        // log_interval 2500 milliseconds is shown as 2.5 seconds, with a point.
        QCOMPARE(h.window.setupPage().txtLogPollInteval->text(), QString("2.5"));
        QVERIFY(ShowActive(h));
        // The page is applied untouched: the file keeps 2500 rather than a value rounded through
        // the seconds shown.
        Apply(h);
        QVERIFY(Holds(ReadBytes(h.Path("settings.txt")), Line("log_interval", "2500")));
        QCOMPARE(h.bot.masterTimer.Interval(), 2500);
        QCOMPARE(h.window.setupPage().txtLogPollInteval->text(), QString("2.5"));
    }

    void broadcastBoxRoundTrip_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("endWithLineBreak");
        QTest::addColumn<QByteArray>("written");
        // An empty middle line is not shown in the box, but an untouched box writes the file back
        // with that line still in place.
        QTest::newRow("an empty middle line is not shown; the file stays while the box is")
            << QByteArray("first\r\n\r\nthird\r\n") << QString("first\nthird") << false
            << QByteArray("first\r\n\r\nthird\r\n");
        // A line break typed at the end of the box gives the file an extra empty last line, and
        // after the restart the box shows the lines without that trailing break.
        QTest::newRow("a box ending in a line break gives the file an empty last line")
            << QByteArray("first\r\nsecond\r\n") << QString("first\nsecond") << true
            << QByteArray("first\r\nsecond\r\n\r\n");
    }
    void broadcastBoxRoundTrip() {
        QFETCH(QByteArray, file);
        QFETCH(QString, shown);
        QFETCH(bool, endWithLineBreak);
        QFETCH(QByteArray, written);
        BotHarness h;
        StartWithFeatures(h);
        // adverts.txt is replaced after the first start, so a stop and a new start are needed for
        // the box to be filled from the new file.
        WriteBytes(h.Path("adverts.txt"), file.toStdString());
        h.bot.core.StopCore();
        h.bot.core.StartCore();
        QPlainTextEdit* box = h.window.broadcastPage().txtBroadcasts;
        QCOMPARE(box->toPlainText(), shown);
        QVERIFY(ShowActive(h));
        if (endWithLineBreak) {
            ClickTab(h, kBroadcast);
            // A plain text edit takes mouse clicks on its viewport; the click gives it the focus
            // before Ctrl+End and Return.
            QTest::mouseClick(box->viewport(), Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(box->toPlainText(), shown + "\n");
        }
        Apply(h);
        // The file is compared as bytes, so line ends and the empty lines are checked exactly.
        QCOMPARE(QByteArray::fromStdString(ReadBytes(h.Path("adverts.txt"))), written);
        QCOMPARE(box->toPlainText(), shown);
    }

    // The three number fields are checked when the focus leaves them, by Tab or by a click into
    // another field: one to three digits pass as typed; anything else is refused with the field's
    // own message and the field gets its reset value.
    void numberFieldsAreCheckedWhenLeft_data() {
        // field is an object name looked up in the whole window; leaveByClick chooses between a
        // click into another field and Tab; an empty message means no box may appear.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("leaveByClick");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("result");
        const QString broadcast =
            "The broadcast delay you entered is invalid. Digits only (3 digit maximum).";
        const QString command =
            "The command delay you entered is invalid. Digits only (3 digit maximum).";
        const QString poll =
            "The log poll interval you entered is invalid. Digits only (3 digit maximum).";
        // The rows alternate between leaving by Tab and by click. A refused value gets its field's
        // reset value: 120 for the broadcast delay, 10 for the command delay and 5 for the poll
        // interval.
        QTest::newRow("999 passes in the broadcast delay") << "txtBroadcastDelay"
                                                           << "999" << false << QString() << "999";
        QTest::newRow("0 passes in the command delay") << "txtCommandDelay"
                                                       << "0" << true << QString() << "0";
        // Leading zeros pass and stay as typed: "007" is not rewritten as "7".
        QTest::newRow("007 passes in the poll interval and stays as typed")
            << "txtLogPollInteval"
            << "007" << false << QString() << "007";
        QTest::newRow("an empty broadcast delay fails and gets its previous 120 back")
            << "txtBroadcastDelay"
            << "" << true << broadcast << "120";
        QTest::newRow("1000 in the command delay fails and becomes 10")
            << "txtCommandDelay"
            << "1000" << false << command << "10";
        QTest::newRow("-5 in the poll interval fails and becomes 5") << "txtLogPollInteval"
                                                                     << "-5" << true << poll << "5";
        QTest::newRow("1.5 in the broadcast delay fails and gets its previous 120 back")
            << "txtBroadcastDelay"
            << "1.5" << false << broadcast << "120";
        QTest::newRow("12a in the command delay fails and becomes 10")
            << "txtCommandDelay"
            << "12a" << true << command << "10";
        QTest::newRow("12 after a blank in the poll interval fails and becomes 5")
            << "txtLogPollInteval"
            << " 12" << false << poll << "5";
        // 2.5 passes in the poll interval even though it is not all digits, because the page
        // itself shows the interval in seconds with a point.
        QTest::newRow("2.5 passes in the poll interval, as it is shown")
            << "txtLogPollInteval"
            << "2.5" << false << QString() << "2.5";
    }
    void numberFieldsAreCheckedWhenLeft() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, leaveByClick);
        QFETCH(QString, message);
        QFETCH(QString, result);
        BotHarness h;
        QVERIFY(ShowActive(h));
        // Each field with a field of the same page to click into.
        struct Place {
            int tab;
            QLineEdit* other;
        };
        // The broadcast page has no second line field here, so its click goes into the broadcast
        // text box instead, marked by the null pointer.
        const Place place = field == "txtBroadcastDelay" ? Place{kBroadcast, nullptr}
                            : field == "txtCommandDelay"
                                ? Place{kCommands, h.window.commandsPage().txtResponse}
                                : Place{kSetup, h.window.setupPage().txtServerAddress};
        // The field is found by object name anywhere in the window, so a renamed field fails here
        // rather than at a later check.
        auto* edit = h.window.findChild<QLineEdit*>(field);
        QVERIFY(edit != nullptr);
        ClickTab(h, place.tab);
        // The pages show the settings' defaults, broadcasts off: their group is greyed out.
        if (place.tab == kBroadcast) {
            ClickIndicator(h.window.broadcastPage().chkBroadcasts);
        }
        TypeInto(edit, typed);
        // The check runs when the focus leaves the field, so the focus must be in it before
        // leaving.
        QCOMPARE(QApplication::focusWidget(), edit);

        std::vector<BoxSeen> seen;
        {
            // Any box raised by the check is answered with OK and recorded while the focus leaves
            // the field.
            ModalAnswerer answerer(Press(QMessageBox::Ok, &seen));
            if (leaveByClick && place.other != nullptr) {
                QTest::mouseClick(place.other, Qt::LeftButton);
                // After a click the focus must be in the clicked field, so that it is the focus
                // change that triggered the check.
                QCOMPARE(h.window.focusWidget(), place.other);
            } else if (leaveByClick) {
                QTest::mouseClick(h.window.broadcastPage().txtBroadcasts->viewport(),
                                  Qt::LeftButton);
                QCOMPARE(h.window.focusWidget(), h.window.broadcastPage().txtBroadcasts);
            } else {
                // Tab must take the focus out of the field, or no check would run.
                QTest::keyClick(edit, Qt::Key_Tab);
                QVERIFY(h.window.focusWidget() != edit);
            }
            // Back in the window, the focus stays where the operator put it: no second check.
            QVERIFY(Reactivate(h));
        }
        // The field holds the typed text when it passed, and its reset value when it was refused.
        QCOMPARE(edit->text(), result);
        if (message.isEmpty()) {
            QCOMPARE(seen.size(), std::size_t{0});
            return;
        }
        // A refusal shows exactly one warning box titled "Input error" with the field's own
        // message and just an OK button.
        QCOMPARE(seen.size(), std::size_t{1});
        QCOMPARE(seen[0].title, QString("Input error"));
        QCOMPARE(seen[0].text, message);
        QCOMPARE(seen[0].icon, QMessageBox::Warning);
        QCOMPARE(seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    // Unticking a master box greys exactly its group; labels, frames and the other controls of
    // the page stay enabled, nothing's content changes, and ticking it again enables the group.
    void masterBoxesGreyTheirGroup_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("master");
        QTest::addColumn<QStringList>("group");
        // Each row names a master box and every control it greys; all of them must exist on the
        // page, be enabled at first and start with the master ticked.
        QTest::newRow("unticking chkCommands greys the list, response, delay and four buttons")
            << int(kCommands) << "chkCommands"
            << QStringList{"lstCommands",   "txtResponse",      "txtCommandDelay",
                           "cmdCommandAdd", "cmdCommandRemove", "cmdCommandUpdate",
                           "cmdCommandHelp"};
        QTest::newRow("unticking chkBadwordDetect greys the reaction, list, boxes and message")
            << int(kBadword) << "chkBadwordDetect"
            << QStringList{"optBadwordMethod0", "optBadwordMethod1", "txtBadwords",
                           "chkBadNameKick",    "chkPriv",           "txtBadwordMsg"};
        QTest::newRow("unticking chkBroadcasts greys the broadcast controls and their help")
            << int(kBroadcast) << "chkBroadcasts"
            << QStringList{"txtBroadcastDelay", "txtBroadcasts", "chkUseRandomOrder",
                           "chkUseGlobalPrefix", "cmdBcastHelp"};
        QTest::newRow("unticking chkUsePBKick greys the kick length")
            << int(kMisc) << "chkUsePBKick" << QStringList{"txtPBKickLength"};
    }
    void masterBoxesGreyTheirGroup() {
        QFETCH(int, tab);
        QFETCH(QString, master);
        QFETCH(QStringList, group);
        BotHarness h;
        StartWithFeatures(h);
        QVERIFY(ShowActive(h));
        ClickTab(h, tab);
        QWidget& page = h.window.pTabs(tab);
        auto* box = page.findChild<QCheckBox*>(master);
        // The master must start ticked, so the first click unticks it and greys its group.
        QVERIFY(box != nullptr && box->isChecked());
        QList<QWidget*> members;
        for (const QString& name : group) {
            auto* member = page.findChild<QWidget*>(name);
            QVERIFY2(member != nullptr, qPrintable(name));
            QVERIFY2(member->isEnabled(), qPrintable(name));
            members << member;
        }
        // Every named control that is neither the master nor in its group, and every label and
        // frame.
        QList<QWidget*> others;
        // The controls that must stay enabled: any named widget other than the master and its
        // group, leaving out names starting with "qt_", plus every label and group box, named or
        // not.
        for (QWidget* w : page.findChildren<QWidget*>()) {
            const bool named = !w->objectName().isEmpty() && !w->objectName().startsWith("qt_");
            if (w != box && !members.contains(w) &&
                (named || qobject_cast<QLabel*>(w) || qobject_cast<QGroupBox*>(w))) {
                others << w;
            }
        }
        // A member's content is its text, its checked state or its listed items; other widget
        // kinds add nothing. The list is compared before and after, so greying changes no content.
        const auto contents = [&] {
            QStringList texts;
            for (QWidget* w : members) {
                if (auto* line = qobject_cast<QLineEdit*>(w)) {
                    texts << line->text();
                } else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
                    texts << text->toPlainText();
                } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                    texts << QString::number(button->isChecked());
                } else if (auto* list = qobject_cast<QListWidget*>(w)) {
                    texts << Listed(list);
                }
            }
            return texts;
        };
        const QStringList before = contents();

        // Unticking must grey every member and no other control.
        ClickIndicator(box);
        QVERIFY(!box->isChecked());
        for (QWidget* w : members) {
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        }
        for (QWidget* w : others) {
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName() + w->metaObject()->className()));
        }
        QCOMPARE(contents(), before);

        // Ticking again enables every member, with the contents still unchanged.
        ClickIndicator(box);
        for (QWidget* w : members) {
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        }
        QCOMPARE(contents(), before);
    }

    // "Warn the player" takes effect on the next chat line, without Apply; the file keeps kick.
    void reactionButtonsTakeEffectAtOnce() {
        BotHarness h;
        // game_pb 0 is appended after the base game_pb 1.
        StartWithFeatures(h, {{"game_pb", "0"}});
        // chat_swearbot_method 0 is the first reaction button, ticked at the start.
        QVERIFY(h.window.badwordPage().optBadwordMethod[0]->isChecked());
        QVERIFY(ShowActive(h));
        ClickTab(h, kBadword);
        // The second button is clicked with no Apply; the next chat line must already get the
        // warning.
        ClickIndicator(h.window.badwordPage().optBadwordMethod[1]);
        QVERIFY(h.window.badwordPage().optBadwordMethod[1]->isChecked());

        // Commands already sent are skipped, so only what this one tick sends is counted.
        const std::size_t mark = h.Commands().size();
        // A say line with "heck", one of the bad words, appended to the log the bot reads.
        AppendBytes(h.Path("games_mp.log"), " 12:01 say;0;5;Rude;\x15what the heck\n");
        // One tick of the master timer, run by hand, reads the new log line.
        h.bot.masterTimer.Tick();
        const Strings all = h.Commands();
        const Strings sent(all.begin() + static_cast<std::ptrdiff_t>(mark), all.end());
        QCOMPARE(sent.size(), std::size_t{1});
        // Exactly one command, a tell to client 5, the number the say line carries after say;0;,
        // with the warning naming the player.
        QVERIFY2(sent[0].starts_with("tell 5 ") &&
                     Holds(sent[0], "^1Rude^1, do not use bad language on this server!"),
                 sent[0].c_str());
        // The file still holds method 0: the click changed only the running bot.
        QVERIFY(Holds(ReadBytes(h.Path("settings.txt")), Line("chat_swearbot_method", "0")));
    }

    void addAsksForTheName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("cancel");
        // One name accepted with OK, one typed and then cancelled, and one empty name accepted:
        // only the first adds anything.
        QTest::newRow("a name answered with OK is listed, selected and gets a response box")
            << "!nextmap" << false;
        QTest::newRow("Cancel adds nothing") << "!never" << true;
        QTest::newRow("an empty name adds nothing") << "" << false;
    }
    void addAsksForTheName() {
        QFETCH(QString, typed);
        QFETCH(bool, cancel);
        BotHarness h;
        StartWithFeatures(h);
        QVERIFY(ShowActive(h));
        ClickTab(h, kCommands);
        CommandsPage& page = h.window.commandsPage();
        // The response field holds text before Add, so the test sees whether Add cleared it.
        TypeInto(page.txtResponse, "left over");
        const QStringList before = Listed(page.lstCommands);
        const std::size_t tableBefore = h.bot.customCommands.CommandTable().size();
        const std::string file = ReadBytes(h.Path("customcmd.txt"));

        QString title;
        QString label;
        {
            // Dialogs other than the input dialog are rejected. The name field must start empty;
            // the name is typed, then Cancel is clicked or Return pressed.
            ModalAnswerer answerer([&](QWidget* modal) {
                auto* dialog = qobject_cast<QInputDialog*>(modal);
                if (dialog == nullptr) {
                    static_cast<QDialog*>(modal)->reject();
                    return;
                }
                title = dialog->windowTitle();
                label = dialog->labelText();
                auto* edit = dialog->findChild<QLineEdit*>();
                QCOMPARE(edit->text(), QString());
                QTest::keyClicks(edit, typed);
                if (cancel) {
                    QTest::mouseClick(
                        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                        Qt::LeftButton);
                } else {
                    QTest::keyClick(edit, Qt::Key_Return);
                }
            });
            QTest::mouseClick(page.cmdCommandAdd, Qt::LeftButton);
            // Exactly one dialog appeared for one click on Add.
            QCOMPARE(answerer.count(), 1);
        }
        QCOMPARE(title, QString("Add command"));
        QCOMPARE(label, QString("Enter command name (this will be the text that players have to "
                                "write, e.g. !nextmap)"));
        // In every row the file is unchanged: Add alone never writes customcmd.txt.
        QCOMPARE(ReadBytes(h.Path("customcmd.txt")), file);
        // Cancel and an empty name leave list, table and response field as they were.
        if (cancel || typed.isEmpty()) {
            QCOMPARE(Listed(page.lstCommands), before);
            QCOMPARE(h.bot.customCommands.CommandTable().size(), tableBefore);
            QCOMPARE(page.txtResponse->text(), QString("left over"));
            return;
        }
        // The new name goes at the end of the list and is the only one selected; the response
        // field is cleared and takes the focus, checked once the window is active again.
        QCOMPARE(Listed(page.lstCommands), QStringList(before) << typed);
        QCOMPARE(page.lstCommands->selectedItems().size(), 1);
        QCOMPARE(page.lstCommands->selectedItems().front()->text(), typed);
        QCOMPARE(page.txtResponse->text(), QString());
        QVERIFY(Reactivate(h));
        QCOMPARE(QApplication::focusWidget(), page.txtResponse);
        const auto& table = h.bot.customCommands.CommandTable();
        // The table grows by one, and the new name lands just before its last entry, whose command
        // is empty.
        QCOMPARE(table.size(), tableBefore + 1);
        QCOMPARE(table[table.size() - 2].command, typed.toStdString());
        QVERIFY(table.back().command.empty());
    }

    // Added with a typed response and saved: the file holds the new pair at once, the list keeps
    // its selection.
    void saveWritesTheSelectedCommandsResponse() {
        BotHarness h;
        StartWithFeatures(h);
        QVERIFY(ShowActive(h));
        ClickTab(h, kCommands);
        CommandsPage& page = h.window.commandsPage();
        {
            // The answerer names the command and accepts any dialog, so the add goes through
            // without typing into the dialog.
            ModalAnswerer answerer([](QWidget* modal) {
                auto* dialog = qobject_cast<QInputDialog*>(modal);
                if (dialog != nullptr) {
                    dialog->setTextValue("!admin");
                }
                static_cast<QDialog*>(modal)->accept();
            });
            QTest::mouseClick(page.cmdCommandAdd, Qt::LeftButton);
        }
        // The focus check needs the window active again, and the offscreen platform does not
        // return it by itself.
        QVERIFY(Reactivate(h));
        QCOMPARE(QApplication::focusWidget(), page.txtResponse);
        QTest::keyClicks(page.txtResponse, "Ask Bob");
        // Save writes the whole file at once, the new pair after the three commands read at the
        // start.
        QTest::mouseClick(page.cmdCommandUpdate, Qt::LeftButton);
        QCOMPARE(ReadBytes(h.Path("customcmd.txt")),
                 std::string("\"!nextmap\",\"Next map: %m\"\r\n\"!time\",\"It is %t\"\r\n"
                             "\"!rules\",\"Play fair\"\r\n\"!admin\",\"Ask Bob\"\r\n"));
        // Save leaves the selection on the command it saved.
        QCOMPARE(page.lstCommands->selectedItems().front()->text(), QString("!admin"));

        // A click on a listed name shows its response; Save changes it in the file.
        ClickListItem(page.lstCommands, "!time");
        QCOMPARE(page.txtResponse->text(), QString("It is %t"));
        TypeInto(page.txtResponse, "Time: %t");
        QTest::mouseClick(page.cmdCommandUpdate, Qt::LeftButton);
        QVERIFY(Holds(ReadBytes(h.Path("customcmd.txt")), Line("!time", "Time: %t")));
    }

    void removeDropsTheSelectedCommand_data() {
        QTest::addColumn<bool>("addFirst");
        QTest::newRow("the removed command leaves the file and the list") << false;
        QTest::newRow("a command added but not saved disappears with it") << true;
    }
    void removeDropsTheSelectedCommand() {
        QFETCH(bool, addFirst);
        BotHarness h;
        StartWithFeatures(h);
        QVERIFY(ShowActive(h));
        ClickTab(h, kCommands);
        CommandsPage& page = h.window.commandsPage();
        // In the second row a command is added but never saved, so Remove must drop it along with
        // the selected one.
        if (addFirst) {
            ModalAnswerer answerer([](QWidget* modal) {
                if (auto* dialog = qobject_cast<QInputDialog*>(modal)) {
                    dialog->setTextValue("!unsaved");
                }
                static_cast<QDialog*>(modal)->accept();
            });
            QTest::mouseClick(page.cmdCommandAdd, Qt::LeftButton);
            QCOMPARE(Listed(page.lstCommands).back(), QString("!unsaved"));
        }
        ClickListItem(page.lstCommands, "!time");
        QCOMPARE(page.txtResponse->text(), QString("It is %t"));
        {
            // Remove asks before it removes; Yes answers, and exactly one box must appear.
            ModalAnswerer yes(Press(QMessageBox::Yes));
            QTest::mouseClick(page.cmdCommandRemove, Qt::LeftButton);
            QCOMPARE(yes.count(), 1);
        }

        // !time leaves the file. !unsaved never reaches it in either row, since Add writes
        // nothing.
        QCOMPARE(ReadBytes(h.Path("customcmd.txt")),
                 std::string("\"!nextmap\",\"Next map: %m\"\r\n\"!rules\",\"Play fair\"\r\n"));
        // In the second row the list loses !unsaved as well as !time.
        QCOMPARE(Listed(page.lstCommands), (QStringList{"!nextmap", "!rules"}));
        QVERIFY(page.lstCommands->selectedItems().isEmpty());
        // The response field keeps the removed command's response, and nothing stays selected.
        QCOMPARE(page.txtResponse->text(), QString("It is %t"));
        // Three entries remain in both rows, whether or not a command was added first.
        QCOMPARE(h.bot.customCommands.CommandTable().size(), std::size_t{3});
    }

    // Right after the list was filled nothing is selected: the buttons leave table and file alone.
    void saveAndRemoveWithoutSelectionChangeNothing_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("Save with no name selected changes nothing") << "cmdCommandUpdate";
        QTest::newRow("Remove with no name selected changes nothing") << "cmdCommandRemove";
    }
    void saveAndRemoveWithoutSelectionChangeNothing() {
        QFETCH(QString, button);
        BotHarness h;
        StartWithFeatures(h);
        QVERIFY(ShowActive(h));
        ClickTab(h, kCommands);
        // Filling the list selects nothing, which is the state this test needs.
        CommandsPage& page = h.window.commandsPage();
        QVERIFY(page.lstCommands->selectedItems().isEmpty());
        TypeInto(page.txtResponse, "stray text");
        const std::string file = ReadBytes(h.Path("customcmd.txt"));
        const QStringList listed = Listed(page.lstCommands);
        // auto without & copies the table, so later changes cannot alter this snapshot.
        const auto table = h.bot.customCommands.CommandTable();
        const auto mark = h.Mark();
        // The button is found by its object name on the page.
        QTest::mouseClick(page.findChild<QPushButton*>(button), Qt::LeftButton);
        QCOMPARE(ReadBytes(h.Path("customcmd.txt")), file);
        QCOMPARE(Listed(page.lstCommands), listed);
        QCOMPARE(h.bot.customCommands.CommandTable().size(), table.size());
        // Every response is compared, so the stray text reached no entry; there must also be no
        // status log entry.
        for (std::size_t i = 0; i < table.size(); ++i) {
            QCOMPARE(h.bot.customCommands.CommandTable()[i].response, table[i].response);
        }
        QCOMPARE(page.txtResponse->text(), QString("stray text"));
        QCOMPARE(h.MessagesSince(mark), Strings{});
    }

    // Before any settings were loaded the editor writes the program folder's command file.
    void saveBeforeAnyStartWritesTheProgramFoldersFile() {
        // No settings have ever been loaded, so the start fails; the editor must still write the
        // command file in the program folder.
        BotHarness h;
        h.bot.core.StartCore();
        QVERIFY(!h.bot.switches.CoreActive);
        QVERIFY(ShowActive(h));
        ClickTab(h, kCommands);
        CommandsPage& page = h.window.commandsPage();
        {
            ModalAnswerer answerer([](QWidget* modal) {
                if (auto* dialog = qobject_cast<QInputDialog*>(modal)) {
                    dialog->setTextValue("!first");
                }
                static_cast<QDialog*>(modal)->accept();
            });
            QTest::mouseClick(page.cmdCommandAdd, Qt::LeftButton);
        }
        QTest::keyClicks(page.txtResponse, "Hello");
        QTest::mouseClick(page.cmdCommandUpdate, Qt::LeftButton);
        // The file holds just the one new pair.
        QCOMPARE(ReadBytes(h.Path("customcmd.txt")), Line("!first", "Hello"));
    }

    // A command file that cannot be written is reported in the status log; the table keeps the
    // change for the next Save, Remove or Apply.
    void aFailedWriteOfTheCommandFileIsReported_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("Save that cannot write the file reports it") << "cmdCommandUpdate";
        QTest::newRow("Remove that cannot write the file reports it") << "cmdCommandRemove";
    }
    void aFailedWriteOfTheCommandFileIsReported() {
        QFETCH(QString, button);
        BotHarness h;
        // The command file sits in a subfolder, named by chat_customcommandsfile, so the folder
        // can be removed after the start.
        std::filesystem::create_directory(h.Path("lists"));
        const std::string commandFile = h.Path("lists/customcmd.txt");
        WriteBytes(commandFile, Line("!time", "It is %t"));
        StartWithFeatures(h, {{"chat_customcommandsfile", commandFile}});
        QVERIFY(ShowActive(h));
        // With its folder gone the command file cannot be written again.
        std::filesystem::remove_all(h.Path("lists"));
        ClickTab(h, kCommands);
        CommandsPage& page = h.window.commandsPage();
        ClickListItem(page.lstCommands, "!time");
        TypeInto(page.txtResponse, "Time: %t");
        const auto mark = h.Mark();
        {
            // Yes answers Remove's question; for Save the answerer answers whatever box appears,
            // if any.
            ModalAnswerer yes(Press(QMessageBox::Yes));
            QTest::mouseClick(page.findChild<QPushButton*>(button), Qt::LeftButton);
        }
        // Its folder is gone: the file changed on disk since it was read.
        const Strings messages = h.MessagesSince(mark);
        // Exactly one entry, reporting that the file changed on disk since it was read.
        QCOMPARE(messages.size(), std::size_t{1});
        QVERIFY2(messages[0].starts_with("> customcmd.txt: changed on disk since it was read"),
                 messages[0].c_str());
        // The write did not create the file again, nor its folder.
        QVERIFY(!std::filesystem::exists(commandFile));
    }

    void helpButtonsShowTheirText_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("the command page's help")
            << int(kCommands) << "cmdCommandHelp" << QByteArray::fromStdString(CommandHelp());
        QTest::newRow("the broadcast page's help, with a line holding one blank")
            << int(kBroadcast) << "cmdBcastHelp" << QByteArray::fromStdString(BroadcastHelp());
    }
    void helpButtonsShowTheirText() {
        QFETCH(int, tab);
        QFETCH(QString, button);
        QFETCH(QByteArray, text);
        BotHarness h;
        StartWithFeatures(h);
        QVERIFY(ShowActive(h));
        ClickTab(h, tab);
        std::vector<BoxSeen> seen;
        {
            ModalAnswerer answerer(Press(QMessageBox::Ok, &seen));
            // The help button is looked up by name on the page of its tab.
            QTest::mouseClick(h.window.pTabs(tab).findChild<QPushButton*>(button), Qt::LeftButton);
        }
        QCOMPARE(seen.size(), std::size_t{1});
        // Both help buttons show the same title, an Information icon and only an OK button.
        QCOMPARE(seen[0].title, QString("Quorvane command response help"));
        QCOMPARE(seen[0].text.toLatin1(), text);
        QCOMPARE(seen[0].icon, QMessageBox::Information);
        QCOMPARE(seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void browseChoosesTheLogFile_data() {
        QTest::addColumn<bool>("choose");
        QTest::newRow("Cancel keeps the log path") << false;
        QTest::newRow("an existing .log file chosen becomes the log path") << true;
    }
    void browseChoosesTheLogFile() {
        QFETCH(bool, choose);
        BotHarness h;
        // The file exists, since the dialog only accepts an existing file.
        const std::string chosen = h.Path("server2.log");
        WriteBytes(chosen, "");
        QVERIFY(ShowActive(h));
        ClickTab(h, kSetup);
        QLineEdit* path = h.window.setupPage().txtLogPath;
        const QString before = path->text();
        QString name;
        QString title;
        QStringList filters;
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        {
            // The answerer records the dialog's name, title, filters and mode, then cancels or
            // types the path and presses Return; if the dialog is still open after Return, it is
            // accepted by hand.
            ModalAnswerer answerer([&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                if (dialog == nullptr) {
                    static_cast<QDialog*>(modal)->reject();
                    return;
                }
                name = dialog->objectName();
                title = dialog->windowTitle();
                filters = dialog->nameFilters();
                mode = dialog->fileMode();
                if (!choose) {
                    dialog->reject();
                    return;
                }
                auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
                QTest::keyClicks(edit, QString::fromStdString(chosen));
                QTest::keyClick(edit, Qt::Key_Return);
                if (dialog->isVisible()) {
                    static_cast<QDialog*>(dialog)->accept();
                }
            });
            QTest::mouseClick(h.window.setupPage().cmdBrowse, Qt::LeftButton);
            // One click on Browse opened exactly one dialog.
            QCOMPARE(answerer.count(), 1);
        }
        QCOMPARE(name, QString("openFileDialog"));
        QCOMPARE(title, QString("Select the log file"));
        QCOMPARE(filters, QStringList{"Log files (*.log)"});
        QCOMPARE(mode, QFileDialog::ExistingFile);
        // The chosen path replaces the field's text; Cancel leaves the text as it was.
        QCOMPARE(path->text(), choose ? QString::fromStdString(chosen) : before);
    }

    // No keeps the window open and the bot running, from the Quit button and from the close box.
    void quitAnsweredNoKeepsTheBotRunning_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("the Quit button answered No") << false;
        QTest::newRow("the close box answered No") << true;
    }
    void quitAnsweredNoKeepsTheBotRunning() {
        QFETCH(bool, closeBox);
        BotHarness h;
        StartWithFeatures(h);
        QVERIFY(ShowActive(h));
        const auto mark = h.Mark();
        std::vector<BoxSeen> seen;
        {
            ModalAnswerer answerer(Press(QMessageBox::No, &seen));
            if (closeBox) {
                // close() returns false when the close event was ignored, so No must keep the
                // window open.
                QVERIFY(!h.window.close());
            } else {
                QTest::mouseClick(&h.window.cmdQuit(), Qt::LeftButton);
            }
        }
        QCOMPARE(seen.size(), std::size_t{1});
        QCOMPARE(seen[0].title, QString("Quit"));
        // The question as shown, with CRLF between its two lines, a Question icon and Yes and No
        // buttons.
        QCOMPARE(seen[0].text, QString("Quit Quorvane?\r\n(Note: any changed settings will not be "
                                       "saved until you press Apply)"));
        QCOMPARE(seen[0].icon, QMessageBox::Question);
        QCOMPARE(seen[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QVERIFY(h.window.isVisible());
        QVERIFY(h.bot.switches.CoreActive);
        // The master timer keeps running, and the refused quit writes nothing to the status log.
        QVERIFY(h.bot.masterTimer.Enabled());
        QCOMPARE(h.MessagesSince(mark), Strings{});
    }

    // Yes ends the process at once, so it runs in a child: "Exiting..." is its last entry, it
    // ends normally, and the change on the page never reaches the settings file.
    void quitAnsweredYesEndsTheProgramAndSavesNothing() {
        QTemporaryDir temp;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // All three variables point into temp, so the child's temporary program folder lands there
        // and can be found after it ends.
        for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
            env.insert(name, temp.path());
        }
        child.setProcessEnvironment(env);
        // The same test executable, run with the one argument that makes main call QuitAnsweredYes
        // instead of the tests.
        child.start(QCoreApplication::applicationFilePath(), {"--quit-answered-yes"});
        // The child gets 20 seconds to end; waiting longer counts as a failure.
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        const QByteArray out = child.readAllStandardOutput();
        // Exit code 0 means the quit ended the process itself; 2, 3 and 4 come from
        // QuitAnsweredYes returning, and the output is printed on failure.
        QVERIFY2(child.exitCode() == 0, out + child.readAllStandardError());
        // The status entries reach standard output; the check needs only the end of the last line.
        QVERIFY2(out.endsWith("] Exiting...\n"), out);
        // The child's program folder is the one temporary folder it made that holds settings.txt.
        const QStringList folders = QDir(temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QStringList programFolders;
        for (const QString& folder : folders) {
            if (QFile::exists(QDir(temp.path()).filePath(folder + "/settings.txt"))) {
                programFolders << QDir(temp.path()).filePath(folder);
            }
        }
        // Exactly one folder holding settings.txt, so it is the child's program folder.
        QCOMPARE(programFolders.size(), 1);
        const std::string settings = ReadBytes((programFolders[0] + "/settings.txt").toStdString());
        // The file is the one the child prepared, and the prefix typed on its page never reached
        // it.
        QVERIFY(Holds(settings, "cod_logfile"));
        QVERIFY2(!Holds(settings, "chat_global_prefix"), settings.c_str());
    }

    // A start that fails before the pages are filled leaves on them what the settings held for
    // it, so that correcting the port and applying keeps every other setting and both lists.
    void applyAfterAFailedStartKeepsEverythingElse_data() {
        QTest::addColumn<bool>("failedByApply");
        QTest::newRow("a restart by Apply that found no server") << true;
        QTest::newRow("a first start that found no server") << false;
    }
    void applyAfterAFailedStartKeepsEverythingElse() {
        QFETCH(bool, failedByApply);
        BotHarness h;
        // A port no server listens on, so a start aimed at it finds no server.
        const std::string closedPort = std::to_string(FakeGameServer::ClosedPort());
        StartWithFeatures(h, {{"chat_swearbot_message", "Mind your words, %n"},
                              {"chat_global_prefix", "^3Admin^7: "},
                              {"chat_ads_interval", "45"}});
        // In the first-start row the folder is rewritten with the closed port and the core started
        // again, so it is the first start that fails.
        if (!failedByApply) {
            h.bot.core.StopCore();
            h.PrepareFolder({{"cod_serverport", closedPort},
                             {"chat_swearbot_message", "Mind your words, %n"},
                             {"chat_global_prefix", "^3Admin^7: "},
                             {"chat_ads_enabled", "1"},
                             {"chat_ads_interval", "45"},
                             {"chat_swearbot_enabled", "1"},
                             {"chat_startup_msg", "0"}});
            h.bot.core.StartCore();
        }
        QVERIFY(ShowActive(h));
        // In the Apply row the closed port is typed and applied, so the restart fails.
        if (failedByApply) {
            ClickTab(h, kSetup);
            TypeInto(h.window.setupPage().txtServerPort, QString::fromStdString(closedPort));
            Apply(h);
        }
        // Either way the core is not running here.
        QVERIFY(!h.bot.switches.CoreActive);
        // The lists are read now, to show that the later Apply leaves them untouched.
        const std::string lists =
            ReadBytes(h.Path("adverts.txt")) + ReadBytes(h.Path("badwords.txt"));
        // The failed start left the settings' values on the pages: the log path and the bad word
        // message are still there.
        QCOMPARE(h.window.setupPage().txtLogPath->text().toStdString(), h.Path("games_mp.log"));
        QCOMPARE(h.window.badwordPage().txtBadwordMsg->text(), QString("Mind your words, %n"));

        ClickTab(h, kSetup);
        TypeInto(h.window.setupPage().txtServerPort, QString::number(h.server.port()));
        Apply(h);

        QVERIFY(h.bot.switches.CoreActive);
        const std::string settings = ReadBytes(h.Path("settings.txt"));
        QVERIFY2(Holds(settings, Line("cod_logfile", h.Path("games_mp.log"))), settings.c_str());
        // The rcon password is never typed in this test, yet it still reaches the file, with the
        // other settings that were on the pages.
        QVERIFY(Holds(settings, Line("cod_rconpassword", "secret")));
        QVERIFY(Holds(settings, Line("chat_swearbot_message", "Mind your words, %n")));
        QVERIFY(Holds(settings, Line("chat_global_prefix", "^3Admin^7: ")));
        QVERIFY(Holds(settings, Line("chat_ads_interval", "45")));
        QCOMPARE(ReadBytes(h.Path("adverts.txt")) + ReadBytes(h.Path("badwords.txt")), lists);
        // The lists are exactly what StartWithFeatures wrote.
        QCOMPARE(lists, std::string("A\r\nB\r\nC\r\ndarn\r\nheck\r\n"));
    }

    // On a full file system every write keeps the old file byte for byte and says in the status
    // log which file it could not write and why; Apply then does not restart, so the pages keep
    // what the admin entered.
    void aFullDiskKeepsEveryFileAndSaysSo_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("Apply keeps the settings and list files") << "apply";
        QTest::newRow("the command editor's Save keeps the command file") << "save";
        QTest::newRow("the command editor's Remove keeps the command file") << "remove";
        QTest::newRow("a setting raised by the start keeps the settings file") << "start";
    }
    void aFullDiskKeepsEveryFileAndSaysSo() {
        QFETCH(QString, action);
        BotHarness h;
        // Built before the files are written, so they are written onto the mount when there is
        // one.
        FullDisk disk(h.folder.path().toStdString());
        StartWithFeatures(h);
        QVERIFY(ShowActive(h));
        // The start row stops the core and rewrites settings.txt with log_interval 1000, before
        // the disk fills, so that the next start has a setting to raise and must write the file.
        if (action == "start") {
            h.bot.core.StopCore();
            h.PrepareFolder({{"log_interval", "1000"}});
        }
        const Strings names{"settings.txt", "adverts.txt", "badwords.txt", "customcmd.txt"};
        const auto files = [&] {
            Strings bytes;
            for (const std::string& name : names) {
                bytes.push_back(ReadBytes(h.Path(name)));
            }
            return bytes;
        };
        const Strings before = files();
        // The files are already written; Fill takes the last room, or the test skips.
        if (!disk.Fill()) {
            QSKIP(
                "this system lets the test neither mount a small file system nor limit the size "
                "of the files it writes");
        }
        const auto mark = h.Mark();
        // The file expected in the report: settings.txt for Apply and the start, customcmd.txt for
        // Save and Remove.
        std::string unwritten = h.Path("settings.txt");
        CommandsPage& page = h.window.commandsPage();
        if (action == "apply") {
            ClickTab(h, kMisc);
            TypeInto(h.window.miscPage().txtGlobalPrefix, "^2Full^7 - ");
            ClickTab(h, kBadword);
            QTest::mouseClick(h.window.badwordPage().txtBadwords->viewport(), Qt::LeftButton);
            QTest::keyClicks(h.window.badwordPage().txtBadwords, "more");
            // Apply still asks its question; the failed write means no restart, so the core stays
            // running and the page keeps the typed prefix.
            Apply(h);
            QVERIFY(h.bot.switches.CoreActive);
            QCOMPARE(h.window.miscPage().txtGlobalPrefix->text(), QString("^2Full^7 - "));
        } else if (action == "start") {
            h.bot.core.StartCore();
        } else {
            unwritten = h.Path("customcmd.txt");
            ClickTab(h, kCommands);
            ClickListItem(page.lstCommands, "!time");
            TypeInto(page.txtResponse, "Time: %t");
            // Remove asks before it removes; Yes answers it. Save asks nothing.
            ModalAnswerer yes(Press(QMessageBox::Yes));
            QTest::mouseClick(action == "save" ? page.cmdCommandUpdate : page.cmdCommandRemove,
                              Qt::LeftButton);
        }
        // All four files are byte for byte as before.
        QCOMPARE(files(), before);
        const Strings messages = h.MessagesSince(mark);
        // The report names the full path and ends with the system's words for the failure.
        const std::string report = "> Could not write " + unwritten + ": " + disk.reason();
        QVERIFY2(std::find(messages.begin(), messages.end(), report) != messages.end(),
                 Joined(messages).c_str());
        // Any other entry that names the same file must be this very report, so no other kind of
        // "Could not write" message appears for it.
        for (const std::string& message : messages) {
            QVERIFY2(message == report || !message.starts_with("> Could not write " + unwritten),
                     message.c_str());
        }
    }

    // A name selected with the keyboard shows its response as a click does, so Save (Alt+S)
    // stores the response that belongs to it.
    void keyboardSelectionShowsTheResponse_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("response");
        // Each row starts from !nextmap, the first name: Down reaches !time, End reaches !rules,
        // and typing "!r" selects the first name starting with it.
        QTest::newRow("Down selects the next name") << "down"
                                                    << "!time"
                                                    << "It is %t";
        QTest::newRow("End selects the last name") << "end"
                                                   << "!rules"
                                                   << "Play fair";
        QTest::newRow("typing a name's start selects it") << "!r"
                                                          << "!rules"
                                                          << "Play fair";
    }
    void keyboardSelectionShowsTheResponse() {
        QFETCH(QString, keys);
        QFETCH(QString, selected);
        QFETCH(QString, response);
        BotHarness h;
        StartWithFeatures(h);
        QVERIFY(ShowActive(h));
        ClickTab(h, kCommands);
        CommandsPage& page = h.window.commandsPage();
        // A click on !nextmap first, so the keyboard moves from a known selection.
        ClickListItem(page.lstCommands, "!nextmap");
        QCOMPARE(page.txtResponse->text(), QString("Next map: %m"));
        const std::string file = ReadBytes(h.Path("customcmd.txt"));
        if (keys == "down") {
            QTest::keyClick(page.lstCommands, Qt::Key_Down);
        } else if (keys == "end") {
            QTest::keyClick(page.lstCommands, Qt::Key_End);
        } else {
            QTest::keyClicks(page.lstCommands, keys);
        }
        // Selecting with keys shows the selected command's response, as a click does.
        QCOMPARE(page.lstCommands->selectedItems().front()->text(), selected);
        QCOMPARE(page.txtResponse->text(), response);
        // Alt+S is Save's access key; the spy sees its click, which comes a moment later, hence
        // QTRY_COMPARE.
        QSignalSpy saved(page.cmdCommandUpdate, &QPushButton::clicked);
        QTest::keyClick(page.lstCommands, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(saved.count(), 1);
        // The file is unchanged: Save stored the selected command's own response.
        QCOMPARE(ReadBytes(h.Path("customcmd.txt")), file);
    }

    // Alt and a letter is an access key: with its button greyed out or missing it types nothing.
    void altLetterNeverTypesIntoATextBox_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        // N is Apply's access key, greyed out here; Z belongs to no button.
        QTest::newRow("Alt+N in the server port while Apply is greyed out")
            << int(kSetup) << "txtServerPort" << int(Qt::Key_N);
        QTest::newRow("Alt+Z, no button's key, in the bad word message")
            << int(kBadword) << "txtBadwordMsg" << int(Qt::Key_Z);
        QTest::newRow("Alt+N in the broadcast list while Apply is greyed out")
            << int(kBroadcast) << "txtBroadcasts" << int(Qt::Key_N);
    }
    void altLetterNeverTypesIntoATextBox() {
        QFETCH(int, tab);
        QFETCH(QString, field);
        QFETCH(int, key);
        BotHarness h;
        StartWithFeatures(h);
        QVERIFY(ShowActive(h));
        // Apply is greyed out by hand before the keys are pressed.
        h.window.SetApplyEnabled(false);
        ClickTab(h, tab);
        auto* box = h.window.pTabs(tab).findChild<QWidget*>(field);
        QVERIFY(box != nullptr);
        const auto text = [box] {
            auto* line = qobject_cast<QLineEdit*>(box);
            return line != nullptr ? line->text()
                                   : qobject_cast<QPlainTextEdit*>(box)->toPlainText();
        };
        QWidget* target = box;
        // A plain text edit is clicked on its viewport to take the focus.
        if (auto* list = qobject_cast<QPlainTextEdit*>(box)) {
            target = list->viewport();
        }
        QTest::mouseClick(target, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), box);
        const QString before = text();
        // Alt with a letter, then a plain 7 to mark where the cursor was.
        QTest::keyClick(box, Qt::Key(key), Qt::AltModifier);
        QTest::keyClick(box, Qt::Key_7);
        // The 7 lands where the click put the cursor; nothing else was typed.
        QCOMPARE(text().remove('7'), QString(before).remove('7'));
        QCOMPARE(text().count('7'), before.count('7') + 1);
    }

    // Alt+N leaves the focus in the field: Apply itself checks the three number fields first, and
    // then every page is written, the fields after the checked one too.
    void applyFromTheKeyboardChecksTheNumbersFirst() {
        BotHarness h;
        StartWithFeatures(h);
        QVERIFY(ShowActive(h));
        ClickTab(h, kMisc);
        TypeInto(h.window.miscPage().txtGlobalPrefix, "^5Keys^7 - ");
        ClickTab(h, kSetup);
        // "abc" is typed into the poll interval and the focus stays in it.
        QLineEdit* poll = h.window.setupPage().txtLogPollInteval;
        TypeInto(poll, "abc");
        const std::string before = ReadBytes(h.Path("settings.txt"));
        std::vector<BoxSeen> seen;
        {
            ModalAnswerer answerer(Press(QMessageBox::Ok, &seen));
            // The focus never leaves the field, so the check on leaving does not run; Apply's own
            // check must raise the box.
            QTest::keyClick(poll, Qt::Key_N, Qt::AltModifier);
            // An access key clicks its button a moment later; a restart question would follow.
            QTRY_COMPARE(seen.size(), std::size_t{1});
            // Another 300 ms, so a restart question, had one followed, would have appeared and
            // been counted.
            QTest::qWait(300);
        }
        // The refused number ends Apply: no restart question, nothing saved.
        QCOMPARE(seen.size(), std::size_t{1});
        QCOMPARE(seen[0].title, QString("Input error"));
        QCOMPARE(seen[0].text, QString("The log poll interval you entered is invalid. Digits only "
                                       "(3 digit maximum)."));
        QCOMPARE(ReadBytes(h.Path("settings.txt")), before);
        // The refused interval gets its reset value 5, and the core keeps running.
        QCOMPARE(poll->text(), QString("5"));
        QVERIFY(h.bot.switches.CoreActive);
    }

    // A start the bot makes by itself, after a stop for a fatal error, leaves on the pages what the
    // admin typed and has not applied; with nothing typed the pages show the file as it is now.
    void automaticStartKeepsWhatTheAdminTyped_data() {
        QTest::addColumn<bool>("typed");
        QTest::newRow("typed into the chat prefix: kept") << true;
        QTest::newRow("nothing typed: the pages show the settings file") << false;
    }
    void automaticStartKeepsWhatTheAdminTyped() {
        QFETCH(bool, typed);
        BotHarness h;
        StartWithFeatures(h, {{"chat_global_prefix", "first"}});
        QVERIFY(ShowActive(h));
        h.bot.restarts.SetSecondForTests(std::chrono::milliseconds(1));
        ClickTab(h, kMisc);
        QLineEdit* prefix = h.window.miscPage().txtGlobalPrefix;
        QCOMPARE(prefix->text(), QString("first"));
        if (typed) {
            // The new text is typed with keys after selecting the old one, as an admin would
            // change it.
            QTest::mouseClick(prefix, Qt::LeftButton);
            prefix->selectAll();
            QTest::keyClicks(prefix, "typed");
        }
        // The file changed by hand meanwhile.
        h.PrepareFolder({{"chat_global_prefix", "from the file"}});
        // A fatal error and one tick: the core stops and a restart is pending.
        h.bot.switches.FatalError = true;
        h.bot.masterTimer.Tick();
        QVERIFY(h.bot.restarts.Pending());
        // The automatic restart is awaited until the core runs, the timer is enabled and no
        // restart is pending.
        QTRY_VERIFY(h.bot.switches.CoreActive && h.bot.masterTimer.Enabled() &&
                    !h.bot.restarts.Pending());
        QCOMPARE(prefix->text(), QString(typed ? "typed" : "from the file"));
        const Strings messages = h.Messages();
        // The status log says once that the edited pages were left alone, and says it only when
        // something was typed.
        QCOMPARE(std::count(messages.begin(), messages.end(),
                            "> The settings pages hold changes that are not applied: they were "
                            "left as they are (Apply saves them)"),
                 typed ? 1 : 0);
    }

    // The settings file cannot hold a double quote in a value: Apply names the field and writes
    // nothing, and the core keeps running.
    void applyRefusesADoubleQuote_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name");
        // Each row is a field and the label that must open the error message.
        QTest::newRow("in the chat prefix") << int(kMisc) << "txtGlobalPrefix"
                                            << "Global chat prefix";
        QTest::newRow("in the bad word message") << int(kBadword) << "txtBadwordMsg"
                                                 << "Bad word message";
        QTest::newRow("in the rcon password") << int(kSetup) << "txtServerRcon"
                                              << "Rcon password";
        QTest::newRow("in the log path") << int(kSetup) << "txtLogPath"
                                         << "Location of game logfile";
    }
    void applyRefusesADoubleQuote() {
        QFETCH(int, tab);
        QFETCH(QString, field);
        QFETCH(QString, name);
        BotHarness h;
        StartWithFeatures(h);
        QVERIFY(ShowActive(h));
        const std::string settings = ReadBytes(h.Path("settings.txt"));
        ClickTab(h, tab);
        // A value with a double quote in it, typed into the field.
        TypeInto(h.window.pTabs(tab).findChild<QLineEdit*>(field), "No \"camping\"");
        const auto mark = h.Mark();
        std::vector<BoxSeen> seen;
        {
            ModalAnswerer answerer(Press(QMessageBox::Ok, &seen));
            QTest::mouseClick(&h.window.cmdApply(), Qt::LeftButton);
        }
        QCOMPARE(seen.size(), std::size_t{1});
        QCOMPARE(seen[0].title, QString("Input error"));
        // The message starts with the field's label and " (" and says that settings.txt cannot
        // store a double quote.
        QVERIFY2(seen[0].text.startsWith(name + " (") &&
                     seen[0].text.contains(" holds a double quote, which settings.txt cannot "
                                           "store"),
                 qPrintable(seen[0].text));
        // The file is unchanged, the status log is silent and the core keeps running.
        QCOMPARE(ReadBytes(h.Path("settings.txt")), settings);
        QCOMPARE(h.MessagesSince(mark), Strings{});
        QVERIFY(h.bot.switches.CoreActive);
    }

    // Nor can the command file: a name or response with a double quote is refused with a message
    // box, and table, list and file stay as they were.
    void commandEditorRefusesADoubleQuote_data() {
        QTest::addColumn<bool>("add");
        QTest::newRow("Save of a response with a double quote") << false;
        QTest::newRow("Add of a name with a double quote") << true;
    }
    void commandEditorRefusesADoubleQuote() {
        QFETCH(bool, add);
        BotHarness h;
        StartWithFeatures(h);
        QVERIFY(ShowActive(h));
        ClickTab(h, kCommands);
        CommandsPage& page = h.window.commandsPage();
        // !rules is selected; the Save row types a response with a double quote, and the Add row
        // gives the input dialog a name with one.
        ClickListItem(page.lstCommands, "!rules");
        if (!add) {
            TypeInto(page.txtResponse, "No \"camping\", 50% & fair");
        }
        const std::string file = ReadBytes(h.Path("customcmd.txt"));
        const QStringList listed = Listed(page.lstCommands);
        std::vector<BoxSeen> seen;
        {
            // The input dialog is answered with the quoted name and accepted; any other box is
            // recorded and answered with OK.
            ModalAnswerer answerer([&seen](QWidget* modal) {
                if (auto* dialog = qobject_cast<QInputDialog*>(modal)) {
                    dialog->setTextValue("!say\"hi\"");
                    dialog->accept();
                    return;
                }
                Press(QMessageBox::Ok, &seen)(modal);
            });
            QTest::mouseClick(add ? page.cmdCommandAdd : page.cmdCommandUpdate, Qt::LeftButton);
            // QTRY waits for the error box, which may follow the input dialog only after it has
            // closed.
            QTRY_COMPARE(seen.size(), std::size_t{1});
        }
        QCOMPARE(seen[0].title, QString("Input error"));
        QVERIFY2(seen[0].text.contains("double quote"), qPrintable(seen[0].text));
        QCOMPARE(ReadBytes(h.Path("customcmd.txt")), file);
        QCOMPARE(Listed(page.lstCommands), listed);
        // Index 2 is !rules, whose response is still "Play fair".
        QCOMPARE(h.bot.customCommands.CommandTable()[2].response, std::string("Play fair"));
    }

    // After a long line, each new entry shows the start of the lines and the newest entry.
    void statusLogShowsTheNewestEntryFromItsStart() {
        BotHarness h;
        QVERIFY(ShowActive(h));
        StatusLog& log = h.window.txtStatus();
        // Forty entries make the log scroll vertically; the 400-character entry that follows makes
        // it scroll horizontally.
        for (int i = 0; i < 40; ++i) {
            h.window.display("short entry");
        }
        h.window.display(std::string(400, 'x'));
        QTRY_VERIFY(log.horizontalScrollBar()->maximum() > 0);
        // A new entry after the long one.
        h.window.display("Starting Quorvane core...");
        // The scrolling that follows a new entry may be queued, hence the short wait.
        QTest::qWait(50);
        // The view is back at the lines' start and at the newest entry.
        QCOMPARE(log.horizontalScrollBar()->value(), log.horizontalScrollBar()->minimum());
        QCOMPARE(log.verticalScrollBar()->value(), log.verticalScrollBar()->maximum());
    }

    // A stop puts the reset values into the pages; the kick length and the start-up message box
    // keep what they showed.
    // The pages show the files: a stop of the core leaves them as they are.
    void aStopLeavesThePagesAsTheFilesHaveThem() {
        BotHarness h;
        // Values the files give the pages, to check after the stop.
        StartWithFeatures(h, {{"log_interval", "3000"}, {"game_pb_kicklength", "7"}});
        SetupPage& setup = h.window.setupPage();
        h.bot.core.StopCore();
        QCOMPARE(setup.txtLogPath->text().toStdString(), h.Path("games_mp.log"));
        QCOMPARE(setup.txtServerPort->text(), QString::number(h.server.port()));
        // log_interval 3000 is shown as 3 seconds; the broadcast delay shows chat_ads_interval.
        QCOMPARE(setup.txtLogPollInteval->text(), QString("3"));
        QCOMPARE(h.window.broadcastPage().txtBroadcastDelay->text(), QString("30"));
        QCOMPARE(h.window.miscPage().txtPBKickLength->text(), QString("7"));
        // The bad word lines are joined with \n, with no break after the last.
        QCOMPARE(h.window.badwordPage().txtBadwords->toPlainText(), QString("darn\nheck"));
        // The pages count as unedited, since they are still as the files filled them.
        QVERIFY(!h.window.PagesEdited());
    }
};

// Its own main instead of QTEST_MAIN, so the same executable can run as the child of the quit
// test.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Only this exact single argument runs the child; anything else runs the tests.
    if (argc == 2 && QByteArray(argv[1]) == "--quit-answered-yes") {
        return QuitAnsweredYes();
    }
    TestMainWindow test;
    // Records the source path, as QTEST_MAIN does, before the tests run.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_main_window.moc"
