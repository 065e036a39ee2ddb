/*
 * Escapes control bytes so that text holds none raw. EscapeField and UnescapeField are a pair for
 * fields of the bot's line files, and EscapeControlBytes is for text shown on a terminal only. The
 * helpers test a byte, write it as \x and two upper-case hex digits, and read a hex digit back.
 */
#include "bot/core/EscapedText.h"

namespace quorvane {
namespace {

bool IsControl(unsigned char byte) {
    // Bytes 0x80 and up are not counted as control bytes, so UTF-8 letters pass through unchanged.
    return byte < 0x20 || byte == 0x7F;
}

void AppendHex(std::string& out, unsigned char byte) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace

std::string EscapeField(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\t':
                escaped += "\\t";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            // The backslash itself is doubled so that every backslash in the output starts an
            // escape, which is what lets UnescapeField undo the output exactly.
            case '\\':
                escaped += "\\\\";
                break;
            default:
                if (IsControl(static_cast<unsigned char>(c))) {
                    AppendHex(escaped, static_cast<unsigned char>(c));
                } else {
                    escaped += c;
                }
        }
    }
    return escaped;
}

std::string UnescapeField(const std::string& text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // At the last byte next is NUL, so a trailing backslash matches no escape and is copied as
        // it is.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] != '\\') {
            plain += text[i];
        } else if (next == 't' || next == 'n' || next == 'r' || next == '\\') {
            plain += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
            ++i;
        } else if (next == 'x' && i + 3 < text.size() && HexValue(text[i + 2]) >= 0 &&
                   HexValue(text[i + 3]) >= 0) {
            plain += static_cast<char>(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3]));
            // i lands on the second hex digit and the loop's ++i steps past it; digits of either
            // case are read, so \x1b and \x1B both give byte 0x1B.
            i += 3;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

std::string EscapeControlBytes(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Tab is not kept here and shows as \x09; backslashes are not doubled, so UnescapeField
        // does not reverse this output.
        if (IsControl(byte) && c != '\r' && c != '\n') {
            AppendHex(escaped, byte);
        } else {
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace quorvane
