// The bot's side of rcon against a fake game server, through the real control loaded by its
// programmatic identifier: the whole core start, variable queries, map refreshes, chat and kicks.

#include <QPushButton>
#include <QtTest>

#include "tests/support/BotHarness.h"

using namespace quorvane;
using quorvane::test::BotHarness;
using quorvane::test::VariableReply;
using quorvane::testing::FakeGameServer;
using Messages = std::vector<std::string>;

namespace {

// The exact command the core sends last in a normal start while the startup message is on; tests
// compare it whole, so it must match the bot's announcement byte for byte.
const std::string kAnnouncement = "say ^4|^7Quorv^9ane^4|^9 - Quorv^9ane^7 v0.4.0 loaded.";

// Exact, whole-string search: a status line must match with its leading "> " and punctuation, and
// a command with all its arguments; a substring never counts.
bool Contains(const Messages& messages, const std::string& message) {
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

}  // namespace

// Qt Test runs each private slot as a test, in the order declared; a slot with a _data twin runs
// once per row of its table, and each run builds its own harness inside the slot.
class TestServerChannel : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // With the fake server on its default answers, the start queries the variables one at a time
    // in a fixed order and then sends the announcement; the list is compared exactly, so adding,
    // dropping or reordering a query in the core fails here.
    void normalServerStartsTheCore() {
        BotHarness h;
        // Writes the settings folder that the start reads, with the harness defaults only; tests
        // that need other settings pass key-value pairs here.
        h.PrepareFolder();
        h.bot.core.StartCore();
        QCOMPARE(h.Commands(),
                 (Messages{"sv_punkbuster", "g_log", "g_logsync", "g_gametype", "sv_privateclients",
                           "sv_hostname", "sv_maprotation", "mapname", kAnnouncement}));
        // Only the last three status lines are pinned, so earlier start-up messages may change
        // without breaking this test.
        const Messages messages = h.Messages();
        QCOMPARE(Messages(messages.end() - 3, messages.end()),
                 (Messages{"Loading server cvars...",
                           "Initialisation complete - starting log file reading...",
                           "Quorvane core v0.4.0 loaded on Test Server"}));
        QVERIFY(h.bot.switches.CoreActive);
        QVERIFY(!h.bot.switches.FatalError);
        // These values come from the fake server's default answers: two private slots, a two-entry
        // rotation, and the current map at index 1, the zero-based position of "sd mp_harbor" in
        // that list.
        QCOMPARE(h.bot.serverInfoCache.PrivateSlots, std::int16_t(2));
        QCOMPARE(h.bot.serverInfoCache.RotationList, (Messages{"sd mp_carentan", "sd mp_harbor"}));
        QCOMPARE(h.bot.serverInfoCache.CurrentMapIndex, std::int16_t(1));
        // The first datagram carries the password from the prepared settings, which shows that the
        // settings reach the rcon request.
        QCOMPARE(h.server.received().front().password, std::string("secret"));
    }

    // Each row scripts the answer to one variable query and names a status line that must appear
    // anywhere in the log, together with the two switches expected afterwards.
    void startAgainstServerBehaviours_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("reply");     // body after the header; "<silence>" for none
        QTest::addColumn<QString>("settings");  // extra key=value
        QTest::addColumn<QString>("message");   // reported on the way
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("fatal");

        // The server reports the variable as 0 while the settings turn PB kicks on: the start goes
        // on with a warning and clears the loaded setting, which is checked at the end of the
        // test.
        QTest::newRow("a server without PunkBuster and PB kicks on")
            << "sv_punkbuster"
            << "\"sv_punkbuster\" is:\"0^7\" default:\"0^7\"\n"
            << "game_pb=1"
            << "> Warning - PB kicks are enabled, but the server is not running PB. PB kicks "
               "disabled."
            << true << false;
        // This row and the next script the same refusal; each checks one of the two lines it must
        // log, so a failure names the line that is missing.
        QTest::newRow("no rcon password set on the server stops the start")
            << "sv_punkbuster"
            << "No rconpassword set on the server.\n"
            << ""
            << "> Error while retrieving cvar: No rconpassword set on the server." << false << true;
        QTest::newRow("no rcon password set: the admin is told what to fix")
            << "sv_punkbuster"
            << "No rconpassword set on the server.\n"
            << ""
            << "> The game server has no rcon password set: set rcon_password in its config"
            << false << true;
        QTest::newRow("the Call of Duty 2 wording of a missing rcon password")
            << "sv_punkbuster"
            << "The server must set 'rcon_password' for clients to use 'rcon'.\n"
            << ""
            << "> Error while retrieving cvar: No rconpassword set on the server." << false << true;
        // An unknown variable counts as an empty value rather than an error, whichever line ending
        // closes the reply: the start finishes and logs its last line.
        QTest::newRow("an unknown variable ended by CR LF is the empty value")
            << "sv_punkbuster"
            << "Unknown command \"sv_punkbuster\"\r\n"
            << ""
            << "Quorvane core v0.4.0 loaded on Test Server" << true << false;
        QTest::newRow("an unknown variable ended by LF alone is the empty value too")
            << "sv_punkbuster"
            << "Unknown command \"sv_punkbuster\"\n"
            << ""
            << "Quorvane core v0.4.0 loaded on Test Server" << true << false;
        // A refused password stops the start; its message begins with "> An error", so the
        // restart-lines check below leaves this row out.
        QTest::newRow("a wrong password fails the start with its stage")
            << "sv_punkbuster"
            << "Bad rconpassword.\n"
            << ""
            << "> An error occurred while loading: 9 Subscript out of range (0-2)" << false << true;
        QTest::newRow("an rcon error reply stops the bot")
            << "g_gametype"
            << "RCON ERROR: something\n"
            << ""
            << "> Rcon error, unable to continue (RCON ERROR: something\n)" << true << true;
        // A query the server never answers only warns once the harness's reply time-out has
        // passed; the start carries on with the next query.
        QTest::newRow("a server that does not answer one query: the start goes on")
            << "sv_hostname"
            << "<silence>"
            << ""
            << "> Warning: Rcon timed out." << true << false;
        QTest::newRow("a server that drops one query as over its limit: the start goes on")
            << "sv_hostname"
            << "<limited>"
            << ""
            << "> The game server may be limiting rcon requests (it drops them when too many "
               "come in a short time): send fewer commands from this machine"
            << true << false;
    }
    void startAgainstServerBehaviours() {
        QFETCH(QString, command);
        QFETCH(QString, reply);
        QFETCH(QString, settings);
        QFETCH(QString, message);
        QFETCH(bool, active);
        QFETCH(bool, fatal);
        BotHarness h;
        std::vector<std::pair<std::string, std::string>> extra;
        // A setting is split at its first '=': section 0 is the key, and section 1 onwards is the
        // value, so "a=b=c" would give the key "a" and the value "b=c".
        if (!settings.isEmpty()) {
            extra.emplace_back(settings.section('=', 0, 0).toStdString(),
                               settings.section('=', 1).toStdString());
        }
        h.PrepareFolder(extra);
        if (reply == "<limited>") {  // it answers the end marker, and nothing else
            // End markers that are always answered, with the command itself silenced below, are
            // what set a dropped request apart from a plain time-out.
            h.server.SetInfoAnswers(FakeGameServer::InfoAnswers::Always);
        }
        // Both placeholders silence the command; only the end-marker setting above tells them
        // apart. Any other text becomes the reply body after the header.
        h.server.OnCommand(command.toStdString(), reply == "<silence>" || reply == "<limited>"
                                                      ? FakeGameServer::Silence()
                                                      : FakeGameServer::Reply(reply.toStdString()));
        h.bot.core.StartCore();
        const Messages messages = h.Messages();
        // On failure the whole status log is printed, so the output shows what was logged instead.
        QVERIFY2(Contains(messages, message.toStdString()), h.window.txtStatus().logText().c_str());
        QCOMPARE(h.bot.switches.CoreActive, active);
        QCOMPARE(h.bot.switches.FatalError, fatal);
        QVERIFY(h.window.cmdApply().isEnabled());
        // A start that failed fatally and left the core off must end its log with the restart
        // notice; the bad-password row is left out because it ends with its own error line.
        if (!active && fatal && !message.startsWith("> An error")) {
            QVERIFY(messages.size() >= 2);
            QCOMPARE(Messages(messages.end() - 2, messages.end()),
                     (Messages{"> Quorvane cannot continue because a previous error occurred",
                               "> Starting again in 10 s"}));
        }
        if (settings == "game_pb=1") {
            QVERIFY(!h.bot.loaded.game_pb);
        }
    }

    // With chat_startup_msg at 0 the announcement is never sent, and the loaded line is still the
    // last status message.
    void startupAnnouncementCanBeSwitchedOff() {
        BotHarness h;
        h.PrepareFolder({{"chat_startup_msg", "0"}});
        h.bot.core.StartCore();
        QVERIFY(!Contains(h.Commands(), kAnnouncement));
        QCOMPARE(h.Messages().back(), std::string("Quorvane core v0.4.0 loaded on Test Server"));
    }

    // An answer whose body is "NO_RESPONSE" makes RconQuery send the same query once more, log a
    // warning for each try, and return the empty text.
    void queryRetriesOnceWithoutResponse() {
        BotHarness h;
        h.PrepareFolder();
        h.bot.core.StartCore();
        // Clearing here, after the start, leaves only this test's queries in Commands(), and the
        // mark below lets MessagesSince skip everything the start logged.
        h.server.ClearReceived();
        h.server.OnCommand("sv_hostname", FakeGameServer::Reply("NO_RESPONSE"));
        const auto mark = h.Mark();
        QCOMPARE(h.bot.gateway.RconQuery("sv_hostname"), std::string());
        QCOMPARE(h.Commands(), (Messages{"sv_hostname", "sv_hostname"}));
        QCOMPARE(h.MessagesSince(mark), (Messages{"> Warning: No rcon response recieved",
                                                  "> Warning: No rcon response recieved"}));
    }

    void mapLinesInTheLogRefreshTheCurrentMap() {
        BotHarness h;
        h.PrepareFolder();
        h.bot.core.StartCore();
        h.server.ClearReceived();
        // An upper-case answer still matches "sd mp_carentan" at position 0, because letter case
        // is ignored in the lookup.
        h.server.OnCommand("mapname", VariableReply("mapname", "MP_CARENTAN"));
        quorvane::test::AppendBytes(h.Path("games_mp.log"),
                                    "  3:10 ExitLevel: executed\n  3:10 ShutdownGame:\n"
                                    "  0:00 InitGame: \\g_gametype\\sd\\mapname\\mp_carentan\n");
        // A single tick reads all three appended lines, and these three lines together cause the
        // four queries expected below.
        h.bot.masterTimer.Tick();
        // The map start reads the rotation again, before the map is looked up in it.
        QCOMPARE(h.Commands(), (Messages{"mapname", "mapname", "sv_maprotation", "mapname"}));
        QCOMPARE(h.bot.serverInfoCache.CurrentMapIndex, std::int16_t(0));
    }

    // Each row gives a rotation, a mapname answer and the index expected; the index starts at 5,
    // outside every list, so a result of 5 means it was left alone.
    void refreshMapName_data() {
        QTest::addColumn<QStringList>("rotation");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("known");
        QTest::newRow("the map in another letter case")
            << QStringList{"sd mp_a", "sd mp_b"} << "\"mapname\" is:\"MP_B^7\"" << 1 << "" << true;
        // mp_a stands at positions 0 and 2; the lookup keeps the last match, so the index becomes
        // 2.
        QTest::newRow("a map that occurs twice gives the later position")
            << QStringList{"sd mp_a", "dm mp_b", "tdm mp_a"} << "\"mapname\" is:\"mp_a^7\"" << 2
            << "" << true;
        // With a single entry the lookup is skipped, and the index stays 5 even though the map
        // matches.
        QTest::newRow("a single-entry rotation is not searched")
            << QStringList{"sd mp_a"} << "\"mapname\" is:\"mp_a^7\"" << 5 << "" << true;
        QTest::newRow("an unknown map keeps the index")
            << QStringList{"sd mp_a", "sd mp_b"} << "\"mapname\" is:\"mp_x^7\"" << 5 << "" << true;
        QTest::newRow("an unreadable reply turns the rotation off")
            << QStringList{"sd mp_a", "sd mp_b"} << "garbage" << 5
            << "> Error while reading map rotation. (9)" << false;
    }
    void refreshMapName() {
        QFETCH(QStringList, rotation);
        QFETCH(QString, reply);
        QFETCH(int, index);
        QFETCH(QString, message);
        QFETCH(bool, known);
        BotHarness h;
        h.PrepareFolder();
        h.bot.core.StartCore();
        // The rotation read by the start is replaced with the row's list, so only that list is
        // searched.
        h.bot.serverInfoCache.RotationList.clear();
        for (const QString& entry : rotation) {
            h.bot.serverInfoCache.RotationList.push_back(entry.toStdString());
        }
        h.bot.serverInfoCache.CurrentMapIndex = 5;
        h.server.OnCommand("mapname", FakeGameServer::Reply(reply.toStdString()));
        const auto mark = h.Mark();
        // Called directly, with no log line, so only the mapname query and the lookup run.
        h.bot.serverInfo.RefreshMapName();
        QCOMPARE(int(h.bot.serverInfoCache.CurrentMapIndex), index);
        QCOMPARE(h.bot.serverInfoCache.RotationKnown, known);
        QCOMPARE(h.MessagesSince(mark),
                 message.isEmpty() ? Messages{} : Messages{message.toStdString()});
    }

    // A rotation that could not be used comes back at the next core start or map start, and one
    // changed on the server is current from the next map on.
    void rotationComesBackAtTheNextStartOrMap() {
        BotHarness h;
        h.PrepareFolder();
        // A rotation made only of spaces cannot be used, so the start leaves RotationKnown false.
        h.server.OnCommand("sv_maprotation", VariableReply("sv_maprotation", "  "));
        h.bot.core.StartCore();
        QVERIFY(!h.bot.serverInfoCache.RotationKnown);
        // Stopping and starting again reads the rotation anew, which is now answered with a usable
        // one.
        h.bot.core.StopCore();
        h.server.OnCommand("sv_maprotation", VariableReply("sv_maprotation", "map mp_a map mp_b"));
        h.bot.core.StartCore();
        QVERIFY(h.bot.serverInfoCache.RotationKnown);
        // The answer names no game type, yet each entry is stored with tdm in front of the map.
        QCOMPARE(h.bot.serverInfoCache.RotationList, (Messages{"tdm mp_a", "tdm mp_b"}));

        // An unreadable answer at a map end turns it off; the next map start reads it again,
        // as the admin has changed it meanwhile.
        const auto mapLines = [&h](const std::string& lines) {
            quorvane::test::AppendBytes(h.Path("games_mp.log"), lines);
            h.bot.masterTimer.Tick();
        };
        h.server.OnCommand("mapname", FakeGameServer::Reply("garbage"));
        mapLines("  3:10 ExitLevel: executed\n");
        QVERIFY(!h.bot.serverInfoCache.RotationKnown);
        h.server.OnCommand("mapname", VariableReply("mapname", "mp_c"));
        // One game type placed before two maps applies to both of them, which gives "sd mp_b" and
        // "sd mp_c"; mp_c is then at position 1.
        h.server.OnCommand("sv_maprotation",
                           VariableReply("sv_maprotation", "gametype sd map mp_b mp_c"));
        mapLines("  0:00 InitGame: \\g_gametype\\sd\\mapname\\mp_c\n");
        QVERIFY(h.bot.serverInfoCache.RotationKnown);
        QCOMPARE(h.bot.serverInfoCache.RotationList, (Messages{"sd mp_b", "sd mp_c"}));
        QCOMPARE(h.bot.serverInfoCache.CurrentMapIndex, std::int16_t(1));

        // A map start whose rotation query goes unanswered keeps the list it had.
        h.bot.gateway.SetReplyTimeoutForTests(100);
        h.server.OnCommand("sv_maprotation", FakeGameServer::Silence());
        h.server.OnCommand("mapname", VariableReply("mapname", "mp_b"));
        // The map start still looks the map up in the list it kept, where mp_b is at position 0.
        mapLines("  0:00 InitGame: \\g_gametype\\sd\\mapname\\mp_b\n");
        QVERIFY(h.bot.serverInfoCache.RotationKnown);
        QCOMPARE(h.bot.serverInfoCache.RotationList, (Messages{"sd mp_b", "sd mp_c"}));
        QCOMPARE(h.bot.serverInfoCache.CurrentMapIndex, std::int16_t(0));
    }

    void chatAndKickCommands_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("useTell");
        QTest::addColumn<bool>("pb");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("command");
        // The prefix goes directly in front of the message, and the quotes and semicolon in the
        // message go out unchanged.
        QTest::newRow("say: prefix and message with nothing between")
            << "say"
            << "Bob" << false << false << "P: "
            << "say P: hello \"there\"; x";
        QTest::newRow("say with an empty prefix") << "say"
                                                  << "Bob" << false << false << ""
                                                  << "say hello \"there\"; x";
        // A private message addresses the player by slot number, 3 here, and not by name.
        QTest::newRow("tell with chat_usetell on") << "tell"
                                                   << "Bob" << true << false << "P: "
                                                   << "tell 3 P: hello \"there\"; x";
        QTest::newRow("tell is public with chat_usetell off") << "tell"
                                                              << "Bob" << false << false << "P: "
                                                              << "say P: hello \"there\"; x";
        QTest::newRow("forced tell is private with chat_usetell off")
            << "forcetell"
            << "Bob" << false << false << "P: "
            << "tell 3 P: hello \"there\"; x";
        // A player without a name is always addressed with say, even when the tell is forced.
        QTest::newRow("a player without a name is addressed publicly, even forced")
            << "forcetell"
            << "" << true << false << "P: "
            << "say P: hello \"there\"; x";
        // The PB kick sends the slot plus one, 3 + 1 = 4, then the kick length of 2 set in the
        // test, then the reason.
        QTest::newRow("PunkBuster kick: slot + 1, kick length, reason")
            << "kick"
            << "Bob" << false << true << "P: "
            << "pb_sv_kick 4 2 Kicked by Quorvane";
        QTest::newRow("the game's own kick: slot only") << "kick"
                                                        << "Bob" << false << false << "P: "
                                                        << "clientkick 3";
    }
    void chatAndKickCommands() {
        QFETCH(QString, action);
        QFETCH(QString, name);
        QFETCH(bool, useTell);
        QFETCH(bool, pb);
        QFETCH(QString, prefix);
        QFETCH(QString, command);
        // There is no settings folder and no core start: the loaded settings are set by hand and
        // point the gateway at the fake server.
        BotHarness h;
        h.bot.loaded.cod_serverip = h.server.host();
        h.bot.loaded.cod_serverport = h.server.port();
        h.bot.loaded.chat_global_prefix = prefix.toStdString();
        h.bot.loaded.chat_usetell = useTell;
        h.bot.loaded.game_pb = pb;
        h.bot.loaded.game_pb_kicklength = 2;
        const PlayerRef player{3, name.toStdString()};
        const std::string message = "hello \"there\"; x";
        if (action == "say") {
            h.bot.chat.SayAll(message);
        } else if (action == "tell") {
            h.bot.chat.TellPlayer(message, player, false);
        } else if (action == "forcetell") {
            h.bot.chat.TellPlayer(message, player, true);
        } else {
            h.bot.chat.KickPlayer(player, "Kicked by Quorvane");
        }
        // Exactly one command for each action, with no retry and no extra query.
        QCOMPARE(h.Commands(), Messages{command.toStdString()});
        QVERIFY(h.Messages().empty());  // none of them writes to the status log
    }

    // With a pause of 1.0 s even the first command waits a full second, and the second follows at
    // least a second after it; both have arrived by the time the calls return.
    void commandsAreOneSecondApart() {
        BotHarness h;
        h.bot.gateway.SetCommandPauseForTests(1.0);
        h.bot.loaded.cod_serverip = h.server.host();
        h.bot.loaded.cod_serverport = h.server.port();
        const auto before = std::chrono::steady_clock::now();
        h.bot.chat.SayAll("one");
        h.bot.chat.SayAll("two");
        const auto& received = h.server.received();
        QCOMPARE(received.size(), std::size_t(2));
        QVERIFY(received[0].arrival - before >= std::chrono::seconds(1));
        QVERIFY(received[1].arrival - received[0].arrival >= std::chrono::seconds(1));
    }
};

QTEST_MAIN(TestServerChannel)
#include "test_server_channel.moc"
