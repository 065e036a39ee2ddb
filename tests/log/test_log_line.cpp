// One log line read into its event: the kind, the player, the message, or the error that gets the
// line skipped. The parser's loop and dispatch are tested with whole chunks in test_log_parser.

#include <QByteArray>
#include <QObject>
#include <QTest>

#include <string_view>

#include "bot/log/LogLine.h"

using quorvane::LogEventKind;
using quorvane::LogLineEvent;
using quorvane::ReadLogLine;

namespace {

// Copies the view's bytes, including any NUL, into a QByteArray.
QByteArray Bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Text for each kind so a mismatch is readable in QCOMPARE output; "?" only appears for a value
// outside the listed ones.
QByteArray KindName(LogEventKind kind) {
    switch (kind) {
        case LogEventKind::Join:
            return "join";
        case LogEventKind::Say:
            return "say";
        case LogEventKind::SayTeam:
            return "sayteam";
        case LogEventKind::Quit:
            return "quit";
        case LogEventKind::Kill:
            return "kill";
        case LogEventKind::Damage:
            return "damage";
        case LogEventKind::MapStart:
            return "map start";
        case LogEventKind::MapChange:
            return "map change";
        case LogEventKind::Other:
            return "other";
    }
    return "?";
}

// The event as one line of text, so a table row shows all of it at a glance.
QByteArray Shown(const LogLineEvent& event) {
    // An error hides everything else: only its number is shown, so error rows compare just that.
    if (event.error) {
        return "error " + QByteArray::number(event.error->number());
    }
    return KindName(event.kind) + " slot " + QByteArray::number(event.player.slot) + " [" +
           Bytes(event.player.name) + "] guid [" + Bytes(event.player.guid) + "] [" +
           Bytes(event.message) + "]";
}

// Builds the same text Shown gives for a read line; left-out fields default to slot 0 and empty
// strings, which is how Expected(K::Other) matches a line with nothing read.
QByteArray Expected(LogEventKind kind, int slot = 0, const QByteArray& name = {},
                    const QByteArray& guid = {}, const QByteArray& message = {}) {
    return KindName(kind) + " slot " + QByteArray::number(slot) + " [" + name + "] guid [" + guid +
           "] [" + message + "]";
}

// Matches Shown's text for an event carrying this error number.
QByteArray Error(int number) {
    return "error " + QByteArray::number(number);
}

}  // namespace

class TestLogLine : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void readsLine_data();
    void readsLine();
    void readsKill_data();
    void readsKill();
};

// Each row is one raw line and the text of the event it must read to.
void TestLogLine::readsLine_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("event");

    using K = LogEventKind;
    // Error numbers ReadLogLine is expected to report, named after the cases the rows below
    // trigger.
    const int outOfRange = 9;
    const int typeMismatch = 13;
    const int overflow = 6;

    // The join fields after the kind are guid, slot and name, in that order.
    QTest::newRow("a join gives slot, name and guid")
        << QByteArray(" 22:17 J;35cb58b5d1a3bc63bc227d9553e8c075;3;^7kung ^5foo")
        << Expected(K::Join, 3, "^7kung ^5foo", "35cb58b5d1a3bc63bc227d9553e8c075");
    // With only three fields the guid is left empty instead of the slot being taken from it.
    QTest::newRow("a join without the guid field reads slot and name from fields 1 and 2")
        << QByteArray("  0:05 J;3;Bob") << Expected(K::Join, 3, "Bob");
    // Field 1 is still the guid here, so "0" shows in the guid column.
    QTest::newRow("a join with fields after the name ignores them")
        << QByteArray("  0:05 J;0;4;Ann;extra") << Expected(K::Join, 4, "Ann", "0");
    QTest::newRow("a join with two fields is an error")
        << QByteArray("  0:05 J;3") << Error(outOfRange);
    QTest::newRow("a join whose slot is a word is an error")
        << QByteArray("  0:05 J;0;three;Bob") << Error(typeMismatch);
    // Slots must fit a signed 16-bit value: 32768 overflows, while 32767 and -32768, in the next
    // two rows, are read.
    QTest::newRow("a join whose slot is beyond 16 bits is an error")
        << QByteArray("  0:05 J;0;32768;Bob") << Error(overflow);
    QTest::newRow("the largest 16-bit slot is read")
        << QByteArray("  0:05 J;0;32767;Bob") << Expected(K::Join, 32767, "Bob", "0");
    QTest::newRow("the smallest 16-bit slot is read")
        << QByteArray("  0:05 J;0;-32768;Bob") << Expected(K::Join, -32768, "Bob", "0");
    // 2.5 lies halfway between 2 and 3 and goes to the even one, 2.
    QTest::newRow("a slot written with a fraction rounds half to even")
        << QByteArray("  0:05 J;0;2.5;Bob") << Expected(K::Join, 2, "Bob", "0");
    QTest::newRow("a slot with spaces around it is read")
        << QByteArray("  0:05 J;0; 7 ;Bob") << Expected(K::Join, 7, "Bob", "0");
    // A sign with no digits is a type mismatch, not slot 0.
    QTest::newRow("a lone minus is no slot")
        << QByteArray("  0:05 J;0;-;Bob") << Error(typeMismatch);

    // Character 21 is dropped only when it leads a say message; the character 20 in the next row
    // stays.
    QTest::newRow("a say line loses a leading character 21")
        << QByteArray(" 16:07 say;f5ff0923;2;Stranger-KAB;\x15!help")
        << Expected(K::Say, 2, "Stranger-KAB", "f5ff0923", "!help");
    QTest::newRow("a say line keeps the quick message mark")
        << QByteArray(" 49:43 say;0;0;Vandal;\x14QUICKMESSAGE_IM_ON_MY_WAY")
        << Expected(K::Say, 0, "Vandal", "0", "\x14QUICKMESSAGE_IM_ON_MY_WAY");
    // Unlike say, sayteam drops whatever its first character is, here the x.
    QTest::newRow("a sayteam line always loses its first character")
        << QByteArray(" 23:06 sayteam;0;1;Saitek;x!kung")
        << Expected(K::SayTeam, 1, "Saitek", "0", "!kung");
    // With nothing to drop, the empty message is kept and no error arises.
    QTest::newRow("an empty sayteam message stays empty")
        << QByteArray("133:08 sayteam;0;3;Mikael;") << Expected(K::SayTeam, 3, "Mikael", "0");
    QTest::newRow("a chat line of a cleaned-away name has an empty name")
        << QByteArray(" 53:54 say;0;2;;\x15hi") << Expected(K::Say, 2, "", "0", "hi");
    // The message field ends at the next semicolon, so ";P" is lost and the trailing space kept.
    QTest::newRow("a message is cut at its first semicolon")
        << QByteArray("712:57 say;1275733;0;asd;\x15lol ;P")
        << Expected(K::Say, 0, "asd", "1275733", "lol ");
    QTest::newRow("a say line with four fields is an error")
        << QByteArray("  1:09 say;0;2;Stranger-KAB") << Error(outOfRange);
    QTest::newRow("a say line whose slot is not a number is an error")
        << QByteArray(" 40:16 say;0;x;Mikael;stats?") << Error(typeMismatch);

    // Only the slot is kept from a quit; the name column stays empty.
    QTest::newRow("a quit line gives the slot it frees, not the name")
        << QByteArray(" 16:08 Q;1275733;0;asd") << Expected(K::Quit, 0);
    QTest::newRow("a quit line without the guid field gives its slot")
        << QByteArray("  1:01 Q;5;Bob") << Expected(K::Quit, 5);
    // A bad quit, by overflow here or by missing fields in the next row, becomes Other rather than
    // an error, unlike a bad join or say.
    QTest::newRow("a quit line that cannot be read changes nothing and is no error")
        << QByteArray("  1:05 Q;0;99999;Bob") << Expected(K::Other);
    QTest::newRow("a quit line without fields changes nothing and is no error")
        << QByteArray("  1:02 Q") << Expected(K::Other);

    // The world as attacker, with an empty guid and slot -1, still reads as a kill; Shown prints
    // no kill fields, so slot 0 and empty strings are expected.
    QTest::newRow("a kill line by the world is a kill")
        << QByteArray("  5:37 K;0;1;;Sergy(UKR);;-1;;;none;2000;MOD_EXPLOSIVE;none")
        << Expected(K::Kill);
    // A slot of x makes the kill Other without error, while a damage line with a gap in the same
    // place stays Damage.
    QTest::newRow("a kill line of another shape counts no kill and is no error")
        << QByteArray("  5:37 K;0;x;;A;0;1;;B") << Expected(K::Other);
    QTest::newRow("a damage line of another shape is no error")
        << QByteArray("  1:04 D;0;1;;A;0;;;B") << Expected(K::Damage);

    // The kind word is compared without regard to letter case.
    QTest::newRow("a map start is recognised in any letter case")
        << QByteArray("  0:00 iNiTgAmE: \\g_gametype\\dm") << Expected(K::MapStart);
    QTest::newRow("a map end is recognised")
        << QByteArray(" 30:10 ShutdownGame:") << Expected(K::MapChange);
    QTest::newRow("a level exit is recognised")
        << QByteArray(" 30:10 EXITLEVEL: executed") << Expected(K::MapChange);
    // The whole word must match: ShutdownGame: followed by X is not a map change.
    QTest::newRow("a word that only starts like an event kind is another line")
        << QByteArray(" 30:10 ShutdownGame:X") << Expected(K::Other);
    QTest::newRow("a row of dashes is another line")
        << QByteArray(" 30:10 ------------------------------------------------------------")
        << Expected(K::Other);
    // The word between the two spaces is empty and matches no kind, so the line is Other, not an
    // error.
    QTest::newRow("two spaces after the time stamp make an empty event word")
        << QByteArray("0:00  J;0;0;Ann") << Expected(K::Other);

    // With no space after the time stamp, the leading time is still split from the kind J.
    QTest::newRow("a time stamp glued to the event kind is read as both")
        << QByteArray("1029:07J;0;5;Thomas Shoot") << Expected(K::Join, 5, "Thomas Shoot", "0");
    // A time stamp of three parts does not shift which word holds the event kind.
    QTest::newRow("a time stamp with seconds is word 0 and the event kind word 1")
        << QByteArray("12:03:07 say;0;4;Anna;\x15hi") << Expected(K::Say, 4, "Anna", "0", "hi");
    // Each of these four rows fails with outOfRange, while the two-space row above reads as Other.
    QTest::newRow("a line of spaces only is an error") << QByteArray("    ") << Error(outOfRange);
    QTest::newRow("a line with an empty field 0 is an error")
        << QByteArray("  ;0;3;Bob") << Error(outOfRange);
    QTest::newRow("a line of one word is an error")
        << QByteArray("J;160913;10;PlayerName") << Error(outOfRange);
    QTest::newRow("a time stamp followed only by spaces is an error")
        << QByteArray("  0:05   ;0;3;Bob") << Error(outOfRange);
}

void TestLogLine::readsLine() {
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, event);
    // The size is passed along so bytes after an embedded NUL stay part of the view.
    const LogLineEvent read =
        ReadLogLine(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
    QCOMPARE(Shown(read), event);
}

// Who killed whom, as the statistics count it: slots, guids and teams of both sides.
void TestLogLine::readsKill_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("kill");
    // The expected text lists victim slot, guid and team, then after "<-" the attacker's; here
    // fields 1 to 3 (1275733, 3, axis) are the victim's and fields 5 to 7 (2310346, 7, allies) the
    // attacker's.
    QTest::newRow("a kill between two teams")
        << QByteArray(
               " 12:01 K;1275733;3;axis;Bob;2310346;7;allies;^1Al;kar98k_mp;135;"
               "MOD_RIFLE_BULLET;head")
        << QByteArray("3 1275733 axis <- 7 2310346 allies");
    // The empty victim team and the empty attacker guid each leave a double space; the world
    // attacker has slot -1 and team world.
    QTest::newRow("a fall: the world kills")
        << QByteArray("  5:37 K;0;1;;Sergy(UKR);;-1;world;;none;2000;MOD_FALLING;none")
        << QByteArray("1 0  <- -1  world");
    // Victim and attacker fields come out identical when a player kills himself.
    QTest::newRow("a suicide names the victim twice")
        << QByteArray("  0:40 K;0;4;allies;Al;0;4;allies;Al;frag_grenade_mp;200;MOD_SUICIDE;none")
        << QByteArray("4 0 allies <- 4 0 allies");
}

void TestLogLine::readsKill() {
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, kill);
    const LogLineEvent read =
        ReadLogLine(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
    // The kind is checked first so the kill fields are only compared for a kill.
    QCOMPARE(read.kind, LogEventKind::Kill);
    const quorvane::LogKill& k = read.kill;
    QCOMPARE(QByteArray::number(k.victimSlot) + " " + Bytes(k.victimGuid) + " " +
                 Bytes(k.victimTeam) + " <- " + QByteArray::number(k.attackerSlot) + " " +
                 Bytes(k.attackerGuid) + " " + Bytes(k.attackerTeam),
             kill);
}

QTEST_GUILESS_MAIN(TestLogLine)
#include "test_log_line.moc"
