// The status log on the main window as an operator reads it: scrolled up with the mouse wheel or
// with lines selected by keys, the view and the selection stay while entries arrive and the
// oldest drop at the cap; back at the end, the box follows the newest entry again.

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

#include "bot/ui/FrmFrontend.h"
#include "bot/ui/StatusLog.h"

using namespace quorvane;

namespace {

// Runs work with the entries' echo on standard output going nowhere: thousands of lines of it
// would bury a failure's report.
template <typename Work>
void Quietly(Work work) {
#ifdef Q_OS_UNIX
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, STDOUT_FILENO);
    ::close(devNull);
    work();
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
#else
    work();
#endif
}

void ShowEntries(FrmFrontend& window, int from, int count) {
    Quietly([&] {
        for (int i = from; i < from + count; ++i) {
            window.display("entry " + std::to_string(i));
        }
    });
}

// Turns the mouse wheel over the box notch by notch: positive notches scroll up.
void Wheel(QWidget* viewport, int notches) {
    const QPointF at = QRectF(viewport->rect()).center();
    for (int i = 0; i < std::abs(notches); ++i) {
        QWheelEvent turn(at, viewport->mapToGlobal(at), QPoint(),
                         QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &turn);
    }
}

// The line at the top of the box's view.
QString TopLine(const StatusLog& log) {
    return log.cursorForPosition(QPoint(4, 2)).block().text();
}

}  // namespace

class TestStatusLogWindow : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void theReaderKeepsThePlace_data() {
        QTest::addColumn<bool>("select");
        QTest::addColumn<int>("before");  // entries in the log when the reader scrolls up
        const int full = static_cast<int>(StatusLog::kKeptEntries);
        QTest::newRow("scrolled up") << false << 300;
        QTest::newRow("lines selected") << true << 300;
        QTest::newRow("scrolled up while the oldest lines drop") << false << full;
        QTest::newRow("lines selected while the oldest lines drop") << true << full;
    }
    void theReaderKeepsThePlace() {
        QFETCH(bool, select);
        QFETCH(int, before);
        FrmFrontend window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        StatusLog& log = window.txtStatus();
        QScrollBar& vertical = *log.verticalScrollBar();
        ShowEntries(window, 0, before);
        QCOMPARE(vertical.value(), vertical.maximum());

        Wheel(log.viewport(), 30);
        QVERIFY(vertical.value() < vertical.maximum() - 50);
        const QString top = TopLine(log);
        QString selected;
        if (select) {
            // A click on the third line shown, then two lines down with Shift held.
            const int lineHeight = log.fontMetrics().lineSpacing();
            QTest::mouseClick(log.viewport(), Qt::LeftButton, {},
                              QPoint(20, lineHeight * 2 + lineHeight / 2));
            QTest::keyClick(&log, Qt::Key_Down, Qt::ShiftModifier);
            QTest::keyClick(&log, Qt::Key_Down, Qt::ShiftModifier);
            selected = log.textCursor().selectedText();
            QVERIFY2(selected.count(QChar::ParagraphSeparator) == 2, qPrintable(selected));
            QCOMPARE(TopLine(log), top);
        }

        const int added = 100;
        ShowEntries(window, before, added);
        QCOMPARE(TopLine(log), top);
        QCOMPARE(log.textCursor().selectedText(), selected);
        if (select) {
            QTest::keyClick(&log, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QApplication::clipboard()->text(),
                     QString(selected).replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
        }
        // Past the cap the oldest entries went; the newest is the last line.
        const int kept = std::min(before + added, static_cast<int>(StatusLog::kKeptEntries));
        QCOMPARE(log.entryCount(), static_cast<std::size_t>(kept));
        QCOMPARE(log.document()->blockCount(), kept + 1);
        QVERIFY(log.document()->findBlockByNumber(1).text().endsWith(
            QStringLiteral("] entry %1").arg(before + added - kept)));
        QVERIFY(log.toPlainText().endsWith(QStringLiteral("] entry %1").arg(before + added - 1)));

        // Back at the end, the box follows the newest entry again.
        QTest::keyClick(&log, Qt::Key_End, Qt::ControlModifier);
        ShowEntries(window, before + added, 1);
        QCOMPARE(vertical.value(), vertical.maximum());
        QVERIFY(!log.textCursor().hasSelection());
        QCOMPARE(log.textCursor().position(), log.document()->characterCount() - 1);
        QVERIFY(log.cursorForPosition(QPoint(4, log.viewport()->height() - 4))
                    .block()
                    .text()
                    .endsWith(QStringLiteral("] entry %1").arg(before + added)));
    }
};

QTEST_MAIN(TestStatusLogWindow)
#include "test_status_log_window.moc"
