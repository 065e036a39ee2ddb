#pragma once
// The web page's admin password, kept only as a slow salted hash (Argon2id, libsodium's string
// form, which carries its salt and costs), so a copy of settings.txt does not give the password.

#include <string>
#include <string_view>

namespace quorvane {

// The hash of password in libsodium's "$argon2id$..." form; empty when the system is out of
// memory for it.
std::string HashPassword(std::string_view password);

// True when password is the one hash was made from. An empty or malformed hash matches nothing.
bool PasswordMatches(const std::string& hash, std::string_view password);

}  // namespace quorvane
