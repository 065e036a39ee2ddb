// A player joins: the greeting and the check of the name against the bad-word list, as commands
// to the fake game server, with the list read from a real file in a temporary folder.

#include <QtTest>

#include "tests/support/BotHarness.h"

using namespace quorvane;
using quorvane::test::BotHarness;
using quorvane::test::WriteBytes;

// Each row of the table drives one join through the arrival handler and checks the commands the
// fake server receives. The row sets greetings, private tells, the name check, the filter method,
// the filter switch and whether a bad-word list was read. The settings are written straight into
// the loaded settings, with no start of the core, so the test must point the bot at the fake
// server itself. The list file is written and loaded only when a row asks for it.
class TestPlayerArrivals : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // The bad word is abc. The chat filter is on and exempts private slots (of which there are
    // two) unless a row says otherwise: neither matters at join.
    void onPlayerJoin_data() {
        // The columns are read in this order by every row below, so a new column must be added to
        // each row at the same place.
        QTest::addColumn<bool>("welcome");
        QTest::addColumn<bool>("useTell");
        QTest::addColumn<bool>("checkNames");
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("filterOn");
        QTest::addColumn<bool>("listLoaded");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("the greeting goes to everybody while chat_usetell is off")
            << true << false << true << 0 << true << true << 3 << "Ann"
            << QStringList{"say P: Welcome to the server, Ann"};
        QTest::newRow("the greeting goes to the player while chat_usetell is on")
            << true << true << true << 0 << true << true << 3 << "Ann"
            << QStringList{"tell 3 P: Welcome to the server, Ann"};
        // The empty name is appended as it is, which leaves the greeting ending in a comma and a
        // space.
        QTest::newRow("a player without a name is greeted publicly even with chat_usetell on")
            << true << true << true << 0 << true << true << 3 << ""
            << QStringList{"say P: Welcome to the server, "};
        // ABC after a colour code still matches abc. The warning and the greeting keep the name as
        // it joined, colour code included, and the kick is clientkick although game_pb is on.
        QTest::newRow("a bad name under method 0 is warned privately and kicked by the game")
            << true << false << true << 0 << true << true << 3 << "^2xABCx"
            << QStringList{"say P: Welcome to the server, ^2xABCx",
                           "tell 3 P: ^2xABCx, mind your language", "clientkick 3"};
        QTest::newRow("a bad name under method 1 is warned only")
            << true << false << true << 1 << true << true << 3 << "xabcx"
            << QStringList{"say P: Welcome to the server, xabcx",
                           "tell 3 P: xabcx, mind your language"};
        QTest::newRow("a bad name is only greeted while names are not checked")
            << true << false << false << 0 << true << true << 3 << "xabcx"
            << QStringList{"say P: Welcome to the server, xabcx"};
        // Slot 4 lies above the two private slots, and with greetings and the filter both off, the
        // warning and the kick are the only commands.
        QTest::newRow("names are checked at join with the chat filter off")
            << false << false << true << 0 << false << true << 4 << "abc"
            << QStringList{"tell 4 P: abc, mind your language", "clientkick 4"};
        // Slot 0 is private and chat_swearbot_dontkickprivslots is on, yet the join still kicks.
        QTest::newRow("a player in a private slot is checked like everybody")
            << false << false << true << 0 << true << true << 0 << "abc"
            << QStringList{"tell 0 P: abc, mind your language", "clientkick 0"};
        // A code between the letters breaks the match, while one in front of them does not (see
        // the row for ^2xABCx).
        QTest::newRow("a colour code inside the word hides it at join")
            << true << false << true << 0 << true << true << 3 << "a^1bc"
            << QStringList{"say P: Welcome to the server, a^1bc"};
        QTest::newRow("without greetings a clean name makes no command")
            << false << true << true << 0 << true << true << 3 << "Ann" << QStringList{};
        // With listLoaded false, no file is written and LoadBadWords is never called, so names are
        // checked against an empty list.
        QTest::newRow("before any list was loaded a bad name is only greeted")
            << true << false << true << 0 << false << false << 3 << "abc"
            << QStringList{"say P: Welcome to the server, abc"};
    }
    void onPlayerJoin() {
        QFETCH(bool, welcome);
        QFETCH(bool, useTell);
        QFETCH(bool, checkNames);
        QFETCH(int, method);
        QFETCH(bool, filterOn);
        QFETCH(bool, listLoaded);
        QFETCH(int, slot);
        QFETCH(QString, name);
        QFETCH(QStringList, commands);
        BotHarness h;
        LoadedSettings& loaded = h.bot.loaded;
        loaded.cod_serverip = h.server.host();
        loaded.cod_serverport = h.server.port();
        loaded.chat_global_prefix = "P: ";
        loaded.chat_welcomeplayers = welcome;
        loaded.chat_usetell = useTell;
        loaded.chat_swearbot_kickforbadnames = checkNames;
        loaded.chat_swearbot_method = static_cast<std::int16_t>(method);
        loaded.chat_swearbot_enabled = filterOn;
        loaded.chat_swearbot_dontkickprivslots = true;
        loaded.chat_swearbot_message = "%n, mind your language";
        // The kick at join is always the game's own.
        loaded.game_pb = true;
        // Two private slots make slots 0 and 1 private; only the private-slot row depends on this.
        h.bot.serverInfoCache.PrivateSlots = 2;
        if (listLoaded) {
            loaded.chat_swearbot_badwordfile = h.Path("badwords.txt");
            WriteBytes(h.Path("badwords.txt"), "abc\r\n");
            h.bot.badWords.LoadBadWords();
        }
        // The player has a slot and a name but no guid.
        h.bot.arrivals.OnPlayerJoin(PlayerRef{static_cast<std::int16_t>(slot), name.toStdString()});
        std::vector<std::string> expected;
        for (const QString& command : commands) {
            expected.push_back(command.toStdString());
        }
        // The vectors must match in count and order, so an extra, missing or reordered command
        // fails the row.
        QCOMPARE(h.Commands(), expected);
        QVERIFY(h.StatusLogTellsOnlyTheKicks());
    }
};

QTEST_MAIN(TestPlayerArrivals)
#include "test_player_arrivals.moc"
