/*
 * Builds one journal line per action and writes lines to standard output in one call each, flushed
 * at once; a failed write or flush has its error flag cleared so the next line is tried again.
 */
#include "bot/core/StandardOutput.h"

#include <QString>
#include <cstdio>

#include "bot/core/RegionalFormat.h"

namespace quorvane {

void WriteStandardOutputLine(const std::string& line) {
    // The line feed joins the text before the single fwrite, so a line never reaches the journal
    // without its end.
    const std::string whole = line + '\n';
    if (std::fwrite(whole.data(), 1, whole.size(), stdout) != whole.size() ||
        std::fflush(stdout) != 0) {
        std::clearerr(stdout);
    }
}

std::string ActionOutputLine(const std::string& what, int slot, const std::string& name,
                             const std::string& why) {
    // For example, what "Kick", slot 3, name "abc" and why "spam" give "[time] Action: Kick slot 3
    // abc: spam".
    QString line = QLatin1Char('[') + LocalTimeOfDay() + QLatin1String("] Action: ") +
                   QString::fromUtf8(what.data(), static_cast<qsizetype>(what.size()));
    if (slot >= 0) {
        line += QLatin1String(" slot ") + QString::number(slot);
    }
    if (!name.empty()) {
        line +=
            QLatin1Char(' ') + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
    if (!why.empty()) {
        line +=
            QLatin1String(": ") + QString::fromUtf8(why.data(), static_cast<qsizetype>(why.size()));
    }
    // One line per action: a line break inside a chat text must not start another.
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Converted to the system's encoding, the form WriteStandardOutputLine expects.
    return line.toLocal8Bit().toStdString();
}

}  // namespace quorvane
