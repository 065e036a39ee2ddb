// Letter case by the server's code page: the bytes a code page calls capital letters fold to its
// small letters in the bad-word list and the command table, regular expressions ignore case in
// every alphabet, and a name that is no code page stops the start with a clear error.

#include <QtTest>

#include "bot/core/BotError.h"
#include "bot/core/CodePage.h"
#include "bot/features/RegexTest.h"
#include "tests/support/BotHarness.h"

using namespace quorvane;
using quorvane::test::BotHarness;
using quorvane::test::WriteBytes;

namespace {

// Windows-1251 bytes of a few Russian words, small and capital.
const QByteArray kMatSmall("\xF7\xE5\xF0\xF2");  // черт
const QByteArray kMatCapital("\xD7\xC5\xD0\xD2");
const QByteArray kMatMixed("\xD7\xE5\xD0\xF2");
const QByteArray kMapSmall("!\xEA\xE0\xF0\xF2\xE0");  // !карта
const QByteArray kMapCapital("!\xCA\xC0\xD0\xD2\xC0");

std::string Bytes(const QByteArray& bytes) {
    return bytes.toStdString();
}

}  // namespace

class TestCodePage : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void capitalsFoldToSmallLettersOfTheCodePage_data() {
        QTest::addColumn<QString>("codePage");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("lower");
        QTest::newRow("ASCII folds as it always did")
            << "windows-1252" << QByteArray("AbZ!9") << QByteArray("abz!9");
        QTest::newRow("windows-1251 folds Ч and Я")
            << "windows-1251" << QByteArray("\xD7\xDF") << QByteArray("\xF7\xFF");
        QTest::newRow("windows-1252 leaves × and ß alone")
            << "windows-1252" << QByteArray("\xD7\xDF") << QByteArray("\xD7\xDF");
        QTest::newRow("windows-1252 folds its own capitals")
            << "windows-1252" << QByteArray("\xC0\xC9") << QByteArray("\xE0\xE9");
        QTest::newRow("windows-1250 folds Ł and Ś")
            << "windows-1250" << QByteArray("\xA3\x8C") << QByteArray("\xB3\x9C");
        QTest::newRow("iconv's own names serve too")
            << "CP1251" << QByteArray("\xC0\xDF") << QByteArray("\xE0\xFF");
        QTest::newRow("ISO-8859-2 folds Ł at its own byte")
            << "ISO-8859-2" << QByteArray("\xA3") << QByteArray("\xB3");
    }
    void capitalsFoldToSmallLettersOfTheCodePage() {
        QFETCH(QString, codePage);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, lower);
        QCOMPARE(
            QByteArray::fromStdString(CodePage::Named(codePage.toStdString()).ToLower(Bytes(text))),
            lower);
    }

    // Every byte survives the way to the window's characters and back, also the one that
    // windows-1251 leaves unmapped (0x98).
    void everyByteRoundTrips() {
        const CodePage page = CodePage::Named("windows-1251");
        std::string all;
        for (int b = 0; b < 256; ++b) {
            all += static_cast<char>(b);
        }
        QCOMPARE(page.FromUtf8(page.ToUtf8(all)), all);
        QCOMPARE(QString::fromStdString(page.ToUtf8(Bytes(kMapSmall))), QStringLiteral("!карта"));
        QCOMPARE(page.FromUtf8("\xC3\xA9 \xE4\xB8\xAD"), std::string("? ?"));
    }

    void unknownNameIsAStartErrorNamingTheSetting() {
        BotHarness h;
        h.PrepareFolder({{"cod_codepage", "windows-9999"}});
        h.bot.core.StartCore();
        const auto messages = h.Messages();
        QVERIFY(messages.size() >= 3);
        QCOMPARE(std::vector<std::string>(messages.end() - 3, messages.end()),
                 (std::vector<std::string>{
                     "> The error arose at cod_codepage \"windows-9999\", a code page the system "
                     "does not know",
                     "> An error occurred while loading: 5 Unknown code page (0-1)",
                     "> Starting again in 10 s"}));
        QVERIFY(!h.bot.switches.CoreActive);
    }

    // A list in small letters catches the word in any case under the server's code page; under
    // windows-1252 the same bytes are other characters and do not fold.
    void badWordsFoldByTheCodePage_data() {
        QTest::addColumn<QString>("codePage");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("found");
        QTest::newRow("small letters") << "windows-1251" << kMatSmall << true;
        QTest::newRow("capitals") << "windows-1251" << (QByteArray("what the ") + kMatCapital)
                                  << true;
        QTest::newRow("mixed case") << "windows-1251" << kMatMixed << true;
        QTest::newRow("capitals under windows-1252") << "windows-1252" << kMatCapital << false;
        QTest::newRow("ASCII under windows-1251") << "windows-1251" << QByteArray("NOOB") << true;
    }
    void badWordsFoldByTheCodePage() {
        QFETCH(QString, codePage);
        QFETCH(QByteArray, text);
        QFETCH(bool, found);
        BotHarness h;
        h.bot.codePage = CodePage::Named(codePage.toStdString());
        h.bot.loaded.chat_swearbot_badwordfile = h.Path("badwords.txt");
        WriteBytes(h.Path("badwords.txt"), Bytes(kMatSmall) + "\r\nnoob\r\n");
        h.bot.badWords.LoadBadWords();
        QCOMPARE(h.bot.badWords.ContainsBadWord(Bytes(text)), found);
    }

    void commandsFoldByTheCodePage_data() {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("a plain command in capitals") << kMapSmall << kMapCapital << true;
        QTest::newRow("a wildcard command in capitals")
            << QByteArray("!\xEA\xE0*") << kMapCapital << true;
        QTest::newRow("a class of small Cyrillic letters matches capitals")
            << QByteArray("^(![\xE0-\xFF]+)$") << kMapCapital << true;
        QTest::newRow("one wildcard character stands for one Cyrillic letter")
            << QByteArray("!\xEA\xE0??\xE0") << kMapCapital << true;
        QTest::newRow("another word does not match")
            << kMapSmall << QByteArray("!\xEA\xE0\xF0\xF2\xFB") << false;
    }
    void commandsFoldByTheCodePage() {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, text);
        QFETCH(bool, matches);
        BotHarness h;
        h.bot.customCommands.SetCommandTable({{Bytes(command), "yes"}, {}});
        // The table follows a code page that changes after it was set, as at a core start.
        h.bot.codePage = CodePage::Named("windows-1251");
        QCOMPARE(h.bot.customCommands.FindCommand(Bytes(text)), std::string(matches ? "yes" : ""));
        QCOMPARE(RegexTest(Bytes(text), BuildPattern(Bytes(command)), h.bot.codePage), matches);
    }
};

QTEST_MAIN(TestCodePage)
#include "test_code_page.moc"
