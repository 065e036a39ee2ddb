// The action journal and the action recorder on real files in a temporary folder: the line's
// fields, the server's code page turned into UTF-8, rotation, owner-only files, a journal that
// cannot be written, and which actions reach the status log.

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <filesystem>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "bot/core/CodePage.h"
#include "bot/core/LoadedSettings.h"
#include "bot/core/ServerInfoCache.h"
#include "bot/features/ActionRecorder.h"
#include "bot/features/ModerationDecision.h"
#include "tests/support/Files.h"

using namespace quorvane;
using quorvane::test::ReadBytes;

namespace {

// A last piece without a line feed is dropped, so only complete lines count; empty text gives
// none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// A recorder over a temporary folder, keeping what it says in the status log.
struct Recorder {
    // The sink lambda captures this; members are built in declaration order, so folder, codePage,
    // serverInfo and messages already exist when actions, declared last, is built with them.
    Recorder()
        : actions(
              Path(), [this](const StatusText& msg) { messages.push_back(msg.bytes()); }, codePage,
              serverInfo) {}

    // The file lives in the temporary folder, which goes away with the Recorder.
    std::string Path() const {
        return folder.filePath(QStringLiteral("actions.log")).toStdString();
    }
    std::vector<std::string> JournalLines() const { return Lines(ReadBytes(Path())); }

    QTemporaryDir folder;
    CodePage codePage = CodePage::Default();
    ServerInfoCache serverInfo;
    std::vector<std::string> messages;
    ActionRecorder actions;
};

}  // namespace

class TestActionJournal : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Each row gives an action's kind, slot, name and reason, and the tab-separated fields
    // expected after the time stamp.
    void lineHoldsTimeKindSlotNameAndWhy_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("why");
        QTest::addColumn<QByteArray>("fields");
        QTest::newRow("a kick with its word and chat text")
            << int(ActionKind::Kicked) << 3 << QByteArray("Bob")
            << QByteArray("\"darn\" in chat: darn it")
            << QByteArray("kicked\t3\tBob\t\"darn\" in chat: darn it");
        // Backslashes are doubled and tab, CR and LF become two-character escapes, so "a\tb" in
        // the name shows as a, backslash, t, b and the line stays one line.
        QTest::newRow("tabs, line ends and backslashes inside a text cannot split the line")
            << int(ActionKind::AnsweredCommand) << 0 << QByteArray("a\tb")
            << QByteArray("!say\\n\r\nx")
            << QByteArray("answered a command\t0\ta\\tb\t!say\\\\n\\r\\nx");
        // Control bytes become \x and two upper-case hex digits: escape gives \x1B, bell \x07,
        // delete \x7F.
        QTest::newRow("control bytes from a player are shown as \\xNN")
            << int(ActionKind::Warned) << 1 << QByteArray("\x1b[2J\aBob")
            << QByteArray("x\x7f\x01y") << QByteArray("warned\t1\t\\x1B[2J\\x07Bob\tx\\x7F\\x01y");
        // Slot -1 and an empty name leave two empty fields, hence three tabs in a row.
        QTest::newRow("a core event has no slot and no name")
            << int(ActionKind::CoreStartFailed) << -1 << QByteArray() << QByteArray("no settings")
            << QByteArray("core start failed\t\t\tno settings");
        QTest::newRow("a command dropped for a slot that changed hands")
            << int(ActionKind::DroppedSlotChangedHands) << 7 << QByteArray("Ann")
            << QByteArray("!nextmap")
            << QByteArray("dropped because the slot changed hands\t7\tAnn\t!nextmap");
    }
    void lineHoldsTimeKindSlotNameAndWhy() {
        QFETCH(int, kind);
        QFETCH(int, slot);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, why);
        QFETCH(QByteArray, fields);
        // A fixed time at a UTC offset of 7200 seconds: the stamp must keep that offset as +02:00
        // rather than convert the time.
        const QDateTime time(QDate(2024, 3, 31), QTime(1, 59, 30), QTimeZone(7200));
        const std::string line = JournalLine(
            {static_cast<ActionKind>(kind), slot, name.toStdString(), why.toStdString()}, time);
        // JournalLine is called directly, so no file is involved.
        QCOMPARE(QByteArray::fromStdString(line), "2024-03-31T01:59:30+02:00\t" + fields);
    }

    void serverTextsBecomeUtf8AndNamesLoseTheirColours() {
        Recorder r;
        // Changed after the recorder was built: the UTF-8 expected below holds only if the
        // recorder reads codePage when it records.
        r.codePage = CodePage::Named("windows-1251");
        // "Иван" and "мат" in windows-1251.
        const std::string name = "^1\xC8\xE2\xE0\xED^7";
        const std::string word = "\xEC\xE0\xF2";
        r.actions.Record({ActionKind::KickedForBadName,
                          {4, name},
                          word,
                          "\"" + word + "\" in name: \xC8\xE2\xE0\xED"});
        const std::vector<std::string> lines = r.JournalLines();
        QCOMPARE(lines.size(), std::size_t(1));
        // Compared by its end, since the line opens with the current time.
        QVERIFY2(lines[0].ends_with("\tkicked for a bad name\t4\tИван\t\"мат\" in name: Иван"),
                 lines[0].c_str());
        // The stamp: date, T, time, then an offset or Z, then a tab.
        QVERIFY(
            QRegularExpression(
                QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d([+-]\\d\\d:\\d\\d|Z)\t"))
                .match(QString::fromStdString(lines[0]))
                .hasMatch());
    }

    void matchedTextIsCutTo200Bytes() {
        ModerationDecision decision;
        decision.entry = "x";
        decision.originalText = std::string(300, 'a');
        // With no cleaned text, only the original is named, cut to 200 bytes.
        QCOMPARE(MatchText(decision),
                 "matched \"x\" in the text \"" + std::string(200, 'a') + "\"");
        decision.cleanedText = std::string(300, 'b');
        // With a cleaned text, both appear, cleaned first, each cut to 200 bytes.
        QCOMPARE(MatchText(decision), "matched \"x\" in the cleaned text \"" +
                                          std::string(200, 'b') + "\" of \"" +
                                          std::string(200, 'a') + "\"");
    }

    // Five actions go to the journal, but only the two kicks reach the status log, with the colour
    // codes gone from the name.
    void onlyKicksReachTheStatusLog() {
        Recorder r;
        const PlayerRef player{2, "^2Sam"};
        r.actions.Record({ActionKind::Greeted, player, {}, {}});
        r.actions.Record({ActionKind::AnsweredCommand, player, {}, "!nextmap"});
        r.actions.Record({ActionKind::Warned, player, "heck", "\"heck\" in chat: heck"});
        r.actions.Record(
            {ActionKind::KickedThroughPunkBuster, player, "heck", "\"heck\" in chat: heck"});
        r.actions.Record(
            {ActionKind::KickedForBadName, {5, "heckler"}, "heck", "\"heck\" in name: heckler"});
        QCOMPARE(r.messages, (std::vector<std::string>{"Kicked Sam (slot 2) for \"heck\"",
                                                       "Kicked heckler (slot 5) for \"heck\""}));
        QCOMPARE(r.JournalLines().size(), std::size_t(5));
    }

    // With the journal switched off, no file is created, yet the kick still reaches the status
    // log.
    void switchedOffWritesNothing() {
        Recorder r;
        LoadedSettings loaded;
        loaded.journal_enabled = false;
        r.actions.Configure(loaded);
        r.actions.Record({ActionKind::Kicked, {1, "A"}, "w", "w"});
        QVERIFY(!QFile::exists(QString::fromStdString(r.Path())));
        // The status log still tells of the kick.
        QCOMPARE(r.messages.size(), std::size_t(1));
    }

    void rotatesToThreeOlderFiles() {
        Recorder r;
        ActionJournal& journal = r.actions.journal();
        // A 200-byte rotation size, so 40 lines force several rotations.
        journal.SetRotationSizeForTests(200);
        for (int i = 0; i < 40; ++i) {
            r.actions.RecordCore(ActionKind::CoreStarted, "start " + std::to_string(i), false);
        }
        const QString path = QString::fromStdString(r.Path());
        for (const char* suffix : {"", ".1", ".2", ".3"}) {
            QVERIFY2(QFile::exists(path + QLatin1String(suffix)), suffix);
            // The 80 bytes of slack allow for the line that takes a file past its size.
            QVERIFY(QFile(path + QLatin1String(suffix)).size() <= 200 + 80);
        }
        QVERIFY(!QFile::exists(path + QStringLiteral(".4")));
        // The newest lines, in order, across the files: nothing lost between them.
        std::vector<std::string> lines;
        // Reads from the oldest file to the newest, keeping only the last field, the reason text.
        for (const char* suffix : {".3", ".2", ".1", ""}) {
            for (const std::string& line : Lines(ReadBytes(r.Path() + suffix))) {
                lines.push_back(line.substr(line.rfind('\t') + 1));
            }
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The kept lines must be the newest, with no gap: with 12 kept, "start 28" to "start
            // 39".
            QCOMPARE(lines[i], "start " + std::to_string(40 - lines.size() + i));
        }
    }

#ifdef Q_OS_UNIX
    void readableByItsOwnerOnly() {
        Recorder r;
        r.actions.RecordCore(ActionKind::CoreStarted, "v", false);
        namespace fs = std::filesystem;
        // Exactly owner read and write, 0600, with nothing for group or others.
        QCOMPARE(fs::status(r.Path()).permissions(),
                 fs::perms::owner_read | fs::perms::owner_write);
    }
#endif

#ifdef Q_OS_UNIX
    // A FIFO in the journal's place, with or without a reader: the bot neither waits for a reader
    // nor writes into it; it says so once and keeps the journal off.
    void aFifoInItsPlaceIsNoJournal_data() {
        QTest::addColumn<bool>("reader");
        QTest::newRow("nobody reads it") << false;
        QTest::newRow("something reads it") << true;
    }
    void aFifoInItsPlaceIsNoJournal() {
        QFETCH(bool, reader);
        Recorder r;
        QCOMPARE(::mkfifo(r.Path().c_str(), 0600), 0);
        // O_NONBLOCK lets the read end open without waiting for a writer.
        const int readEnd = reader ? ::open(r.Path().c_str(), O_RDONLY | O_NONBLOCK) : -1;
        for (int i = 0; i < 3; ++i) {
            r.actions.Record({ActionKind::Kicked, {1, "A"}, "w", "w"});
        }
        // One report and the three kick messages, the report first.
        QCOMPARE(r.messages.size(), std::size_t(4));
        QCOMPARE(r.messages[0], "> The action journal cannot be written: " + r.Path() +
                                    " is not a regular file; the journal is off until the next "
                                    "start");
        if (reader) {
            char byte = 0;
            // Zero or an error: no byte reached the FIFO.
            QVERIFY(::read(readEnd, &byte, 1) <= 0);
            ::close(readEnd);
        }
    }

    // The disk fills (here: the process may write no file past a size) in the middle of a line:
    // no piece of it stays, the report gives the system's reason, and the next line is whole.
    void aLineIsWrittenWholeOrNotAtAll() {
        Recorder r;
        r.actions.RecordCore(ActionKind::CoreStarted, "first", false);
        const std::string before = ReadBytes(r.Path());
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Room for 20 more bytes: a piece of the 100-byte line could fit, the whole line cannot.
        small.rlim_cur = before.size() + 20;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        r.actions.RecordCore(ActionKind::CoreStarted, std::string(100, 'x'), false);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &saved), 0);
        std::signal(SIGXFSZ, oldHandler);
        // The file is unchanged: no piece of the failed line stayed.
        QCOMPARE(ReadBytes(r.Path()), before);
        // "File too large" is the system's text for the failed write.
        QCOMPARE(r.messages, (std::vector<std::string>{"> The action journal cannot be written: " +
                                                       r.Path() + ": File too large"}));
        // The limit is back, so this line must be written whole after the first.
        r.actions.RecordCore(ActionKind::CoreStarted, "after", false);
        const std::vector<std::string> lines = r.JournalLines();
        QCOMPARE(lines.size(), std::size_t(2));
        QVERIFY(lines[1].ends_with("\tcore started\t\t\tafter"));
    }

    // A rotation that cannot be made (the oldest file's place is taken by a folder) is said once;
    // the journal goes on in place and loses no line.
    void aRotationThatFailsIsSaidOnce() {
        Recorder r;
        r.actions.journal().SetRotationSizeForTests(200);
        // A folder, with an entry in it, stands where the oldest rotated file would go.
        QVERIFY(QDir().mkpath(QString::fromStdString(r.Path() + ".3/kept")));
        for (int i = 0; i < 20; ++i) {
            r.actions.RecordCore(ActionKind::CoreStarted, "start " + std::to_string(i), false);
        }
        // Many rotations are tried across 20 lines, yet only one report is made.
        QCOMPARE(r.messages.size(), std::size_t(1));
        QVERIFY2(r.messages[0].starts_with("> The action journal cannot be rotated: " + r.Path() +
                                           ": ") &&
                     r.messages[0].ends_with("; it grows on in place"),
                 r.messages[0].c_str());
        // Every line stays in the current file, which grows on.
        QCOMPARE(r.JournalLines().size(), std::size_t(20));
    }
#endif

    void aJournalThatCannotBeWrittenIsReportedOnceAndTheRestGoesOn() {
        Recorder r;
        // A folder where the file should be: no write can succeed.
        QVERIFY(QDir().mkpath(QString::fromStdString(r.Path())));
        for (int i = 0; i < 3; ++i) {
            r.actions.Record({ActionKind::Kicked, {1, "A"}, "w", "w"});
        }
        // A vector sized by the count of reports, used only for its size.
        const std::vector<std::string> problems(
            std::count_if(r.messages.begin(), r.messages.end(),
                          [](const std::string& m) {
                              return m.starts_with("> The action journal cannot be written: ");
                          }),
            "");
        QCOMPARE(problems.size(), std::size_t(1));
        // Every kick was still told.
        QCOMPARE(std::count(r.messages.begin(), r.messages.end(), "Kicked A (slot 1) for \"w\""),
                 3);
    }
};

// The tests need no GUI, so they run under a plain core application.
QTEST_GUILESS_MAIN(TestActionJournal)
#include "test_action_journal.moc"
