/*
 * Passes each message on to the inner frontend first. It then keeps a timestamped copy in a queue
 * of at most kKeptLines, remembers problem lines apart, and signals LineAdded with the stored
 * copy.
 */
#include "bot/web/StatusFeed.h"

#include "bot/core/RegionalFormat.h"
#include "bot/core/StatusCharacters.h"

namespace quorvane {

StatusFeed::StatusFeed(Frontend& inner) : inner_(inner) {}

void StatusFeed::display(const StatusText& msg) {
    inner_.display(msg);
    StatusLine line{LocalTimeOfDay(), StatusCharacters(msg, *codePage_)};
    if (line.text.startsWith(QLatin1String("> ")) || line.text.startsWith(QLatin1String("-> "))) {
        lastProblem_ = line;
    }
    if (lines_.size() == kKeptLines) {
        lines_.pop_front();
    }
    lines_.push_back(line);
    Q_EMIT LineAdded(lines_.back());
}

}  // namespace quorvane
