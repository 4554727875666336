#include "web/bindings/WebHost.h"

#include <memory>

#include "curvelib/LinkedModule.h"
#include "module/EnvelopeModule.h"

namespace web {

WebHost& WebHost::Instance() {
    static WebHost instance;
    return instance;
}

WebHost::WebHost() {
    modules.Add(std::make_unique<envhost::LinkedModule>("envelope module", &GetType, &InitDLL));
    // The diagnostics are kept for the caller rather than written to standard error, the
    // latest 64 KiB of them while nobody takes them.
    auto keep = [this](const char* text) {
        if (!messages.empty()) messages += '\n';
        messages += text;
        constexpr size_t kKept = size_t{64} << 10;
        if (messages.size() > kKept) messages.erase(0, messages.size() - kKept);
    };
    host.Engine().debugMessage.SetHandler(keep);
    host.Engine().debugMessage2.SetHandler(keep);
}

std::string WebHost::ModuleName() const {
    const ChannelType& record = modules.EnvelopeModule().record;
    return std::string(record.name) + " " + std::to_string(record.interfaceVersion);
}

std::string WebHost::TakeMessages() {
    std::string taken;
    taken.swap(messages);
    return taken;
}

}  // namespace web
