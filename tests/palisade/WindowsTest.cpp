// The windows the control shows: the About box and the customisation dialog, each
// answered from inside its own modal loop as a user would. (Popup menus: PopupMenuTest.)

#include "PalisadeTest.h"
#include "TestHost.h"

#include "common/com/ComObject.h"

#include <commctrl.h>

namespace palisade::test {
namespace {

// Builds the omitted-optional-argument VARIANT for Customize. It holds no resource, so it is
// returned by value and needs no clearing.
VARIANT Missing() {
    VARIANT v;
    V_VT(&v) = VT_ERROR;
    V_ERROR(&v) = DISP_E_PARAMNOTFOUND;
    return v;
}

// DialogAnswer hooks this thread before AboutBox runs its modal loop. The box is read and answered
// from inside that loop, and AboutBox returns only after IDOK is pressed.
TEST(Windows, AboutBoxNamesTheControlAndItsVersion) {
    ComPtr<IPlToolBarControlImpl> control = NewControl();
    DialogAnswer answer(IDOK);
    ASSERT_EQ(S_OK, control->AboutBox());
    ASSERT_TRUE(answer.seen);
    EXPECT_EQ(L"About Palisade", answer.caption);
    EXPECT_NE(std::wstring::npos, answer.text.find(L"Palisade Plus control"));
    EXPECT_NE(std::wstring::npos, answer.text.find(L"Version 5.0"));
}

// A sink that counts events and lets the dialog open.
class Recorder : public DispatchSink<Recorder> {
public:
    // Records every event DISPID in arrival order. For ToolClick with one dispatch argument, it
    // reads that tool's ID property and keeps it only when the result is a string.
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        events.push_back(id);
        if (id == 1071 && params->cArgs == 1 && V_VT(&params->rgvarg[0]) == VT_DISPATCH) {  // ToolClick
            CallResult toolId = Get(V_DISPATCH(&params->rgvarg[0]), L"ID");
            if (toolId.value.Type() == VT_BSTR) clicked = V_BSTR(toolId.value.Ptr());
        }
        return S_OK;
    }
    std::vector<DISPID> events;
    std::wstring clicked;
};

// Makes a sink and connects it to the control's event connection point. The point is handed back
// through the reference so the caller holds it for the rest of the test.
template <class Sink = Recorder>
ComPtr<Sink> Listen(IPlToolBarControlImpl* control, ComPtr<IConnectionPoint>& point) {
    ComPtr<Sink> recorder = bastide::com::MakeObject<Sink>();
    Query<IConnectionPointContainer>(control, IID_IConnectionPointContainer)
        ->FindConnectionPoint(DIID_DPlToolBarsEvents, point.Put());
    DWORD cookie = 0;
    ComPtr<IUnknown> unknown = ComPtr<IUnknown>::Adopt(recorder->UnknownRef());
    EXPECT_EQ(S_OK, point->Advise(unknown.Get(), &cookie));
    return recorder;
}

TEST(Windows, TheCustomizeDialogShowsAndHidesToolbars) {
    ComPtr<IPlToolBarControlImpl> control = NewControl();
    ComPtr<IPlToolBarImpl> first = AddBar(BarsOf(control.Get()).Get(), L"Standard");
    AddBar(BarsOf(control.Get()).Get(), L"Format");
    ComPtr<IConnectionPoint> point;
    ComPtr<Recorder> recorder = Listen(control.Get(), point);
    // Runs inside the dialog before IDOK is pressed. It clears the first list row's check, and the
    // first row is the first bar added, "Standard".
    DialogAnswer answer(IDOK, [](HWND dialog) {
        HWND list = FindWindowExW(dialog, nullptr, WC_LISTVIEWW, nullptr);
        ListView_SetCheckState(list, 0, FALSE);  // the user unticks "Standard"
    });
    ASSERT_EQ(S_OK, control->Customize(Missing()));
    EXPECT_TRUE(answer.seen);
    EXPECT_EQ(L"Customize", answer.caption);
    // Exactly these two events are raised, and in this order. Unticking a bar in the dialog raises
    // no other event.
    EXPECT_EQ((std::vector<DISPID>{1074, 1121}), recorder->events) << "OnCustomize, then AfterCustomize";
    VARIANT_BOOL visible = VARIANT_TRUE;
    first->get_Visible(&visible);
    EXPECT_EQ(VARIANT_FALSE, visible);
}

} // namespace
} // namespace palisade::test

namespace palisade::test {
namespace {

// A control on a window of its own, activated in place as a form's container does.
struct SitedControl {
    // Members are initialised in declaration order, so the host window exists before the Site
    // built on it, and the control before its IOleObject is queried.
    HWND host = CreateWindowExW(0, L"STATIC", L"hôte", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                nullptr, nullptr);
    ComPtr<IPlToolBarControlImpl> control = NewControl();
    ComPtr<Site> site = bastide::com::MakeObject<Site>(host);
    ComPtr<IOleObject> ole = Query<IOleObject>(control.Get(), IID_IOleObject);
    // Gives the control its client site, then activates it in place in the host at 300 by 40. The
    // first failure is returned.
    HRESULT Activate() {
        ComPtr<IOleClientSite> clientSite(static_cast<IOleClientSite*>(site.Get()));
        HRESULT hr = ole->SetClientSite(clientSite.Get());
        RECT pos = {0, 0, 300, 40};
        return FAILED(hr) ? hr : ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, clientSite.Get(), 0, host, &pos);
    }
};

TEST(Windows, AContainerActivatesTheControlInPlaceInItsWindow) {
    SitedControl sited;
    HWND host = sited.host;
    ASSERT_NE(nullptr, host);
    ComPtr<IPlToolBarControlImpl>& control = sited.control;
    ComPtr<IOleObject>& ole = sited.ole;
    ASSERT_EQ(S_OK, sited.Activate());
    EXPECT_EQ(1, sited.site->activations);

    ComPtr<IOleInPlaceObject> inPlace = Query<IOleInPlaceObject>(control.Get(), IID_IOleInPlaceObject);
    HWND window = nullptr;
    ASSERT_EQ(S_OK, inPlace->GetWindow(&window));
    EXPECT_EQ(host, GetParent(window));
    wchar_t cls[64];
    GetClassNameW(window, cls, 64);
    EXPECT_EQ(std::wstring(L"PlBarsWndClass"), cls);
    RECT moved = {10, 20, 210, 60};
    // The new rectangle is 200 pixels wide, from 10 to 210, so both the client width and the top
    // dock width should become 200.
    ASSERT_EQ(S_OK, inPlace->SetObjectRects(&moved, &moved));
    RECT r;
    GetClientRect(window, &r);
    EXPECT_EQ(200, r.right);
    short width = 0;
    control->GetDockWidth(plDockedTop, &width);
    EXPECT_EQ(200, width) << "the dock areas follow the window";

    // A click on a state button of a bar presses it and tells the host.
    ComPtr<IPlToolsCollectionImpl> pool = ToolsOf(control.Get());
    ComPtr<IPlToolImpl> bold = AddTool(pool.Get(), L"Gras", plTypeStateButton);
    AddTool(BarToolsOf(AddBar(BarsOf(control.Get()).Get(), L"Format").Get()).Get(), L"Gras");
    ComPtr<IConnectionPoint> point;
    ComPtr<Recorder> recorder = Listen(control.Get(), point);
    // The point (15, 10) lies on the only tool of the only bar. A press and release there clicks
    // the state button, which checks it and raises ToolClick with its ID.
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 10));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(15, 10));
    EXPECT_EQ(L"Gras", recorder->clicked);
    Constants_State state{};
    bold->get_State(&state);
    EXPECT_EQ(plChecked, state);
    recorder->clicked.clear();
    bold->put_Enabled(VARIANT_FALSE);
    // Only a button-up is sent here. A disabled tool raises no ToolClick, so clicked stays empty.
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(15, 10));
    EXPECT_EQ(L"", recorder->clicked) << "a disabled tool is not clicked";

    // Deactivating destroys the control's window and counts one deactivation at the site. The
    // client site is cleared before the host window goes.
    ASSERT_EQ(S_OK, inPlace->InPlaceDeactivate());
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(1, sited.site->deactivations);
    ole->SetClientSite(nullptr);
    DestroyWindow(host);
}

} // namespace
} // namespace palisade::test

namespace palisade::test {
namespace {

// The stock mouse events of the control's window: Button, Shift, X and Y.
class MouseLog : public DispatchSink<MouseLog> {
public:
    // Keeps only the three stock mouse events, which lie in the DISPID range from MouseUp to
    // MouseDown, and only when all four arguments are present. The reversed order means rgvarg[3]
    // is Button and rgvarg[0] is Y.
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        if (id >= DISPID_MOUSEUP && id <= DISPID_MOUSEDOWN && params->cArgs == 4)  // arguments come last first
            events.push_back({id, V_I2(&params->rgvarg[3]), V_I2(&params->rgvarg[2]), V_I4(&params->rgvarg[1]),
                              V_I4(&params->rgvarg[0])});
        return S_OK;
    }
    struct Entry {
        DISPID id;
        short button, shift;
        long x, y;
    };
    std::vector<Entry> events;
};

// A press and a release name the button that went down or up, as the stock
// events of a form do; a move names the buttons held.
TEST(Windows, MouseEventsNameTheButtonPressedOrReleased) {
    SitedControl sited;
    ASSERT_EQ(S_OK, sited.Activate());
    HWND window = nullptr;
    ASSERT_EQ(S_OK, Query<IOleInPlaceObject>(sited.control.Get(), IID_IOleInPlaceObject)->GetWindow(&window));
    ComPtr<IConnectionPoint> point;
    ComPtr<MouseLog> log = Listen<MouseLog>(sited.control.Get(), point);

    struct Row {
        const char* what;
        UINT msg;
        WPARAM keys;  // as the message carries them: a released button is no longer down
        DISPID event;
        short button, shift;
    };
    // Button values are 1 for left, 2 for right and 4 for middle. A move adds up the held buttons,
    // so left and right give 3. On release the message's key flags no longer hold the released
    // button, so Button must come from the message itself.
    const Row rows[] = {
        {"left press", WM_LBUTTONDOWN, MK_LBUTTON, DISPID_MOUSEDOWN, 1, 0},
        {"left release", WM_LBUTTONUP, 0, DISPID_MOUSEUP, 1, 0},
        {"right press", WM_RBUTTONDOWN, MK_RBUTTON, DISPID_MOUSEDOWN, 2, 0},
        {"right release", WM_RBUTTONUP, 0, DISPID_MOUSEUP, 2, 0},
        {"middle press", WM_MBUTTONDOWN, MK_MBUTTON, DISPID_MOUSEDOWN, 4, 0},
        {"middle release", WM_MBUTTONUP, 0, DISPID_MOUSEUP, 4, 0},
        {"left release with Shift and the right button held", WM_LBUTTONUP, MK_SHIFT | MK_RBUTTON, DISPID_MOUSEUP, 1, 1},
        {"a move with both buttons held", WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON, DISPID_MOUSEMOVE, 3, 0},
        {"a move with none", WM_MOUSEMOVE, 0, DISPID_MOUSEMOVE, 0, 0},
    };
    for (const Row& row : rows) {
        log->events.clear();
        // Every row uses the same point, and each expects exactly one event carrying that point
        // back unchanged.
        SendMessageW(window, row.msg, row.keys, MAKELPARAM(250, 30));
        ASSERT_EQ(1u, log->events.size()) << row.what;
        const MouseLog::Entry& e = log->events[0];
        EXPECT_EQ(row.event, e.id) << row.what;
        EXPECT_EQ(row.button, e.button) << row.what;
        EXPECT_EQ(row.shift, e.shift) << row.what;
        EXPECT_EQ(250, e.x) << row.what;
        EXPECT_EQ(30, e.y) << row.what;
    }
    // Same teardown as the in-place test: deactivate, clear the client site, then destroy the host
    // window.
    Query<IOleInPlaceObject>(sited.control.Get(), IID_IOleInPlaceObject)->InPlaceDeactivate();
    sited.ole->SetClientSite(nullptr);
    DestroyWindow(sited.host);
}

} // namespace
} // namespace palisade::test
