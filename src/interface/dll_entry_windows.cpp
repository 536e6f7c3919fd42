// SPDX-License-Identifier: Apache-2.0
// The load notification of rtplan.dll (built into the Windows DLL only): the start-up
// conversion runs when a process attaches the library.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "interface/startup.h"

// On process attach the conversion runs to its end (the loader waits, the utility's
// run included) before any export can be called, and thread notifications are turned
// off: the library has nothing to do for them. Loading never fails because of the
// conversion; EnsureStartupDone swallows every failure. Detach needs nothing: what
// the catalogue holds goes back with the process.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        rtplan::interface::EnsureStartupDone();
        ::DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
