#pragma once
// The bad-word page's offer for an empty list: the lists that ship with the program, for the
// server's code page, go into the list box, and their allowed words into the moderation page's
// allowed-words box where that is empty: Apply saves both as the admin's own edits, through the
// settings document like every other change of the pages.

#include <functional>

#include "bot/core/StatusText.h"

namespace quorvane {

class BadwordPage;
class Bot;
class ModerationPage;

// Connects the page's button. programFolder: where the program itself lies.
void OfferShippedLists(BadwordPage& page, ModerationPage& moderation, Bot& bot,
                       std::string programFolder, std::function<void(const StatusText&)> display);

}  // namespace quorvane
