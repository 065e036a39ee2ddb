#pragma once
// The bad-word page's offer for an empty list: the lists that ship with the program, for the
// server's code page, go into the list box (Apply saves them as the admin's own edits), and their
// allowed words into the allowed-words file where that is missing or empty.

#include <functional>

#include "bot/core/StatusText.h"

namespace quorvane {

class BadwordPage;
class Bot;

// Connects the page's button. programFolder: where the program itself lies.
void OfferShippedLists(BadwordPage& page, Bot& bot, std::string programFolder,
                       std::function<void(const StatusText&)> display);

}  // namespace quorvane
