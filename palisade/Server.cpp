// The in-process server: object table, class factory, the four exports and
// what registration writes.

#include "palisade/Control.h"
#include "palisade/Module.h"
#include "palisade/resource.h"

#include "common/com/ComError.h"
#include "common/com/Registry.h"

#include <comcat.h>

#include <cstring>

namespace palisade {

namespace {

using bastide::com::ComPtr;
using bastide::com::GuidText;
using bastide::com::RegistryWriter;

// Prefix of every ProgID, joined to an entry's name with a dot, as in "Palisade.PlDataObject".
constexpr wchar_t kLibraryWord[] = L"Palisade";
// Suffix of the versioned ProgID: "Palisade.PlDataObject" becomes "Palisade.PlDataObject.5". The
// plain ProgID's CurVer key names that versioned one.
constexpr long kProgIdVersion = 5;
// Written in decimal by WriteEntry as the control's MiscStatus\1 value.
constexpr DWORD kMiscStatus = 140689;

// Kinds of entries: registered by CLSID only (0, and 3 for classes only the
// control makes), with a ProgID (1), the control (2); -1 ends the table.
enum Kind { kByClsid = 0, kWithProgId = 1, kTheControl = 2, kMadeByControl = 3, kEnd = -1 };

using CreateFn = HRESULT (*)(REFIID, void**);

// Stored in ObjectEntry::create and called by the class factory.
template <class T>
HRESULT CreateObject(REFIID iid, void** out) {
    // The output is cleared before anything is made, so a failed creation or a refused interface
    // leaves the caller holding null.
    if (!out) return E_POINTER;
    *out = nullptr;
    return bastide::com::Guard([&] { return bastide::com::MakeObject<T>()->QueryInterface(iid, out); });
}

// Registration data that only the control's row carries. WriteEntry reads it only for kTheControl,
// and RegisterCategories only runs for rows whose control pointer is set.
struct ControlData {
    DWORD miscStatus;
    int toolboxBitmap;
    const wchar_t* windowClass;
    // Passed to ICatRegister with a count of 3, so the array size and that count must stay in
    // step.
    const GUID* implemented[3];
    // Passed with a count of 1, under the same rule as the implemented list.
    const GUID* required[1];
};

// Component categories: control, programmable, and the third the control implements.
const GUID kCatControl = {0x40FC6ED4, 0x2438, 0x11CF, {0xA3, 0xDB, 0x08, 0x00, 0x36, 0xF1, 0x25, 0x02}};
const GUID kCatProgrammable = {0x40FC6ED5, 0x2438, 0x11CF, {0xA3, 0xDB, 0x08, 0x00, 0x36, 0xF1, 0x25, 0x02}};
const GUID kCatThird = {0x40FC6ED9, 0x2438, 0x11CF, {0xA3, 0xDB, 0x08, 0x00, 0x36, 0xF1, 0x25, 0x02}};
const GUID kCatRequired = {0x0DE86A52, 0x2BAA, 0x11CF, {0xA2, 0x29, 0x00, 0xAA, 0x00, 0x3D, 0x73, 0x52}};

const ControlData kControlData = {kMiscStatus, IDB_TOOLBOX, kControlClass,
                                  {&kCatControl, &kCatProgrammable, &kCatThird}, {&kCatRequired}};

// One row per class the DLL knows. Registration, unregistration and DllGetClassObject each walk
// the same table until they reach the kEnd row.
struct ObjectEntry {
    const CLSID* clsid;
    const wchar_t* name;
    const wchar_t* description;  // null: "%s Object" with the name
    // True writes ThreadingModel=Apartment under InprocServer32; false removes any ThreadingModel
    // value left there.
    bool apartment;
    CreateFn create;  // null: not creatable from outside
    // Decides whether ProgID keys are written (kWithProgId, kTheControl) and whether the control
    // keys are added (kTheControl).
    int kind;
    // Non-null only for the control. Its presence alone makes Register and Unregister touch
    // component categories.
    const ControlData* control;
};

// The last row is the sentinel. Loops stop on its kind, not on its null CLSID, so every real row
// must have a kind other than kEnd. Rows with a null create are still registered, but
// DllGetClassObject refuses to make them.
const ObjectEntry kObjects[] = {
    {&CLSID_PalisadeCtl, L"PalisadeCtl", L"Palisade Control 5.0", true, &Control::Create, kTheControl, &kControlData},
    {&CLSID_PlToolBar, L"PlToolBar", nullptr, true, nullptr, kMadeByControl, nullptr},
    {&CLSID_PlTool, L"PlTool", nullptr, true, nullptr, kMadeByControl, nullptr},
    {&CLSID_PlTools, L"PlTools", nullptr, true, nullptr, kMadeByControl, nullptr},
    {&CLSID_PlToolBars, L"PlToolBars", nullptr, true, nullptr, kMadeByControl, nullptr},
    {&CLSID_PlMenu, L"PlMenu", nullptr, true, nullptr, kMadeByControl, nullptr},
    {&CLSID_PlComboBox, L"PlComboBox", nullptr, true, nullptr, kMadeByControl, nullptr},
    {&CLSID_PlEdit, L"PlEdit", nullptr, true, nullptr, kMadeByControl, nullptr},
    {&CLSID_PlDataObject, L"PlDataObject", nullptr, true, &CreateObject<DataObject>, kWithProgId, nullptr},
    {&CLSID_PlDataObjectFiles, L"PlDataObjectFiles", nullptr, true, &CreateObject<DataObjectFiles>, kWithProgId, nullptr},
    {&CLSID_PlReturnLong, L"PlReturnLong", nullptr, true, &CreateObject<ReturnLong>, kWithProgId, nullptr},
    {&CLSID_PlReturnShort, L"PlReturnShort", nullptr, true, &CreateObject<ReturnShort>, kWithProgId, nullptr},
    {&CLSID_PlReturnBoolean, L"PlReturnBoolean", nullptr, true, &CreateObject<ReturnBoolean>, kWithProgId, nullptr},
    {nullptr, nullptr, nullptr, false, nullptr, kEnd, nullptr},
};

// ---- Class factory ------------------------------------------------------------------------

class ClassFactory : public bastide::com::ComObject<ClassFactory, IClassFactory> {
public:
    // entry_ refers into kObjects, a static table, so the reference stays valid for as long as any
    // factory lives.
    explicit ClassFactory(const ObjectEntry& entry) : entry_(entry) {}

    static const bastide::com::QiEntry* Interfaces() {
        // The empty entry ends the interface table.
        static const bastide::com::QiEntry table[] = {
            bastide::com::QiEntry::Of<ClassFactory, IClassFactory>(IID_IClassFactory), {}};
        return table;
    }

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Aggregation is refused before anything is made. entry_.create is non-null here because
        // DllGetClassObject only builds factories for rows that have one.
        if (outer) return CLASS_E_NOAGGREGATION;
        return entry_.create(iid, out);
    }

    STDMETHODIMP LockServer(BOOL lock) override {
        // The qualified name is needed: inside the class, a plain LockServer would find this
        // method and call itself.
        palisade::LockServer(lock != FALSE);
        return S_OK;
    }

private:
    const ObjectEntry& entry_;
};

// ---- Registration -------------------------------------------------------------------------------

std::wstring Description(const ObjectEntry& e) {
    // Example: PlToolBar has no description, so it is registered as "PlToolBar Object", while the
    // control keeps "Palisade Control 5.0".
    return e.description ? e.description : std::wstring(e.name) + L" Object";
}

std::wstring ProgId(const ObjectEntry& e) { return std::wstring(kLibraryWord) + L"." + e.name; }

std::wstring VersionedProgId(const ObjectEntry& e) { return ProgId(e) + L"." + std::to_wstring(kProgIdVersion); }

// Only these two kinds get ProgID keys; kByClsid and kMadeByControl rows can be found by CLSID
// alone.
bool HasProgId(const ObjectEntry& e) { return e.kind == kWithProgId || e.kind == kTheControl; }

// Writes one entry's keys. A failing write is not reported: registration goes on.
void WriteEntry(const RegistryWriter& reg, const ObjectEntry& e, const std::wstring& modulePath, WORD major,
                WORD minor) {
    const std::wstring clsidKey = L"CLSID\\" + GuidText(*e.clsid);
    const std::wstring description = Description(e);
    reg.SetString(clsidKey, L"", description);
    reg.SetString(clsidKey + L"\\InprocServer32", L"", modulePath);
    // The else branch removes any ThreadingModel value left behind, so a row marked non-apartment
    // never inherits the old setting.
    if (e.apartment) reg.SetString(clsidKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
    else reg.DeleteValue(clsidKey + L"\\InprocServer32", L"ThreadingModel");

    // Both ProgIDs map back to the CLSID and the CLSID key names both, so a lookup works from
    // either side.
    if (HasProgId(e)) {
        reg.SetString(ProgId(e), L"", description);
        reg.SetString(ProgId(e) + L"\\CLSID", L"", GuidText(*e.clsid));
        reg.SetString(ProgId(e) + L"\\CurVer", L"", VersionedProgId(e));
        reg.SetString(VersionedProgId(e), L"", description);
        reg.SetString(VersionedProgId(e) + L"\\CLSID", L"", GuidText(*e.clsid));
        reg.SetString(clsidKey + L"\\VersionIndependentProgID", L"", ProgId(e));
        reg.SetString(clsidKey + L"\\ProgID", L"", VersionedProgId(e));
    }
    reg.SetString(clsidKey + L"\\TypeLib", L"", GuidText(LIBID_Palisade));
    // Taken from the type library's own version: major 5 and minor 0 give "5.0".
    reg.SetString(clsidKey + L"\\Version", L"", std::to_wstring(major) + L"." + std::to_wstring(minor));

    if (e.kind == kTheControl) {
        reg.CreateKey(clsidKey + L"\\Control");
        // The default MiscStatus is "0"; the kMiscStatus flags go in the "1" subkey beneath it.
        reg.SetString(clsidKey + L"\\MiscStatus", L"", L"0");
        reg.SetString(clsidKey + L"\\MiscStatus\\1", L"", std::to_wstring(e.control->miscStatus));
        // The value has the form "<module path>, <IDB_TOOLBOX>", naming a bitmap resource inside
        // this module.
        reg.SetString(clsidKey + L"\\ToolboxBitmap32", L"",
                      modulePath + L", " + std::to_wstring(e.control->toolboxBitmap));
    }
}

void RemoveEntry(const RegistryWriter& reg, const ObjectEntry& e) {
    // DeleteTree takes the CLSID key with everything under it, including InprocServer32, the
    // ProgID back-links and the control keys.
    reg.DeleteTree(L"CLSID\\" + GuidText(*e.clsid));
    if (HasProgId(e)) {
        reg.DeleteTree(ProgId(e));
        reg.DeleteTree(VersionedProgId(e));
    }
}

// Returns quietly when the categories manager cannot be created, and ignores the results of its
// calls, just as WriteEntry ignores failed writes.
void RegisterCategories(const ObjectEntry& e, bool add) {
    ComPtr<ICatRegister> cats;
    if (FAILED(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                                cats.PutVoid())))
        return;
    // The GUIDs are copied into local CATID arrays whose sizes match ControlData's and the counts
    // passed below.
    CATID implemented[3], required[1];
    for (int i = 0; i < 3; ++i) implemented[i] = *e.control->implemented[i];
    required[0] = *e.control->required[0];
    if (add) {
        cats->RegisterClassImplCategories(*e.clsid, 3, implemented);
        cats->RegisterClassReqCategories(*e.clsid, 1, required);
    } else {
        cats->UnRegisterClassImplCategories(*e.clsid, 3, implemented);
        cats->UnRegisterClassReqCategories(*e.clsid, 1, required);
    }
}

// The directory of the help file, when there is one: the "HelpFileDir" value of
// the library's settings key, else the module's directory, else its "Help\".
std::wstring HelpDirectory(const std::wstring& modulePath) {
    const wchar_t helpFile[] = L"Palisade50.chm";
    auto has = [&](const std::wstring& dir) {
        return GetFileAttributesW((dir + helpFile).c_str()) != INVALID_FILE_ATTRIBUTES;
    };
    wchar_t configured[MAX_PATH] = {};
    // The size is given in bytes, with one character held back, so the zeroed buffer still ends in
    // a terminator.
    DWORD size = sizeof(configured) - sizeof(wchar_t);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Palisade\\5.0", L"HelpFileDir", RRF_RT_REG_SZ, nullptr,
                     configured, &size) == ERROR_SUCCESS &&
        configured[0]) {
        std::wstring dir = configured;
        // configured[0] was checked above, so dir is not empty and back() is valid. The trailing
        // backslash lets helpFile be appended as a file name.
        if (dir.back() != L'\\') dir += L'\\';
        if (has(dir)) return dir;
    }
    // The +1 keeps the trailing backslash. A path with no backslash gives npos+1, which wraps to
    // 0, so dir is empty and the file is looked up by its bare name.
    std::wstring dir = modulePath.substr(0, modulePath.find_last_of(L'\\') + 1);
    if (has(dir)) return dir;
    if (has(dir + L"Help\\")) return dir + L"Help\\";
    // An empty result makes Register pass a null help directory to RegisterTypeLib.
    return {};
}

HRESULT Register() {
    std::wstring path = bastide::com::ModulePath(Module());
    ComPtr<ITypeLib> lib;
    // Nothing is written unless the module's own type library can be read.
    HRESULT hr = bastide::com::LoadModuleTypeLib(Module(), lib.Put());
    if (FAILED(hr)) return hr;
    TLIBATTR* attr = nullptr;
    hr = lib->GetLibAttr(&attr);
    if (FAILED(hr)) return hr;
    // The version is read before ReleaseTLibAttr, because attr is not valid after that call.
    WORD major = attr->wMajorVerNum, minor = attr->wMinorVerNum;
    lib->ReleaseTLibAttr(attr);

    RegistryWriter reg;
    // Failed writes are not checked here; only the result of registering the type library is
    // returned.
    for (const ObjectEntry* e = kObjects; e->kind != kEnd; ++e) {
        WriteEntry(reg, *e, path, major, minor);
        if (e->control) RegisterCategories(*e, true);
    }
    std::wstring help = HelpDirectory(path);
    return RegisterTypeLib(lib.Get(), path.data(), help.empty() ? nullptr : help.data());
}

HRESULT Unregister() {
    RegistryWriter reg;
    // Categories are removed first, while the CLSID row still exists, then RemoveEntry deletes the
    // whole tree.
    for (const ObjectEntry* e = kObjects; e->kind != kEnd; ++e) {
        if (e->control) RegisterCategories(*e, false);
        RemoveEntry(reg, *e);
    }
    ComPtr<ITypeLib> lib;
    HRESULT hr = bastide::com::LoadModuleTypeLib(Module(), lib.Put());
    // The keys have already been removed by this point, but a failure to load the library is still
    // returned.
    if (FAILED(hr)) return hr;
    TLIBATTR* attr = nullptr;
    hr = lib->GetLibAttr(&attr);
    if (FAILED(hr)) return hr;
    // A library that is not registered is no failure: unregistering twice leaves the same nothing.
    BSTR registeredPath = nullptr;
    // When the library is not registered, hr keeps the success value from GetLibAttr.
    if (SUCCEEDED(QueryPathOfRegTypeLib(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid,
                                        &registeredPath))) {
        SysFreeString(registeredPath);
        hr = UnRegisterTypeLib(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid, attr->syskind);
    }
    lib->ReleaseTLibAttr(attr);
    // The library's key may stay as an empty shell on some systems: take it away.
    reg.DeleteIfEmpty(L"TypeLib\\" + GuidText(LIBID_Palisade));
    return hr;
}

} // namespace

} // namespace palisade

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        // Stops thread attach and detach notifications; only process attach and detach reach this
        // function.
        DisableThreadLibraryCalls(instance);
        palisade::StartModule(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        if (!reserved) palisade::ReleaseTypeLib();  // unloaded, the process goes on
        palisade::StopModule();
    }
    return TRUE;
}

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    // A linear search over kObjects, comparing the raw CLSID bytes of each row until the sentinel.
    for (const palisade::ObjectEntry* e = palisade::kObjects; e->kind != palisade::kEnd; ++e) {
        if (std::memcmp(e->clsid, &clsid, sizeof(CLSID)) != 0) continue;
        // The class is known (one the control makes itself) but cannot be created from outside, so
        // no factory is built.
        if (!e->create) return CLASS_E_CLASSNOTAVAILABLE;
        auto* factory = new (std::nothrow) palisade::ClassFactory(*e);
        if (!factory) return E_OUTOFMEMORY;
        // The QueryInterface result is returned as it is; on failure *out stays null from the
        // clearing above.
        HRESULT hr = factory->QueryInterface(iid, out);
        factory->Release();  // the caller holds the only reference
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

// S_FALSE tells COM the DLL must stay loaded.
HRESULT STDAPICALLTYPE DllCanUnloadNow() { return palisade::CanUnload() ? S_OK : S_FALSE; }

HRESULT STDAPICALLTYPE DllRegisterServer() {
    // Guard wraps the whole registration and returns the HRESULT it gives.
    return bastide::com::Guard([] { return palisade::Register(); });
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
    return bastide::com::Guard([] { return palisade::Unregister(); });
}

} // extern "C"
