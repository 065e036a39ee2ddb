#include "rconctl/Varnholt.h"

#include <QPainter>
#include <QResizeEvent>

#include "platform/Twips.h"
#include "rconctl/RconExchange.h"

namespace varnholt {

namespace {

// The control keeps its size at 520 x 520 twips.
const int kSidePixels = platform::TwipsToPixels(520);

}  // namespace

Varnholt::Varnholt(QWidget* parent) : QWidget(parent), exchange_(new RconExchange(this)) {
    setObjectName(QStringLiteral("Varnholt"));
    setFixedSize(kSidePixels, kSidePixels);
}

QSize Varnholt::sizeHint() const {
    return {kSidePixels, kSidePixels};
}

void Varnholt::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (event->size() != QSize(kSidePixels, kSidePixels)) {
        resize(kSidePixels, kSidePixels);
    }
}

void Varnholt::paintEvent(QPaintEvent*) {
    // The control's face: a 32 x 32 picture, a console prompt on a dark tile.
    QPainter painter(this);
    const QRect face(0, 0, 32, 32);
    painter.fillRect(face, QColor(0x20, 0x28, 0x30));
    painter.setPen(QColor(0xF0, 0xA0, 0x30));
    painter.drawRect(face.adjusted(0, 0, -1, -1));
    painter.drawText(face, Qt::AlignCenter, QStringLiteral("Q3>"));
}

}  // namespace varnholt
