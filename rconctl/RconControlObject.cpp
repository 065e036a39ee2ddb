/*
 * Exposes an RconExchange to hosts through the platform dispatch interface. VarnholtClassInfo
 * describes three methods and two events. Invoke looks up the member, binds the arguments again
 * and forwards them to the exchange, and event sinks are passed straight to it. The exchange is
 * held by a QPointer, so one destroyed by its parent reads as null.
 */
#include "rconctl/RconControlObject.h"

#include "rconctl/RconExchange.h"
#include "rconctl/VarnholtIds.h"

namespace varnholt {

using platform::ParamKind;
using platform::Variant;

const platform::ClassInfo& VarnholtClassInfo() {
    // A function-local static, built once on first use. Each optional sckTimeOut defaults to 1500.
    static const platform::ClassInfo info{
        std::string(ids::kProgId),
        "Quake 3 Rcon Socket Control And Parser",
        {
            {ids::kGetStatus,
             "getStatus",
             {{"RemoteHost", ParamKind::Text, false, {}},
              {"RemotePort", ParamKind::Int32, false, {}},
              {"RemotePass", ParamKind::Text, false, {}},
              {"sckTimeOut", ParamKind::Int32, true, Variant(std::int32_t{1500})}}},
            {ids::kSendRcon,
             "sendRcon",
             {{"sckRemoteHost", ParamKind::Text, false, {}},
              {"sckRemotePort", ParamKind::Int32, false, {}},
              {"RemotePass", ParamKind::Text, false, {}},
              {"RconCommand", ParamKind::Text, false, {}},
              {"sckTimeOut", ParamKind::Int32, true, Variant(std::int32_t{1500})}}},
            {ids::kRconBreak, "rconBreak", {}},
        },
        {{ids::kEventError, "Error"}, {ids::kEventPlayerItem, "PlayerItem"}},
    };
    return info;
}

RconControlObject::RconControlObject(RconExchange* exchange) : exchange_(exchange) {}

RconControlObject::~RconControlObject() {
    // Deletes the exchange only when it has no parent. A parented one is left to its parent, and
    // one already destroyed has made exchange_ null.
    if (exchange_ && exchange_->parent() == nullptr) {
        delete exchange_.data();
    }
}

Variant RconControlObject::Invoke(platform::DispId id, std::vector<Variant> args) {
    const bool isSendRcon = id == ids::kSendRcon;
    try {
        const platform::MemberInfo* member = platform::FindMember(TypeInfo(), id);
        // An unknown member or a gone exchange gives the failure answer: the error word for
        // sendRcon, an empty Variant for the rest.
        if (member == nullptr || !exchange_) {
            return isSendRcon ? Variant(std::string(ids::kRconError)) : Variant();
        }
        // The control model has bound the arguments already; binding again keeps a host that
        // calls without it from reaching the exchange with the wrong shapes.
        const std::vector<Variant> a = platform::BindArguments(TypeInfo(), *member, args);
        switch (id) {
            case ids::kSendRcon:
                // a[0] to a[4] follow the parameter order that VarnholtClassInfo declares for
                // sendRcon.
                return exchange_->sendRcon(a[0].Text(), a[1].Int(), a[2].Text(), a[3].Text(),
                                           a[4].Int());
            case ids::kGetStatus:
                exchange_->getStatus(a[0].Text(), a[1].Int(), a[2].Text(), a[3].Int());
                return {};
            case ids::kRconBreak:
                exchange_->rconBreak();
                return {};
            default:
                break;
        }
    } catch (...) {
    }
    return isSendRcon ? Variant(std::string(ids::kRconError)) : Variant();
}

void RconControlObject::SetEventSink(platform::EventSink sink) {
    if (exchange_) {
        exchange_->SetEventSink(std::move(sink));
    }
}

std::unique_ptr<platform::DispatchObject> CreateWindowlessControl() {
    // The exchange is made without a parent, so this control's destructor deletes it.
    return std::make_unique<RconControlObject>(new RconExchange());
}

}  // namespace varnholt
