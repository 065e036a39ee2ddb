#pragma once
// The class Varnholt32.Varnholt as a host sees it (type information, late-bound calls, events),
// over one rcon exchange. The library puts it on the control's window; a host that has no window
// and loads no widgets (the headless bot) makes one without, with CreateWindowlessControl.

#include <QPointer>

#include <memory>

#include "platform/Dispatch.h"

namespace varnholt {

class RconExchange;

const platform::ClassInfo& VarnholtClassInfo();

class RconControlObject : public platform::DispatchObject {
  public:
    // Takes the exchange; when it has a parent, the parent owns it and may destroy it first:
    // every call then still answers, like a failed one.
    explicit RconControlObject(RconExchange* exchange);
    ~RconControlObject() override;

    const platform::ClassInfo& TypeInfo() const override { return VarnholtClassInfo(); }
    // Never throws: a call the control cannot serve answers like a failed one.
    platform::Variant Invoke(platform::DispId id, std::vector<platform::Variant> args) override;
    void SetEventSink(platform::EventSink sink) override;
    QWidget* widget() override { return nullptr; }

  private:
    QPointer<RconExchange> exchange_;
};

// The control without a window, for a host linked with the exchange itself.
std::unique_ptr<platform::DispatchObject> CreateWindowlessControl();

}  // namespace varnholt
