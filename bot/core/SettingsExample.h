#pragma once
// settings.example.txt: every key of the key table as a commented line with its default, label,
// limits and help, grouped by the window's pages; made by the build from the table, so it never
// tells of a key that is not there.

#include <string>

namespace quorvane {

std::string SettingsExampleText();

}  // namespace quorvane
