// Chat commands as players type them: the patterns built from the admin's command names, the
// matching of chat lines against the table, the answer delay on an injected clock, and the command
// file read and written in a temporary folder. Answers go to the fake game server.

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtTest>
#include <cstdint>
#include <limits>
#include <optional>

#include "bot/core/BotError.h"
#include "bot/core/TextFiles.h"
#include "bot/features/CustomCommands.h"
#include "bot/features/RegexTest.h"
#include "tests/features/OpenFiles.h"
#include "tests/features/ShiftedClocks.h"
#include "tests/support/BotHarness.h"

using namespace quorvane;
using quorvane::test::BotHarness;
using quorvane::test::ReadBytes;
using quorvane::test::WriteBytes;
using Commands = std::vector<std::string>;

namespace {

// The monotonic clock's own start, as on a machine that has just booted.
constexpr std::chrono::steady_clock::time_point kClockStart{};

// A table of one command with the response "yes", and the spare entry.
std::vector<CustomCommand> OneCommand(const std::string& command) {
    // The empty last entry matches what a load produces (see loadAndSaveRoundTrip), so tables set
    // directly have the same shape as loaded ones.
    return {{command, "yes"}, {}};
}

// The error a load throws, or nothing when it succeeds.
std::optional<int> LoadError(CustomCommands& commands) {
    // Only BotError is caught. Any other exception escapes and fails the test instead of being
    // counted as a load error.
    try {
        commands.LoadCustomCommands();
    } catch (const BotError& error) {
        // The number is compared with the kErr constants in failedLoadKeepsTheTable.
        return error.number();
    }
    return std::nullopt;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Each entry is reduced to its two strings, so two tables compare through std::pair equality and a
// mismatch prints readable pairs.
Pairs PairsOf(const std::vector<CustomCommand>& table) {
    Pairs pairs;
    for (const CustomCommand& entry : table) {
        pairs.emplace_back(entry.command, entry.response);
    }
    return pairs;
}

// The regular-expression cases, named as sentences.
void AddRegexRows(bool withoutMachineCode) {
    // Every row is added twice, once for each value of withoutMachineCode. The suffix keeps the
    // two row names apart, because data-driven tests need distinct names.
    const auto newRow = [withoutMachineCode](const char* name) -> QTestData& {
        return QTest::addRow("%s%s", name, withoutMachineCode ? ", without machine code" : "");
    };
    newRow("a match anywhere in the text counts")
        << QByteArray("xxabcxx") << "abc" << true << withoutMachineCode;
    newRow("letter case is ignored") << QByteArray("ABC") << "abc" << true << withoutMachineCode;
    // An empty text is rejected before matching, so even the empty pattern, which matches the
    // empty text, gives false.
    newRow("an empty text is false even for a pattern that matches nothing")
        << QByteArray() << "" << false << withoutMachineCode;
    newRow("an empty text is false for a pattern that matches anything")
        << QByteArray() << ".*" << false << withoutMachineCode;
    newRow("an unclosed group is invalid and gives false")
        << QByteArray("(") << "(" << false << withoutMachineCode;
    newRow("an unclosed class is invalid and gives false")
        << QByteArray("[a") << "[a" << false << withoutMachineCode;
    // "abc$" must not match "abc\n": the dollar sign matches only at the very end of the text.
    newRow("a dollar sign does not match before a final line end")
        << QByteArray("abc\n") << "abc$" << false << withoutMachineCode;
    newRow("\\u and four hex digits is a character")
        << QByteArray("A") << "^\\u0041$" << true << withoutMachineCode;
    // [^] is a class with nothing excluded, so it matches the line end between a and b as well.
    newRow("a negated empty class matches any character")
        << QByteArray("a\nb") << "^a[^]b$" << true << withoutMachineCode;
    // Group 1 is skipped by the question mark, and the back reference \1 then matches nothing,
    // leaving "b" to match.
    newRow("a reference to a group that did not take part matches the empty text")
        << QByteArray("b") << "^(a)?\\1b$" << true << withoutMachineCode;
    // 100,000 a's followed by a b make the nested repeats backtrack heavily. The row checks only
    // that the call returns false rather than reporting a match.
    newRow("nested repeats on a long text end without a match")
        << QByteArray(100'000, 'a') + "b"
        << "^((a+)+)$" << false << withoutMachineCode;
}

}  // namespace

class TestCustomCommands : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void buildPattern_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("a plain name must match the whole text") << "!nextmap"
                                                                << "^(!nextmap)$";
        QTest::newRow("an asterisk stands for any run and a question mark for one character")
            << "!n*t?"
            << "^(!n.*t.)$";
        // Traced: the text a\.b first has its backslash doubled to a\\.b. Its full stop then
        // becomes \. , giving a\\\.b inside ^( )$. Doubling after escaping the full stop would
        // also double the escape's own backslash.
        QTest::newRow("a backslash is doubled before the full stop gets its own")
            << "a\\.b"
            << "^(a\\\\\\.b)$";
        // Traced: "v.*" first becomes "v\.*" when the full stop is escaped, then the asterisk
        // turns into ".*". Reversing the steps would escape the asterisk's own full stop and match
        // only a literal full stop.
        QTest::newRow("a full stop is escaped before the asterisk brings in its full stop")
            << "v.*"
            << "^(v\\..*)$";
        QTest::newRow("brackets, bar, dollar and caret are taken literally")
            << "[a]|$^"
            << "^(\\[a\\]\\|\\$\\^)$";
        QTest::newRow("plus sign, parentheses and braces stay regular-expression syntax")
            << "go+(al){2}"
            << "^(go+(al){2})$";
        QTest::newRow("a name that begins with ^( is taken as written") << "^(!map|!nextmap)$"
                                                                        << "^(!map|!nextmap)$";
        QTest::newRow("a name that begins with ^( but has no end is taken as written too")
            << "^(a.b*"
            << "^(a.b*";
        QTest::newRow("a name that ends with )$ is taken as written") << "x.(y)$"
                                                                      << "x.(y)$";
        // "^a)" neither begins with "^(" nor ends with ")$", so it is treated like any other name:
        // escaped and wrapped.
        QTest::newRow("a caret not followed by a parenthesis is escaped") << "^a)"
                                                                          << "^(\\^a))$";
        QTest::newRow("the empty name matches only the empty text") << ""
                                                                    << "^()$";
    }
    void buildPattern() {
        QFETCH(QString, command);
        QFETCH(QString, pattern);
        QCOMPARE(QString::fromStdString(BuildPattern(command.toStdString())), pattern);
    }

    // Through the command table: the text equal to the name, or matching its pattern.
    void findCommand_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("!next* matches !nextmap") << "!next*"
                                                 << "!nextmap" << true;
        QTest::newRow("!next* matches !next alone") << "!next*"
                                                    << "!next" << true;
        QTest::newRow("!next* matches !next map with a space") << "!next*"
                                                               << "!next map" << true;
        QTest::newRow("!next* does not match text before the command") << "!next*"
                                                                       << "say !nextmap" << false;
        QTest::newRow("!help? matches !helpx") << "!help?"
                                               << "!helpx" << true;
        QTest::newRow("!help? does not match !help") << "!help?"
                                                     << "!help" << false;
        QTest::newRow("a full stop in a name matches a full stop") << "v1.0"
                                                                   << "v1.0" << true;
        QTest::newRow("a full stop in a name matches nothing else") << "v1.0"
                                                                    << "v1x0" << false;
        QTest::newRow("a plus sign repeats the letter before it") << "!go+"
                                                                  << "!gooo" << true;
        // "!GO+" does not match the pattern ^(!go+)$, because its plus sign is literal text. It is
        // found only because a text equal to the name, ignoring case, counts as a match.
        QTest::newRow("a plus sign typed as written matches by equality") << "!go+"
                                                                          << "!GO+" << true;
        QTest::newRow("a name written as an expression matches its first word")
            << "^(!map|!nextmap)$"
            << "!map" << true;
        QTest::newRow("a name written as an expression matches its second word")
            << "^(!map|!nextmap)$"
            << "!NEXTMAP" << true;
        QTest::newRow("a name written as an expression matches no other word")
            << "^(!map|!nextmap)$"
            << "!maps" << false;
        QTest::newRow("letter case is ignored") << "!NextMap"
                                                << "!nEXTmAP" << true;
        QTest::newRow("a dollar sign ends only at the very end, not before a final line end")
            << "^(!rules)$"
            << "!rules\n"
            << false;
        QTest::newRow("a bracket in a name is a bracket") << "[vip]"
                                                          << "[VIP]" << true;
        QTest::newRow("an empty text matches no command, not even a lone asterisk") << "*"
                                                                                    << "" << false;
        // "^(!a" begins with "^(", so it is used unchanged as a pattern. The pattern is invalid
        // and can never match, which leaves only the equality check.
        QTest::newRow("an invalid pattern matches only the text equal to it") << "^(!a"
                                                                              << "^(!a" << true;
        QTest::newRow("an invalid pattern matches nothing else") << "^(!a"
                                                                 << "!a" << false;
    }
    void findCommand() {
        QFETCH(QString, command);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        BotHarness h;
        // Every row gets a fresh harness and a one-command table. The answer is "yes" on a match
        // and the empty string when no entry matches.
        h.bot.customCommands.SetCommandTable(OneCommand(command.toStdString()));
        QCOMPARE(h.bot.customCommands.FindCommand(text.toStdString()),
                 std::string(matches ? "yes" : ""));
    }

    // Every case twice: as usual, and in a process that may not map memory both writable and
    // executable (the service's confinement), where PCRE2's machine code cannot be made and the
    // interpreter must give the same answers.
    void regexTest_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<bool>("withoutMachineCode");
        for (const bool withoutMachineCode : {false, true}) {
            AddRegexRows(withoutMachineCode);
        }
    }
    void regexTest() {
        QFETCH(QByteArray, text);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        QFETCH(bool, withoutMachineCode);
        // Both ways of matching are checked, the one-call RegexTest and a CompiledPattern, so they
        // must agree on every row.
        const auto answers = [&] {
            return RegexTest(text.toStdString(), pattern.toStdString()) == matches &&
                   CompiledPattern(pattern.toStdString()).Test(text.toStdString()) == matches;
        };
        if (!withoutMachineCode) {
            QVERIFY(answers());
            return;
        }
        // The refusal cannot be lifted again, so it is tried in a child process.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            constexpr int kSetMemoryDenyWriteExecute = 65;  // PR_SET_MDWE, Linux 6.3
            constexpr unsigned long kRefuseExecGain = 1;
            // Exit code 77 means the kernel did not accept the request, and the parent turns that
            // into a skip rather than a failure.
            if (prctl(kSetMemoryDenyWriteExecute, kRefuseExecGain, 0L, 0L, 0L) != 0) {
                _exit(77);
            }
            // Exit code 78 means mapping memory both writable and executable still worked, so the
            // refusal is not in effect and the test would prove nothing.
            void* writableCode = mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC,
                                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (writableCode != MAP_FAILED) {
                _exit(78);
            }
            // _exit leaves without atexit handlers or stdio flushing, so the child does not repeat
            // the parent's buffered output or cleanup.
            _exit(answers() ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // A child that died from a signal does not count as exited, and fails here before its exit
        // code is read.
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == 77) {
            QSKIP("this kernel cannot refuse writable and executable memory (before Linux 6.3)");
        }
        QVERIFY2(WEXITSTATUS(status) != 78, "writable and executable memory was not refused");
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // Entries are tried in table order. "!NEXT" is equal to the first name and wins over "!next*".
    // "!nope" fails the first two entries and matches "!n*". The empty text matches no entry at
    // all.
    void firstMatchingEntryWins() {
        BotHarness h;
        h.bot.customCommands.SetCommandTable(
            {{"!next", "plain"}, {"!next*", "first wildcard"}, {"!n*", "second wildcard"}, {}});
        QCOMPARE(h.bot.customCommands.FindCommand("!NEXT"), std::string("plain"));
        QCOMPARE(h.bot.customCommands.FindCommand("!nextmap"), std::string("first wildcard"));
        QCOMPARE(h.bot.customCommands.FindCommand("!nope"), std::string("second wildcard"));
        QCOMPARE(h.bot.customCommands.FindCommand("nothing"), std::string());
        QCOMPARE(h.bot.customCommands.FindCommand(""), std::string());
    }

    // Each step types a text at a number of seconds after a fixed day; answered steps post the
    // response, expanded for the player, to everybody.
    void handleCommandDelay_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("delay");
        QTest::addColumn<QList<int>>("seconds");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<bool>>("answered");
        // No answer has been given yet, so even the largest int32 delay cannot hold back the first
        // command at the clock's own start.
        QTest::newRow("the first command is due even with the longest delay at the clock's start")
            << true << std::numeric_limits<std::int32_t>::max() << QList<int>{0}
            << QStringList{"!info"} << QList<bool>{true};
        // Traced: with the answer at 0, the command at 10 is exactly 10 seconds later and is
        // dropped. The one at 11 is more than the delay and is answered.
        QTest::newRow("exactly the delay after the last answer is dropped, one second more is due")
            << true << 10 << QList<int>{0, 10, 11} << QStringList{"!info", "!info", "!INFO"}
            << QList<bool>{true, false, true};
        // The drop at 5 leaves the last answer at 0, so the command at 10 is still only the delay
        // after it, and is dropped too.
        QTest::newRow("a dropped command does not move the time of the last answer")
            << true << 10 << QList<int>{0, 5, 10, 11}
            << QStringList{"!info", "!info", "!info", "!info"}
            << QList<bool>{true, false, false, true};
        QTest::newRow("without a delay the same second is dropped and the next one is due")
            << true << 0 << QList<int>{0, 0, 1} << QStringList{"!info", "!info", "!info"}
            << QList<bool>{true, false, true};
        // "hello" matches nothing and sets no time, so 1 becomes the first answer and 11 is
        // exactly the delay after it, and is dropped.
        QTest::newRow("a text that matches no command is neither answered nor counted")
            << true << 10 << QList<int>{0, 1, 11} << QStringList{"hello", "!info", "!info"}
            << QList<bool>{false, true, false};
        QTest::newRow("commands switched off answer nothing")
            << false << 0 << QList<int>{0, 100} << QStringList{"!info", "!info"}
            << QList<bool>{false, false};
    }
    void handleCommandDelay() {
        QFETCH(bool, enabled);
        QFETCH(int, delay);
        QFETCH(QList<int>, seconds);
        QFETCH(QStringList, texts);
        QFETCH(QList<bool>, answered);
        BotHarness h;
        h.bot.loaded.cod_serverip = h.server.host();
        h.bot.loaded.cod_serverport = h.server.port();
        h.bot.loaded.chat_global_prefix = "P: ";
        // Answers go to everybody whatever chat_usetell says.
        h.bot.loaded.chat_usetell = true;
        h.bot.loaded.chat_customcommands_enabled = enabled;
        h.bot.loaded.chat_command_min_delay = delay;
        h.bot.serverInfoCache.ServerHostName = "Test Server";
        h.bot.serverInfoCache.RotationList = {"tdm mp_harbor", "sd mp_carentan"};
        // A default-constructed time point is the clock's epoch, the same value as kClockStart.
        std::chrono::steady_clock::time_point now;
        // A separate CustomCommands is built with a clock lambda that reads now by reference, so
        // each step's new time is seen without touching the harness bot's own clock.
        CustomCommands commands(h.bot.chat, h.bot.loaded, h.bot.serverInfoCache, h.bot.codePage,
                                FixTrailingSlash(h.bot.programFolder()), [&now] { return now; });
        // The expected line shows %n, %s, %m and %g filled from Ann, the host name and the second
        // rotation entry.
        commands.SetCommandTable({{"!info", "Hello %n, next on %s: %m (%g)"}, {}});
        const PlayerRef ann{3, "Ann"};
        Commands expected;
        std::optional<std::chrono::steady_clock::time_point> lastAnswer;
        for (qsizetype i = 0; i < seconds.size(); ++i) {
            now = kClockStart + std::chrono::seconds(seconds[i]);
            commands.HandleCommand(texts[i].toStdString(), ann);
            if (answered[i]) {
                expected.push_back("say P: Hello Ann, next on Test Server: mp_carentan (sd)");
                lastAnswer = now;
            }
            // Commands and the last answer time are checked after every step, so a wrong decision
            // is caught at the step that made it.
            QCOMPARE(h.Commands(), expected);
            QCOMPARE(commands.LastCommandTime(), lastAnswer);
        }
    }

    // The delay runs on the monotonic clock, through the bot's own start: the wall clock set
    // back an hour between two commands silences nothing, and a core start makes the next
    // command due at once.
    void delayIgnoresTheWallClockAndRestartsWithTheCore() {
#if SHIFTED_CLOCKS
        BotHarness h;
        // The command file is written before PrepareFolder and the core start, so the core loads
        // "!info" from it.
        WriteBytes(h.Path("customcmd.txt"), "\"!info\",\"yes\"\r\n");
        h.PrepareFolder({{"chat_command_min_delay", "1"}, { "chat_startup_msg", "0" }});
        h.bot.core.StartCore();
        QVERIFY(h.bot.switches.CoreActive);
        // Only commands ending in "yes" are counted, so anything else the core sends does not
        // disturb the count.
        const auto answers = [&h] {
            const Commands sent = h.Commands();
            return std::count_if(sent.begin(), sent.end(),
                                 [](const std::string& c) { return c.ends_with("yes"); });
        };
        const PlayerRef ann{3, "Ann"};
        h.bot.customCommands.HandleCommand("!info", ann);
        QCOMPARE(answers(), 1);
        quorvane::test::ShiftWallClock(-std::chrono::hours(1));
        // Two seconds of monotonic time exceed the one-second delay, while the wall clock has gone
        // back an hour.
        quorvane::test::PassMonotonicTime(std::chrono::seconds(2));
        h.bot.customCommands.HandleCommand("!info", ann);
        QCOMPARE(answers(), 2);
        h.bot.customCommands.HandleCommand("!info", ann);  // within the delay
        QCOMPARE(answers(), 2);
        h.bot.core.StopCore();
        // A fresh core start clears the last answer time, so the next command is answered at once.
        h.bot.core.StartCore();
        h.bot.customCommands.HandleCommand("!info", ann);
        QCOMPARE(answers(), 3);
        // The wall clock is moved forward again so later tests see the time they started with.
        quorvane::test::ShiftWallClock(std::chrono::hours(1));
#else
        QSKIP("the clocks can be moved only with glibc on Linux");
#endif
    }

    // Three pairs around a blank line load as three commands and the spare entry; the editor's
    // emptied entry and the spare are not written back.
    void loadAndSaveRoundTrip() {
        BotHarness h;
        h.bot.loaded.chat_customcommandsfile = h.Path("customcmd.txt");
        // The blank line and the line of spaces and a tab between the pairs are skipped, not
        // loaded as entries.
        WriteBytes(h.Path("customcmd.txt"),
                   "\"!rules\",\"No camping, no spawn killing\"\r\n\r\n  \t\r\n\"!next*\",\"Next "
                   "is %m\"\r\n\"!admin\",\"Ask Bob\"\r\n");
        CustomCommands& commands = h.bot.customCommands;
        commands.LoadCustomCommands();
        const std::vector<CustomCommand> loaded{{"!rules", "No camping, no spawn killing"},
                                                {"!next*", "Next is %m"},
                                                {"!admin", "Ask Bob"},
                                                {}};
        QCOMPARE(PairsOf(commands.CommandTable()), PairsOf(loaded));
        // The loaded names are matched as patterns.
        QCOMPARE(commands.FindCommand("!next map"), std::string("Next is %m"));

        commands.SaveCustomCommands();
        QCOMPARE(ReadBytes(h.Path("customcmd.txt")),
                 std::string("\"!rules\",\"No camping, no spawn killing\"\r\n\"!next*\",\"Next is "
                             "%m\"\r\n\"!admin\",\"Ask Bob\"\r\n"));

        // Entry 1 loses its response, entry 2 its name, and the spare is filled. Only "!rules" is
        // written, so entries with an empty field and the spare entry are all left out of the
        // file.
        std::vector<CustomCommand> edited = loaded;
        edited[1].response.clear();
        edited[2].command.clear();
        edited[3] = {"!spare", "never written"};
        commands.SetCommandTable(edited);
        commands.SaveCustomCommands();
        QCOMPARE(ReadBytes(h.Path("customcmd.txt")),
                 std::string("\"!rules\",\"No camping, no spawn killing\"\r\n"));
        commands.LoadCustomCommands();
        // Reading back gives "!rules" plus the spare entry that every load adds.
        QCOMPARE(commands.CommandTable().size(), std::size_t(2));
    }

    void failedLoadKeepsTheTable_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("error");
        QTest::newRow("a missing file is the file-not-found error")
            << false << QByteArray() << int(kErrFileNotFound);
        QTest::newRow("a file that ends inside a pair is input past end")
            << true << QByteArray("\"!a\",\"A\"\r\n\"!b\"\r\n") << int(kErrInputPastEnd);
        QTest::newRow("a single-field line takes its partner from the next line and runs short")
            << true << QByteArray("\"!a\"\r\n\"A\"\r\n") << int(kErrInputPastEnd);
    }
    void failedLoadKeepsTheTable() {
        QFETCH(bool, exists);
        QFETCH(QByteArray, bytes);
        QFETCH(int, error);
        BotHarness h;
        h.bot.loaded.chat_customcommandsfile = h.Path("customcmd.txt");
        // A good table is loaded first, so the failed load below can be shown to leave it in
        // place.
        WriteBytes(h.Path("customcmd.txt"), "\"!old\",\"kept\"\r\n");
        CustomCommands& commands = h.bot.customCommands;
        commands.LoadCustomCommands();
        const Pairs before = PairsOf(commands.CommandTable());
        if (exists) {
            WriteBytes(h.Path("customcmd.txt"), bytes.toStdString());
        } else {
            // Removal is checked so the missing-file row really reads a path that does not exist.
            QVERIFY(QFile::remove(QString::fromStdString(h.Path("customcmd.txt"))));
        }
        QCOMPARE(LoadError(commands), std::optional<int>(error));
        QCOMPARE(PairsOf(commands.CommandTable()), before);
        // The old entry is still matched ignoring case, so both the table and its matching survive
        // the failure.
        QCOMPARE(commands.FindCommand("!OLD"), std::string("kept"));
        // The file is read whole, so a read that fails leaves it closed.
        if (const auto open = quorvane::test::OpenHandlesTo(h.Path("customcmd.txt"))) {
            QCOMPARE(*open, 0);
        }
    }
};

QTEST_MAIN(TestCustomCommands)
#include "test_custom_commands.moc"
