#pragma once
// One status log message. Most of it is bytes in the server's code page (fixed texts, what the
// game server and the list files hold); stretches that come from the system, such as paths, are in
// the system's own encoding. The window decodes each stretch by its origin, so neither is garbled.

#include <string>
#include <utility>
#include <vector>

namespace quorvane {

class StatusText {
  public:
    struct Piece {
        std::string bytes;
        bool fromSystem = false;
    };

    StatusText() = default;
    // Bytes in the server's code page; implicit, so a plain text is a message.
    StatusText(std::string bytes) { Append({std::move(bytes), false}); }  // NOLINT
    StatusText(const char* bytes) : StatusText(std::string(bytes)) {}     // NOLINT

    // Text in the system's encoding: a path, a name the system gave.
    static StatusText FromSystem(std::string bytes) {
        StatusText text;
        text.Append({std::move(bytes), true});
        return text;
    }

    StatusText& operator+=(const StatusText& more) {
        for (const Piece& piece : more.pieces_) {
            Append(piece);
        }
        return *this;
    }
    friend StatusText operator+(StatusText a, const StatusText& b) { return a += b; }

    const std::vector<Piece>& pieces() const { return pieces_; }

    // All bytes in order, whatever their origin.
    std::string bytes() const {
        std::string all;
        for (const Piece& piece : pieces_) {
            all += piece.bytes;
        }
        return all;
    }

  private:
    void Append(Piece piece) {
        if (!pieces_.empty() && pieces_.back().fromSystem == piece.fromSystem) {
            pieces_.back().bytes += piece.bytes;
        } else if (!piece.bytes.empty()) {
            pieces_.push_back(std::move(piece));
        }
    }

    std::vector<Piece> pieces_;
};

}  // namespace quorvane
