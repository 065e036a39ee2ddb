#include "bot/core/StatusCharacters.h"

namespace quorvane {

QString StatusCharacters(const StatusText& msg, const CodePage& codePage) {
    QString text;
    for (const StatusText::Piece& piece : msg.pieces()) {
        const auto size = static_cast<qsizetype>(piece.bytes.size());
        text += piece.fromSystem ? QString::fromLocal8Bit(piece.bytes.data(), size)
                                 : QString::fromStdString(codePage.ToUtf8(piece.bytes));
    }
    return text;
}

}  // namespace quorvane
