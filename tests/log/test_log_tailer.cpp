// The master timer's poll of a real log file in a temporary folder: what it reads after growth,
// truncation, deletion and a half-written line, and how it counts towards broadcasts.

#include <QtTest>
#include <filesystem>

#include "bot/log/ReadLimits.h"
#include "tests/support/BotHarness.h"
#include "tests/support/LogLines.h"
#include "tests/support/OrdinaryUser.h"

using namespace quorvane;
using quorvane::test::AppendBytes;
using quorvane::test::BotHarness;
using quorvane::test::Filler;
using quorvane::test::SayLine;
using quorvane::test::WriteBytes;
using Messages = std::vector<std::string>;

namespace {}  // namespace

class TestLogTailer : public QObject {
    Q_OBJECT

    struct Running {
        BotHarness h;
        std::vector<std::string> chats;

        explicit Running(const std::string& logAtStart) {
            WriteBytes(h.Path("games_mp.log"), logAtStart);
            h.PrepareFolder();
            h.bot.parser.Handlers().OnChat = [this](const PlayerRef&, const std::string& m) {
                chats.push_back(m.substr(0, m.find('.')));
            };
            h.bot.core.StartCore();
            QVERIFY(h.bot.switches.CoreActive);
            QVERIFY(h.bot.masterTimer.Enabled());
        }
        void Append(const std::string& bytes) { AppendBytes(h.Path("games_mp.log"), bytes); }
    };

  private Q_SLOTS:
    void readsOnlyWhatWasAppendedAfterTheStart() {
        std::string before;
        before += SayLine("old");
        before += Filler(10000 - before.size());
        Running r(before);
        r.Append(SayLine("new1", 100) + SayLine("new2", 150));
        r.h.bot.masterTimer.Tick();
        QCOMPARE(r.h.bot.tailer.previousSize(), std::int64_t(10000));
        QCOMPARE(r.h.bot.tailer.currentSize(), std::int64_t(10250));
        QCOMPARE(r.chats, (Messages{"new1", "new2"}));

        r.h.bot.masterTimer.Tick();  // no growth: nothing read again
        QCOMPARE(r.chats.size(), std::size_t(2));
        QVERIFY(!r.h.bot.switches.FatalError);
    }

    void linesWrittenAfterTruncationAreRead() {
        Running r(Filler(5000));
        std::filesystem::resize_file(r.h.Path("games_mp.log"), 0);
        r.Append(SayLine("after-truncation", 300));
        r.h.bot.masterTimer.Tick();
        QCOMPARE(r.chats, Messages{"after-truncation"});
        r.Append(SayLine("next", 200));
        r.h.bot.masterTimer.Tick();
        QCOMPARE(r.chats, (Messages{"after-truncation", "next"}));
    }

    void lineWrittenInTwoPiecesIsReadOnceAndWhole() {
        Running r("");
        const std::string line = SayLine("!nextmap");
        r.Append(line.substr(0, 12));
        r.h.bot.masterTimer.Tick();
        QVERIFY(r.chats.empty());
        r.Append(line.substr(12));
        r.h.bot.masterTimer.Tick();
        QCOMPARE(r.chats, Messages{"!nextmap"});
        QVERIFY(!r.h.bot.switches.FatalError);
    }

    // The core starts while the server has written only part of a line: the rest of that line
    // arrives later and is skipped, whole lines after it are read.
    void restOfALineBegunBeforeTheStartIsSkipped_data() {
        const QByteArray next = QByteArray::fromStdString(SayLine("next"));
        QTest::addColumn<QByteArrayList>("appends");
        QTest::newRow("the rest comes with the next line") << QByteArrayList{"f-written\n" + next};
        QTest::newRow("the rest comes over two polls") << QByteArrayList{"f-writ", "ten\n" + next};
        QTest::newRow("the line feed alone ends it") << QByteArrayList{"\n", next};
    }
    void restOfALineBegunBeforeTheStartIsSkipped() {
        QFETCH(QByteArrayList, appends);
        Running r(SayLine("old") + "  1:05 say;123;2;Bob;hal");
        for (const QByteArray& bytes : appends) {
            r.Append(bytes.toStdString());
            r.h.bot.masterTimer.Tick();
        }
        QCOMPARE(r.chats, Messages{"next"});
        QVERIFY(!r.h.bot.switches.FatalError);
    }

    // Log rotation: a new file takes the log's path and has grown past the old size before the
    // next poll. It is read from its start, not from the old file's size.
    void logReplacedByABiggerFileIsReadFromItsStart() {
        Running r(Filler(5000));
        const std::string fresh = r.h.Path("games_mp.log.new");
        WriteBytes(fresh, SayLine("rotated") + Filler(6000));
        std::filesystem::rename(fresh, r.h.Path("games_mp.log"));
        r.h.bot.masterTimer.Tick();
        QCOMPARE(r.chats, Messages{"rotated"});
        QVERIFY(!r.h.bot.switches.FatalError);
        r.Append(SayLine("after"));
        r.h.bot.masterTimer.Tick();
        QCOMPARE(r.chats, (Messages{"rotated", "after"}));
    }

    // A log that grows by 200 MB at once, most of it one line no game server writes: read a few
    // MiB per poll, the giant line dropped, and the lines around it read once each.
    void bigGrowthIsReadInBoundedSteps() {
        Running r(Filler(1000));
        const std::string log = r.h.Path("games_mp.log");
        r.Append(SayLine("before") + "  1:05 say;123;2;Bob;giant");
        // A sparse file: the size is there without the disk space.
        std::filesystem::resize_file(log, std::filesystem::file_size(log) + 200'000'000);
        r.Append("\n" + SayLine("after"));
        const auto end = static_cast<std::int64_t>(std::filesystem::file_size(log));
        int polls = 0;
        while (r.h.bot.tailer.currentSize() < end && polls < 1000) {
            r.h.bot.masterTimer.Tick();
            ++polls;
            QVERIFY(r.h.bot.tailer.currentSize() - r.h.bot.tailer.previousSize() <= kLogReadStep);
        }
        QCOMPARE(r.h.bot.tailer.currentSize(), end);
        QVERIFY(polls >= 200'000'000 / kLogReadStep);
        QCOMPARE(r.chats, (Messages{"before", "after"}));
        QVERIFY(!r.h.bot.switches.FatalError);
    }

    // A deleted log stops the bot; it starts again by itself once the log is back.
    void deletedLogStopsTheBotUntilItIsBack() {
        Running r("");
        r.h.bot.restarts.SetSecondForTests(std::chrono::milliseconds(2));
        std::filesystem::remove(r.h.Path("games_mp.log"));
        const auto mark = r.h.Mark();
        r.h.bot.masterTimer.Tick();
        // The code, then the path and the system's reason.
        const std::string reason = "> The log " + r.h.Path("games_mp.log") +
                                   " cannot be read: No such file or directory (53 File not found)";
        QCOMPARE(r.h.MessagesSince(mark),
                 (Messages{"> GetFileSize got an error: 53 File not found", reason}));
        QVERIFY(r.h.bot.switches.FatalError);
        r.h.bot.masterTimer.Tick();
        QCOMPARE(r.h.MessagesSince(mark),
                 (Messages{"> GetFileSize got an error: 53 File not found", reason,
                           "> Fatal error detected, shutting down.", "> Starting again in 10 s"}));
        QVERIFY(!r.h.bot.masterTimer.Enabled());
        QTRY_VERIFY(r.h.bot.restarts.NextPauseSeconds() >= 40);  // tries failed meanwhile
        WriteBytes(r.h.Path("games_mp.log"), "");
        QTRY_VERIFY(r.h.bot.switches.CoreActive && !r.h.bot.switches.FatalError);
        QVERIFY(r.h.bot.masterTimer.Enabled());
        r.Append(SayLine("back"));
        r.h.bot.masterTimer.Tick();
        QCOMPARE(r.chats, Messages{"back"});
    }

    // The size of a folder is no log's size: a folder put where the log was stops the bot as a
    // missing log does, and nothing is read from it.
    void folderInPlaceOfTheLogIsReportedNotRead() {
        Running r(Filler(100));
        std::filesystem::remove(r.h.Path("games_mp.log"));
        std::filesystem::create_directory(r.h.Path("games_mp.log"));
        const auto mark = r.h.Mark();
        r.h.bot.masterTimer.Tick();
        QCOMPARE(r.h.MessagesSince(mark), (Messages{"> GetFileSize got an error: 5 Is a directory",
                                                    "> The log " + r.h.Path("games_mp.log") +
                                                        " cannot be read: Is a directory"}));
        QVERIFY(r.h.bot.switches.FatalError);
        QCOMPARE(r.h.bot.tailer.currentSize(), std::int64_t(0));
    }

    // A log the bot may not read is an access problem for the admin to fix, not a missing file.
    void logWithoutReadPermissionReportsTheAccessError() {
        Running r("");
        namespace fs = std::filesystem;
        fs::permissions(r.h.folder.path().toStdString(), fs::perms::others_exec,
                        fs::perm_options::add);
        fs::permissions(r.h.Path("games_mp.log"), fs::perms::owner_write);
        r.Append(SayLine("hidden"));
        const auto mark = r.h.Mark();
        {
            quorvane::test::AsOrdinaryUser user;
            if (!user.permissionsApply()) {
                QSKIP("file permissions cannot be shown here");
            }
            r.h.bot.masterTimer.Tick();
        }
        QCOMPARE(r.h.MessagesSince(mark),
                 (Messages{"> ReadFile caught an error: 75 Path/File access error",
                           "> The log " + r.h.Path("games_mp.log") +
                               " cannot be read: Permission denied (75 Path/File access error)"}));
        QVERIFY(r.h.bot.switches.FatalError);
    }

    void unreadableLineIsSkippedAndReadingGoesOn() {
        Running r("");
        r.Append("  1:00 say;1;2\n" + SayLine("after"));
        r.h.bot.masterTimer.Tick();
        r.h.bot.masterTimer.Tick();
        QCOMPARE(r.h.Messages().back(),
                 std::string("> Unreadable log line 1 skipped:   1:00 say;1;2"));
        QCOMPARE(r.chats, Messages{"after"});
        QVERIFY(!r.h.bot.switches.FatalError);
        QVERIFY(r.h.bot.masterTimer.Enabled());
    }

    // Cut in place (same file) and written past its old size before the next poll: the size
    // alone looks like growth, but the bytes read last are gone, so the file is read from its
    // start instead of from the old size, mid-line.
    void logCutInPlaceAndRefilledIsReadFromItsStart_data() {
        QTest::addColumn<int>("sizeAtStart");
        QTest::newRow("a log longer than the bytes compared") << 5000;
        QTest::newRow("a log shorter than the bytes compared") << 20;
    }
    void logCutInPlaceAndRefilledIsReadFromItsStart() {
        QFETCH(int, sizeAtStart);
        Running r(Filler(static_cast<std::size_t>(sizeAtStart)));
        r.Append(SayLine("before"));
        r.h.bot.masterTimer.Tick();
        std::filesystem::resize_file(r.h.Path("games_mp.log"), 0);
        r.Append(SayLine("refilled", static_cast<std::size_t>(sizeAtStart) + 100) +
                 SayLine("second"));
        r.h.bot.masterTimer.Tick();
        QCOMPARE(r.chats, (Messages{"before", "refilled", "second"}));
        r.Append(SayLine("next"));
        r.h.bot.masterTimer.Tick();
        QCOMPARE(r.chats, (Messages{"before", "refilled", "second", "next"}));
        for (const std::string& message : r.h.Messages()) {
            QVERIFY2(!message.starts_with("> Unreadable"), message.c_str());
        }
    }

    void realTimerPollsTheLog() {
        Running r("");
        r.h.bot.masterTimer.SetInterval(20);
        r.Append(SayLine("via-timer"));
        QTRY_COMPARE(r.chats, Messages{"via-timer"});
    }

    void broadcastThreshold_data() {
        QTest::addColumn<int>("adsInterval");
        QTest::addColumn<int>("timerInterval");
        QTest::addColumn<int>("every");
        QTest::newRow("120 s at 5000 ms posts on every 25th tick") << 120 << 5000 << 25;
        QTest::newRow("15 s at 2000 ms posts on every 9th tick") << 15 << 2000 << 9;
        QTest::newRow("120 s at 7000 ms posts on every 19th tick") << 120 << 7000 << 19;
    }
    void broadcastThreshold() {
        QFETCH(int, adsInterval);
        QFETCH(int, timerInterval);
        QFETCH(int, every);
        Running r("");
        r.h.bot.masterTimer.SetEnabled(false);
        r.h.bot.loaded.chat_ads_enabled = true;
        r.h.bot.loaded.chat_ads_interval = adsInterval;
        r.h.bot.masterTimer.SetInterval(timerInterval);
        std::vector<int> postedAt;
        int tick = 0;
        r.h.bot.masterTimer.PostNextBroadcast = [&] { postedAt.push_back(tick); };
        for (tick = 1; tick <= 3 * every; ++tick) {
            r.h.bot.masterTimer.Tick();
        }
        QCOMPARE(postedAt, (std::vector<int>{every, 2 * every, 3 * every}));

        // Switched off, the count waits where it is; a core restart keeps it too.
        r.h.bot.masterTimer.Tick();
        r.h.bot.loaded.chat_ads_enabled = false;
        r.h.bot.masterTimer.Tick();
        QCOMPARE(r.h.bot.masterTimer.BroadcastTicks(), 1);
        r.h.bot.core.StopCore();
        r.h.bot.core.StartCore();
        QCOMPARE(r.h.bot.masterTimer.BroadcastTicks(), 1);
    }
};

QTEST_MAIN(TestLogTailer)
#include "test_log_tailer.moc"
