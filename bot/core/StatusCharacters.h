#pragma once
// A status log message as characters, for every front that shows the log: the server's bytes read
// in its code page, the system's stretches (paths) in the system's encoding.

#include <QString>

#include "bot/core/CodePage.h"
#include "bot/core/StatusText.h"

namespace quorvane {

QString StatusCharacters(const StatusText& msg, const CodePage& codePage);

}  // namespace quorvane
