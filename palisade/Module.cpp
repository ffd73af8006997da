/*
 * Holds the library's process-wide state and sets it up and tears it down. StartModule, run at
 * attach, stores the module handle, reads the platform flags, initializes both critical sections,
 * seeds rand, creates the scroll exit event, registers the clipboard format and the window
 * classes, and allocates a TLS slot. StopModule undoes these steps and deletes the critical
 * sections last, so no lock may be entered after it. The type library and its type infos are
 * loaded on first use and cached under moduleDataLock; ReleaseTypeLib empties that cache. Server
 * locks sit in an atomic counter, and CanUnload checks it together with the live object count.
 */
#include "palisade/Module.h"

#include "palisade/BarWindows.h"
#include "palisade/Hooks.h"
#include "palisade/MenuWindow.h"

#include "common/com/ComError.h"
#include "common/com/ComObject.h"
#include "common/com/Dispatch.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <map>

namespace palisade {

const wchar_t kControlClass[] = L"PlBarsWndClass";

namespace {

struct GuidLess {
    // Compares the raw bytes of the GUIDs, which gives std::map a strict weak order; the order
    // itself carries no meaning.
    bool operator()(const GUID& a, const GUID& b) const { return memcmp(&a, &b, sizeof(GUID)) < 0; }
};

HMODULE module = nullptr;
CRITICAL_SECTION controlsLock, moduleDataLock;
// Never destroyed by the C runtime: at process exit oleaut32 may already be gone.
struct TypeCache {
    bastide::com::ComPtr<ITypeLib> lib;
    std::map<GUID, bastide::com::ComPtr<ITypeInfo>, GuidLess> infos;
};
// A reference to a heap object that is never deleted; ReleaseTypeLib empties it but the object
// stays.
TypeCache& cache = *new TypeCache;
HANDLE scrollExitEvent = nullptr;
// Atomic, so LockServer needs no critical section and may run on any thread.
std::atomic<long> serverLocks{0};
DWORD tlsSlot = TLS_OUT_OF_INDEXES;
bool controlClassRegistered = false;

// Platform flags read at load: the NT family, a version above 3.51, NT 5 or later.
struct Platform {
    // These defaults stay when GetVersionExW fails, because ReadPlatform then returns before
    // changing them.
    bool nt = true, above351 = true, nt5 = true;
} platform;

// Window classes of the bars, floaters, trackers and menus, registered at load.
struct WindowClassEntry {
    const wchar_t* name;
    UINT style;
    bool arrowCursor;
    // A system colour index plus one, as WNDCLASSEX takes it, or 0 for no background brush.
    int background;
    WNDPROC proc = nullptr;  // none: DefWindowProc
};
const WindowClassEntry kModuleClasses[] = {
    {L"PlDock", CS_DBLCLKS, true, 0},
    {L"PlTracker", CS_DBLCLKS, true, 0},
    {L"PlFloater", CS_DBLCLKS | CS_BYTEALIGNWINDOW, true, 0, &BarWindows::FloatingProc},
    {L"PlToolTip", CS_HREDRAW | CS_VREDRAW | CS_SAVEBITS | CS_BYTEALIGNWINDOW, true, 0},
    {L"PlEditTool", CS_HREDRAW | CS_VREDRAW | CS_SAVEBITS | CS_BYTEALIGNWINDOW, true, 0},
    {L"PlComboBox", CS_HREDRAW | CS_VREDRAW | CS_SAVEBITS | CS_BYTEALIGNWINDOW, true, 0},
    {L"PlMenu", CS_HREDRAW | CS_VREDRAW | CS_SAVEBITS | CS_BYTEALIGNWINDOW | CS_DROPSHADOW, true, COLOR_BTNFACE + 1,
     &MenuWindowProc},
    {kMessageWindowClass, 0, false, 0, &MessageWindowProc},
};
// Framework windows some hosts expect the library to own.
const wchar_t* const kFrameworkClasses[] = {L"CtlFrameWork_Parking", L"CtlFrameWork_ReflectWindow"};

void ReadPlatform() {
    OSVERSIONINFOW v = {sizeof(v)};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExW(&v)) return;
#pragma GCC diagnostic pop
    platform.nt = v.dwPlatformId == VER_PLATFORM_WIN32_NT;
    // NT 3.51 (major 3, minor 51) gives false and NT 4.0 gives true; a non-NT platform always
    // counts as above 3.51.
    platform.above351 = !platform.nt || v.dwMajorVersion > 3 || (v.dwMajorVersion == 3 && v.dwMinorVersion > 51);
    platform.nt5 = platform.nt && v.dwMajorVersion >= 5;
}

void RegisterModuleClasses() {
    for (const WindowClassEntry& c : kModuleClasses) {
        WNDCLASSEXW wc = {sizeof(wc)};
        wc.style = c.style;
        wc.lpfnWndProc = c.proc ? c.proc : DefWindowProcW;
        wc.hInstance = module;
        wc.hCursor = c.arrowCursor ? LoadCursorW(nullptr, IDC_ARROW) : nullptr;
        // A system colour index plus one cast to HBRUSH is the form RegisterClassEx accepts for
        // system colours; here only PlMenu has one.
        wc.hbrBackground = c.background ? reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(c.background)) : nullptr;
        wc.lpszClassName = c.name;
        RegisterClassExW(&wc);
    }
}

} // namespace

HMODULE Module() { return module; }
void SetModule(HMODULE m) { module = m; }

void LockServer(bool lock) {
    if (lock) {
        ++serverLocks;
        return;
    }
    // Decrements only while the count is positive; a failed exchange reloads held and the test
    // runs again. With held 1 and two racing unlocks, one reaches 0 and the other sees 0 and
    // stops.
    long held = serverLocks.load();
    while (held > 0 && !serverLocks.compare_exchange_weak(held, held - 1)) {}
}

bool CanUnload() { return bastide::com::ObjectCount() == 0 && serverLocks.load() == 0; }

CRITICAL_SECTION& ControlsLock() { return controlsLock; }
CRITICAL_SECTION& ModuleDataLock() { return moduleDataLock; }

ITypeLib* TypeLib() {
    EnterCriticalSection(&moduleDataLock);
    HRESULT hr = S_OK;
    // Loaded once; after a failure cache.lib stays empty, so the next call tries again.
    if (!cache.lib) hr = bastide::com::LoadModuleTypeLib(module, cache.lib.Put());
    ITypeLib* lib = cache.lib.Get();
    // The lock is left before the failure is thrown, so a ComError does not leave moduleDataLock
    // held.
    LeaveCriticalSection(&moduleDataLock);
    bastide::com::ThrowIfFailed(hr);
    return lib;
}

ITypeInfo* TypeInfoOf(const GUID& guid) {
    // TypeLib takes and releases the same lock itself, so it is called before this function enters
    // the lock.
    ITypeLib* lib = TypeLib();
    EnterCriticalSection(&moduleDataLock);
    auto it = cache.infos.find(guid);
    HRESULT hr = S_OK;
    ITypeInfo* info = nullptr;
    if (it != cache.infos.end()) {
        info = it->second.Get();
    } else {
        bastide::com::ComPtr<ITypeInfo> fresh;
        hr = lib->GetTypeInfoOfGuid(guid, fresh.Put());
        // Only a successful lookup is cached; the returned pointer is owned by the map entry.
        if (SUCCEEDED(hr)) info = (cache.infos[guid] = fresh).Get();
    }
    LeaveCriticalSection(&moduleDataLock);
    bastide::com::ThrowIfFailed(hr);
    return info;
}

std::wstring LoadText(unsigned id) {
    const wchar_t* text = nullptr;
    // With a buffer length of 0, LoadStringW stores a read-only pointer to the resource text
    // instead of copying it; n is its length in characters without a terminator, hence the
    // explicit length.
    int n = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
    return n > 0 ? std::wstring(text, n) : std::wstring();
}

HCURSOR ControlCursor(int kind) {
    int group = kind == 1 ? 113 : kind == 2 ? 112 : 111;
    return LoadCursorW(module, MAKEINTRESOURCEW(group));
}

// Only the first successful registration uses proc; a failed one leaves the flag false, so the
// next call tries again.
void RegisterControlClass(WNDPROC proc) {
    EnterCriticalSection(&moduleDataLock);
    if (!controlClassRegistered) {
        WNDCLASSEXW wc = {sizeof(wc)};
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = proc;
        wc.hInstance = module;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kControlClass;
        controlClassRegistered = RegisterClassExW(&wc) != 0;
    }
    LeaveCriticalSection(&moduleDataLock);
}

// Must run before any function here that enters controlsLock or moduleDataLock.
void StartModule(HMODULE m) {
    module = m;
    ReadPlatform();
    InitializeCriticalSection(&controlsLock);
    InitializeCriticalSection(&moduleDataLock);
    srand(static_cast<unsigned>(time(nullptr)));
    // A named, auto-reset event that starts non-signalled.
    scrollExitEvent = CreateEventW(nullptr, FALSE, FALSE, L"BarsScrollExitEvent");
    RegisterClipboardFormatW(L"PlToolDD");
    RegisterModuleClasses();
    // May return TLS_OUT_OF_INDEXES, which StopModule checks before freeing the slot.
    tlsSlot = TlsAlloc();
}

void StopModule() {
    // Shared hooks go first, while ControlsLock and the window classes still exist.
    RemoveSharedHooks();
    for (const WindowClassEntry& c : kModuleClasses) UnregisterClassW(c.name, module);
    UnregisterClassW(kControlClass, module);
    // These classes are not registered in this file; unregistering a class that is absent only
    // fails.
    for (const wchar_t* name : kFrameworkClasses) UnregisterClassW(name, module);
    if (tlsSlot != TLS_OUT_OF_INDEXES) TlsFree(tlsSlot);
    if (scrollExitEvent) CloseHandle(scrollExitEvent);
    DeleteCriticalSection(&controlsLock);
    DeleteCriticalSection(&moduleDataLock);
}

// Releases the cached type library when the module is unloaded while the
// process goes on (never at process exit, when oleaut32 may be gone).
void ReleaseTypeLib() {
    // The type infos are released before the library they came from.
    cache.infos.clear();
    cache.lib = nullptr;
}

} // namespace palisade
