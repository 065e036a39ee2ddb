// The status log box: exact entry text, caret at the end, what the box shows and how many entries
// it keeps.

#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QtTest>
#include <algorithm>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "bot/core/RegionalFormat.h"
#include "bot/ui/StatusLog.h"

using quorvane::StatusLog;
using quorvane::StatusText;

namespace {

// Read before the application starts: the desktop writes the time of day in Greek, whose day-half
// marks are letters outside Latin-1.
const bool kGreekTimeFormat = qputenv("LC_TIME", "el_GR.UTF-8");

// What `write` put on standard output.
QByteArray StandardOutputOf(const std::function<void()>& write) {
    QTemporaryFile capture;
    if (!capture.open()) {
        return {};
    }
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(capture.handle(), STDOUT_FILENO);
    write();
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    capture.seek(0);
    return capture.readAll();
}

}  // namespace

class TestStatusLog : public QObject {
    Q_OBJECT

    // A text with every time stamp replaced by T, so texts can be compared exactly.
    static QString Stamped(QString text) {
        static const QRegularExpression stamp(QStringLiteral("(\r?\n)\\[[^\\]\r\n]+\\] "));
        return text.replace(stamp, QStringLiteral("\\1[T] "));
    }
    static QString Stamped(const StatusLog& log) {
        return Stamped(QString::fromLatin1(log.logText().c_str()));
    }

  private Q_SLOTS:
    void entriesAreCrLfBracketTimeBracketMessage_data() {
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("text");
        QTest::newRow("the first entry opens with CR LF, so the first line of the box is empty")
            << QStringList{QStringLiteral("Starting Quorvane core...")}
            << QStringLiteral("\r\n[T] Starting Quorvane core...");
        QTest::newRow("entries follow in order, identical ones kept")
            << QStringList{QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b")}
            << QStringLiteral("\r\n[T] a\r\n[T] a\r\n[T] b");
        QTest::newRow("an empty message ends the entry in a blank")
            << QStringList{QString()} << QStringLiteral("\r\n[T] ");
        QTest::newRow("a message holding CR LF continues on lines without a time stamp")
            << QStringList{QStringLiteral("one\r\ntwo")} << QStringLiteral("\r\n[T] one\r\ntwo");
    }
    void entriesAreCrLfBracketTimeBracketMessage() {
        QFETCH(QStringList, messages);
        QFETCH(QString, text);
        StatusLog log;
        for (const QString& m : messages) {
            log.display(m.toStdString());
        }
        QCOMPARE(Stamped(log), text);
        // The box shows the same lines.
        QCOMPARE(Stamped(log.toPlainText()),
                 QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QCOMPARE(log.textCursor().position(), log.document()->characterCount() - 1);
    }

    void timeStampIsTheLocalTimeOfDay() {
        StatusLog log;
        log.display("x");
        static const QRegularExpression timeOfDay(
            QStringLiteral("^\r\n\\[\\d{1,2}[:.]\\d{2}[:.]\\d{2}( ?\\S+)?\\] x$"));
        QVERIFY2(timeOfDay.match(QString::fromLatin1(log.logText().c_str())).hasMatch(),
                 log.logText().c_str());
    }

    void atTheEndNewEntriesComeIntoView() {
        StatusLog log;
        log.resize(300, 100);
        log.show();
        for (int i = 0; i < 200; ++i) {
            log.display("line " + std::to_string(i));
        }
        log.horizontalScrollBar()->setValue(log.horizontalScrollBar()->maximum());
        log.display("newest");
        QCOMPARE(log.verticalScrollBar()->value(), log.verticalScrollBar()->maximum());
        QCOMPARE(log.horizontalScrollBar()->value(), 0);
        QVERIFY(log.isReadOnly());
        QCOMPARE(log.lineWrapMode(), QPlainTextEdit::NoWrap);
    }

    // Past the kept number the oldest entries go, whole (a message of several lines with all of
    // them); the text and the box hold the newest, the newest last and in view.
    void entriesPastTheCapDropTheOldest_data() {
        QTest::addColumn<int>("kept");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("text");
        QTest::newRow("up to the cap nothing goes")
            << 3 << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}
            << QStringLiteral("\r\n[T] a\r\n[T] b\r\n[T] c");
        QTest::newRow("one past the cap drops the oldest")
            << 3
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                           QStringLiteral("d")}
            << QStringLiteral("\r\n[T] b\r\n[T] c\r\n[T] d");
        QTest::newRow("an entry of several lines goes whole")
            << 2
            << QStringList{QStringLiteral("one\r\ntwo\nthree"), QStringLiteral("b"),
                           QStringLiteral("c\r\nd")}
            << QStringLiteral("\r\n[T] b\r\n[T] c\r\nd");
        QTest::newRow("a cap of one keeps the newest")
            << 1 << QStringList{QStringLiteral("a"), QString(), QStringLiteral("c")}
            << QStringLiteral("\r\n[T] c");
    }
    void entriesPastTheCapDropTheOldest() {
        QFETCH(int, kept);
        QFETCH(QStringList, messages);
        QFETCH(QString, text);
        StatusLog log(nullptr, static_cast<std::size_t>(kept));
        log.resize(300, 60);
        log.show();
        for (const QString& m : messages) {
            log.display(m.toStdString());
        }
        QCOMPARE(Stamped(log), text);
        QCOMPARE(Stamped(log.toPlainText()),
                 QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QCOMPARE(log.entryCount(), std::min<std::size_t>(kept, messages.size()));
        QCOMPARE(log.textCursor().position(), log.document()->characterCount() - 1);
        QCOMPARE(log.verticalScrollBar()->value(), log.verticalScrollBar()->maximum());
    }

    // A day of a busy server many times over: the kept text stays the size of the kept entries.
    void theKeptTextStaysBounded() {
        StatusLog log(nullptr, 100);
        const std::string message(60, 'x');
        const QByteArray out = StandardOutputOf([&] {
            for (int i = 0; i < 10000; ++i) {
                log.display(message);
            }
        });
        QCOMPARE(out.count('\n'), 10000);  // standard output still gets every entry
        QCOMPARE(log.entryCount(), std::size_t{100});
        QCOMPARE(log.document()->blockCount(), 101);
        QVERIFY(log.logText().size() < 100 * (message.size() + 40));
    }

    // Texts from the system (the time of day, a path) show as the system writes them; the server's
    // bytes show one character each; standard output gets the same characters as the box.
    void systemTextsShowAsTheSystemWritesThem() {
        QVERIFY(kGreekTimeFormat);
        const QString time = quorvane::LocalTimeOfDay();
        if (std::all_of(time.begin(), time.end(), [](QChar c) { return c.unicode() < 0x100; })) {
            QSKIP("this system does not write the time of day with letters outside Latin-1");
        }
        const QString folder = QStringLiteral("/srv/\u039A\u03CE\u03B4\u03B9\u03BA\u03B1\u03C2");
        StatusLog log;
        const QByteArray out = StandardOutputOf([&] {
            log.display("Loading settings from " +
                        StatusText::FromSystem(folder.toLocal8Bit().toStdString()) +
                        " name \xC4\xE9");
        });
        const QString entry = log.toPlainText().section(QLatin1Char('\n'), -1);
        static const QRegularExpression shape(QStringLiteral("^\\[(.+)\\] (.*)$"));
        const QRegularExpressionMatch parts = shape.match(entry);
        QVERIFY2(parts.hasMatch(), qPrintable(entry));
        QCOMPARE(parts.captured(2), QStringLiteral("Loading settings from ") + folder +
                                        QString::fromLatin1(" name \xC4\xE9"));
        const QString shownTime = parts.captured(1);
        QVERIFY2(!std::all_of(shownTime.begin(), shownTime.end(),
                              [](QChar c) { return c.unicode() < 0x100; }),
                 qPrintable(shownTime));
        QCOMPARE(QString::fromLocal8Bit(out), entry + QLatin1Char('\n'));
    }

    // A player's ESC or BEL, and control bytes in a path, cannot clear or recolour the terminal
    // under the bot's standard output: the box and standard output show them as \xNN.
    void controlBytesShowAsHex() {
        StatusLog log;
        const QByteArray out = StandardOutputOf([&] {
            log.display(
                "Kicked \x1b[2J"
                "Bob\x07\t(slot 1)\x7f in " +
                StatusText::FromSystem("/tmp/\x1b]0;x\x07"));
        });
        const QString shown =
            QStringLiteral("Kicked \\x1B[2JBob\\x07\\x09(slot 1)\\x7F in /tmp/\\x1B]0;x\\x07");
        QVERIFY2(log.toPlainText().endsWith(QStringLiteral("] ") + shown),
                 qPrintable(log.toPlainText()));
        QVERIFY2(
            QString::fromLocal8Bit(out).endsWith(QStringLiteral("] ") + shown + QLatin1Char('\n')),
            out.constData());
    }

    void bytesAboveAsciiSurvive() {
        StatusLog log;
        log.display("name \xC4\xE9\xFF");
        QVERIFY(log.logText().ends_with("] name \xC4\xE9\xFF"));
        QVERIFY(log.toPlainText().endsWith(QString::fromLatin1("name \xC4\xE9\xFF")));
    }
};

QTEST_MAIN(TestStatusLog)
#include "test_status_log.moc"
