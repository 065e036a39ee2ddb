// How the bad-word filter finds its entries in real-looking chat lines: as it always did (a
// substring in any letter case), as whole words only, on a second look at the text cleaned of
// disguises, and not inside the admin's allowed words.

#include <QtTest>

#include "bot/features/TextCleaner.h"
#include "tests/features/Moderated.h"

using namespace quorvane;
using quorvane::test::Moderated;
using quorvane::test::ToStd;

class TestWordMatching : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // The list holds fuck, shit, ass, cunt and "son of a". Each row gives the entry found (or
    // none) with the switches as they come, with whole words, with the cleaned look, and with
    // both. Method 1: the player is only warned, so every line is looked at alike.
    void disguisesAndInnocentWords_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("asToday");
        QTest::addColumn<QString>("wholeWords");
        QTest::addColumn<QString>("cleaned");
        QTest::addColumn<QString>("both");
        const auto row = [](const char* name, const QByteArray& text, const char* asToday,
                            const char* whole, const char* cleaned, const char* both) {
            QTest::newRow(name) << text << QString(asToday) << QString(whole) << QString(cleaned)
                                << QString(both);
        };
        row("a bad word in capitals is found however the filter looks", "FUCK OFF", "fuck", "fuck",
            "fuck", "fuck");
        row("a colour code inside the word hides nothing", "fu^1ck off", "fuck", "fuck", "fuck",
            "fuck");
        row("letters spread with dots are found by the cleaned look", "f.u.c.k you", "", "", "fuck",
            "fuck");
        row("letters spread with blanks are found by the cleaned look", "f u c k this map", "", "",
            "fuck", "fuck");
        row("shouted spread letters with marks after them", "F.U.C.K!!!", "", "", "fuck", "fuck");
        row("a stretched letter does not hide the word", "fuuuuck carentan", "", "", "fuck",
            "fuck");
        row("a stretched last letter does not hide the word", "asssss", "ass", "", "ass", "ass");
        row("a digit for a letter", "this map is sh1t", "", "", "shit", "shit");
        row("dollars for the letter s", "nice a$$", "", "", "ass", "ass");
        row("spread letters after a short word", "you are an a s s", "", "", "ass", "ass");
        row("an accented letter for the plain one",
            "f\xFC"
            "ck",
            "", "", "fuck", "fuck");
        row("a spread word among normal ones", "gg s h i t happens", "", "", "shit", "shit");
        row("an entry holding blanks matches across them", "you son of a gun", "son of a",
            "son of a", "son of a", "son of a");
        row("class holds the letters of a bad word", "nice class", "ass", "", "ass", "");
        row("assist holds the letters of a bad word", "thanks for the assist", "ass", "", "ass",
            "");
        row("Scunthorpe holds the letters of a bad word", "greetings from Scunthorpe", "cunt", "",
            "cunt", "");
        row("pass holds the letters of a bad word", "pass the ammo", "ass", "", "ass", "");
        row("as is not ass, however the filter looks", "as if", "", "", "", "");
        row("was is not ass, however the filter looks", "was fun", "", "", "", "");
        row("single letters that spell no bad word", "1 v 1 me on harbor", "", "", "", "");
        row("an ordinary line is clean", "gg all, nice round on carentan, see you next map", "", "",
            "", "");
    }
    void disguisesAndInnocentWords() {
        QFETCH(QByteArray, text);
        QFETCH(QString, asToday);
        QFETCH(QString, wholeWords);
        QFETCH(QString, cleaned);
        QFETCH(QString, both);
        Moderated m("fuck\r\nshit\r\nass\r\ncunt\r\nson of a\r\n");
        m.h.bot.loaded.chat_swearbot_method = 1;
        QCOMPARE(m.EntryFoundEachWay(text.toStdString()),
                 ToStd({asToday, wholeWords, cleaned, both}));
    }

    // Markers at the ends of an entry say where it may lie, whatever the whole-words switch says;
    // an entry without them is read as always. The list: darn* (begins a word), *hole (ends one),
    // *shit* (anywhere in one), "son of a*" (with blanks), crap and f*ck (no marker), and lines of
    // markers only. Each row gives the entry found each way, as above.
    void markers_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("found");
        const auto row = [](const char* name, const char* text, const char* asToday,
                            const char* whole, const char* cleaned, const char* both) {
            QTest::newRow(name) << QByteArray(text) << QStringList{asToday, whole, cleaned, both};
        };
        row("a stem finds the word it begins", "darnit, lagged again", "darn*", "darn*", "darn*",
            "darn*");
        row("a stem finds itself alone", "what the DARN", "darn*", "darn*", "darn*", "darn*");
        row("a stem does not match inside a word", "the undarned socks", "", "", "", "");
        row("a stem with a stretched letter, cleaned", "daaaarnit", "", "", "darn*", "darn*");
        row("a stem spread out, cleaned", "d.a.r.n.i.t all", "", "", "darn*", "darn*");
        row("an ending finds the word it ends", "you asshole", "*hole", "*hole", "*hole", "*hole");
        row("an ending does not match at the start of a word", "holes in the wall", "", "", "", "");
        row("a part matches inside a word", "bullshitting again", "*shit*", "*shit*", "*shit*",
            "*shit*");
        row("a stem with blanks begins a word", "son of a gun", "son of a*", "son of a*",
            "son of a*", "son of a*");
        row("a stem with blanks does not begin inside a word", "the reason of a loss", "", "", "",
            "");
        row("an entry without markers inside a word, as always", "crappy map", "crap", "", "crap",
            "");
        row("an entry without markers as a whole word", "that was crap", "crap", "crap", "crap",
            "crap");
        row("a line of markers only takes no part", "* * ** *", "", "", "", "");
        row("a star inside an entry is no marker", "f*ck off", "f*ck", "f*ck", "f*ck", "f*ck");
        row("nor does it stand for letters", "fack off", "", "", "", "");
    }
    void markers() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, found);
        Moderated m("darn*\r\n*hole\r\n*shit*\r\nson of a*\r\ncrap\r\n*\r\n**\r\nf*ck\r\n");
        m.h.bot.loaded.chat_swearbot_method = 1;
        QCOMPARE(m.EntryFoundEachWay(text.toStdString()), ToStd(found));
    }

    // Allowed words with markers allow the whole word they lie in: scunth* every word that begins
    // so, *ssin every word that ends so, *lass* every word that holds it. Bad words: cunt, ass.
    void markedAllowedWords_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("found");
        QTest::newRow("a word that begins as allowed") << QByteArray("Scunthorpe United") << "";
        QTest::newRow("a stem allows only at the start of a word")
            << QByteArray("xscunthorpe") << "cunt";
        QTest::newRow("a word that ends as allowed") << QByteArray("the assassin") << "";
        QTest::newRow("a word that holds an allowed part") << QByteArray("outclassed") << "";
        QTest::newRow("the bad word beside an allowed one still counts")
            << QByteArray("classy ass") << "ass";
    }
    void markedAllowedWords() {
        QFETCH(QByteArray, text);
        QFETCH(QString, found);
        Moderated m("cunt\r\nass\r\n", "scunth*\r\n*ssin\r\n*lass*\r\n");
        m.h.bot.loaded.chat_swearbot_method = 1;
        QCOMPARE(m.EntryFoundIn(text.toStdString()), found.toStdString());
    }

    // The cleaned text, as the record of a decision shows it.
    void cleanedText_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("cleaned");
        QTest::newRow("spread letters close up, the other words keep their blanks")
            << QByteArray("f.u.c.k you") << QByteArray("fuck you");
        QTest::newRow("colour codes go, capitals fold, look-alikes become letters")
            << QByteArray("^1SH^71T @ 5p4wn") << QByteArray("shit a spawn");
        QTest::newRow("a single letter alone stays where it is")
            << QByteArray("i am a b c here") << QByteArray("i am abc here");
        QTest::newRow("punctuation between words stays")
            << QByteArray("gg, wp!") << QByteArray("gg, wp!");
    }
    void cleanedText() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, cleaned);
        QCOMPARE(QByteArray::fromStdString(TextCleaner().Clean(text.toStdString())), cleaned);
    }

    // Allowed words scunthorpe, assassin and classic with the list ass and cunt; whole words off,
    // so without them every row would match.
    void allowedWords_data() {
        QTest::addColumn<bool>("cleanedLook");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("found");
        QTest::newRow("a bad word inside an allowed word is none")
            << false << QByteArray("greetings from SCUNTHORPE") << "";
        QTest::newRow("every occurrence inside the allowed word is none")
            << false << QByteArray("the assassin got me") << "";
        QTest::newRow("the same bad word outside the allowed word still counts")
            << false << QByteArray("assassin, you ass") << "ass";
        QTest::newRow("part of an allowed word does not cover the bad word")
            << false << QByteArray("nice class") << "ass";
        QTest::newRow("an allowed word in disguise is allowed by the cleaned look")
            << true << QByteArray("Scunth0rpe") << "";
        QTest::newRow("spread letters of an allowed word are allowed by the cleaned look")
            << true << QByteArray("a.s.s.a.s.s.i.n") << "";
    }
    void allowedWords() {
        QFETCH(bool, cleanedLook);
        QFETCH(QByteArray, text);
        QFETCH(QString, found);
        Moderated m("ass\r\ncunt\r\n", " Scunthorpe \r\n\r\nassassin\r\nclassic\r\n");
        m.h.bot.loaded.chat_swearbot_method = 1;
        m.Options(false, cleanedLook);
        QCOMPARE(m.EntryFoundIn(text.toStdString()), found.toStdString());
    }

    void aMissingAllowedWordsFileAllowsNothing() {
        Moderated m("ass\r\n");
        m.h.bot.loaded.chat_swearbot_method = 1;
        QCOMPARE(m.EntryFoundIn("assassin"), std::string("ass"));
        QCOMPARE(m.h.Messages(), std::vector<std::string>{});
    }

    // At join the name is tested as the log wrote it: a colour code hides the word unless the
    // cleaned look is on.
    void aColourCodeInsideANameAtJoin() {
        Moderated m("abc\r\n");
        m.h.bot.loaded.chat_swearbot_kickforbadnames = true;
        m.h.bot.arrivals.OnPlayerJoin(PlayerRef{3, "a^1bc"});
        QVERIFY(m.decisions.empty());
        m.Options(true, true);
        m.h.bot.arrivals.OnPlayerJoin(PlayerRef{3, "a^1bc"});
        QCOMPARE(m.decisions.size(), std::size_t{1});
        QCOMPARE(m.decisions[0].cleanedText, std::string("abc"));
        QCOMPARE(m.h.Commands(),
                 (std::vector<std::string>{"tell 3 P: a^1bc, mind your language", "clientkick 3"}));
    }
};

QTEST_MAIN(TestWordMatching)
#include "test_word_matching.moc"
