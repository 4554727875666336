// The module's DLL entry point, which Windows alone has.
#include <windows.h>

// Per-thread attach and detach notifications are switched off: the module keeps no
// per-thread state. The system refuses this for a DLL with a thread-local storage directory,
// which mingw-w64's C runtime gives every DLL (its TLS callbacks); built so, the module keeps
// getting the notifications and answers them with success like the load.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}
