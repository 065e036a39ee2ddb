// The settings file and its table: reading by fields, writing, lookup by key, and the conversions
// of the loaded values.

#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <set>

#include "bot/core/BotError.h"
#include "bot/core/Conversions.h"
#include "bot/core/SettingKeys.h"
#include "bot/core/SettingsStore.h"
#include "bot/core/TextFiles.h"
#include "tests/support/Files.h"
#include "tests/support/OrdinaryUser.h"

using namespace quorvane;
using quorvane::test::AsOrdinaryUser;
using quorvane::test::ReadBytes;
using quorvane::test::WriteBytes;

namespace {

namespace fs = std::filesystem;

// Permissions as a number, e.g. 0600.
int ModeOf(const std::string& path) {
    // Masking with perms::all keeps only the owner, group and other bits (0777), so set-id and
    // sticky bits cannot spoil a compare with 0600.
    return int(fs::status(path).permissions() & fs::perms::all);
}

}  // namespace

// Slots that read and write settings.txt share dir_ and rebuild the file through StoreWith. Slots
// that need special rights or a second name build their own QTemporaryDir.
class TestSettingsStore : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::string Path(const char* name) {
        return dir_.filePath(QString::fromLatin1(name)).toStdString();
    }

    // Writes the bytes to settings.txt and returns a store pointed at it but not yet read; callers
    // must call ReadSettingsFile themselves.
    SettingsStore StoreWith(const std::string& bytes) {
        SettingsStore store;
        store.SetPath(Path("settings.txt"));
        WriteBytes(store.path(), bytes);
        return store;
    }

  private Q_SLOTS:
    // Each row gives the file bytes and the expected table as one flat key, value list. The reader
    // collects comma-separated fields across lines and pairs them in order, rather than taking one
    // pair per line.
    void readsFieldsNotLines_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("table");  // key, value, key, value...
        QTest::newRow("an empty file gives an empty table") << QByteArray() << QStringList{};
        QTest::newRow("quoted pairs, one a line")
            << QByteArray("\"a\",\"1\"\r\n\"b\",\"2\"\r\n") << QStringList{"a", "1", "b", "2"};
        QTest::newRow("a quoted value may hold commas")
            << QByteArray("\"chat_global_prefix\",\"^1a, b, c\"\r\n")
            << QStringList{"chat_global_prefix", "^1a, b, c"};
        QTest::newRow("a line with a single field takes its partner from the next line")
            << QByteArray("\"a\"\r\n\"1\",\"b\",\"2\"\r\n") << QStringList{"a", "1", "b", "2"};
        // Unquoted fields are trimmed of spaces; after "k2" closes its quotes, "junk" up to the
        // comma is dropped.
        QTest::newRow(
            "unquoted fields lose surrounding spaces, text after a closing quote is dropped")
            << QByteArray("  key  ,  value  \n\"k2\"junk,\"v2\"\n")
            << QStringList{"key", "value", "k2", "v2"};
        QTest::newRow("the last line needs no line end")
            << QByteArray("\"a\",\"1\"") << QStringList{"a", "1"};
        QTest::newRow("an empty value between quotes")
            << QByteArray("\"a\",\"\"\r\n") << QStringList{"a", ""};
        QTest::newRow("a final line break added by an editor")
            << QByteArray("\"a\",\"1\"\r\n\"b\",\"2\"\r\n\r\n") << QStringList{"a", "1", "b", "2"};
        QTest::newRow("empty and blanks-only lines between groups and at the start")
            << QByteArray("\r\n\"a\",\"1\"\r\n\r\n  \r\n\t \r\n\"b\",\"2\"\n\n\"c\",\"3\"\r \t")
            << QStringList{"a", "1", "b", "2", "c", "3"};
        // A trailing comma gives the empty value, and the empty line after it is skipped rather
        // than taken as a field.
        QTest::newRow("an empty value after a trailing comma, then an empty line")
            << QByteArray("\"a\",\r\n\r\n\"b\",\"2\"\r\n") << QStringList{"a", "", "b", "2"};
        QTest::newRow("a file of blank lines gives an empty table")
            << QByteArray("\r\n \r\n\t\n") << QStringList{};
        QTest::newRow("a byte-order mark before the first key")
            << QByteArray("\xEF\xBB\xBF\"a\",\"1\"\r\n") << QStringList{"a", "1"};
        QTest::newRow("a byte-order mark before an unquoted first key")
            << QByteArray("\xEF\xBB\xBF a ,1\r\n") << QStringList{"a", "1"};
        // The byte-order mark is only dropped at the very start of the file. Elsewhere its three
        // bytes are text, which the Latin-1 reading below turns into U+00EF, U+00BB and U+00BF.
        QTest::newRow("byte-order mark bytes after the start are text")
            << QByteArray("\"a\",\"\xEF\xBB\xBF\"\r\n") << QStringList{"a", "\u00EF\u00BB\u00BF"};
    }
    // entries() keeps file order and duplicates, so the flattened list shows exactly what was
    // read.
    void readsFieldsNotLines() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, table);
        SettingsStore store = StoreWith(file.toStdString());
        store.ReadSettingsFile();
        QStringList got;
        for (const SettingEntry& e : store.entries()) {
            got << QString::fromLatin1(e.key) << QString::fromLatin1(e.value);
        }
        QCOMPARE(got, table);
    }

    // A file that ends early is error 62 as ever; its hint names the physical line (every line
    // counted, blank ones too) where the missing field belongs: after the last field read.
    void readingFailsClearly_data() {
        // The hint column holds the file name and the physical line, counting every line, blank
        // ones too.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("hint");
        QTest::newRow("a lone quoted key on the last line reads past the end")
            << QByteArray("\"a\",\"1\"\r\n\"b\"\r\n") << "settings.txt line 2";
        QTest::newRow("blank lines before the faulty line count in its number")
            << QByteArray("\"a\",\"1\"\r\n\r\n  \r\n\"b\"\r\n\r\n") << "settings.txt line 4";
        QTest::newRow("a key with a trailing comma at the end of the file")
            << QByteArray("\"a\",\"1\"\n\"b\",") << "settings.txt line 2";
        QTest::newRow("lines of one field pair up and leave the last alone")
            << QByteArray("\"a\"\r\n\"b\"\r\n\"c\"") << "settings.txt line 3";
    }
    // A good file is read first, so the store holds one entry. The faulty bytes then replace it,
    // and the second read must throw error 62 with the line hint.
    void readingFailsClearly() {
        QFETCH(QByteArray, file);
        QFETCH(QString, hint);
        SettingsStore store = StoreWith("\"old\",\"kept\"\r\n");
        store.ReadSettingsFile();
        WriteBytes(store.path(), file.toStdString());
        try {
            store.ReadSettingsFile();
            QFAIL("no error");
        } catch (const BotError& e) {
            QCOMPARE(NumberAndDescription(e), std::string("62 Input past end of file"));
            QCOMPARE(QString::fromStdString(e.hint()), hint);
        }
        // A failed read keeps the table, so a later write cannot save half a table over the file.
        QCOMPARE(store.entries().size(), std::size_t(1));
        QCOMPARE(store.GetSetting("old", ""), std::string("kept"));
    }

    // Reading a file the bot may not open names the cause the system gives: a missing file is
    // "File not found", a refused one "Path/File access error". The settings file and the list
    // files (read through their line count) fail alike.
    void readErrorsNameTheirCause_data() {
        // setup names the folder layout built below. refusedByPermission marks the rows that can
        // only fail if file permissions bind the user the read runs as.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("refusedByPermission");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing file") << "missing" << false << "53 File not found";
        QTest::newRow("missing folder") << "missing folder" << false << "53 File not found";
        // A folder standing where the file should be is reported as not found, not as an access
        // error.
        QTest::newRow("a folder in the file's place") << "folder" << false << "53 File not found";
        QTest::newRow("a file the bot may not read")
            << "unreadable file" << true << "75 Path/File access error";
        QTest::newRow("a file in a folder the bot may not enter")
            << "closed folder" << true << "75 Path/File access error";
    }
    void readErrorsNameTheirCause() {
        QFETCH(QString, setup);
        QFETCH(bool, refusedByPermission);
        QFETCH(QString, error);
        QTemporaryDir top;
        // Open to all, so the unprivileged user reaches the files.
        fs::permissions(top.path().toStdString(), fs::perms(0755));
        const std::string folder = top.filePath("sub").toStdString();
        const std::string file = folder + "/settings.txt";
        // The "missing folder" row leaves sub uncreated, so both the folder and the file are
        // absent.
        if (setup != "missing folder") {
            fs::create_directory(folder);
            fs::permissions(folder, fs::perms(0755));
        }
        if (setup == "folder") {
            fs::create_directory(file);
        } else if (setup == "unreadable file") {
            WriteBytes(file, "\"a\",\"1\"\r\n");
            // 0200 leaves the owner write rights only, so opening the file for reading is refused.
            fs::permissions(file, fs::perms(0200));
        } else if (setup == "closed folder") {
            WriteBytes(file, "\"a\",\"1\"\r\n");
            // The folder keeps read rights but loses execute rights, so names in it can be listed
            // but not looked up.
            fs::permissions(folder, fs::perms(0600));  // no one may look up the file in it
        }
        // Declared before user, so by the language's reverse order of destruction it outlives the
        // AsOrdinaryUser guard.
        const quorvane::test::RestoreFolderRights restore(folder);

        AsOrdinaryUser user;
        // Only the rows that depend on permissions are skipped; the missing-file rows still run.
        if (refusedByPermission && !user.permissionsApply()) {
            QSKIP("file permissions cannot refuse this test here");
        }
        // Turns one read into "no error" or the error's number and description, so both readers
        // below are judged the same way.
        const auto outcome = [](auto read) {
            try {
                read();
                return std::string("no error");
            } catch (const BotError& e) {
                return NumberAndDescription(e);
            }
        };
        SettingsStore store;
        store.SetPath(file);
        QCOMPARE(QString::fromStdString(outcome([&] { store.ReadSettingsFile(); })), error);
        // Reading a list through its line count must fail with the same error as reading the
        // settings file.
        QCOMPARE(QString::fromStdString(outcome([&] { CountLines(file); })), error);
    }

    // The write keeps each key's spelling, the duplicate "x" and the commas inside a quoted value.
    // SetSetting writes at once, appending a key the file does not hold.
    void writeAndReadBackGiveTheSameTable() {
        SettingsStore store =
            StoreWith("\"Chat_Ads_Interval\",\"120\"\r\n\"x\",\"a, b\"\r\n\"x\",\"second\"\r\n");
        store.ReadSettingsFile();
        store.SetSetting("new_key", "v");
        QCOMPARE(
            ReadBytes(store.path()),
            std::string("\"Chat_Ads_Interval\",\"120\"\r\n\"x\",\"a, b\"\r\n\"x\",\"second\"\r\n"
                        "\"new_key\",\"v\"\r\n"));
        SettingsStore again;
        again.SetPath(store.path());
        again.ReadSettingsFile();
        // Read back, the table holds four entries, duplicate included, and the value with commas
        // arrives whole.
        QCOMPARE(again.entries().size(), std::size_t(4));
        QCOMPARE(again.entries()[1].value, std::string("a, b"));
    }

    // GetSetting matches keys ignoring case, and the first match wins; an absent key returns the
    // caller's default. SetSetting changes only that first match and keeps its spelling, so the
    // later "99" line is left as it was.
    void keysMatchIgnoringCaseAndTheFirstDuplicateWins() {
        SettingsStore store = StoreWith(
            "\"a\",\"0\"\r\n\"chat_ads_interval\",\"120\"\r\n\"CHAT_ADS_INTERVAL\",\"99\"\r\n");
        store.ReadSettingsFile();
        QCOMPARE(store.GetSetting("CHAT_ADS_INTERVAL", "x"), std::string("120"));
        QCOMPARE(store.GetSetting("missing", "dflt"), std::string("dflt"));
        QCOMPARE(store.entries().size(), std::size_t(3));  // lookups never add

        store.SetSetting("Chat_Ads_Interval", "60");
        QCOMPARE(
            ReadBytes(store.path()),
            std::string(
                "\"a\",\"0\"\r\n\"chat_ads_interval\",\"60\"\r\n\"CHAT_ADS_INTERVAL\",\"99\"\r\n"));
    }

    // An empty key is ignored entirely: the deleted file is not written again and the table keeps
    // its one entry.
    void emptyKeyChangesNothing() {
        SettingsStore store = StoreWith("\"a\",\"1\"\r\n");
        store.ReadSettingsFile();
        std::filesystem::remove(store.path());
        store.SetSetting("", "x");
        QVERIFY(!std::filesystem::exists(store.path()));
        QCOMPARE(store.entries().size(), std::size_t(1));
    }

    // The file was 0644 before the write and must be 0600 after it. Any temporary file the write
    // used must be gone, leaving the single settings file.
    void writeIsAtomicAndPrivate() {
        SettingsStore store = StoreWith("\"cod_rconpassword\",\"secret\"\r\n");
        std::filesystem::permissions(store.path(), std::filesystem::perms(0644));
        store.ReadSettingsFile();
        store.SetSetting("cod_rconpassword", "other");
        const auto perms = std::filesystem::status(store.path()).permissions();
        QCOMPARE(int(perms & std::filesystem::perms::all), 0600);
        // Nothing but the settings file is left behind in the folder.
        int files = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(dir_.path().toStdString())) {
            ++files;
        }
        QCOMPARE(files, 1);
    }

    // The rewrite replaces settings.txt by a new file, and writes the file in place only when its
    // folder refuses the new file; either way the file ends private to its owner. A second name of
    // the old file tells the two apart: a replaced file leaves it the old content.
    void rewriteFallsBackToInPlaceOnlyInAFolderThatRefusesNewFiles_data() {
        QTest::addColumn<bool>("folderWritable");
        QTest::newRow("writable folder: replaced") << true;
        QTest::newRow("read-only folder, writable file: rewritten in place") << false;
    }
    // The old file's second name, a hard link, tells the two write paths apart. A replaced file
    // gets a new inode, so the second name keeps the old text; a write in place changes the shared
    // inode, so both names show the new text.
    void rewriteFallsBackToInPlaceOnlyInAFolderThatRefusesNewFiles() {
        QFETCH(bool, folderWritable);
        QTemporaryDir top;
        fs::permissions(top.path().toStdString(), fs::perms(0755));
        const std::string folder = top.filePath("bot").toStdString();
        fs::create_directory(folder);
        SettingsStore store;
        store.SetPath(folder + "/settings.txt");
        const std::string oldText = "\"cod_rconpassword\",\"secret\"\r\n\"unknown\",\"kept\"\r\n";
        WriteBytes(store.path(), oldText);
        fs::permissions(store.path(), fs::perms(0644));
        const std::string secondName = folder + "/second-name.txt";
        fs::create_hard_link(store.path(), secondName);
        // The folder and the file must be handed to the ordinary user, so that the folder's own
        // rights alone decide whether a new file may be created in it.
        QVERIFY(AsOrdinaryUser::GiveTo(folder));
        QVERIFY(AsOrdinaryUser::GiveTo(store.path()));
        // 0555 makes the folder read-only for everyone, which blocks creating a new file there and
        // forces the write in place.
        fs::permissions(folder, fs::perms(folderWritable ? 0755 : 0555));
        const quorvane::test::RestoreFolderRights restore(folder);
        {
            // The inner block ends the AsOrdinaryUser guard before the checks below read the
            // files.
            AsOrdinaryUser user;
            if (!user.permissionsApply()) {
                QSKIP("file permissions cannot refuse this test here");
            }
            store.ReadSettingsFile();
            store.SetSetting("cod_rconpassword", "other");
        }
        const std::string newText = "\"cod_rconpassword\",\"other\"\r\n\"unknown\",\"kept\"\r\n";
        QCOMPARE(ReadBytes(store.path()), newText);
        QCOMPARE(ReadBytes(secondName), folderWritable ? oldText : newText);
        // Either path must leave the file private to its owner.
        QCOMPARE(ModeOf(store.path()), 0600);
        // No temporary file is left behind.
        int files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) {
            ++files;
        }
        // Only settings.txt and its second name remain; no temporary file is left.
        QCOMPARE(files, 2);
    }

    // The write must throw BotError when the folder does not exist.
    void writeIntoMissingFolderFailsWithoutTouchingAnything() {
        SettingsStore store;
        store.SetPath(Path("no/such/folder/settings.txt"));
        QVERIFY_THROWS_EXCEPTION(BotError, store.WriteSettingsFile());
    }

    // Each line end (CR LF, LF or a lone CR) ends a line, and a final line end does not start an
    // empty extra line. An empty line written before the last line end does count, and a
    // byte-order mark alone makes no line.
    void countsLines_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("lines");
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("one line without line end") << QByteArray("a") << 1;
        QTest::newRow("CR LF endings") << QByteArray("a\r\nb\r\n") << 2;
        QTest::newRow("an empty last line counts") << QByteArray("a\r\nb\r\n\r\n") << 3;
        // "a", "b" and "c" are ended by LF, CR and end of file, giving 3.
        QTest::newRow("LF and lone CR endings") << QByteArray("a\nb\rc") << 3;
        QTest::newRow("empty and blanks-only lines count in a list")
            << QByteArray("a\r\n\r\n \t\r\nb") << 4;
        QTest::newRow("a byte-order mark alone is no line") << QByteArray("\xEF\xBB\xBF") << 0;
        QTest::newRow("a byte-order mark starts the first line")
            << QByteArray("\xEF\xBB\xBF\r\na") << 2;
    }
    void countsLines() {
        QFETCH(QByteArray, file);
        QFETCH(int, lines);
        WriteBytes(Path("list.txt"), file.toStdString());
        QCOMPARE(CountLines(Path("list.txt")), std::size_t(lines));
    }

    // FixTrailingSlash adds a '/' only when the path does not already end in one, so "/" stays as
    // it is. FileExists is false for the empty path and true for a folder.
    void folderPathsGetOneSeparator() {
        QCOMPARE(FixTrailingSlash("/opt/bot"), std::string("/opt/bot/"));
        QCOMPARE(FixTrailingSlash("/"), std::string("/"));
        QVERIFY(!FileExists(""));
        QVERIFY(FileExists(dir_.path().toStdString()));
    }

    // A default that its own kind cannot convert would fail every start that leaves the key out,
    // and two keys that match ignoring case would read one value.
    void everyKeyIsUniqueAndItsDefaultConverts() {
        // Each name goes into the set lowercased; insert reports false for a name that matches an
        // earlier one ignoring case, and the failure names that key.
        std::set<std::string> names;
        for (const SettingKey* key : kSettingKeys) {
            QVERIFY2(names.insert(QString::fromLatin1(key->name).toLower().toStdString()).second,
                     key->name);
            // Each converter throws on text it cannot convert. The catch-all turns that into a
            // failure naming the key.
            try {
                switch (key->kind) {
                    case SettingKind::Switch:
                        ToSwitch(key->defaultValue);
                        break;
                    case SettingKind::Number:
                        ToWholeNumber16(key->defaultValue);
                        break;
                    case SettingKind::Port:
                        ToPortNumber(key->defaultValue);
                        break;
                    case SettingKind::Text:
                        break;
                    // A default file name must not be empty; there is nothing to convert.
                    case SettingKind::FileInProgramFolder:
                        QVERIFY2(*key->defaultValue != '\0', key->name);
                        break;
                }
            } catch (...) {
                QFAIL(key->name);
            }
        }
    }

    // ToSwitch accepts true and false in any case, and any number, with nonzero counting as on, so
    // 40000, 2.5 and -32768 all give 1. ToWholeNumber16 rounds halves to the even neighbour and
    // must land in -32768 to 32767; error 6 means out of range, error 13 means not a number.
    void converts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("asSwitch");  // "1", "0" or the error number
        QTest::addColumn<QString>("asNumber");  // the number or "e<error number>"
        QTest::newRow("Yes") << "Yes"
                             << "e13"
                             << "e13";
        QTest::newRow("abc") << "abc"
                             << "e13"
                             << "e13";
        QTest::newRow("40000 overflows a 16-bit number") << "40000"
                                                         << "1"
                                                         << "e6";
        QTest::newRow("2.5 rounds to the even 2") << "2.5"
                                                  << "1"
                                                  << "2";
        QTest::newRow("3.5 rounds to the even 4") << "3.5"
                                                  << "1"
                                                  << "4";
        QTest::newRow("true") << "true"
                              << "1"
                              << "e13";
        QTest::newRow("FALSE") << "FALSE"
                               << "0"
                               << "e13";
        QTest::newRow("1") << "1"
                           << "1"
                           << "1";
        QTest::newRow("0") << "0"
                           << "0"
                           << "0";
        QTest::newRow("empty") << ""
                               << "e13"
                               << "e13";
        QTest::newRow("-32768 is the lowest") << "-32768"
                                              << "1"
                                              << "-32768";
        // 32767.5 rounds to the even 32768, one above the range, so the result is error 6 rather
        // than 32767.
        QTest::newRow("32767.5 rounds out of range") << "32767.5"
                                                     << "1"
                                                     << "e6";
        QTest::newRow("inf is not a number") << "inf"
                                             << "e13"
                                             << "e13";
    }
    void converts() {
        QFETCH(QString, text);
        QFETCH(QString, asSwitch);
        QFETCH(QString, asNumber);
        const std::string value = text.toStdString();
        // Returns the converted number as text, or "e" followed by the error number when the
        // conversion throws.
        const auto outcome = [](auto convert) -> QString {
            try {
                return QString::number(convert());
            } catch (const BotError& e) {
                return QStringLiteral("e%1").arg(e.number());
            }
        };
        QCOMPARE(outcome([&] { return int(ToSwitch(value)); }), asSwitch);
        QCOMPARE(outcome([&] { return int(ToWholeNumber16(value)); }), asNumber);
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
