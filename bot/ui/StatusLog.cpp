#include "bot/ui/StatusLog.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <cstdio>

#include "bot/core/RegionalFormat.h"
#include "bot/core/StatusCharacters.h"
#include "bot/ui/WindowFonts.h"

namespace quorvane {
namespace {

// The box keeps line breaks as paragraphs; CR LF, CR and LF of a message each become one.
QString ForDisplay(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Standard output takes one line per entry: line breaks inside the message become spaces.
QString OneLine(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

}  // namespace

StatusLog::StatusLog(QWidget* parent, std::size_t keptEntries)
    : QPlainTextEdit(parent), keptEntries_(std::max<std::size_t>(keptEntries, 1)) {
    setObjectName(QStringLiteral("txtStatus"));
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFont(StatusLogFont());
    QPalette colours = palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::Button));
    setPalette(colours);
    setUndoRedoEnabled(false);
}

void StatusLog::display(const StatusText& msg) {
    const QString time = LocalTimeOfDay();
    const QString message = StatusCharacters(msg, *codePage_);
    const std::size_t logSize = log_.size();
    log_ += "\r\n[" + time.toLocal8Bit().toStdString() + "] " + msg.bytes();

    // The reader follows the log while at its end with nothing selected; otherwise the reader is
    // reading or copying older lines, and they stay where they are.
    QScrollBar& vertical = *verticalScrollBar();
    const bool following = !textCursor().hasSelection() && LastLineInView();
    const int firstShown = vertical.value();  // the box does not wrap: one step is one line

    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const int blocks = document()->blockCount();
    // The log starts with an empty line: the box starts with one empty paragraph, and every entry
    // opens a new one in front of itself.
    cursor.insertBlock();
    cursor.insertText(QLatin1Char('[') + time + QLatin1String("] ") + ForDisplay(message));
    entries_.push_back({log_.size() - logSize, document()->blockCount() - blocks});
    int droppedLines = 0;
    while (entries_.size() > keptEntries_) {
        droppedLines += entries_.front().blocks;
        DropOldest();
    }

    if (following) {
        setTextCursor(cursor);
        // The newest entry in view from the start of its line, time stamp first, however far
        // right a long line had scrolled the box.
        vertical.setValue(vertical.maximum());
        horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    } else {
        vertical.setValue(std::max(firstShown - droppedLines, 0));
    }

    // The same characters as the box, in the system's encoding. A reader that has gone away (a
    // closed pipe or terminal) makes the write fail; that is ignored, the box keeps the entry.
    const QByteArray line =
        (QLatin1Char('[') + time + QLatin1String("] ") + OneLine(message) + QLatin1Char('\n'))
            .toLocal8Bit();
    if (std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout) !=
            static_cast<std::size_t>(line.size()) ||
        std::fflush(stdout) != 0) {
        std::clearerr(stdout);
    }
}

bool StatusLog::LastLineInView() const {
    const QRectF lastLine =
        blockBoundingGeometry(document()->lastBlock()).translated(contentOffset());
    return lastLine.top() < viewport()->height();
}

void StatusLog::DropOldest() {
    const Entry oldest = entries_.front();
    entries_.pop_front();
    log_.erase(0, oldest.bytes);
    // Its lines follow the empty first line of the box, up to the next entry's first line.
    QTextCursor cursor(document());
    cursor.setPosition(document()->findBlockByNumber(1).position());
    cursor.setPosition(document()->findBlockByNumber(1 + oldest.blocks).position(),
                       QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

}  // namespace quorvane
