#include "web/bindings/WebHost.h"

#include "host/Tov_UniqueTimers.h"

namespace web {

WebHost& WebHost::Instance() {
    static WebHost host(ModuleEntryPoints{&GetType, &InitDLL});
    return host;
}

WebHost::WebHost(ModuleEntryPoints module) : entryPoints(module) {
    engine.RegisterSharedObject(kUniqueTimersGuid, kUniqueTimersName, static_cast<Tov_UniqueTimers*>(&timers));
    auto keep = [this](const char* text) {
        if (!messages.empty()) messages += '\n';
        messages += text;
    };
    engine.debugMessage.SetHandler(keep);
    engine.debugMessage2.SetHandler(keep);
    Tov_Engine::SetCurrent(&engine);
}

EnvelopePtr WebHost::CreateEnvelope() const { return EnvelopePtr(entryPoints.initDll()); }

std::string WebHost::ModuleName() const {
    const ChannelType* record = entryPoints.getType();
    return std::string(record->name) + " " + std::to_string(record->interfaceVersion);
}

std::string WebHost::TakeMessages() {
    std::string taken;
    taken.swap(messages);
    return taken;
}

}  // namespace web
