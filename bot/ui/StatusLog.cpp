#include "bot/ui/StatusLog.h"

#include <QScrollBar>
#include <QTextCursor>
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

StatusLog::StatusLog(QWidget* parent) : QPlainTextEdit(parent) {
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
    log_ += "\r\n[" + time.toLocal8Bit().toStdString() + "] " + msg.bytes();

    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // The log starts with an empty line: the box starts with one empty paragraph, and every entry
    // opens a new one in front of itself.
    cursor.insertBlock();
    cursor.insertText(QLatin1Char('[') + time + QLatin1String("] ") + ForDisplay(message));
    setTextCursor(cursor);
    // The newest entry in view from the start of its line, time stamp first, however far right
    // a long line had scrolled the box.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());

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

}  // namespace quorvane
