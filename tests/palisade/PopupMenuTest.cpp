// Popup menus driven as a user drives them: mouse and key messages posted to the
// thread from a timer while PopupMenu's own loop runs, the menu window read from
// the screen.

#include "PalisadeTest.h"

#include <functional>

namespace palisade::test {
namespace {

// Builds the value COM uses for an optional argument the caller left out: VT_ERROR carrying
// DISP_E_PARAMNOTFOUND. PopupMenu therefore sees the argument as not passed at all, which is not
// the same as an empty VARIANT.
VARIANT Missing() {
    VARIANT v;
    V_VT(&v) = VT_ERROR;
    V_ERROR(&v) = DISP_E_PARAMNOTFOUND;
    return v;
}

// Records the IDs of ToolClick, and whether PopupMenu had already returned then.
class ClickLog : public DispatchSink<ClickLog> {
public:
    // Only a call with DISPID 1071 and exactly one IDispatch argument is recorded. Its ID property
    // is read and stored, or "?" when that ID is not a string. Every other call, and every other
    // DISPID, still gets S_OK, so the sink never makes the control's event firing fail.
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        if (id == 1071 && params->cArgs == 1 && V_VT(&params->rgvarg[0]) == VT_DISPATCH) {
            CallResult toolId = Get(V_DISPATCH(&params->rgvarg[0]), L"ID");
            clicked.push_back(toolId.value.Type() == VT_BSTR ? V_BSTR(toolId.value.Ptr()) : L"?");
            if (popupReturned) clickedAfterReturn = true;
        }
        return S_OK;
    }
    std::vector<std::wstring> clicked;
    // Popup sets popupReturned after PopupMenu comes back, and each test row resets it.
    // clickedAfterReturn latches, and nothing in this file clears it. The tests expect it to stay
    // false, which shows that ToolClick fires inside PopupMenu's loop, before the call returns.
    bool popupReturned = false, clickedAfterReturn = false;
};

// What a timer does while a menu is open; one at a time.
std::function<void()> whileOpen;
// The timer belongs to the thread and has no window, so it is killed first to make it fire only
// once. std::exchange empties whileOpen before the action runs, so the action may call WhenOpen
// itself to schedule a second step without that step being cleared afterwards.
void CALLBACK RunWhileOpen(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (whileOpen) std::exchange(whileOpen, nullptr)();
}
// The callback runs only when a loop dispatches WM_TIMER. While the test thread sits inside
// PopupMenu, that loop is the menu's own, so the action runs about 60 ms after the menu opens.
// Calling this again before the timer fires replaces the pending action.
void WhenOpen(std::function<void()> action) {
    whileOpen = std::move(action);
    SetTimer(nullptr, 0, 60, &RunWhileOpen);
}

// The visible menu windows of this thread, outermost first.
std::vector<HWND> OpenMenus() {
    std::vector<HWND> found;
    // Only top-level windows of this thread are enumerated, so menu windows owned by another
    // thread are never counted. The result vector reaches the captureless lambda through LPARAM.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM p) -> BOOL {
            wchar_t cls[32] = {};
            GetClassNameW(w, cls, 32);
            if (std::wstring(cls) == L"PlMenu" && IsWindowVisible(w)) reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

void Key(HWND target, UINT vk) {
    // The messages are posted, not sent, so several keys queue behind each other and the menu's
    // loop handles them in order after the timer action returns. The key-up lParam sets the
    // previous-state and transition bits, as a real key release carries.
    PostMessageW(target, WM_KEYDOWN, vk, 1);
    PostMessageW(target, WM_KEYUP, vk, 0xC0000001);
}

// The point is in the target's client coordinates. A move is posted before the press, as with real
// input. Posted messages bypass the cursor and the input state; RealClick covers that path.
void Click(HWND target, POINT at, bool right = false) {
    LPARAM lp = MAKELPARAM(at.x, at.y);
    PostMessageW(target, WM_MOUSEMOVE, 0, lp);
    PostMessageW(target, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, lp);
    PostMessageW(target, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, lp);
}

// A click of the real mouse at a point of the screen.
void RealClick(POINT screen, bool right = false) {
    // Absolute mouse input maps the primary screen onto 0..65535, so a point is scaled by MulDiv.
    // For example, x = 450 on a 1920-pixel-wide screen gives 450 * 65536 / 1920 = 15360. Each
    // event also moves the pointer, so the press and release land on the same point.
    auto mouse = [&](DWORD flags) {
        INPUT in = {};
        in.type = INPUT_MOUSE;
        in.mi.dx = MulDiv(screen.x, 65536, GetSystemMetrics(SM_CXSCREEN));
        in.mi.dy = MulDiv(screen.y, 65536, GetSystemMetrics(SM_CYSCREEN));
        in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
        return in;
    };
    INPUT clicks[] = {mouse(0), mouse(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN),
                      mouse(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP)};
    // SendInput injects into the system input queue, so the click reaches whichever window is
    // under the point, exactly as hardware input would.
    SendInput(3, clicks, sizeof(INPUT));
}

// The middle of a menu window: the middle one of three items.
POINT Middle(HWND menu) {
    // The point is in client coordinates. For a client rect of 120 by 60 it is (60, 30).
    RECT r;
    GetClientRect(menu, &r);
    return {r.right / 2, r.bottom / 2};
}

// Counts the presses that actually reach the host window. The press-outside test expects 0, which
// shows that the press closing a menu is not passed on to the form.
int hostPresses = 0;
LRESULT CALLBACK HostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_LBUTTONDOWN) ++hostPresses;
    return DefWindowProcW(w, msg, wp, lp);
}

// A form at (100, 100) without a frame, so its client area starts there.
HWND NewHost() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = L"PopupTestHost";
    // The result is not checked: from the second SetUp on, registration fails and the class
    // registered by the first SetUp is used.
    RegisterClassW(&wc);
    // WS_POPUP without a border makes the window rect equal to the client rect. Tests rely on this
    // to turn host coordinates (X, Y) into screen point (100 + X, 100 + Y).
    return CreateWindowExW(0, L"PopupTestHost", L"hôte", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr,
                           nullptr, nullptr);
}

// A control with the menu "MenuPop" of "Modifier", "Editer", "Propriétés" (with access
// keys), a disabled "Supprimer" after a separator, and a sub-menu "Plus" holding "Autre".
class PopupMenuTest : public testing::Test {
protected:
    void SetUp() override {
        // The cursor is placed inside the host, which spans (100, 100) to (500, 400), so the rows
        // that open at the cursor open over the form.
        SetCursorPos(300, 200);
        host = NewHost();
        ASSERT_EQ(S_OK, control->AttachWindow(static_cast<OLE_HANDLE>(reinterpret_cast<UINT_PTR>(host))));
        ComPtr<IPlToolImpl> menu = AddTool(pool.Get(), L"MenuPop", plTypeMenu);
        ComPtr<IPlToolsCollectionImpl> items = MenuToolsOf(menu.Get());
        // Each ID is first added to the pool and only then placed in the menu, and the caption is
        // set on the placement. The pool therefore holds MenuPop, ModifRep, Editer, Prop, Plus,
        // Autre, Trois and DeleteLigne in that order, and the index tests depend on this order.
        for (auto [id, caption] : {std::pair{L"ModifRep", L"&Modifier"}, {L"Editer", L"&Editer"}, {L"Prop", L"&Propriétés"}}) {
            AddTool(pool.Get(), id);
            AddTool(items.Get(), id)->put_Name(Bstr(caption).Get());
        }
        ComPtr<IPlToolImpl> sub = AddTool(pool.Get(), L"Plus", plTypeMenu);
        AddTool(pool.Get(), L"Autre");
        AddTool(MenuToolsOf(sub.Get()).Get(), L"Autre")->put_Name(Bstr(L"&Autre").Get());
        // A second menu without the sub-menu: three items only, for the mouse.
        ComPtr<IPlToolImpl> three = AddTool(pool.Get(), L"Trois", plTypeMenu);
        // Trois is filled before the separator and the later items are added to MenuPop, and its
        // placements get no captions.
        for (const wchar_t* id : {L"ModifRep", L"Editer", L"Prop"}) AddTool(MenuToolsOf(three.Get()).Get(), id);
        AddTool(items.Get(), L"separator", plTypeSeparator);
        AddTool(pool.Get(), L"DeleteLigne")->put_Enabled(VARIANT_FALSE);
        AddTool(items.Get(), L"DeleteLigne")->put_Name(Bstr(L"&Supprimer").Get());
        AddTool(items.Get(), L"Plus")->put_Name(Bstr(L"P&lus").Get());
        ComPtr<IConnectionPointContainer> container =
            Query<IConnectionPointContainer>(control.Get(), IID_IConnectionPointContainer);
        container->FindConnectionPoint(DIID_DPlToolBarsEvents, point.Put());
        // Adopt takes over the reference that UnknownRef returns, so the ComPtr releases it.
        // Advise's cookie is kept for TearDown.
        ComPtr<IUnknown> unknown = ComPtr<IUnknown>::Adopt(log->UnknownRef());
        point->Advise(unknown.Get(), &cookie);
    }
    void TearDown() override {
        // The sink is disconnected before the host is destroyed.
        point->Unadvise(cookie);
        DestroyWindow(host);
    }
    HRESULT Popup(Variant tool, Variant flags = Variant(), Variant x = Variant(), Variant y = Variant()) {
        VARIANT missing = Missing();
        // An empty Variant stands for an omitted argument and becomes Missing(); any other value
        // is passed through as it is.
        auto arg = [&](Variant& v) { return v.IsEmpty() ? &missing : v.Ptr(); };
        HRESULT hr = control->PopupMenu(arg(tool), arg(flags), arg(x), arg(y));
        log->popupReturned = true;
        return hr;
    }
    ComPtr<IPlToolBarControlImpl> control = NewControl();
    // Members are initialised in declaration order, before SetUp runs. pool needs control to
    // exist, so it must stay declared after it.
    ComPtr<IPlToolsCollectionImpl> pool = ToolsOf(control.Get());
    ComPtr<ClickLog> log = bastide::com::MakeObject<ClickLog>();
    ComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
    HWND host = nullptr;
};

TEST_F(PopupMenuTest, RefusesADisabledFormAndAToolThatIsNoMenu) {
    struct Row {
        const char* what;
        Variant tool;
        bool disableForm;
        long number;
        const wchar_t* text;
    };
    Row rows[] = {
        {"a button", Str(L"ModifRep"), false, 40007, L"The tool is not a valid menu"},
        {"an unknown ID", Str(L"Nope"), false, 40007, L"The tool is not a valid menu"},
        {"index 0", Long(0), false, 40007, L"The tool is not a valid menu"},
        {"index past the end", Long(99), false, 40007, L"The tool is not a valid menu"},
        {"a disabled form", Str(L"MenuPop"), true, 40018, L"Can not display a popup menu if form is disabled."},
    };
    for (Row& row : rows) {
        EnableWindow(host, !row.disableForm);
        EXPECT_EQ(ErrorOf(row.number), Popup(row.tool)) << row.what;
        EXPECT_EQ(row.text, LastErrorText()) << row.what;
        // Besides the error code and text, each refused call must leave no menu window visible.
        EXPECT_TRUE(OpenMenus().empty()) << row.what;
    }
    EnableWindow(host, TRUE);
    EXPECT_TRUE(log->clicked.empty());
}

TEST_F(PopupMenuTest, OpensWhereTheArgumentsSay) {
    ComPtr<IPlToolImpl> byObject = ItemOf(pool.Get(), Str(L"Trois").Get());
    Variant object = Variant::FromDispatch(byObject.Get());
    Variant byIndex = Long(7);  // "Trois" is the seventh tool of the pool
    POINT cursor;
    struct Row {
        const char* what;
        Variant tool, flags, x, y;
        bool atCursor;
        int align;  // 0 left edge at X, 1 centred, 2 right edge
    };
    Row rows[] = {
        {"object only: at the cursor", object, {}, {}, {}, true, 0},
        {"ID, X and Y of -1: at the cursor", Str(L"Trois"), Long(0), Long(-1), Long(-1), true, 0},
        {"index, left edge at X", byIndex, Long(0), Long(50), Long(60), false, 0},
        {"centred", Str(L"Trois"), Long(4), Long(50), Long(60), false, 1},
        {"right-aligned", Str(L"Trois"), Long(8), Long(50), Long(60), false, 2},
        {"flags 9 mean 1", Str(L"Trois"), Long(9), Long(50), Long(60), false, 0},
        {"flags -1 mean 1", Str(L"Trois"), Long(-1), Long(50), Long(60), false, 0},
        {"flags that are no number mean 1", Str(L"Trois"), Str(L"x"), Long(50), Long(60), false, 0},
    };
    for (Row& row : rows) {
        RECT shown = {};
        size_t menus = 0;
        // The action closes whatever opened. With no menu visible, it posts Escape to the host, so
        // a failed row still ends PopupMenu's loop instead of hanging.
        WhenOpen([&] {
            std::vector<HWND> open = OpenMenus();
            menus = open.size();
            if (!open.empty()) GetWindowRect(open[0], &shown);
            Key(open.empty() ? host : open[0], VK_ESCAPE);
        });
        // The cursor is read just before the call, because the at-cursor rows compare against
        // wherever the cursor is then.
        GetCursorPos(&cursor);
        ASSERT_EQ(S_OK, Popup(row.tool, row.flags, row.x, row.y)) << row.what;
        ASSERT_EQ(1u, menus) << row.what;
        LONG width = shown.right - shown.left;
        POINT anchor = row.atCursor ? cursor : POINT{100 + 50, 100 + 60};  // host client origin + (X, Y)
        // With host X = 50 the anchor is 150. For a 120-pixel-wide menu the expected left edge is
        // 150 when left-aligned, 150 - 60 = 90 when centred, and 30 when right-aligned. Flags 9,
        // -1 and a string are all expected to be left-aligned.
        LONG left = row.align == 0 ? anchor.x : row.align == 1 ? anchor.x - width / 2 : anchor.x - width;
        EXPECT_EQ(left, shown.left) << row.what;
        EXPECT_EQ(anchor.y, shown.top) << row.what;
    }
    EXPECT_TRUE(log->clicked.empty()) << "Escape chooses nothing";
}

TEST_F(PopupMenuTest, TheClickThatOpenedTheMenuChoosesNothing) {
    HWND menu = nullptr;
    WhenOpen([&] {
        menu = OpenMenus().at(0);
        Key(menu, VK_ESCAPE);
    });
    ASSERT_EQ(S_OK, Popup(Str(L"Trois"), {}, Long(10), Long(10)));
    ASSERT_NE(nullptr, menu);
    // The press and release the host saw are still queued when it asks for the menu again.
    Click(menu, Middle(menu));
    Click(menu, Middle(menu), true);
    WhenOpen([&] { Key(menu, VK_ESCAPE); });
    ASSERT_EQ(S_OK, Popup(Str(L"Trois"), Long(2), Long(10), Long(10)));
    EXPECT_TRUE(log->clicked.empty());
}

TEST_F(PopupMenuTest, AClickChoosesTheItemUnderTheMouseBeforePopupMenuReturns) {
    struct Row {
        const char* what;
        Variant flags;
        bool right, real;
        std::vector<std::wstring> clicked;
    };
    // The "not allowed" rows expect no ToolClick. For these the action also posts Escape, because
    // the menu stays open and the loop would not end otherwise.
    Row rows[] = {
        {"left button", {}, false, false, {L"Editer"}},
        {"right button, allowed", Long(plPopupMenuRightButton), true, false, {L"Editer"}},
        {"right button, not allowed", Long(plPopupMenuLeftButton), true, false, {}},
        {"left button of the real mouse", {}, false, true, {L"Editer"}},
        {"right button of the real mouse, not allowed", {}, true, true, {}},
    };
    for (Row& row : rows) {
        log->clicked.clear();
        log->popupReturned = false;
        WhenOpen([&] {
            HWND menu = OpenMenus().at(0);
            POINT middle = Middle(menu);
            if (row.real) {
                // SendInput works in screen coordinates, so the menu's client point is converted
                // first.
                ClientToScreen(menu, &middle);
                RealClick(middle, row.right);
            } else {
                Click(menu, middle, row.right);
            }
            if (row.clicked.empty()) Key(menu, VK_ESCAPE);  // the menu is still open
        });
        ASSERT_EQ(S_OK, Popup(Str(L"Trois"), row.flags, Long(10), Long(10))) << row.what;
        EXPECT_EQ(row.clicked, log->clicked) << row.what;
        // Popup flags any ToolClick logged after it returns. Expecting none shows that the event
        // fired while the menu's loop was still running.
        EXPECT_FALSE(log->clickedAfterReturn) << row.what;
        EXPECT_TRUE(OpenMenus().empty()) << row.what;
    }
}

TEST_F(PopupMenuTest, KeysMoveTheHighlightAndChoose) {
    struct Row {
        const char* what;
        std::vector<UINT> keys;
        std::vector<std::wstring> clicked;
    };
    // The rows assume no item is highlighted when the menu opens. Down, Down lands on Editer, and
    // Tab and Backspace move like Down and Up. Up from the start wraps to Plus, then reaches the
    // disabled Supprimer, then Prop, skipping the separator. In the sub-menu row, Escape closes
    // only Plus's sub-menu. Plus stays highlighted, so Up, Up then lands on Prop.
    Row rows[] = {
        {"Down Down Enter", {VK_DOWN, VK_DOWN, VK_RETURN}, {L"Editer"}},
        {"Tab Tab Backspace Enter", {VK_TAB, VK_TAB, VK_BACK, VK_RETURN}, {L"ModifRep"}},
        {"Up wraps to the last, then skips the separator", {VK_UP, VK_UP, VK_UP, VK_RETURN}, {L"Prop"}},
        {"Home, End", {VK_END, VK_HOME, VK_RETURN}, {L"ModifRep"}},
        {"access key", {'P'}, {L"Prop"}},
        {"keypad digits and unknown keys beep", {VK_NUMPAD1, 'Z', 'E'}, {L"Editer"}},
        {"access key of a disabled item", {'S', VK_ESCAPE}, {}},
        {"Enter on a disabled item", {VK_END, VK_UP, VK_RETURN, VK_ESCAPE}, {}},
        {"Escape", {VK_DOWN, VK_ESCAPE}, {}},
        {"Alt", {VK_DOWN, VK_MENU}, {}},
        {"into the sub-menu", {VK_END, VK_RIGHT, VK_RETURN}, {L"Autre"}},
        {"sub-menu by its access key", {'L', 'A'}, {L"Autre"}},
        {"Escape in the sub-menu goes back", {VK_END, VK_RIGHT, VK_ESCAPE, VK_UP, VK_UP, VK_RETURN}, {L"Prop"}},
    };
    for (Row& row : rows) {
        log->clicked.clear();
        log->popupReturned = false;
        WhenOpen([&] {
            HWND menu = OpenMenus().at(0);
            // Every key goes to the outermost menu window, including those meant for the sub-menu.
            // They are all queued at once and handled in order.
            for (UINT vk : row.keys) Key(menu, vk);
        });
        ASSERT_EQ(S_OK, Popup(Str(L"MenuPop"), {}, Long(10), Long(10))) << row.what;
        EXPECT_EQ(row.clicked, log->clicked) << row.what;
        EXPECT_FALSE(log->clickedAfterReturn) << row.what;
        EXPECT_TRUE(OpenMenus().empty()) << row.what;
    }
}

TEST_F(PopupMenuTest, APressOutsideClosesTheMenuAndGoesNowhere) {
    for (bool real : {false, true}) {
        hostPresses = 0;
        WhenOpen([&] {
            // Screen point (450, 350) lies inside the host but well away from the menu, which is
            // anchored at host (10, 10), that is screen (110, 110).
            if (real) RealClick({450, 350});  // on the form, away from the menu
            else PostMessageW(host, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        });
        ASSERT_EQ(S_OK, Popup(Str(L"MenuPop"), {}, Long(10), Long(10))) << real;
        EXPECT_TRUE(log->clicked.empty()) << real;
        EXPECT_EQ(0, hostPresses) << real;
        EXPECT_TRUE(OpenMenus().empty()) << real;
    }
}

TEST_F(PopupMenuTest, AMenuOfAnotherControlClosesThisOneAndTheSameMenuCannotOpenTwice) {
    ComPtr<IPlToolBarControlImpl> other = NewControl();
    ComPtr<IPlToolImpl> otherMenu = AddTool(ToolsOf(other.Get()).Get(), L"Autre", plTypeMenu);
    AddTool(ToolsOf(other.Get()).Get(), L"Ligne");
    AddTool(MenuToolsOf(otherMenu.Get()).Get(), L"Ligne");
    // The starting values are ones the expectations reject, so a nested action that never ran
    // makes the test fail.
    HRESULT again = S_OK, otherResult = E_FAIL;
    std::wstring againText;
    HWND first = nullptr;
    bool firstHiddenMeanwhile = false;
    WhenOpen([&] {
        first = OpenMenus().at(0);
        again = Popup(Str(L"MenuPop"));
        againText = LastErrorText();
        // The other control's menu opens from inside this one's loop.
        WhenOpen([&] {
            std::vector<HWND> open = OpenMenus();
            // While the other control's menu is open, the first menu must be hidden and exactly
            // one menu window visible.
            firstHiddenMeanwhile = !IsWindowVisible(first) && open.size() == 1;
            Key(open.at(0), VK_ESCAPE);
        });
        Variant which = Str(L"Autre");
        VARIANT missing = Missing();
        // The other control's PopupMenu runs its own loop inside this timer action. Once Escape
        // ends that loop, the outer Popup is expected to return S_OK with no further input,
        // because opening the other menu closed this one.
        otherResult = other->PopupMenu(which.Ptr(), &missing, &missing, &missing);
    });
    log->popupReturned = false;
    ASSERT_EQ(S_OK, Popup(Str(L"MenuPop"), {}, Long(10), Long(10)));
    EXPECT_EQ(ErrorOf(40017), again);
    EXPECT_EQ(L"Popup menu is already expanded.", againText);
    EXPECT_EQ(S_OK, otherResult);
    EXPECT_TRUE(firstHiddenMeanwhile);
    EXPECT_TRUE(log->clicked.empty());
    EXPECT_TRUE(OpenMenus().empty());
}

// The host changes its tools while the menu is open (from a timer or a window of
// its own): the menu shows them as they are now, and no key or click reaches a
// tool that is gone. Each row has a menu "M<n>" of its own tools "A<n>", "B<n>", "C<n>".
TEST_F(PopupMenuTest, TheOpenMenuFollowsChangesOfItsTools) {
    struct Row {
        const char* what;
        std::vector<UINT> before;                            // keys before the change
        std::function<void(const std::wstring& n)> change;
        std::vector<UINT> after;                             // keys after it
        std::vector<std::wstring> clicked;                   // without the row's number
        int taller, wider;                                   // sign of the menu's change of size
        bool closes;
    };
    // tool looks up a pool tool by letter plus row number, so ("B", "4") gives "B4". items gives
    // the placements of that row's menu "M<n>".
    auto tool = [&](const wchar_t* name, const std::wstring& n) { return ItemOf(pool.Get(), Str((name + n).c_str()).Get()); };
    auto items = [&](const std::wstring& n) { return MenuToolsOf(tool(L"M", n).Get()); };
    // The rows that destroy the pool or close the control come last. Each row builds its own
    // tools, so later rows still work after the pool is cleared. Remove(Long(2)) removes the
    // second placement, B, so Down, Down then reaches C.
    Row rows[] = {
        {"the pool tool under the highlight removed", {VK_DOWN, VK_DOWN},
         [&](const std::wstring& n) { pool->Remove(Str((L"B" + n).c_str()).Ptr()); },
         {VK_RETURN, VK_ESCAPE}, {}, -1, 0, false},
        {"a placement removed from the menu", {},
         [&](const std::wstring& n) { items(n)->Remove(Long(2).Ptr()); },
         {VK_DOWN, VK_DOWN, VK_RETURN}, {L"C"}, -1, 0, false},
        {"a placement added", {},
         [&](const std::wstring& n) { AddTool(items(n).Get(), (L"D" + n).c_str()); },
         {VK_END, VK_RETURN}, {L"D"}, 1, 0, false},
        {"a caption made longer", {},
         [&](const std::wstring& n) { ItemOf(items(n).Get(), Long(1).Get())->put_Name(Bstr(L"Un libellé bien plus long").Get()); },
         {VK_DOWN, VK_RETURN}, {L"A"}, 0, 1, false},
        {"the highlighted tool disabled", {VK_DOWN, VK_DOWN},
         [&](const std::wstring& n) { tool(L"B", n)->put_Enabled(VARIANT_FALSE); },
         {VK_RETURN, VK_ESCAPE}, {}, 0, 0, false},
        {"a tool hidden", {},
         [&](const std::wstring& n) { tool(L"B", n)->put_Visible(VARIANT_FALSE); },
         {VK_DOWN, VK_DOWN, VK_RETURN}, {L"C"}, -1, 0, false},
        {"the menu tool removed", {VK_DOWN},
         [&](const std::wstring& n) { pool->Remove(Str((L"M" + n).c_str()).Ptr()); },
         {VK_RETURN}, {}, 0, 0, true},
        {"the pool cleared", {VK_DOWN},
         [&](const std::wstring&) { pool->Clear(); },
         {VK_RETURN}, {}, 0, 0, true},
        {"the control closed by its host", {VK_DOWN},
         [&](const std::wstring&) { Query<IOleObject>(control.Get(), IID_IOleObject)->Close(OLECLOSE_NOSAVE); },
         {VK_RETURN}, {}, 0, 0, true},
    };
    // Only the sign of a size change is compared. A height change of -20 pixels becomes -1.
    auto sign = [](LONG d) { return (d > 0) - (d < 0); };
    for (size_t i = 0; i < std::size(rows); ++i) {
        Row& row = rows[i];
        std::wstring n = std::to_wstring(i);
        ComPtr<IPlToolImpl> menu = AddTool(pool.Get(), (L"M" + n).c_str(), plTypeMenu);
        for (const wchar_t* name : {L"A", L"B", L"C"}) {
            AddTool(pool.Get(), (name + n).c_str());
            AddTool(MenuToolsOf(menu.Get()).Get(), (name + n).c_str());
        }
        log->clicked.clear();
        log->popupReturned = false;
        RECT before = {}, after = {};
        bool closed = false;
        // The first action records the size and posts the "before" keys. The second action runs 60
        // ms later, after those keys have been handled, then applies the change and measures
        // again. If the menu closed, the "after" keys go to the host so they cannot reach a menu.
        WhenOpen([&] {
            HWND window = OpenMenus().at(0);
            GetWindowRect(window, &before);
            for (UINT vk : row.before) Key(window, vk);
            WhenOpen([&] {
                row.change(n);
                std::vector<HWND> open = OpenMenus();
                closed = open.empty();
                if (!closed) GetWindowRect(open[0], &after);
                for (UINT vk : row.after) Key(closed ? host : open[0], vk);
            });
        });
        ASSERT_EQ(S_OK, Popup(Str((L"M" + n).c_str()), {}, Long(10), Long(10))) << row.what;
        std::vector<std::wstring> expected;
        // The expected IDs get the row's number appended, so {"C"} in row 1 becomes "C1".
        for (const std::wstring& name : row.clicked) expected.push_back(name + n);
        EXPECT_EQ(expected, log->clicked) << row.what;
        EXPECT_EQ(row.closes, closed) << row.what;
        if (!closed) {
            EXPECT_EQ(row.taller, sign((after.bottom - after.top) - (before.bottom - before.top))) << row.what;
            EXPECT_EQ(row.wider, sign((after.right - after.left) - (before.right - before.left))) << row.what;
        }
        EXPECT_TRUE(OpenMenus().empty()) << row.what;
    }
}

// A menu stays inside the work area of its monitor wherever it is anchored, and a
// menu taller than that area scrolls so that every item can be reached.
TEST_F(PopupMenuTest, AMenuStaysInsideTheWorkAreaAndScrollsWhenTaller) {
    MONITORINFO monitor = {sizeof(monitor)};
    // The bounds are the work area of the monitor nearest the host, not the whole screen.
    GetMonitorInfoW(MonitorFromWindow(host, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT work = monitor.rcWork;
    const int dpi = [] {
        HDC screen = GetDC(nullptr);
        int d = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        return d;
    }();
    ComPtr<IPlToolImpl> tall = AddTool(pool.Get(), L"Long", plTypeMenu);
    // For example, a work area 1040 pixels high gives 104 items.
    const int count = (work.bottom - work.top) / 10;  // items are taller than 10 pixels
    for (int i = 1; i <= count; ++i) {
        std::wstring id = L"L" + std::to_wstring(i);
        AddTool(pool.Get(), id.c_str());
        AddTool(MenuToolsOf(tall.Get()).Get(), id.c_str());
    }
    const std::wstring last = L"L" + std::to_wstring(count);
    // A point of the lower end of the last item once the menu is scrolled to its end.
    auto aboveLowerArrow = [&](HWND menu) {
        RECT r;
        GetClientRect(menu, &r);
        // The offset is given at 96 DPI and scaled to the screen's DPI. At 144 DPI, 22 becomes 33
        // pixels above the bottom of the client area.
        return POINT{r.right / 2, r.bottom - MulDiv(16 + 6, dpi, 96)};
    };
    auto lowerArrow = [&](HWND menu) {
        RECT r;
        GetClientRect(menu, &r);
        return POINT{r.right / 2, r.bottom - MulDiv(8, dpi, 96)};
    };
    struct Row {
        const char* what;
        const wchar_t* menu;
        long x, y;  // in the host's coordinates; its client area is at (100, 100)
        std::function<void(HWND)> input;
        std::vector<std::wstring> clicked;
    };
    Row rows[] = {
        {"anchored below the work area", L"Trois", 10, work.bottom - 100 + 20, [](HWND m) { Key(m, VK_ESCAPE); }, {}},
        {"anchored past its lower right corner", L"Trois", work.right - 100 + 30, work.bottom - 100 + 30,
         [](HWND m) { Key(m, VK_ESCAPE); }, {}},
        {"anchored above and left of it", L"Trois", work.left - 100 - 50, work.top - 100 - 50,
         [](HWND m) { Key(m, VK_ESCAPE); }, {}},
        {"taller: End shows and chooses the last item", L"Long", 10, 10,
         [](HWND m) {
             Key(m, VK_END);
             Key(m, VK_RETURN);
         },
         {last}},
        {"taller: the wheel brings the last item under the mouse", L"Long", 10, 10,
         [&](HWND m) {
             POINT at = aboveLowerArrow(m), screen = at;
             ClientToScreen(m, &screen);
             // WM_MOUSEWHEEL carries screen coordinates. Its delta of -2400 means twenty notches
             // toward the user, cast to WORD so it fits the high word.
             PostMessageW(m, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA * 20)), MAKELPARAM(screen.x, screen.y));
             Click(m, at);
         },
         {last}},
        {"taller: each press on the lower arrow scrolls by an item", L"Long", 10, 10,
         [&](HWND m) {
             // There is one press per item, which is at least enough to scroll from the first item
             // to the last.
             for (int i = 0; i < count; ++i) Click(m, lowerArrow(m));
             Click(m, aboveLowerArrow(m));
         },
         {last}},
    };
    for (Row& row : rows) {
        log->clicked.clear();
        RECT shown = {};
        WhenOpen([&] {
            HWND menu = OpenMenus().at(0);
            GetWindowRect(menu, &shown);
            row.input(menu);
        });
        ASSERT_EQ(S_OK, Popup(Str(row.menu), {}, Long(row.x), Long(row.y))) << row.what;
        // The whole window rect must lie inside the work area and must have a positive height.
        EXPECT_GE(shown.left, work.left) << row.what;
        EXPECT_GE(shown.top, work.top) << row.what;
        EXPECT_LE(shown.right, work.right) << row.what;
        EXPECT_LE(shown.bottom, work.bottom) << row.what;
        EXPECT_LT(shown.top, shown.bottom) << row.what;
        EXPECT_EQ(row.clicked, log->clicked) << row.what;
        EXPECT_TRUE(OpenMenus().empty()) << row.what;
    }
}

TEST_F(PopupMenuTest, AToolsShortcutTypedInItsFormFiresToolClick) {
    // The shortcut is set on the pool tool. The key combination is then sent as real keyboard
    // input to the host, which is made foreground and given focus.
    ItemOf(pool.Get(), Str(L"Editer").Get())->put_Shortcut(plCtrlE);
    SetForegroundWindow(host);
    SetFocus(host);
    auto key = [](WORD vk, bool up) {
        INPUT in = {};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        return in;
    };
    INPUT typed[] = {key(VK_CONTROL, false), key('E', false), key('E', true), key(VK_CONTROL, true)};
    // SendInput returns how many events it inserted. 4 means none were blocked.
    ASSERT_EQ(4u, SendInput(4, typed, sizeof(INPUT)));
    MSG msg;
    // No PopupMenu loop runs here, so the test pumps messages itself for up to a second, stopping
    // early once ToolClick has been recorded.
    for (DWORD until = GetTickCount() + 1000; GetTickCount() < until && log->clicked.empty();) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(10);
    }
    EXPECT_EQ(std::vector<std::wstring>{L"Editer"}, log->clicked);
}

} // namespace
} // namespace palisade::test
