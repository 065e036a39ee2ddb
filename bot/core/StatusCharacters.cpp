#include "bot/core/StatusCharacters.h"

#include "bot/core/EscapedText.h"

namespace quorvane {

// Control bytes (a player's ESC or BEL) are shown as \xNN, so they cannot clear or recolour the
// terminal that shows standard output.
QString StatusCharacters(const StatusText& msg, const CodePage& codePage) {
    QString text;
    for (const StatusText::Piece& piece : msg.pieces()) {
        const std::string shown = EscapeControlBytes(piece.bytes);
        const auto size = static_cast<qsizetype>(shown.size());
        text += piece.fromSystem ? QString::fromLocal8Bit(shown.data(), size)
                                 : QString::fromStdString(codePage.ToUtf8(shown));
    }
    return text;
}

}  // namespace quorvane
