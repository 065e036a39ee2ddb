// Texts the bot builds and reads without talking to the server: message variables, colour codes,
// variable values in replies, and the map rotation.

#include <QtTest>

#include "bot/core/BotError.h"
#include "bot/core/Rotation.h"
#include "bot/core/ServerInfoCache.h"
#include "bot/rcon/MessageVariables.h"
#include "bot/rcon/ReplyValue.h"

using namespace quorvane;

// Checks the texts the bot builds and reads without a server: variable expansion in message
// templates, colour-code stripping, value extraction from control replies, and rotation parsing.
// Each data slot fills rows that the slot of the same name without the suffix fetches and checks
// one at a time. Expansion rows share one three-entry rotation from the Rotation helper and vary
// only the current index, whether the rotation is known, and the player name. Reply rows pass
// either by returning the expected text or by throwing the out-of-range error.
class TestMessageText : public QObject {
    Q_OBJECT

    static ServerInfoCache Rotation(std::vector<std::string> entries, int current,
                                    bool known = true) {
        // The host name set here is the text the row with a name holding %s expects.
        ServerInfoCache info;
        info.ServerHostName = "My Server";
        info.RotationList = std::move(entries);
        // The index is narrowed to 16 bits, so the rows' values of 0 to 7 keep their value.
        info.CurrentMapIndex = static_cast<std::int16_t>(current);
        info.RotationKnown = known;
        return info;
    }

  private Q_SLOTS:
    void expandsVariables_data() {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a template without variables is unchanged")
            << "hello 100% there"
            << "Bob" << 0 << true << "hello 100% there";
        QTest::newRow("the bad-word warning keeps its colour codes")
            << "^1%n^1, do not use bad language on this server!"
            << "Bob" << 0 << true << "^1Bob^1, do not use bad language on this server!";
        QTest::newRow("the name twice") << "%n and %n"
                                        << "Bob" << 0 << true << "Bob and Bob";
        QTest::newRow("upper case, other letters and a lone percent stay")
            << "%N %x %"
            << "Bob" << 0 << true << "%N %x %";
        // The result shows that %s is expanded after %n has put the name in, so a variable inside
        // a name is expanded as well.
        QTest::newRow("a name holding %s gets the server name there")
            << "hi %n"
            << "%s" << 0 << true << "hi My Server";
        // The expected version is a fixed text, so this row has to change along with the bot's
        // version.
        QTest::newRow("version") << "v%v"
                                 << "" << 0 << true << "v0.4.0";
        // The next entry after index 1 is "tdm mp_c"; %g takes its first word and %m its second.
        QTest::newRow("next map after the middle entry") << "%g %m"
                                                         << "" << 1 << true << "tdm mp_c";
        QTest::newRow("the rotation wraps after the last entry") << "%g %m"
                                                                 << "" << 2 << true << "sd mp_a";
        QTest::newRow("an unknown rotation gives unknown") << "%m %g"
                                                           << "" << 1 << false << "unknown unknown";
        // An index of 7 is past the three entries and gives unknown instead of wrapping round to
        // an entry.
        QTest::newRow("a current index beyond a shorter rotation gives unknown")
            << "%m %g"
            << "" << 7 << true << "unknown unknown";
    }
    void expandsVariables() {
        QFETCH(QString, templ);
        QFETCH(QString, name);
        QFETCH(int, current);
        QFETCH(bool, known);
        QFETCH(QString, expected);
        const ServerInfoCache info = Rotation({"sd mp_a", "dm mp_b", "tdm mp_c"}, current, known);
        const std::string before = templ.toStdString();
        // Only the name of this player reaches the output, through %n.
        const std::string result = ExpandVariables(before, PlayerRef{3, name.toStdString()}, info);
        QCOMPARE(QString::fromStdString(result), expected);
    }

    void rotationNamingNoMapGivesUnknown() {
        // ParseRotation leaves one empty entry for a rotation without maps.
        const ServerInfoCache info = Rotation(ParseRotation("gametype sd", "tdm"), 0);
        QCOMPARE(ExpandVariables("%m/%g", {}, info), std::string("unknown/unknown"));
        // The same single empty entry, built directly, still names no map.
        const ServerInfoCache one = Rotation({""}, 0);
        QCOMPARE(ExpandVariables("next %m", {}, one), std::string("next unknown"));
    }

    // Time and date come from the clock, so only the shape is checked: no variable is left and
    // text follows the separator.
    void timeAndDateAreFilledIn() {
        const std::string result = ExpandVariables("%t|%d", {}, Rotation({}, 0));
        QVERIFY(result.find('%') == std::string::npos);
        QVERIFY(result.find('|') > 0 && result.back() != '|');
    }

    void stripsColourCodes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("codes around a word") << "^1Red^7"
                                             << "Red";
        QTest::newRow("a caret before a letter and a lone caret stay") << "^a b^"
                                                                       << "^a b^";
        QTest::newRow("every double quote goes") << "\"say \"hi\""
                                                 << "say hi";
        // Removing the ^1 at index 1 leaves "^1", which is removed as well, so nothing is left.
        QTest::newRow("a removal that forms the same code again removes it too") << "^^11"
                                                                                 << "";
        // With ^1 handled before ^2, "^^21" holds no ^1 at first; removing ^2 then forms a ^1 that
        // stays.
        QTest::newRow("a code formed later in the order is not revisited") << "^^21"
                                                                           << "^1";
        QTest::newRow("^0 is a colour code") << "a^0b"
                                             << "ab";
    }
    void stripsColourCodes() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(StripColourCodes(text.toStdString())), expected);
    }

    void readsValuesFromReplies_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("value");  // "error" for the out-of-range error
        // Split at double quotes, the fourth piece is "My Server^7", and one trailing ^7 is
        // dropped from it.
        QTest::newRow("one trailing ^7 goes")
            << "\"sv_hostname\" is:\"My Server^7\" default:\"CoD Host^7\"\n"
            << "My Server";
        QTest::newRow("^7^7 loses only the last") << "\"x\" is:\"a^7^7\""
                                                  << "a^7";
        QTest::newRow("other colour codes stay") << "\"x\" is:\"^1red\""
                                                 << "^1red";
        // Without a closing quote the fourth piece runs to the end of the reply, line feed
        // included.
        QTest::newRow("four pieces give the rest after the third quote") << "\"x\" is:\"tail text\n"
                                                                         << "tail text\n";
        QTest::newRow("fewer than four pieces fail") << "\"x\" is:"
                                                     << "error";
        QTest::newRow("the control's bad-password word fails") << "RCON_BADPASS"
                                                               << "error";
        QTest::newRow("the empty reply fails") << ""
                                               << "error";
    }
    void readsValuesFromReplies() {
        QFETCH(QString, reply);
        QFETCH(QString, value);
        // Only when a row expects "error" can a throw pass, and only with the out-of-range number;
        // a value returned for such a row fails the first comparison.
        try {
            QCOMPARE(QString::fromStdString(ReplyValue(reply.toStdString())), value);
        } catch (const BotError& e) {
            QCOMPARE(QStringLiteral("error"), value);
            QCOMPARE(e.number(), int(kErrOutOfRange));
        }
    }

    void readsRotations_data() {
        QTest::addColumn<QString>("rotation");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("game types switch between maps")
            << "gametype sd map mp_a map mp_b gametype dm map mp_c"
            << QStringList{"sd mp_a", "sd mp_b", "dm mp_c"};
        QTest::newRow("maps without a game type take the current one")
            << "map mp_a map mp_b" << QStringList{"tdm mp_a", "tdm mp_b"};
        QTest::newRow("one map keyword, several maps")
            << "map mp_a mp_b" << QStringList{"tdm mp_a", "tdm mp_b"};
        // Runs of spaces and tabs count as one separator, so no empty map is made between them.
        QTest::newRow("two blanks in a row separate words as one")
            << "map  mp_a \t map mp_b" << QStringList{"tdm mp_a", "tdm mp_b"};
        QTest::newRow("blanks at either end make no empty map")
            << "  gametype sd map mp_a mp_b " << QStringList{"sd mp_a", "sd mp_b"};
        QTest::newRow("only a game type gives one empty entry") << "gametype sd" << QStringList{""};
        QTest::newRow("read up to the first caret")
            << "map mp_a^7 map mp_b" << QStringList{"tdm mp_a"};
        // "MAP" is not a keyword, so it and mp_a, coming before any map keyword, are dropped;
        // after "map" every word, GAMETYPE included, is taken as a map.
        QTest::newRow("keywords count in lower case only")
            << "MAP mp_a map mp_b GAMETYPE sd" << QStringList{"tdm mp_b", "tdm GAMETYPE", "tdm sd"};
    }
    void readsRotations() {
        QFETCH(QString, rotation);
        QFETCH(QStringList, entries);
        QStringList got;
        // "tdm" is the game type given to maps until a gametype keyword changes it.
        for (const std::string& e : ParseRotation(rotation.toStdString(), "tdm")) {
            got << QString::fromStdString(e);
        }
        QCOMPARE(got, entries);
        // TextBefore stops at the first caret and returns the whole text when there is none.
        QCOMPARE(TextBefore("ab^c^d", '^'), std::string("ab"));
        QCOMPARE(TextBefore("abc", '^'), std::string("abc"));
    }
};

QTEST_GUILESS_MAIN(TestMessageText)
#include "test_message_text.moc"
