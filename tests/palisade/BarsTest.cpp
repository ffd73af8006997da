// The bars of a control hosted in a window: where their tools sit (read back
// through the object model), what a button shows, the window of a floating bar
// and the tips of the tools. (Real mouse and keyboard: bars-x11.sh.)

#include "PalisadeTest.h"
#include "TestHost.h"

#include <commctrl.h>

namespace palisade::test {
namespace {

// A control in place in a host window whose client area it fills.
class Hosted : public testing::Test {
protected:
    // Sizes a popup host so its client area is width by height, gives it a Site covering that
    // area, sets that site on the control and activates the control in place there; the control's
    // own window ends up in window, which later tests use for hit tests, screen mapping and the
    // tooltip lookup.
    void Host(int width, int height) {
        RECT frame = {0, 0, width, height};
        // AdjustWindowRectEx grows the rectangle by whatever frame a WS_POPUP window without a
        // menu has, so the window created next gets exactly the asked client size.
        AdjustWindowRectEx(&frame, WS_POPUP, FALSE, 0);
        host = CreateWindowExW(0, L"STATIC", L"hôte", WS_POPUP | WS_VISIBLE, 0, 0, frame.right - frame.left,
                               frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
        site = bastide::com::MakeObject<Site>(host);
        site->position = {0, 0, width, height};
        // ole is kept as a member so TearDown can clear the client site of the same object.
        ole = Query<IOleObject>(control.Get(), IID_IOleObject);
        ComPtr<IOleClientSite> clientSite(static_cast<IOleClientSite*>(site.Get()));
        ASSERT_EQ(S_OK, ole->SetClientSite(clientSite.Get()));
        // In-place activation needs the client site set on the line before; the rectangle passed
        // is the site's position, so the control fills the host's whole client area.
        ASSERT_EQ(S_OK, ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, clientSite.Get(), 0, host, &site->position));
        Query<IOleInPlaceObject>(control.Get(), IID_IOleInPlaceObject)->GetWindow(&window);
    }
    // Undoes Host in reverse: deactivates the in-place control, drops its client site, then
    // destroys the host window; a test that never called Host has no host, and nothing is undone.
    void TearDown() override {
        if (!host) return;
        Query<IOleInPlaceObject>(control.Get(), IID_IOleInPlaceObject)->InPlaceDeactivate();
        ole->SetClientSite(nullptr);
        DestroyWindow(host);
    }
    // Adds a bar by name and style to the control's bars collection and returns it through its
    // implementation interface; a failing Add is reported, but the test goes on with whatever
    // Query returns.
    ComPtr<IPlToolBarImpl> Bar(const wchar_t* name, long style = plStandard) {
        Variant n = Str(name), s = Long(style);
        ComPtr<IPlToolBar> bar;
        EXPECT_EQ(S_OK, bars->Add(n.Ptr(), s.Ptr(), bar.Put()));
        return Query<IPlToolBarImpl>(bar.Get(), IID_IPlToolBarImpl);
    }
    // A bar of n buttons in a row of a dock area; returns its first placement.
    ComPtr<IPlToolImpl> Buttons(const wchar_t* name, int n, long dock, short row, short column) {
        // Dock status, row and column are set before any tool is added, so each tool is laid out
        // in its final place.
        ComPtr<IPlToolBarImpl> bar = Bar(name);
        bar->put_DockedStatus(static_cast<Constants_DockedStatus>(dock));
        bar->put_DockedRow(row);
        bar->put_DockedColumn(column);
        ComPtr<IPlToolImpl> first;
        for (int i = 0; i < n; ++i) {
            // Tool IDs are the bar name plus an index, for example A0 and A1 for bar A, so bars of
            // one test never share an ID.
            std::wstring id = std::wstring(name) + std::to_wstring(i);
            ComPtr<IPlToolImpl> t = AddTool(BarToolsOf(bar.Get()).Get(), id.c_str());
            if (!first) first = t;
        }
        return first;
    }
    // Collection indexes start at 1 here, so Item(1) is the bar added first.
    ComPtr<IPlToolBarImpl> FirstBar() {
        Variant one = Long(1);
        ComPtr<IPlToolBar> bar;
        EXPECT_EQ(S_OK, bars->Item(one.Ptr(), bar.Put()));
        return Query<IPlToolBarImpl>(bar.Get(), IID_IPlToolBarImpl);
    }
    // These member initialisers give each test a fresh control, its pool of tools and its bars
    // collection, since gtest builds a new fixture object for each test.
    ComPtr<IPlToolBarControlImpl> control = NewControl();
    ComPtr<IPlToolsCollectionImpl> pool = ToolsOf(control.Get());
    ComPtr<IPlToolBarsCollectionImpl> bars = BarsOf(control.Get());
    HWND host = nullptr, window = nullptr;
    ComPtr<Site> site;
    ComPtr<IOleObject> ole;
};

// Two bars of two buttons (58 pixels each with their grab handle) on row 0, the
// second in column 0, and a bar on row 1.
struct RowCase {
    // Width of the host's client area; first, second and below are the boxes of the first tool of
    // bars A, B and C, and dockHeight is the expected height of the top dock.
    int width;
    Box first, second, below;
    short dockHeight;
};

TEST_F(Hosted, BarsFollowTheirRowsAndColumnsAndWrapWhenTheRowIsFull) {
    // At 200 pixels, bar B (column 0) spans 0 to 58, and bar A's first tool lands at 58 + 8 = 66
    // on the same row; at 100 pixels the 116 pixels of both bars do not fit, so A drops a line to
    // y 26 and C goes a line further to y 50, making the dock 3 × 24 = 72 high instead of 48.
    const RowCase rows[] = {
        {200, {66, 2, 23, 20}, {8, 2, 23, 20}, {8, 26, 23, 20}, 48},
        {100, {8, 26, 23, 20}, {8, 2, 23, 20}, {8, 50, 23, 20}, 72},  // column 1 wraps under column 0
    };
    for (const RowCase& r : rows) {
        SCOPED_TRACE(r.width);
        // Each case starts from a new control, with pool and bars rebound to it, so no bar of an
        // earlier case remains.
        control = NewControl();
        pool = ToolsOf(control.Get());
        bars = BarsOf(control.Get());
        Host(r.width, 150);
        // A is added first yet asks for column 1 while B asks for column 0, so the expected boxes
        // show bars ordered by column, not by the order they were added.
        ComPtr<IPlToolImpl> first = Buttons(L"A", 2, plDockedTop, 0, 1);
        ComPtr<IPlToolImpl> second = Buttons(L"B", 2, plDockedTop, 0, 0);
        ComPtr<IPlToolImpl> below = Buttons(L"C", 2, plDockedTop, 1, 0);
        EXPECT_EQ(r.first, BoxOf(first.Get()));
        EXPECT_EQ(r.second, BoxOf(second.Get()));
        EXPECT_EQ(r.below, BoxOf(below.Get()));
        short h = 0;
        control->GetDockHeight(plDockedTop, &h);
        EXPECT_EQ(r.dockHeight, h);
        // TearDown is run by hand for each case and host cleared afterwards, so the TearDown gtest
        // runs at the end finds no host and does nothing.
        TearDown();
        host = nullptr;
    }
}

TEST_F(Hosted, ABarLongerThanItsAreaWrapsItsTools) {
    Host(80, 150);
    ComPtr<IPlToolBarImpl> bar = Bar(L"Long");
    std::vector<ComPtr<IPlToolImpl>> tools;
    for (const wchar_t* id : {L"T1", L"T2", L"T3", L"T4", L"T5"}) tools.push_back(AddTool(BarToolsOf(bar.Get()).Get(), id));
    // Two buttons fit after the grab handle of 8 pixels; the rest go on lines below.
    EXPECT_EQ((Box{31, 2, 23, 20}), BoxOf(tools[1].Get()));
    // T3 starts a second line at x 8 and y 2 + 24 = 26, and T5 at y 50 is on a third line, so each
    // line holds two tools and the dock reaches 3 × 24 = 72.
    EXPECT_EQ((Box{8, 26, 23, 20}), BoxOf(tools[2].Get()));
    EXPECT_EQ((Box{8, 50, 23, 20}), BoxOf(tools[4].Get()));
    short h = 0;
    control->GetDockHeight(plDockedTop, &h);
    EXPECT_EQ(72, h);
}

struct DockCase {
    long dock;
    Box tool;
    float beyondX, beyondY;  // a point of the area past the bar
    Constants_WhereIs beyond;
};

// One bar with one tool is moved through each dock area of a 300 by 200 host in turn.
TEST_F(Hosted, EachDockAreaHoldsItsBarsAlongItsEdge) {
    Host(300, 200);
    ComPtr<IPlToolImpl> tool = Buttons(L"Bar", 1, plDockedTop, 0, 0);
    ComPtr<IPlToolBarImpl> bar = FirstBar();
    // The bottom dock puts the tool at 200 − 24 + 2 = 178; the left and right docks run the bar
    // down the edge, so the handle's offset of 8 moves to y and the 2-pixel inset to x. Each
    // beyond point lies in the same dock area but past the bar's one tool, where WhereIs names the
    // dock area itself.
    const DockCase rows[] = {
        {plDockedTop, {8, 2, 23, 20}, 150, 10, plWhereIsTopDock},
        {plDockedBottom, {8, 178, 23, 20}, 150, 190, plWhereIsBottomDock},
        {plDockedLeft, {2, 8, 23, 20}, 10, 150, plWhereIsLeftDock},
        {plDockedRight, {275, 8, 23, 20}, 290, 150, plWhereIsRightDock},
    };
    for (const DockCase& r : rows) {
        SCOPED_TRACE(r.dock);
        ASSERT_EQ(S_OK, bar->put_DockedStatus(static_cast<Constants_DockedStatus>(r.dock)));
        Box box = BoxOf(tool.Get());
        EXPECT_EQ(r.tool, box);
        ComPtr<IPlTool> found;
        // Hit-tests the centre of the tool's box, as floats in the control's coordinates, so
        // finding the tool shows that layout and hit testing agree.
        control->ToolFromPosition(box.left + box.width / 2.0f, box.top + box.height / 2.0f, found.Put());
        ASSERT_TRUE(found);
        // The found tool is compared by ID, since ToolFromPosition hands back the public interface
        // rather than the implementation pointer held here.
        EXPECT_EQ(IdOf(tool.Get()), IdOf(Query<IPlToolImpl>(found.Get(), IID_IPlToolImpl).Get()));
        Constants_WhereIs where{};
        control->WhereIs(r.beyondX, r.beyondY, &where);
        EXPECT_EQ(r.beyond, where);
    }
}

// Makes a 16 by 16 bitmap picture; the TRUE passed to OleCreatePictureIndirect gives the bitmap to
// the picture, which deletes it when released.
ComPtr<IPictureDisp> SomePicture() {
    PICTDESC desc = {sizeof(desc), PICTYPE_BITMAP};
    desc.bmp.hbitmap = CreateBitmap(16, 16, 1, 32, nullptr);
    ComPtr<IPictureDisp> picture;
    OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE, picture.PutVoid());
    return picture;
}

// What a button shows, by its width: 23 for a 16-pixel picture, the caption's
// width for a caption, more than that for both.
enum class Shows { Picture, Caption, Both };
struct FaceCase {
    long barStyle;
    Constants_DisplayStyle style;
    bool picture;
    Shows shows;
};

// Each row adds a pool tool with or without a picture, places it on the standard bar or the menu
// bar, renames the placed tool, sets its display style and reads the width of its box.
TEST_F(Hosted, AButtonShowsWhatItsDisplayStyleAndBarSay) {
    Host(600, 200);
    const FaceCase rows[] = {
        {plStandard, plDisplayDefaultStyle, true, Shows::Picture},
        {plStandard, plDisplayDefaultStyle, false, Shows::Caption},
        {plStandard, plDisplayTextOnlyInMenus, true, Shows::Picture},
        {plStandard, plDisplayTextOnlyAlways, true, Shows::Caption},
        {plStandard, plDisplayImageAndText, true, Shows::Both},
        {plMenuBar, plDisplayDefaultStyle, true, Shows::Caption},
    };
    ComPtr<IPlToolBarImpl> standard = Bar(L"Standard"), menuBar = Bar(L"Menus", plMenuBar);
    // Captions go right of the picture on the standard bar, so a button showing both is laid out
    // wider than its caption alone.
    standard->put_CaptionAlignment(plRightOfImage);
    short captionWidth = 0;
    int n = 0;
    for (const FaceCase& r : rows) {
        SCOPED_TRACE(n);
        std::wstring id = L"Outil" + std::to_wstring(n++);
        ComPtr<IPlToolImpl> tool = AddTool(pool.Get(), id.c_str());
        if (r.picture) tool->putref_Picture(SomePicture().Get());
        ComPtr<IPlToolImpl> placed = AddTool(BarToolsOf((r.barStyle == plMenuBar ? menuBar : standard).Get()).Get(),
                                             id.c_str());
        // Clearing the update region first lets the next check see only what the rename
        // invalidates.
        ValidateRect(window, nullptr);
        placed->put_Name(Bstr(L"Sauvegarder").Get());
        EXPECT_TRUE(GetUpdateRect(window, nullptr, FALSE)) << "a new caption is drawn at once";
        placed->put_DisplayStyle(r.style);
        short width = BoxOf(placed.Get()).width;
        // The caption width is taken from the first row that shows a caption, the tool without a
        // picture, and every later caption row must match it, since every placed tool gets the
        // same name.
        if (r.shows == Shows::Caption && captionWidth == 0) captionWidth = width;
        switch (r.shows) {
        case Shows::Picture: EXPECT_EQ(23, width); break;
        case Shows::Caption: EXPECT_EQ(captionWidth, width); EXPECT_GT(width, 23); break;
        // Picture and caption together are wider than the caption alone by more than the 16-pixel
        // picture.
        case Shows::Both: EXPECT_GT(width, captionWidth + 16); break;
        }
    }
}

// Walks this thread's top-level windows for one that owner owns and whose class name matches cls
// without regard to case; returns null when there is none.
HWND OwnedWindowOfClass(HWND owner, const wchar_t* cls) {
    struct Search {
        HWND owner;
        const wchar_t* cls;
        HWND found;
    } search{owner, cls, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            wchar_t name[64];
            // Class names longer than 63 characters are cut to fit name, which is enough for the
            // classes looked for here.
            GetClassNameW(w, name, 64);
            if (GetWindow(w, GW_OWNER) == s->owner && _wcsicmp(name, s->cls) == 0) s->found = w;
            // Returning FALSE once a window is found stops the enumeration, so the first match is
            // kept.
            return s->found == nullptr;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Records the first argument of each event 1077 that carries three arguments; rgvarg holds the
// arguments last first, so the first is rgvarg[2]. Any other event is accepted and ignored.
class Recorder : public DispatchSink<Recorder> {
public:
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        if (id == 1077 && params->cArgs == 3) changes.push_back(V_I4(&params->rgvarg[2]));
        return S_OK;
    }
    std::vector<long> changes;
};

TEST_F(Hosted, AFloatingBarHasAToolWindowOfItsOwnThatClosingHides) {
    Host(300, 200);
    ComPtr<IConnectionPoint> point;
    Query<IConnectionPointContainer>(control.Get(), IID_IConnectionPointContainer)
        ->FindConnectionPoint(DIID_DPlToolBarsEvents, point.Put());
    ComPtr<Recorder> recorder = bastide::com::MakeObject<Recorder>();
    DWORD cookie = 0;
    // Adopt takes over the reference UnknownRef returns, so that reference is released when sink
    // goes out of scope.
    ComPtr<IUnknown> sink = ComPtr<IUnknown>::Adopt(recorder->UnknownRef());
    point->Advise(sink.Get(), &cookie);

    ComPtr<IPlToolImpl> first = Buttons(L"Outils", 2, plFloating, 0, 0);
    ComPtr<IPlToolBarImpl> bar = FirstBar();
    // The floating position is read back in screen pixels, as the window rectangle checked below
    // shows.
    bar->put_FloatingLeft(120);
    bar->put_FloatingTop(90);

    HWND floating = OwnedWindowOfClass(host, L"PlFloater");
    ASSERT_NE(nullptr, floating) << "a tool window owned by the host's window";
    RECT r;
    GetWindowRect(floating, &r);
    EXPECT_EQ(120, r.left);
    EXPECT_EQ(90, r.top);
    wchar_t caption[64];
    GetWindowTextW(floating, caption, 64);
    EXPECT_STREQ(L"Outils", caption);
    RECT client;
    GetClientRect(floating, &client);
    // Client width is 2 before the buttons, 23 for each and 4 after: 2 + 46 + 4 = 52 for two
    // buttons and 75 for three; the height of 24 is one row.
    EXPECT_EQ(2 + 2 * 23 + 4, client.right) << "as wide as its tools";
    EXPECT_EQ(24, client.bottom);
    // Placing Outils0 on the bar a second time is accepted and widens the window by one more
    // button.
    AddTool(BarToolsOf(bar.Get()).Get(), L"Outils0");
    GetClientRect(floating, &client);
    EXPECT_EQ(2 + 3 * 23 + 4, client.right) << "and grows with them";

    // The tool's box, in the control's coordinates, is where the floating window shows it.
    Box box = BoxOf(first.Get());
    // The tool's box in the control's coordinates and the point 2,2 of the floater's client area
    // are both mapped to the screen and must meet, so a floating tool's box is given relative to
    // the control's window though the floater draws it.
    POINT inControl = {box.left, box.top}, inFloater = {2, 2};
    ClientToScreen(window, &inControl);
    ClientToScreen(floating, &inFloater);
    EXPECT_EQ(inFloater.x, inControl.x);
    EXPECT_EQ(inFloater.y, inControl.y);
    ComPtr<IPlTool> found;
    // A point 5 pixels into that box finds the tool, so ToolFromPosition covers floating bars too.
    control->ToolFromPosition(box.left + 5.0f, box.top + 5.0f, found.Put());
    ASSERT_TRUE(found);
    EXPECT_EQ(L"Outils0", IdOf(Query<IPlToolImpl>(found.Get(), IID_IPlToolImpl).Get()));

    // With hiding refused the floater loses its close box, and a WM_CLOSE sent anyway leaves the
    // bar visible; once hiding is allowed, WM_CLOSE hides the bar, destroys the floater and fires
    // the one event whose first argument the recorder keeps.
    bar->put_AllowHiding(VARIANT_FALSE);
    EXPECT_FALSE(GetWindowLongPtrW(floating, GWL_STYLE) & WS_SYSMENU) << "no close box";
    SendMessageW(floating, WM_CLOSE, 0, 0);
    VARIANT_BOOL visible = VARIANT_FALSE;
    bar->get_Visible(&visible);
    EXPECT_EQ(VARIANT_TRUE, visible);
    bar->put_AllowHiding(VARIANT_TRUE);
    SendMessageW(floating, WM_CLOSE, 0, 0);
    bar->get_Visible(&visible);
    EXPECT_EQ(VARIANT_FALSE, visible);
    EXPECT_FALSE(IsWindow(floating));
    EXPECT_EQ(std::vector<long>{plToolBarClosed}, recorder->changes);
    EXPECT_EQ((Box{0, 0, 0, 0}), BoxOf(first.Get())) << "a hidden bar's tools are nowhere";
    // Unadvise ends the connection before the recorder and the control are released.
    point->Unadvise(cookie);
}

// The tip text is read from the tooltip control the host owns, for tool id 0 of the control's
// window, first with shortcuts hidden and then with them shown.
TEST_F(Hosted, AToolsTipIsItsToolTipTextWithItsShortcutWhenAsked) {
    Host(300, 200);
    ComPtr<IPlToolImpl> tool = Buttons(L"Bar", 1, plDockedTop, 0, 0);
    tool->put_ToolTipText(Bstr(L"Sauvegarder la ligne").Get());
    tool->put_Shortcut(plCtrlS);
    HWND tip = OwnedWindowOfClass(host, TOOLTIPS_CLASSW);
    ASSERT_NE(nullptr, tip);
    for (bool withShortcut : {false, true}) {
        control->put_ShowShortcutsInToolTips(withShortcut ? VARIANT_TRUE : VARIANT_FALSE);
        wchar_t text[128] = L"";
        TTTOOLINFOW info = {};
        info.cbSize = TTTOOLINFOW_V2_SIZE;
        info.hwnd = window;
        info.uId = 0;
        info.lpszText = text;
        // TTM_GETTEXTW copies the tool's text into the buffer lpszText points to, at most the 128
        // characters passed in wParam.
        SendMessageW(tip, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&info));
        EXPECT_STREQ(withShortcut ? L"Sauvegarder la ligne (Ctrl+S)" : L"Sauvegarder la ligne", text);
    }
}

} // namespace
} // namespace palisade::test
