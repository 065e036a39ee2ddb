#include "bot/headless/HeadlessFrontend.h"

#include <QString>

#include "bot/core/CodePage.h"
#include "bot/core/RegionalFormat.h"
#include "bot/core/StandardOutput.h"
#include "rconctl/RconControlObject.h"

namespace quorvane {

HeadlessFrontend::HeadlessFrontend() = default;
HeadlessFrontend::~HeadlessFrontend() = default;

void HeadlessFrontend::display(const StatusText& msg) {
    // The server's bytes in its code page, the system's texts (paths) as the system wrote them.
    QString message;
    for (const StatusText::Piece& piece : msg.pieces()) {
        const auto size = static_cast<qsizetype>(piece.bytes.size());
        message += piece.fromSystem || codePage_ == nullptr
                       ? QString::fromLocal8Bit(piece.bytes.data(), size)
                       : QString::fromStdString(codePage_->ToUtf8(piece.bytes));
    }
    // One line per entry, as the window's status log writes it to standard output.
    message.replace(QLatin1Char('\r'), QLatin1Char(' '));
    message.replace(QLatin1Char('\n'), QLatin1Char(' '));
    WriteStandardOutputLine((QLatin1Char('[') + LocalTimeOfDay() + QLatin1String("] ") + message)
                                .toLocal8Bit()
                                .toStdString());
    if (OnDisplay) {
        OnDisplay(message.toStdString());
    }
}

platform::DispatchObject& HeadlessFrontend::RconControl() {
    if (!control_) {
        control_ = varnholt::CreateWindowlessControl();
    }
    return *control_;
}

}  // namespace quorvane
