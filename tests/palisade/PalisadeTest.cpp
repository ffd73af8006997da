/*
 * Implements the test helpers: the library is loaded once from the test program's folder, a
 * control is made through its exported class factory, and each step from control to tools, bars or
 * menu tools queries the returned object for its Impl interface. Typed helpers report an
 * unexpected HRESULT as a non-fatal test failure and still return what they got, possibly null.
 * Call drives members by name through IDispatch and keeps the HRESULT, result and exception
 * details.
 */
#include "PalisadeTest.h"

#include "common/com/Dispatch.h"

namespace palisade::test {

std::wstring LibraryPath() {
    std::wstring exe = bastide::com::ModulePath(nullptr);
    // Keeps everything up to and including the last backslash, so a program at C:\t\run.exe gives
    // C:\t\Palisade50.dll; with no backslash, npos + 1 wraps to 0 and only the bare file name is
    // left.
    return exe.substr(0, exe.find_last_of(L'\\') + 1) + L"Palisade50.dll";
}

HMODULE Library() {
    // The static loads the module on the first call only and never frees it, so a failed load
    // stays null for every later call.
    static HMODULE module = LoadLibraryW(LibraryPath().c_str());
    return module;
}

ComPtr<ITypeLib> LibraryTypeLib() {
    ComPtr<ITypeLib> lib;
    EXPECT_EQ(S_OK, LoadTypeLibEx(LibraryPath().c_str(), REGKIND_NONE, lib.Put()));
    return lib;
}

ComPtr<IPlToolBarControlImpl> NewControl() {
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    auto get = ExportOf<GetClassObject>(Library(), "DllGetClassObject");
    ComPtr<IClassFactory> factory;
    ComPtr<IPlToolBarControlImpl> control;
    // GetProcAddress on a null or unrelated module yields null, so a missing library lands here
    // too instead of crashing.
    if (!get || FAILED(get(CLSID_PalisadeCtl, IID_IClassFactory, factory.PutVoid()))) {
        ADD_FAILURE() << "no class factory for PalisadeCtl";
        return control;
    }
    EXPECT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IPlToolBarControlImpl, control.PutVoid()));
    return control;
}

ComPtr<IPlToolsCollectionImpl> ToolsOf(IPlToolBarControlImpl* control) {
    ComPtr<IPlToolsCollection> tools;
    EXPECT_EQ(S_OK, control->get_Tools(tools.Put()));
    return Query<IPlToolsCollectionImpl>(tools.Get(), IID_IPlToolsCollectionImpl);
}

ComPtr<IPlToolBarsCollectionImpl> BarsOf(IPlToolBarControlImpl* control) {
    ComPtr<IPlToolBarsCollection> bars;
    EXPECT_EQ(S_OK, control->get_ToolBars(bars.Put()));
    return Query<IPlToolBarsCollectionImpl>(bars.Get(), IID_IPlToolBarsCollectionImpl);
}

ComPtr<IPlToolImpl> AddTool(IPlToolsCollectionImpl* tools, const wchar_t* id, long type) {
    Bstr name(id);
    Variant t = Long(type);
    // VT_ERROR holding DISP_E_PARAMNOTFOUND is the COM marker for an omitted optional argument.
    VARIANT missing;
    V_VT(&missing) = VT_ERROR;
    V_ERROR(&missing) = DISP_E_PARAMNOTFOUND;
    ComPtr<IPlTool> tool;
    // The message copies each wide character into a char, so only ASCII ids print as written.
    EXPECT_EQ(S_OK, tools->Add(name.Get(), t.Ptr(), &missing, tool.Put())) << "Add " << std::string(id, id + wcslen(id));
    return Query<IPlToolImpl>(tool.Get(), IID_IPlToolImpl);
}

ComPtr<IPlToolBarImpl> AddBar(IPlToolBarsCollectionImpl* bars, const wchar_t* name) {
    Variant n = Str(name);
    VARIANT missing;
    V_VT(&missing) = VT_ERROR;
    V_ERROR(&missing) = DISP_E_PARAMNOTFOUND;
    ComPtr<IPlToolBar> bar;
    EXPECT_EQ(S_OK, bars->Add(n.Ptr(), &missing, bar.Put()));
    return Query<IPlToolBarImpl>(bar.Get(), IID_IPlToolBarImpl);
}

ComPtr<IPlToolsCollectionImpl> MenuToolsOf(IPlToolImpl* menuTool) {
    ComPtr<IPlMenu> menu;
    EXPECT_EQ(S_OK, menuTool->get_Menu(menu.Put()));
    auto impl = Query<IPlMenuImpl>(menu.Get(), IID_IPlMenuImpl);
    ComPtr<IPlToolsCollection> tools;
    // Without IPlMenuImpl, tools stays null and the final Query returns null.
    if (impl) {
        EXPECT_EQ(S_OK, impl->get_Tools(tools.Put()));
    }
    return Query<IPlToolsCollectionImpl>(tools.Get(), IID_IPlToolsCollectionImpl);
}

ComPtr<IPlToolsCollectionImpl> BarToolsOf(IPlToolBarImpl* bar) {
    ComPtr<IPlToolsCollection> tools;
    EXPECT_EQ(S_OK, bar->get_Tools(tools.Put()));
    return Query<IPlToolsCollectionImpl>(tools.Get(), IID_IPlToolsCollectionImpl);
}

Box BoxOf(IPlToolImpl* tool) {
    // Zero-initialised because the getters' HRESULTs are ignored; a getter that fails leaves its
    // field at 0.
    Box b{};
    tool->get_Left(&b.left);
    tool->get_Top(&b.top);
    tool->get_Width(&b.width);
    tool->get_Height(&b.height);
    return b;
}

ComPtr<IPlToolImpl> ItemOf(IPlToolsCollectionImpl* tools, VARIANT index, HRESULT* hrOut) {
    ComPtr<IPlTool> tool;
    HRESULT hr = tools->Item(&index, tool.Put());
    // The HRESULT is reported even when the item is missing and the returned pointer is null.
    if (hrOut) *hrOut = hr;
    return Query<IPlToolImpl>(tool.Get(), IID_IPlToolImpl);
}

std::wstring IdOf(IPlToolImpl* tool) {
    Bstr id;
    EXPECT_EQ(S_OK, tool->get_ID(id.Put()));
    return id.Str();
}

std::wstring NameOf(IPlToolImpl* tool) {
    Bstr name;
    EXPECT_EQ(S_OK, tool->get_Name(name.Put()));
    return name.Str();
}

std::wstring LastErrorText() {
    ComPtr<IErrorInfo> info;
    // GetErrorInfo returns S_FALSE when there is no error object, and it clears the thread's error
    // object, so a second call finds none.
    if (GetErrorInfo(0, info.Put()) != S_OK || !info) return L"(no error info)";
    Bstr text;
    info->GetDescription(text.Put());
    return text.Str();
}

CallResult Call(IDispatch* object, const wchar_t* name, WORD flags, std::vector<Variant> args) {
    CallResult r;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    r.hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(r.hr)) return r;
    std::vector<VARIANT> reversed;
    // IDispatch takes arguments last-first: args {a, b} become rgvarg {b, a}. The entries are
    // copies of the VARIANT structs, and args keeps owning their contents until the call ends.
    for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(it->Get());
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    // A property put must name its value argument DISPID_PROPERTYPUT, and that value must be
    // rgvarg[0].
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    EXCEPINFO excep = {};
    UINT argErr = 0;
    r.hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, r.value.Ptr(), &excep, &argErr);
    // scode and description are only filled in when the member raised an exception.
    if (r.hr == DISP_E_EXCEPTION) {
        r.scode = excep.scode;
        if (excep.bstrDescription) r.description = excep.bstrDescription;
    }
    // SysFreeString ignores null, so all three strings can be freed whether or not Invoke set
    // them.
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrHelpFile);
    return r;
}

CallResult Get(IDispatch* object, const wchar_t* name, std::vector<Variant> args) {
    // Both flags are passed so that a name resolving to either a method or a property getter can
    // be called.
    return Call(object, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, std::move(args));
}

CallResult Put(IDispatch* object, const wchar_t* name, Variant value) {
    return Call(object, name, DISPATCH_PROPERTYPUT, {std::move(value)});
}

Variant Str(const wchar_t* text) { return Variant::FromString(text); }
Variant Long(long value) { return Variant::FromLong(value); }
Variant Double(double value) {
    Variant v;
    V_VT(v.Ptr()) = VT_R8;
    V_R8(v.Ptr()) = value;
    return v;
}

} // namespace palisade::test
