// The bad-word filter on chat lines: the list read from a real file in a temporary folder, the
// search, and what an offender's line makes the bot send to the fake game server.

#include <QtTest>

#include "tests/features/OpenFiles.h"
#include "tests/support/BotHarness.h"

using namespace quorvane;
using quorvane::test::BotHarness;
using quorvane::test::ToStd;
using quorvane::test::WriteBytes;
using Commands = std::vector<std::string>;
using Messages = std::vector<std::string>;

namespace {

// A bot connected to the fake server whose bad-word list is read from badwords.txt; the warning
// names the player, and !help* is answered to everybody.
struct Filtered {
    BotHarness h;

    // The path must be set, and the file written, before LoadBadWords; the load reads the file
    // named in the settings at that moment.
    explicit Filtered(const std::string& words) {
        h.bot.loaded.cod_serverip = h.server.host();
        h.bot.loaded.cod_serverport = h.server.port();
        h.bot.loaded.chat_global_prefix = "P: ";
        h.bot.loaded.chat_swearbot_enabled = true;
        h.bot.loaded.chat_swearbot_message = "%n, mind your language";
        h.bot.loaded.chat_swearbot_badwordfile = h.Path("badwords.txt");
        h.bot.loaded.chat_customcommands_enabled = true;
        // The kick length appears as the third word of pb_sv_kick. The player number there is the
        // slot plus one: slot 3 gives "pb_sv_kick 4 2".
        h.bot.loaded.game_pb_kicklength = 2;
        // Lines starting with !help are answered to everyone. The %n is replaced by the speaker's
        // name after the prefix "P: ": Ann gets "say P: Help for Ann".
        h.bot.customCommands.SetCommandTable({{"!help*", "Help for %n"}, {}});
        WriteBytes(h.Path("badwords.txt"), words);
        h.bot.badWords.LoadBadWords();
    }
};

}  // namespace

class TestBadWords : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void containsBadWord_data() {
        QTest::addColumn<bool>("load");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("found");
        QTest::newRow("an entry matches in other letter case")
            << true << QByteArray("abc") << QByteArray("ABC") << true;
        QTest::newRow("an entry in capitals matches small letters")
            << true << QByteArray("ABC\r\n") << QByteArray("xabc") << true;
        QTest::newRow("an entry matches inside a longer word")
            << true << QByteArray("abc") << QByteArray("xabcx") << true;
        // LF, CR and CR LF each end a line, so the four words become four entries, and the last
        // needs no line end.
        QTest::newRow("every line of the list is an entry, whatever its line end")
            << true << QByteArray("one\ntwo\rthree\r\nfour") << QByteArray("FOUR THREE") << true;
        QTest::newRow("a text with none of the entries is clean")
            << true << QByteArray("one\r\ntwo\r\n") << QByteArray("on tw") << false;
        // An entry made only of spaces is never matched, even against a text full of spaces.
        QTest::newRow("an entry of spaces only never matches")
            << true << QByteArray("   \r\nzzz\r\n") << QByteArray("a   b   c") << false;
        QTest::newRow("an empty line never matches")
            << true << QByteArray("\r\nzzz\r\n") << QByteArray("hello") << false;
        // A trailing space stays part of the entry, so "abc " needs a real space after abc. The
        // end of the text does not count as one.
        QTest::newRow("a space after an entry does not match at the end of the text")
            << true << QByteArray("abc \r\n") << QByteArray("you abc") << false;
        QTest::newRow("a space after an entry matches before a space in the text")
            << true << QByteArray("abc \r\n") << QByteArray("abc you") << true;
        QTest::newRow("before any list was loaded nothing is a bad word")
            << false << QByteArray() << QByteArray("abc") << false;
        QTest::newRow("after an empty file nothing is a bad word")
            << true << QByteArray() << QByteArray("abc") << false;
    }
    void containsBadWord() {
        QFETCH(bool, load);
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, text);
        QFETCH(bool, found);
        // Each row builds its own harness, so a list loaded for one row never leaks into the next.
        BotHarness h;
        h.bot.loaded.chat_swearbot_badwordfile = h.Path("badwords.txt");
        // With `load` false, neither the file nor LoadBadWords is touched. This is the "before any
        // list was loaded" row.
        if (load) {
            WriteBytes(h.Path("badwords.txt"), file.toStdString());
            h.bot.badWords.LoadBadWords();
        }
        QCOMPARE(h.bot.badWords.ContainsBadWord(text.toStdString()), found);
    }

    // With the bad word abc; usetell is off in every row, so a tell is the forced private warning.
    void onChat_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("exemptPrivate");
        QTest::addColumn<int>("privateSlots");
        QTest::addColumn<bool>("checkNames");
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("pb");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("commands");
        const QString warn = "tell 3 P: Ann, mind your language";
        const QString help = "say P: Help for Ann";
        // Slot 3 is kicked as PunkBuster player 4. The !help command goes unanswered once the line
        // leads to a kick.
        QTest::newRow("method 0 warns privately, kicks through PunkBuster and answers nothing")
            << true << false << 0 << false << 0 << true << 3 << "Ann"
            << "!help abc" << QStringList{warn, "pb_sv_kick 4 2 Kicked by Quorvane"};
        QTest::newRow("method 0 without PunkBuster kicks with the game's own kick")
            << true << false << 0 << false << 0 << false << 3 << "Ann"
            << "!help abc" << QStringList{warn, "clientkick 3"};
        // Method 1 only warns, so the line still goes on to the commands, and the help answer
        // follows the warning.
        QTest::newRow("method 1 warns only, and a line that is a command is still answered")
            << true << false << 0 << false << 1 << true << 3 << "Ann"
            << "!help abc" << QStringList{warn, help};
        QTest::newRow("a colour code inside the word is removed before the search")
            << true << false << 0 << false << 1 << true << 3 << "Ann"
            << "!help a^1bc" << QStringList{warn, help};
        QTest::newRow("a double quote inside the word is removed before the search")
            << true << false << 0 << false << 1 << true << 3 << "Ann"
            << "!help a\"bc" << QStringList{warn, help};
        QTest::newRow("a clean line goes to the commands")
            << true << false << 0 << false << 0 << true << 3 << "Ann"
            << "!help" << QStringList{help};
        // "^1abcde" holds abc once the colour code is dropped. The warning still quotes the name
        // exactly as written.
        QTest::newRow("a clean line from a bad name is an offence while names are checked")
            << true << false << 0 << true << 0 << false << 3 << "^1abcde"
            << "!help" << QStringList{"tell 3 P: ^1abcde, mind your language", "clientkick 3"};
        QTest::newRow("a bad name split by a colour code is found in chat")
            << true << false << 0 << true << 1 << false << 3 << "a^1bc"
            << "hello" << QStringList{"tell 3 P: a^1bc, mind your language"};
        QTest::newRow("a bad name is not an offence while names are not checked")
            << true << false << 0 << false << 0 << true << 3 << "abcde"
            << "!help" << QStringList{"say P: Help for abcde"};
        QTest::newRow("the filter switched off tests nothing and passes the line on")
            << false << false << 0 << true << 0 << true << 3 << "abc"
            << "!help abc" << QStringList{"say P: Help for abc"};
        // Slot 0 is below the 2 private slots, so with the exemption on, the line goes straight to
        // the commands.
        QTest::newRow("a player in a private slot is left alone while they are exempt")
            << true << true << 2 << false << 0 << true << 0 << "Ann"
            << "!help abc" << QStringList{help};
        // With 0 private slots no slot is below the limit, so slot 0 is warned and kicked as
        // PunkBuster player 1.
        QTest::newRow("private slots of 0 exempt nobody")
            << true << true << 0 << false << 0 << true << 0 << "Ann"
            << "!help abc"
            << QStringList{"tell 0 P: Ann, mind your language",
                           "pb_sv_kick 1 2 Kicked by Quorvane"};
        QTest::newRow("a private slot is tested like any other while the exemption is off")
            << true << false << 2 << false << 0 << true << 1 << "Ann"
            << "abc"
            << QStringList{"tell 1 P: Ann, mind your language",
                           "pb_sv_kick 2 2 Kicked by Quorvane"};
        // Private slots are 0 and 1 when there are 2, so slot 2 falls outside the exemption.
        QTest::newRow("the slot above the private ones is tested though the exemption is on")
            << true << true << 2 << false << 0 << false << 2 << "Ann"
            << "abc" << QStringList{"tell 2 P: Ann, mind your language", "clientkick 2"};
    }
    void onChat() {
        QFETCH(bool, enabled);
        QFETCH(bool, exemptPrivate);
        QFETCH(int, privateSlots);
        QFETCH(bool, checkNames);
        QFETCH(int, method);
        QFETCH(bool, pb);
        QFETCH(int, slot);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QStringList, commands);
        // Every row shares the list "abc"; the settings below then override what Filtered set.
        Filtered f("abc\r\n");
        BotHarness& h = f.h;
        h.bot.loaded.chat_swearbot_enabled = enabled;
        h.bot.loaded.chat_swearbot_dontkickprivslots = exemptPrivate;
        h.bot.serverInfoCache.PrivateSlots = static_cast<std::int16_t>(privateSlots);
        h.bot.loaded.chat_swearbot_kickforbadnames = checkNames;
        h.bot.loaded.chat_swearbot_method = static_cast<std::int16_t>(method);
        h.bot.loaded.game_pb = pb;
        h.bot.badWords.OnChat(PlayerRef{static_cast<std::int16_t>(slot), name.toStdString()},
                              text.toStdString());
        QCOMPARE(h.Commands(), ToStd(commands));
        // Besides the commands sent, the harness's check on the status log must also hold for each
        // row.
        QVERIFY(h.StatusLogTellsOnlyTheKicks());
    }

    void twoOffendersAreWarnedWithTheirOwnNames() {
        Filtered f("abc\r\n");
        f.h.bot.loaded.chat_swearbot_method = 1;
        f.h.bot.badWords.OnChat(PlayerRef{3, "Ann"}, "abc");
        // "ABC!" matches despite the capitals and the trailing mark, and the second warning names
        // Bob, not Ann.
        f.h.bot.badWords.OnChat(PlayerRef{5, "Bob"}, "ABC!");
        QCOMPARE(f.h.Commands(), (Commands{"tell 3 P: Ann, mind your language",
                                           "tell 5 P: Bob, mind your language"}));
    }

    // A failed load switches the filter off for this run and keeps the list it had.
    void failedLoad_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("an empty file is out of range")
            << true << QByteArray()
            << QStringList{"-> Error while loading bad words (9): Subscript out of range",
                           "Bad words have been disabled"};
        QTest::newRow("a missing file is not found")
            << false << QByteArray()
            << QStringList{"-> Error while loading bad words (53): File not found",
                           "Bad words have been disabled"};
    }
    void failedLoad() {
        QFETCH(bool, exists);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, messages);
        // The filter first loads "abc" successfully. Only the second load below fails, so the test
        // can see what survives the failure.
        Filtered f("abc\r\n");
        BotHarness& h = f.h;
        QVERIFY(h.Messages().empty());
        QVERIFY(h.bot.loaded.chat_swearbot_enabled);
        if (exists) {
            WriteBytes(h.Path("badwords.txt"), file.toStdString());
        } else {
            // Removing the file must succeed, or this row would test a present file instead of a
            // missing one.
            QVERIFY(QFile::remove(QString::fromStdString(h.Path("badwords.txt"))));
        }
        h.bot.badWords.LoadBadWords();
        QCOMPARE(h.Messages(), ToStd(messages));
        QVERIFY(!h.bot.loaded.chat_swearbot_enabled);
        // The list from the first load is still in use after the failed load.
        QVERIFY(h.bot.badWords.ContainsBadWord("xabcx"));
        // The count is known only where /proc/self/fd exists. Elsewhere this check is skipped
        // rather than failed.
        if (const auto open = quorvane::test::OpenHandlesTo(h.Path("badwords.txt"))) {
            QCOMPARE(*open, 0);
        }
        // Switched off, the filter lets every line through to the commands.
        h.bot.badWords.OnChat(PlayerRef{3, "Ann"}, "!help abc");
        // Because the failed load turned the filter off, "!help abc" gets its answer and no
        // warning or kick.
        QCOMPARE(h.Commands(), Commands{"say P: Help for Ann"});
    }
};

QTEST_MAIN(TestBadWords)
#include "test_bad_words.moc"
