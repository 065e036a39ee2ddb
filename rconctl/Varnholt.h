#pragma once
// The control Varnholt: a small window on its host's window, holding the rcon exchange that does
// the work. Hosts reach it only through the control model; this header is for the library itself.

#include <QWidget>

namespace varnholt {

class RconExchange;

class Varnholt : public QWidget {
    Q_OBJECT

  public:
    explicit Varnholt(QWidget* parent = nullptr);

    // The exchange, a child of this window: it goes with the window.
    RconExchange& exchange() { return *exchange_; }

    QSize sizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    RconExchange* exchange_;
};

}  // namespace varnholt
