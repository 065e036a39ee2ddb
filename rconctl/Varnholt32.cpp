// The library Varnholt32: the class Varnholt32.Varnholt on its window, and the four entry points,
// which hand over to the control model and do nothing else.

#include <QPointer>

#include <atomic>

#include "platform/ControlServer.h"
#include "rconctl/RconControlObject.h"
#include "rconctl/Varnholt.h"
#include "rconctl/VarnholtIds.h"

#if defined(_WIN32)
#define VARNHOLT_EXPORT __declspec(dllexport)
#else
#define VARNHOLT_EXPORT __attribute__((visibility("default")))
#endif

namespace varnholt {

namespace {

std::atomic<int> liveObjects{0};

// One instance: the control's window on the host's window, reached by dispatch identifier. The
// window may be destroyed with its parent before this object; every call then still answers.
class VarnholtObject final : public RconControlObject {
  public:
    explicit VarnholtObject(Varnholt* control)
        : RconControlObject(&control->exchange()), control_(control) {
        ++liveObjects;
        if (control->parentWidget() != nullptr) {
            control->show();  // shown with its parent, as a control on a form is
        }
    }

    ~VarnholtObject() override {
        delete control_.data();
        --liveObjects;
    }

    QWidget* widget() override { return control_.data(); }

  private:
    QPointer<Varnholt> control_;
};

class VarnholtFactory final : public platform::ClassFactory {
  public:
    const platform::ClassInfo& Info() const override { return VarnholtClassInfo(); }

    platform::DispatchObject* CreateInstance(QWidget* parent) noexcept override {
        try {
            return new VarnholtObject(new Varnholt(parent));
        } catch (...) {
            return nullptr;
        }
    }
};

const platform::ControlModule& Module() {
    static VarnholtFactory factory;
    static const platform::ControlModule module{{&factory}, &liveObjects};
    return module;
}

// Any object of this library: its address tells the loader which file the library is.
const char moduleAnchor = 0;

}  // namespace

}  // namespace varnholt

extern "C" {

VARNHOLT_EXPORT std::int32_t DllRegisterServer() {
    return platform::ServerRegister(varnholt::Module(),
                                    platform::ModuleFilePath(&varnholt::moduleAnchor));
}

VARNHOLT_EXPORT std::int32_t DllUnregisterServer() {
    return platform::ServerUnregister(varnholt::Module());
}

VARNHOLT_EXPORT std::int32_t DllGetClassObject(const char* progId, std::int32_t modelVersion,
                                               void** factory) {
    return platform::ServerGetClassObject(varnholt::Module(), progId, modelVersion, factory);
}

VARNHOLT_EXPORT std::int32_t DllCanUnloadNow() {
    return platform::ServerCanUnloadNow(varnholt::Module());
}

}  // extern "C"
