// The entry points, the static channel type record and the load notification.
#include "module/EnvelopeModule.h"

#include <cstring>
#include <new>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// Constructed by the host's ChannelType constructor while the module loads; never destroyed.
ChannelType envelopeType;

}  // namespace

ChannelType* GetType() {
    std::memcpy(envelopeType.name, "Envelope", sizeof "Envelope");
    envelopeType.typeGuid = kEnvelopeTypeGuid;
    envelopeType.baseTypeGuid = kFloatChannelTypeGuid;
    envelopeType.interfaceVersion = 1;
    return &envelopeType;
}

Kel_EnvelopeChannel* InitDLL() {
    try {
        return new Kel_EnvelopeChannel();
    } catch (...) {
        return nullptr;
    }
}

#if defined(_WIN32)
// Per-thread attach and detach notifications are switched off: the module keeps no
// per-thread state. The system refuses this for a DLL with a thread-local storage directory,
// which mingw-w64's C runtime gives every DLL (its TLS callbacks); built so, the module keeps
// getting the notifications and answers them with success like the load.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}
#endif
