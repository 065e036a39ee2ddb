// The settings document: the settings folder read from disk, checks that name the field, dirty
// tracking, and saves that write only what changed, never over a file changed on disk.

#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>

#include "bot/core/SettingCheck.h"
#include "bot/core/SettingKeys.h"
#include "bot/core/SettingsDocument.h"
#include "bot/core/SettingsExample.h"
#include "bot/core/SettingsStore.h"
#include "bot/core/TextFiles.h"
#include "tests/support/Files.h"

using namespace quorvane;
using quorvane::test::ReadBytes;
using quorvane::test::WriteBytes;

namespace {

// A settings folder as an admin leaves it: comments, blank lines, LF and CR LF mixed, a pair
// without quotes, an unknown key, a byte-order mark, and list files with their own line ends.
const std::string kSettings =
    "\xEF\xBB\xBF# Quorvane settings\r\n"
    "\"cod_logfile\",\"/srv/cod/games_mp.log\"\r\n"
    "  # the server\n"
    "\"cod_serverip\",\"10.0.0.5\"\n"
    "cod_serverport , 28960\r\n"
    "\r\n"
    "\"my_own_note\",\"kept\"\r\n"
    "\"cod_rconpassword\",\"secret\"\r\n"
    "# last words";
const std::string kBadWords = "darn\nheck\n\nblast";
const std::string kAdverts = "Welcome to %s\r\nVisit our site\r\n";
const std::string kCommands = "\"!nextmap\",\"Next: %m\"\r\n\"!time\",\"%t\"\n";

}  // namespace

// Every slot works in one temporary folder, created with the object. Because init rewrites all
// four files before each slot, a slot that edits or removes a file does not change what the next
// slot starts from.
class TestSettingsDocument : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Builds the full path of a file in the temporary folder. The names passed are plain ASCII
    // constants, so Latin-1 conversion loses nothing.
    std::string Path(const char* name) const {
        return dir_.filePath(QString::fromLatin1(name)).toStdString();
    }
    // The document is built on this folder and finds settings.txt and the list files in it by
    // their names.
    std::string Folder() const { return dir_.path().toStdString(); }

    // Restores the folder to its starting state. allowwords.txt is removed so that every slot sees
    // one list with no file on disk; std::filesystem::remove only returns false when the file is
    // already absent.
    void WriteFolder() {
        WriteBytes(Path("settings.txt"), kSettings);
        WriteBytes(Path("badwords.txt"), kBadWords);
        WriteBytes(Path("adverts.txt"), kAdverts);
        WriteBytes(Path("customcmd.txt"), kCommands);
        std::filesystem::remove(Path("allowwords.txt"));
    }

  private Q_SLOTS:
    // QtTest calls init before each test function, so every slot starts from the same bytes on
    // disk.
    void init() { WriteFolder(); }

    // The unquoted line "cod_serverport , 28960" loads as 28960 with its spaces trimmed. After one
    // SetValue, only settings.txt is written, and only the changed line differs: the byte-order
    // mark, comments, blank lines, the mixed line ends and the unknown key all come back
    // unchanged.
    void changingOneKeyLeavesEveryOtherByte() {
        SettingsDocument doc(Folder());
        doc.Load();
        QCOMPARE(doc.Value(key::cod_serverport), std::string("28960"));
        QCOMPARE(doc.Value(key::cod_serverip), std::string("10.0.0.5"));
        QVERIFY(!doc.IsDirty());
        doc.SetValue(key::cod_serverip, "10.0.0.6");
        // Dirt is tracked per key, so the untouched port stays clean while the document as a whole
        // is dirty.
        QVERIFY(doc.IsDirty(key::cod_serverip));
        QVERIFY(!doc.IsDirty(key::cod_serverport));
        const SettingsDocument::SaveResult saved = doc.Save();
        QVERIFY(saved.ok());
        // written lists only the files actually rewritten. The list files are compared byte for
        // byte below, and allowwords.txt must not be created just because its list is empty.
        QCOMPARE(saved.written, std::vector<std::string>{Path("settings.txt")});
        std::string expected = kSettings;
        // In the file this line ends with LF alone, and the expected text keeps that LF, so a
        // rewritten line keeps its own line end.
        const std::string old = "\"cod_serverip\",\"10.0.0.5\"\n";
        expected.replace(expected.find(old), old.size(), "\"cod_serverip\",\"10.0.0.6\"\n");
        QCOMPARE(ReadBytes(Path("settings.txt")), expected);
        QCOMPARE(ReadBytes(Path("badwords.txt")), kBadWords);
        QCOMPARE(ReadBytes(Path("adverts.txt")), kAdverts);
        QCOMPARE(ReadBytes(Path("customcmd.txt")), kCommands);
        QVERIFY(!std::filesystem::exists(Path("allowwords.txt")));
        // A successful save makes the saved values the new baseline, so nothing is dirty
        // afterwards.
        QVERIFY(!doc.IsDirty());

        // A key the file does not hold yet goes after its last line, with the file's line end.
        doc.SetValue(key::chat_usetell, "1");
        QVERIFY(doc.Save().ok());
        // kSettings ends in "# last words" with no line end, so the save first closes that line
        // with CR LF and then appends the new pair, also ending in CR LF.
        QCOMPARE(ReadBytes(Path("settings.txt")), expected + "\r\n\"chat_usetell\",\"1\"\r\n");
    }

    // A key=value line is reported on load, not dropped. Setting its key later replaces that very
    // line in place with the quoted pair form, keeping its position and its CR LF.
    void aKeyEqualsValueLineIsReportedAndTakenOverBySetting() {
        WriteBytes(Path("settings.txt"),
                   "# x\r\ncod_serverport=28960\r\n\"cod_serverip\",\"h\"\r\n");
        SettingsDocument doc(Folder());
        doc.Load();
        QCOMPARE(doc.LoadWarnings().size(), std::size_t(1));
        QCOMPARE(doc.LoadWarnings()[0].Text(),
                 std::string("settings.txt line 2: \"cod_serverport=28960\" is not a "
                             "\"key\",\"value\" pair; write it as \"cod_serverport\",\"28960\""));
        // A malformed line does not stop the lines after it from loading.
        QCOMPARE(doc.Value(key::cod_serverip), std::string("h"));
        doc.SetValue(key::cod_serverport, "28961");
        QVERIFY(doc.Save().ok());
        QCOMPARE(ReadBytes(Path("settings.txt")),
                 std::string("# x\r\n\"cod_serverport\",\"28961\"\r\n\"cod_serverip\",\"h\"\r\n"));
    }

    // Each unknown key and each bad value gives one warning, in file order, tagged with its line.
    // A key close to a known one gets a "did you mean" suggestion, a distant one gets none, and
    // the valid first line gives no warning.
    void loadWarningsNameTheLine() {
        WriteBytes(Path("settings.txt"),
                   "\"cod_serverip\",\"h\"\r\n\"cod_server_port\",\"1\"\r\n\"zzzz_qqq\",\"1\"\r\n"
                   "\"cod_serverport\",\"28960x\"\r\n");
        SettingsDocument doc(Folder());
        doc.Load();
        std::vector<std::string> texts;
        for (const SettingsProblem& problem : doc.LoadWarnings()) {
            texts.push_back(problem.Text());
        }
        QCOMPARE(texts,
                 (std::vector<std::string>{
                     "settings.txt line 2: cod_server_port: unknown key, did you mean "
                     "cod_serverport?",
                     "settings.txt line 3: zzzz_qqq: unknown key",
                     "settings.txt line 4: Server port (cod_serverport) \"28960x\" is not a whole "
                     "number from 1 to 65535"}));
    }

    // Each row pairs a key and a value with the full message expected. The message carries the
    // field's label, the key in parentheses, the quoted value and the reason.
    void checksNameFieldKeyValueAndReason_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");  // empty: the value is good
        QTest::newRow("a port with a letter")
            << "cod_serverport"
            << "28960x"
            << "Server port (cod_serverport) \"28960x\" is not a whole number from 1 to 65535";
        QTest::newRow("port 0") << "cod_serverport"
                                << "0"
                                << "Server port (cod_serverport) \"0\" is not a whole number from "
                                   "1 to 65535";
        // A port is checked against 1 to 65535, not the 16-bit signed range that plain numbers
        // such as the kick length use, so 40000 passes.
        QTest::newRow("a port above 32767 is good") << "cod_serverport"
                                                    << "40000"
                                                    << "";
        QTest::newRow("a PB kick length of abc")
            << "game_pb_kicklength"
            << "abc"
            << "PB kick length (in minutes) (game_pb_kicklength) \"abc\" is not a whole number "
               "from 0 to 32767";
        QTest::newRow("a switch of yes")
            << "chat_usetell"
            << "yes"
            << "Post player-specific messages to the player only, not to the whole server "
               "(chat_usetell) \"yes\" is not 1 (on) or 0 (off)";
        QTest::newRow("a double quote in a text")
            << "chat_global_prefix"
            << "a\"b"
            << "Global chat prefix (chat_global_prefix) \"a\"b\" holds a double quote, which "
               "settings.txt cannot store";
        QTest::newRow("an unknown code page")
            << "cod_codepage"
            << "klingon-1"
            << "Server code page (cod_codepage) \"klingon-1\" is not a code page this system "
               "knows";
        // Unlike the other messages, this one does not quote the value; it states only that a
        // blank is present.
        QTest::newRow("a password is never repeated")
            << "cod_rconpassword"
            << "two words"
            << "Rcon password (cod_rconpassword) holds a blank, which game servers do not accept";
        // log_interval is stored in milliseconds and must be a whole number from 2000 to 32767, so
        // 999000 fails.
        QTest::newRow("a poll interval over 16 bits")
            << "log_interval"
            << "999000"
            << "Log poll interval (seconds) (log_interval) \"999000\" is not a whole number of "
               "milliseconds from 2000 to 32767";
        // The kick offence number starts at 1, so 0 is refused even though it is a whole number.
        QTest::newRow("kick at offence 0")
            << "chat_swearbot_kickafter"
            << "0"
            << "Kick at offence number (chat_swearbot_kickafter) \"0\" is not a whole number from "
               "1 to 32767";
    }
    // The key must be found by its name. CheckSettingValue returns an optional message, with none
    // for a good value; value_or("") maps that case to the empty message column.
    void checksNameFieldKeyValueAndReason() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, message);
        const SettingKey* found = FindSettingKey(key.toStdString());
        QVERIFY(found != nullptr);
        QCOMPARE(
            QString::fromStdString(CheckSettingValue(*found, value.toStdString()).value_or("")),
            message);
    }

    // The stored value is milliseconds and the shown value is seconds. 2500 is shown as "2.5";
    // "2.5" entered is stored as "2500" with no problem. "40" entered would be 40000 ms, above
    // 32767, so the problem states the range in seconds, 2 to 32.767.
    void thePollIntervalIsShownInSeconds() {
        QCOMPARE(ShownSettingValue(key::log_interval, "2500"), std::string("2.5"));
        QCOMPARE(StoredSettingValue(key::log_interval, "2.5").value, std::string("2500"));
        QVERIFY(StoredSettingValue(key::log_interval, "2.5").problem.empty());
        QCOMPARE(StoredSettingValue(key::log_interval, "40").problem,
                 std::string("Log poll interval (seconds) (log_interval) \"40\" is not a number "
                             "from 2 to 32.767"));
    }

    void settingBackClearsDirtAndListsTrackTheirOwn() {
        SettingsDocument doc(Folder());
        int changes = 0;
        // The listener only counts calls. Only a lower bound is checked below, since Load, each
        // SetValue, SetCommands and SaveList may each notify.
        doc.SetChangeListener([&changes] { ++changes; });
        doc.Load();
        doc.SetValue(key::cod_serverip, "x");
        QVERIFY(doc.IsDirty());
        doc.SetValue(key::cod_serverip, "10.0.0.5");
        QVERIFY(!doc.IsDirty());
        // customcmd.txt holds two quoted pairs, so Commands parses it into two entries.
        QCOMPARE(doc.Commands().size(), std::size_t(2));
        auto commands = doc.Commands();
        commands.push_back({"!discord", "discord.gg/x"});
        doc.SetCommands(commands);
        QVERIFY(doc.IsDirty(SettingsList::kCommands));
        QVERIFY(!doc.IsDirty(SettingsList::kBadWords));
        // SaveList writes only the command file. Every line of it comes back with CR LF, including
        // the "!time" line that ended in LF alone.
        QVERIFY(doc.SaveList(SettingsList::kCommands).ok());
        QCOMPARE(ReadBytes(Path("customcmd.txt")),
                 std::string("\"!nextmap\",\"Next: %m\"\r\n\"!time\",\"%t\"\r\n"
                             "\"!discord\",\"discord.gg/x\"\r\n"));
        QVERIFY(changes >= 4);
        // The settings key was set back and the only dirty list was saved, so nothing is left
        // dirty.
        QVERIFY(!doc.IsDirty());
    }

    // When settings.txt changes on disk after Load, Save refuses as a whole: it reports one
    // problem, writes no file, not even the edited list, and keeps the edits as dirty. A fresh
    // Load then drops the edits and picks up the disk content.
    void aFileChangedOnDiskIsNotWrittenOver() {
        SettingsDocument doc(Folder());
        doc.Load();
        doc.SetValue(key::cod_serverip, "x");
        doc.SetListBytes(SettingsList::kBroadcasts, "one\r\n");
        // These bytes differ from what Load read, which the save detects before writing anything.
        WriteBytes(Path("settings.txt"), kSettings + "\r\n\"chat_usetell\",\"1\"");
        const SettingsDocument::SaveResult saved = doc.Save();
        QVERIFY(saved.refused);
        QCOMPARE(saved.problems.size(), std::size_t(1));
        QCOMPARE(saved.problems[0].Text(),
                 std::string("settings.txt: changed on disk since it was read; load it again "
                             "(the changes made here are then lost) and make them anew"));
        // The edited list is not written either: one changed file refuses the whole save.
        QCOMPARE(ReadBytes(Path("adverts.txt")), kAdverts);
        QVERIFY(doc.IsDirty());
        doc.Load();
        QCOMPARE(doc.Value(key::chat_usetell), std::string("1"));
        QVERIFY(!doc.IsDirty());
    }

    // One value that fails its check refuses the whole save, so even the valid change to
    // cod_serverip is not written. The problem points at the key's table entry, compared here by
    // address.
    void aValueThatFailsItsCheckStopsTheWholeSave() {
        SettingsDocument doc(Folder());
        doc.Load();
        doc.SetValue(key::cod_serverip, "x");
        doc.SetValue(key::game_pb_kicklength, "abc");
        const SettingsDocument::SaveResult saved = doc.Save();
        QVERIFY(saved.refused);
        QCOMPARE(saved.problems.size(), std::size_t(1));
        QCOMPARE(saved.problems[0].key, &key::game_pb_kicklength);
        QCOMPARE(ReadBytes(Path("settings.txt")), kSettings);
    }

    // Without settings.txt every key shows its default, here 120 for chat_ads_interval, while the
    // lists are still read from their files. The first save creates settings.txt holding only the
    // changed key, with a CR LF line end, and leaves the list files as they were.
    void aFolderWithoutSettingsShowsDefaultsAndTheListsOnDisk() {
        std::filesystem::remove(Path("settings.txt"));
        SettingsDocument doc(Folder());
        doc.Load();
        QVERIFY(!doc.SettingsFileExists());
        QCOMPARE(doc.Value(key::chat_ads_interval), std::string("120"));
        QCOMPARE(doc.ListBytes(SettingsList::kBadWords), kBadWords);
        QCOMPARE(doc.Commands().size(), std::size_t(2));
        doc.SetValue(key::cod_serverport, "28960");
        QVERIFY(doc.Save().ok());
        QCOMPARE(ReadBytes(Path("settings.txt")), std::string("\"cod_serverport\",\"28960\"\r\n"));
        QCOMPARE(ReadBytes(Path("badwords.txt")), kBadWords);
        QCOMPARE(ReadBytes(Path("customcmd.txt")), kCommands);
    }

    // Every key of the table is in the example; its lines, uncommented, are a settings.txt
    // that loads without a word and gives every key its default.
    void theExampleFileHoldsEveryKeyAtItsDefault() {
        // Commented pairs in the example start with #" and dropping the '#' turns each one into a
        // live pair. Other comment lines are skipped.
        std::string settings;
        for (const std::string& line : SplitTextLines(SettingsExampleText())) {
            // rfind with position 0 can only match at the start, so this tests for the prefix.
            if (line.rfind("#\"", 0) == 0) {
                settings += line.substr(1) + "\r\n";
            }
        }
        WriteBytes(Path("settings.txt"), settings);
        SettingsDocument doc(Folder());
        doc.Load();
        // Each key of the table must appear as a quoted name in the gathered pairs.
        for (const SettingKey* key : kSettingKeys) {
            QVERIFY2(settings.find(std::string("\"") + key->name + "\"") != std::string::npos,
                     key->name);
        }
        // The warnings are gathered as text so the whole list can be compared at once: the only
        // expected warning is for the server port.
        std::vector<std::string> warnings;
        for (const SettingsProblem& problem : doc.LoadWarnings()) {
            warnings.push_back(problem.Text());
        }
        // The server port's default, 0, is no port: the example says to set it.
        QCOMPARE(warnings, std::vector<std::string>{
                               "settings.txt line 4: Server port (cod_serverport) \"0\" is not a "
                               "whole number from 1 to 65535"});
    }

    // SettingsStore's own writes keep the file's comments and byte-order mark. A key the file
    // lacks goes after the final comment, which gets a CR LF line end added first.
    void theCoresOwnWritesKeepComments() {
        SettingsStore store;
        store.SetPath(Path("settings.txt"));
        store.ReadSettingsFile();
        QCOMPARE(store.GetSetting("cod_serverport", ""), std::string("28960"));
        // log_interval is not in kSettings, so Set appends it. Its value is given raw, in
        // milliseconds.
        store.Set(key::log_interval, "2000");
        const std::string text = ReadBytes(Path("settings.txt"));
        QVERIFY(text.find("# Quorvane settings\r\n") != std::string::npos);
        QVERIFY(text.find("# last words\r\n\"log_interval\",\"2000\"\r\n") != std::string::npos);
        // The byte-order mark must still be the first three bytes of the file.
        QVERIFY(text.rfind("\xEF\xBB\xBF", 0) == 0);
    }
};

QTEST_GUILESS_MAIN(TestSettingsDocument)
#include "test_settings_document.moc"
