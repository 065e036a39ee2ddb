// The lists that ship with the program, on real-looking chat of an English, Russian and Ukrainian
// server: each marker, each reading of a line (as typed, cleaned, Latin look-alikes, a keyboard
// left in the English layout), the reason the record gives, and the innocent words that must pass.
// Also where the program finds the lists and how they reach the admin's files.

#include <QCoreApplication>
#include <QtTest>

#include "bot/core/CodePage.h"
#include "bot/core/ShippedLists.h"
#include "tests/features/Moderated.h"

using namespace quorvane;
using quorvane::test::Moderated;

namespace {

std::string ProgramFolder() {
    return QCoreApplication::applicationDirPath().toStdString();
}

// A bot with the shipped lists of the code page as its bad words and allowed words; the player is
// only warned, so every line is looked at alike.
struct WithShippedLists : Moderated {
    explicit WithShippedLists(const char* codePage)
        : Moderated(Lists(codePage).badWords, Lists(codePage).allowWords, codePage) {
        h.bot.loaded.chat_swearbot_method = 1;
    }
    static StarterLists Lists(const char* codePage) {
        return ReadStarterLists(ShippedListsFolder(ProgramFolder()), CodePage::Named(codePage));
    }
    // The reason of the last decision in UTF-8.
    QString Why() const {
        return QString::fromStdString(h.bot.codePage.ToUtf8(decisions.back().why));
    }
};

}  // namespace

class TestShippedLists : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Each row: the line, whether whole words are on, the entry found with the cleaned look off
    // and with it on, and the reading the reason names with it on (none: the text as typed or
    // plainly cleaned). windows-1251.
    void realChat_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wholeWords");
        QTest::addColumn<QString>("asTyped");
        QTest::addColumn<QString>("cleaned");
        QTest::addColumn<QString>("reading");
        const auto row = [](const char* name, const char* text, bool whole, const char* asTyped,
                            const char* cleaned, const char* reading) {
            QTest::newRow(name) << QString::fromUtf8(text) << whole << QString::fromUtf8(asTyped)
                                << QString::fromUtf8(cleaned) << QString::fromUtf8(reading);
        };
        // Markers.
        row("a stem finds the word it begins", "ну ты и блять", false, "бля*", "бля*", "");
        row("a stem still runs on with whole words on", "БЛЯТЬ опять лаги", true, "бля*", "бля*",
            "");
        row("a stem does not match inside a word", "я никого не оскорбляю", false, "", "", "");
        row("a part matches anywhere inside a word", "нихуя себе он прыгает", false, "*хуя*",
            "*хуя*", "");
        row("a part in capitals with whole words on", "мне ПОХУЙ", true, "*хуй*", "*хуй*", "");
        row("an entry without markers inside a word", "ну ты манда", false, "манда", "манда", "");
        row("a stem of the English list", "FUCKING lag", true, "*fuck*", "*fuck*", "");
        // Readings.
        row("spread letters, cleaned", "f.u.c.k you", false, "", "*fuck*", "");
        row("Latin look-alikes make a Cyrillic word", "да ты cyka", false, "", "сук*",
            "Latin look-alikes: сука");
        row("a Latin letter mixed into a Cyrillic word", "ты xуйло", false, "", "*хуй*",
            "Latin look-alikes: хуйло");
        row("capitals and a digit that look Cyrillic", "ну ты MPA3Ь", false, "", "мраз*",
            "Latin look-alikes: мразь");
        row("a Latin i in a Ukrainian word", "ти дебiл", false, "", "дебил*",
            "Latin look-alikes: дебил");
        row("ё read as е", "не выёбывайся", false, "", "выеб*", "");
        row("a Ukrainian letter for its Russian stand-in", "ти ґандон", false, "", "гандон*", "");
        row("Ukrainian і for и", "який дебіл", false, "", "дебил*", "");
        row("typed on the Russian layout", ",kz", false, "", "бля*",
            "as typed on the Russian layout: бля");
        row("typed on the Russian layout, stretched", "ну ,kzzzzz", false, "", "бля*",
            "as typed on the Russian layout: бляяяяя");
        row("typed on the Russian layout, in capitals", "CERF!", false, "", "сук*",
            "as typed on the Russian layout: сука");
        row("typed on the Ukrainian layout", "gsplf", true, "", "*пизд*",
            "as typed on the Ukrainian layout: пізда");
        // Innocent words that hold a bad word or read as one.
        row("команда", "команда молодцы", false, "", "", "");
        row("треба", "треба йти на Б", false, "", "", "");
        row("страхуй", "страхуй меня на мосту", false, "", "", "");
        row("хлеба", "купи хлеба", false, "", "", "");
        row("raccoon", "a raccoon on the roof lol", false, "", "", "");
        row("class", "nice class", false, "", "", "");
        row("assist", "thanks for the assist", false, "", "", "");
        row("Scunthorpe", "greetings from Scunthorpe", false, "", "", "");
        row("assassin", "the assassin got me", false, "", "", "");
        row("an English word that reads as a bad one on the Russian layout", "certainly, gg wp",
            false, "", "", "");
        row("English words of Cyrillic look-alikes", "ok, copy exp", false, "", "", "");
    }
    void realChat() {
        QFETCH(QString, text);
        QFETCH(bool, wholeWords);
        QFETCH(QString, asTyped);
        QFETCH(QString, cleaned);
        QFETCH(QString, reading);
        WithShippedLists m("windows-1251");
        const std::string line = text.toStdString();
        m.Options(wholeWords, false);
        QCOMPARE(QString::fromStdString(m.EntryFoundInUtf8(line)), asTyped);
        m.Options(wholeWords, true);
        QCOMPARE(QString::fromStdString(m.EntryFoundInUtf8(line)), cleaned);
        if (!cleaned.isEmpty()) {
            const QString why = m.Why();
            QVERIFY2(reading.isEmpty() ? !why.contains(QStringLiteral(" ("))
                                       : why.contains(QStringLiteral(" (") + reading + u')'),
                     qPrintable(why));
        }
    }

    // The Cyrillic readings on the other code pages that hold Cyrillic.
    void otherCyrillicCodePages_data() {
        QTest::addColumn<QString>("codePage");
        QTest::newRow("KOI8-R") << "KOI8-R";
        QTest::newRow("KOI8-U") << "KOI8-U";
        QTest::newRow("CP866") << "CP866";
        QTest::newRow("ISO-8859-5") << "ISO-8859-5";
    }
    void otherCyrillicCodePages() {
        QFETCH(QString, codePage);
        WithShippedLists m(codePage.toLatin1().constData());
        m.Options(false, true);
        QCOMPARE(m.EntryFoundInUtf8(",kz"), std::string("бля*"));
        QCOMPARE(m.EntryFoundInUtf8("cyka"), std::string("сук*"));
        QCOMPARE(m.EntryFoundInUtf8("не выёбывайся"), std::string("выеб*"));
        QCOMPARE(m.EntryFoundInUtf8("команда молодцы"), std::string());
    }

    // A code page without Cyrillic reads nothing on a keyboard layout, and gets the English list.
    void aLatinCodePageReadsNoLayout() {
        WithShippedLists m("windows-1252");
        QCOMPARE(WithShippedLists::Lists("windows-1252").languages,
                 std::vector<std::string>{"English"});
        m.Options(false, true);
        QCOMPARE(m.EntryFoundIn("t,fnm"), std::string());
        QCOMPARE(m.EntryFoundIn("f.u.c.k"), std::string("*fuck*"));
    }

    void theListsAreFoundBesideTheProgramOrInTheDataFolder() {
        QVERIFY(!ShippedListsFolder(ProgramFolder()).empty());
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bin")));
        QCOMPARE(ShippedListsFolder(root + "/bin"), std::string());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("share/quorvane/lists")));
        for (const char* name : {"badwords-en.txt", "allowwords-en.txt", "badwords-ru-uk.txt",
                                 "allowwords-ru-uk.txt"}) {
            QVERIFY(QFile::copy(
                QString::fromStdString(ShippedListsFolder(ProgramFolder()) + "/" + name),
                dir.filePath(QStringLiteral("share/quorvane/lists/") + QString::fromLatin1(name))));
        }
        const std::string found = ShippedListsFolder(root + "/bin");
        QCOMPARE(ReadStarterLists(found, CodePage::Named("windows-1251")).languages,
                 (std::vector<std::string>{"English", "Russian and Ukrainian"}));
    }

    // The lists go only into files that are missing or empty: an admin's own list stays.
    void writingTheListsKeepsTheAdminsFiles() {
        QTemporaryDir dir;
        const std::string bad = dir.filePath(QStringLiteral("badwords.txt")).toStdString();
        const std::string allow = dir.filePath(QStringLiteral("allowwords.txt")).toStdString();
        const StarterLists lists = WithShippedLists::Lists("windows-1251");
        quorvane::test::WriteBytes(bad, "\r\n");
        QCOMPARE(WriteStarterLists(lists, bad, allow), (std::vector<std::string>{bad, allow}));
        QCOMPARE(quorvane::test::ReadBytes(bad), lists.badWords);
        QVERIFY(lists.badWords.find(CodePage::Named("windows-1251").FromUtf8("\r\nбля*\r\n")) !=
                std::string::npos);
        quorvane::test::WriteBytes(bad, "darn\r\n");
        quorvane::test::WriteBytes(allow, "darnit\r\n");
        QCOMPARE(WriteStarterLists(lists, bad, allow), std::vector<std::string>{});
        QCOMPARE(quorvane::test::ReadBytes(bad), std::string("darn\r\n"));
    }
};

QTEST_MAIN(TestShippedLists)
#include "test_shipped_lists.moc"
