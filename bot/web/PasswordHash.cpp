#include "bot/web/PasswordHash.h"

#include <sodium.h>

namespace quorvane {
namespace {

// The interactive costs: about a tenth of a second and 64 MiB for one login on a small server.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr std::size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

bool Ready() {
    return sodium_init() >= 0;
}

}  // namespace

std::string HashPassword(std::string_view password) {
    char hash[crypto_pwhash_STRBYTES];
    if (!Ready() || crypto_pwhash_str_alg(hash, password.data(), password.size(), kOpsLimit,
                                          kMemLimit, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return {};
    }
    return hash;
}

bool PasswordMatches(const std::string& hash, std::string_view password) {
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES || !Ready()) {
        return false;
    }
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace quorvane
