#pragma once
// The web page's settings: the settings document shown key by key (label, help, check, value as
// the window shows it) with the list files, and Apply as the window applies: every field checked
// and the first problem named by its field, the changed files saved, then the core restarted with
// them. The password hash and nothing else of the web page's login is shown or taken.

#include <functional>
#include <string>

#include "bot/web/WebServer.h"

namespace quorvane {

class Bot;

// GET /api/settings: {"keys": [...], "lists": [...], "warnings": [...]}.
WebResponse SettingsJson(Bot& bot);

// POST /api/settings: fields "key.NAME" (shown values) and "list.FILE" (the list's text). On
// success the files are saved, journal tells what changed, and restart runs later.
WebResponse ApplySettings(Bot& bot, const WebRequest& request,
                          const std::function<void(const std::string&)>& journal,
                          const std::function<void()>& restart);

}  // namespace quorvane
