/*
 * Shows a control's bars in windows and handles what the user does there. The control's own window
 * is always the first surface and holds the docked bars, and Sync gives each visible floating bar
 * an owned tool window of its own. Messages of both kinds of window go through Dispatch, which
 * paints with PaintBars, follows the mouse, answers tip text requests and runs requests posted to
 * it. A menu tool's menu is dropped through the popup host inside Drop's loop, and the host ends
 * each round by calling MenuLeft or SwitchTo, which set exit_. The keyboard hook calls Key, which
 * only posts requests, so keyboard mode and menus run later from the message queue.
 */
#include "palisade/BarWindows.h"

#include "palisade/Control.h"
#include "palisade/MenuWindow.h"
#include "palisade/Module.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

namespace palisade {

namespace {

// Tool type codes as they are stored in a tool's definition, and the style code of a menu bar as
// stored in a toolbar's state.
constexpr long kStateButton = 1, kComboBox = 4, kEdit = 5, kLabel = 6, kMenu = 7, kSeparator = 8;
constexpr long kMenuBarStyle = 1;
const wchar_t kFloaterClass[] = L"PlFloater";
// Window properties pointing back at this object: the first is set on the control's window, the
// second on each floating window.
const wchar_t kDockProp[] = L"PlDockProp";
const wchar_t kFloatProp[] = L"PlFloatProp";

// Posted to the control's window by the keyboard hook, so that a menu never runs
// inside the hook: wParam says what, lParam carries a key.
constexpr UINT kBarMessage = WM_APP + 0x260;
// A child window's notice that its top window went to a monitor of another dpi
// (WM_DPICHANGED_AFTERPARENT, Windows 10; never sent before).
constexpr UINT kDpiChangedAfterParent = 0x02E3;

// The requests carried in wParam of kBarMessage; they start at 1, and for kModeKey the lParam
// holds the virtual key.
enum BarRequest : WPARAM { kEnterMode = 1, kLeaveMode, kOpenPending, kModeKey };

// True only for an enabled tool that can be clicked or dropped; null, separators, labels, combo
// boxes and edits never light up, press or act.
bool Acts(const Tool* tool) {
    if (!tool || !tool->Def().enabled) return false;
    long type = tool->Def().type;
    return type != kSeparator && type != kLabel && type != kComboBox && type != kEdit;
}

// The close box (WS_SYSMENU) is there only when the bar may be hidden, and Closed checks the same
// flag again.
DWORD FloaterStyle(const ToolBarState& s) {
    return WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | (s.allowHiding ? WS_SYSMENU : 0);
}

} // namespace

// hot and pressed hold references, so a tool stays alive while it is lit. tipTools[i] is the tool
// registered with the tooltip under uId i. tipText owns the buffer handed to the tooltip, so the
// pointer stays valid after the notification returns.
struct BarWindows::Surface {
    HWND hwnd = nullptr;
    ComPtr<ToolBar> floating;  // none: the control's own window
    HWND tip = nullptr;
    ComPtr<Tool> hot, pressed;
    bool tracking = false;
    std::vector<ComPtr<Tool>> tipTools;
    std::wstring tipText;
};

namespace {
// Counts the messages of the bar windows running, so that a window closed from
// inside one of them is let go only once they have returned.
struct Busy {
    // Nested messages raise depth further; only the outermost Busy frees the surfaces parked in
    // leaving.
    explicit Busy(int& depth, std::vector<std::unique_ptr<BarWindows::Surface>>& leaving)
        : depth(depth), leaving(leaving) {
        ++depth;
    }
    ~Busy() {
        if (--depth == 0) leaving.clear();
    }
    int& depth;
    std::vector<std::unique_ptr<BarWindows::Surface>>& leaving;
};
} // namespace

BarWindows::BarWindows(Control& control) : control_(control) {}

BarWindows::~BarWindows() { Detach(); }

// Detaching first means a second Attach never leaves the old window's property or floaters behind.
// ICC_BAR_CLASSES includes the tooltip class used by RefreshTips. The control's surface has no
// floating bar; Sync then adds the floating ones.
void BarWindows::Attach(HWND controlWindow) {
    Detach();
    INITCOMMONCONTROLSEX init = {sizeof(init), ICC_BAR_CLASSES};
    InitCommonControlsEx(&init);
    window_ = controlWindow;
    auto s = std::make_unique<Surface>();
    s->hwnd = controlWindow;
    surfaces_.push_back(std::move(s));
    SetPropW(controlWindow, kDockProp, this);
    Sync();
}

// Only floating windows are destroyed here; the control's window belongs to the control. Surfaces
// are parked rather than freed, because Detach may run inside one of their own messages.
void BarWindows::Detach() {
    if (!window_) return;
    keyboardMode_ = false;
    keyboardItem_ = pending_ = nullptr;
    for (auto& s : surfaces_) {
        if (s->tip && IsWindow(s->tip)) DestroyWindow(s->tip);
        s->tip = nullptr;
        if (s->floating && s->hwnd && IsWindow(s->hwnd)) DestroyWindow(s->hwnd);
    }
    if (IsWindow(window_)) RemovePropW(window_, kDockProp);
    for (auto& s : surfaces_) leaving_.push_back(std::move(s));
    surfaces_.clear();
    if (busy_ == 0) leaving_.clear();
    window_ = nullptr;
}

// Linear search; an unknown window gives null, which Handle and FloatingProc pass on to default
// handling.
BarWindows::Surface* BarWindows::SurfaceOf(HWND hwnd) const {
    for (const auto& s : surfaces_)
        if (s->hwnd == hwnd) return s.get();
    return nullptr;
}

// The layout is worked out again on every call and never cached. A floating bar is limited by its
// FloatingWidth when that is positive, otherwise by 0. Docked bars fill the client size of the
// control's window.
BarLayout BarWindows::LayoutOf(const Surface& s) const {
    if (s.floating) {
        LONG limit = s.floating->State().floatingWidth > 0 ? s.floating->State().floatingWidth : 0;
        return LayOutFloating(control_, *s.floating, BarDpi(s.hwnd), limit);
    }
    RECT client = {0, 0, 0, 0};
    GetClientRect(s.hwnd, &client);
    return LayOut(control_, SIZE{client.right, client.bottom}, BarDpi(s.hwnd));
}

void BarWindows::Invalidate() {
    // With Redraw off nothing is invalidated. Erasing is not asked for, because WM_ERASEBKGND is
    // swallowed and Paint fills the whole client.
    if (!control_.Properties().redraw) return;
    for (const auto& s : surfaces_)
        if (s->hwnd) InvalidateRect(s->hwnd, nullptr, FALSE);
}

// ---- Keeping the windows in step with the model ------------------------------------------

void BarWindows::Sync() {
    // Creating, moving and destroying windows sends messages, and the dpi notices call Sync again.
    // syncing_ turns such nested calls into no-ops, and Done clears it on every exit, exceptions
    // included.
    if (!window_ || syncing_) return;
    syncing_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{syncing_};
    std::vector<ToolBar*> wanted;
    // An invisible control wants no floating windows at all.
    if (control_.Properties().visible)
        for (const ComPtr<ToolBar>& bar : control_.Bars().Items())
            if (bar->State().visible && bar->State().dockedStatus == kFloating) wanted.push_back(bar.Get());
    // Starts at 1 so the control's own surface is never removed. A surface stays only while its
    // bar is still wanted and its window still exists (WM_NCDESTROY clears hwnd).
    for (size_t i = 1; i < surfaces_.size();) {
        Surface& s = *surfaces_[i];
        if (std::find(wanted.begin(), wanted.end(), s.floating.Get()) != wanted.end() && s.hwnd) {
            ++i;
            continue;
        }
        if (s.tip) DestroyWindow(s.tip);
        s.tip = nullptr;
        // The surface leaves surfaces_ before DestroyWindow, so the dying window's messages find
        // no surface and go to DefWindowProcW.
        HWND hwnd = std::exchange(s.hwnd, nullptr);
        leaving_.push_back(std::move(surfaces_[i]));
        surfaces_.erase(surfaces_.begin() + static_cast<ptrdiff_t>(i));
        if (hwnd) DestroyWindow(hwnd);
    }
    if (busy_ == 0) leaving_.clear();
    for (ToolBar* bar : wanted) {
        bool shown = false;
        for (const auto& s : surfaces_) shown = shown || s->floating.Get() == bar;
        if (shown) continue;
        auto s = std::make_unique<Surface>();
        s->floating = ComPtr<ToolBar>(bar);
        // Owned by the host's top-level window, so the floater stays above it and closes with it.
        // this becomes the creation parameter that FloatingProc stores.
        HWND owner = GetAncestor(window_, GA_ROOT);
        s->hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, kFloaterClass, bar->State().name.c_str(), FloaterStyle(bar->State()),
                                  0, 0, 0, 0, owner, nullptr, Module(), this);
        // The window starts empty and hidden at 0,0; PlaceFloating sizes and shows it. A failed
        // creation skips the bar, and the next Sync tries again.
        if (!s->hwnd) continue;
        SetPropW(s->hwnd, kFloatProp, this);
        surfaces_.push_back(std::move(s));
    }
    for (size_t i = 1; i < surfaces_.size(); ++i) PlaceFloating(*surfaces_[i]);
    // PlaceFloating has already refreshed the floaters' tips, so only the control's own surface is
    // left.
    if (!surfaces_.empty()) RefreshTips(*surfaces_[0], LayoutOf(*surfaces_[0]));
    Invalidate();
}

// A floating bar's window: at FloatingLeft and FloatingTop, its client as large as its tools.
void BarWindows::PlaceFloating(Surface& s) {
    const ToolBarState& st = s.floating->State();
    BarLayout layout = LayoutOf(s);
    DWORD style = FloaterStyle(st);
    UINT frame = 0;
    // The style is compared with WS_VISIBLE masked out. When it differs, it is rewritten with the
    // current visibility kept, and SWP_FRAMECHANGED makes the new frame take effect.
    if ((static_cast<DWORD>(GetWindowLongPtrW(s.hwnd, GWL_STYLE)) & ~WS_VISIBLE) != style) {
        SetWindowLongPtrW(s.hwnd, GWL_STYLE, style | (GetWindowLongPtrW(s.hwnd, GWL_STYLE) & WS_VISIBLE));
        frame = SWP_FRAMECHANGED;
    }
    wchar_t caption[256] = L"";
    // Names of 255 characters or more are cut to fit the buffer, so they compare unequal and are
    // set again each time.
    GetWindowTextW(s.hwnd, caption, 256);
    if (st.name != caption) SetWindowTextW(s.hwnd, st.name.c_str());
    // The client must be exactly the laid-out extent; AdjustWindowRectEx grows it by the caption
    // and frame of this style. FloatingLeft and FloatingTop are the window's top-left corner,
    // since the popup has no parent.
    RECT r = {0, 0, layout.extent.cx, layout.extent.cy};
    AdjustWindowRectEx(&r, style, FALSE, WS_EX_TOOLWINDOW);
    SetWindowPos(s.hwnd, nullptr, st.floatingLeft, st.floatingTop, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | frame);
    RefreshTips(s, layout);
}

// The close box of a floating bar hides it; the host hears the bar was closed.
void BarWindows::Closed(Surface& s) {
    ComPtr<ToolBar> bar = s.floating;
    // Bars that may not be hidden ignore the close box.
    if (!bar || !bar->State().allowHiding) return;
    // Holds the control alive, because a handler of the event may release it.
    ComPtr<Control> keep(&control_);
    bar->put_Visible(VARIANT_FALSE);
    control_.Fire(Event::ToolBarModified,
                  {Variant::FromLong(0), Variant::FromDispatch(bar->Dispatch()), Variant::FromDispatch(nullptr)});
}

// ---- Tool tips --------------------------------------------------------------------------------

std::wstring BarWindows::TipOf(Tool& tool) const {
    const ToolDefinition& def = tool.Def();
    std::wstring text = def.toolTipText;
    // The shortcut is added only when there is tip text, so a tool with a shortcut and no tip
    // still gets no tip. For example "Save" becomes "Save (" plus ShortcutText's text plus ")".
    if (!text.empty() && control_.Properties().showShortcutsInToolTips && def.shortcut != 0)
        text += L" (" + ShortcutText(def.shortcut) + L")";
    return text;
}

void BarWindows::RefreshTips(Surface& s, const BarLayout& layout) {
    // The tooltip is made on first use and owned by the surface's window.
    if (!s.tip) {
        s.tip = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASSW, nullptr,
                                WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, s.hwnd, nullptr, Module(), nullptr);
        if (!s.tip) return;
    }
    TTTOOLINFOW info = {};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = s.hwnd;
    // Every tool registered last time is removed by uId 0 to n-1 before the current layout
    // registers anew, so uIds always match the indices of tipTools.
    for (size_t i = 0; i < s.tipTools.size(); ++i) {
        info.uId = i;
        SendMessageW(s.tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    }
    s.tipTools.clear();
    for (const PlacedTool& placed : layout.tools) {
        if (TipOf(*placed.tool).empty()) continue;
        // TTF_SUBCLASS lets the tooltip watch the window's mouse messages itself.
        // LPSTR_TEXTCALLBACKW makes it ask for the text each time through WM_NOTIFY, so a changed
        // tip shows without registering again.
        info.uFlags = TTF_SUBCLASS;
        info.uId = s.tipTools.size();
        info.rect = placed.rect;
        info.lpszText = LPSTR_TEXTCALLBACKW;
        SendMessageW(s.tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        s.tipTools.push_back(ComPtr<Tool>(placed.tool));
    }
    const ControlProperties& p = control_.Properties();
    // Tips are switched off while ShowToolTips is off or the control is disabled. The delay is
    // given in milliseconds and sets only the initial delay.
    SendMessageW(s.tip, TTM_ACTIVATE, p.showToolTips && p.enabled, 0);
    SendMessageW(s.tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(p.toolTipDelay, 0));
}

// ---- Messages ---------------------------------------------------------------------------------

bool BarWindows::Handle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    Surface* s = SurfaceOf(hwnd);
    if (!s) return false;
    // Counts this message, so a surface closed during it is freed only when it returns.
    Busy busy(busy_, leaving_);
    // Returns false, so the control's own handling of WM_SIZE still runs.
    if (msg == WM_SIZE) {
        RefreshTips(*s, LayoutOf(*s));
        Invalidate();
        return false;
    }
    if (msg == kDpiChangedAfterParent) {
        Sync();  // another monitor: every size changes
        return false;
    }
    return Dispatch(*s, msg, wp, lp, result);
}

LRESULT CALLBACK BarWindows::FloatingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Messages that come before WM_NCCREATE, and those of windows no longer in surfaces_, find no
    // surface and get default handling.
    if (msg == WM_NCCREATE)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
    auto* self = reinterpret_cast<BarWindows*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    Surface* s = self ? self->SurfaceOf(hwnd) : nullptr;
    if (!s) return DefWindowProcW(hwnd, msg, wp, lp);
    try {
        Busy busy(self->busy_, self->leaving_);
        LRESULT result = 0;
        switch (msg) {
        // Clicks on a floater leave the host's window active.
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;  // the host keeps the activation
        case WM_CLOSE: self->Closed(*s); return 0;
        case WM_EXITSIZEMOVE: {
            // Moved by its caption: the bar keeps where it was left.
            RECT r;
            GetWindowRect(hwnd, &r);
            ComPtr<ToolBar> bar = s->floating;
            // Only a real move is written back to the bar.
            if (r.left != bar->State().floatingLeft) bar->put_FloatingLeft(r.left);
            if (r.top != bar->State().floatingTop) bar->put_FloatingTop(r.top);
            return 0;
        }
        case WM_DPICHANGED: self->Sync(); return 0;
        case WM_DESTROY: RemovePropW(hwnd, kFloatProp); break;
        // Clearing hwnd marks the surface dead, and the next Sync drops it.
        case WM_NCDESTROY: s->hwnd = nullptr; break;
        default:
            if (self->Dispatch(*s, msg, wp, lp, &result)) return result;
            break;
        }
    } catch (...) {
        return 0;  // nothing leaves a window procedure
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

bool BarWindows::Dispatch(Surface& s, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(s.hwnd, &ps);
        Paint(s, dc);
        EndPaint(s.hwnd, &ps);
        *result = 0;
        return true;
    }
    case WM_PRINTCLIENT:
        Paint(s, reinterpret_cast<HDC>(wp));
        *result = 0;
        return true;
    case WM_ERASEBKGND: *result = 1; return true;
    // These return false, so default processing of the mouse message still takes place.
    case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_LBUTTONUP:
        Mouse(s, msg, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        return false;
    // Mouse does not look at the point of WM_MOUSELEAVE.
    case WM_MOUSELEAVE: Mouse(s, msg, POINT{-1, -1}); return false;
    case WM_CAPTURECHANGED:
        // When another window takes the capture, the press is dropped without a click.
        if (reinterpret_cast<HWND>(lp) != s.hwnd && s.pressed) {
            s.pressed = nullptr;
            InvalidateRect(s.hwnd, nullptr, FALSE);
        }
        return false;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lp);
        // Only this surface's own tooltip asking for text is answered. A tool no longer attached
        // to the tree gets empty text.
        if (header->hwndFrom != s.tip || header->code != TTN_GETDISPINFOW) return false;
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lp);
        size_t i = header->idFrom;
        s.tipText = i < s.tipTools.size() && s.tipTools[i]->Attached() ? TipOf(*s.tipTools[i]) : std::wstring();
        info->hinst = nullptr;
        info->szText[0] = 0;
        info->lpszText = s.tipText.data();
        *result = 0;
        return true;
    }
    // These requests are posted by Key. The hook itself only posts them, so menus and mode changes
    // happen from the message loop.
    case kBarMessage:
        *result = 0;
        switch (wp) {
        case kEnterMode: {
            std::vector<Tool*> items = ItemsOf(MenuBar());
            if (!items.empty()) EnterKeyboardMode(items.front());
            break;
        }
        case kLeaveMode: LeaveKeyboardMode(); break;
        case kOpenPending: {
            // pending_ is moved out, so a second kOpenPending finds nothing to do.
            ComPtr<Tool> item = std::move(pending_);
            if (item && item->Attached()) Activate(item.Get(), true);
            break;
        }
        case kModeKey: BarKey(static_cast<UINT>(lp)); break;
        default: break;
        }
        return true;
    default: return false;
    }
}

void BarWindows::Paint(Surface& s, HDC target) {
    RECT client;
    GetClientRect(s.hwnd, &client);
    // A window with an empty client draws nothing.
    if (client.right <= 0 || client.bottom <= 0) return;
    BarLayout layout = LayoutOf(s);
    BarPaintState state;
    // In keyboard mode the keyboard item is lit instead of the tool under the mouse.
    state.hot = keyboardMode_ ? keyboardItem_.Get() : s.hot.Get();
    state.pressed = s.pressed.Get();
    state.dropped = dropped_.Get();
    win::MemoryDc dc(CreateCompatibleDC(target));
    win::GdiObject bitmap(CreateCompatibleBitmap(target, client.right, client.bottom));
    // When no memory DC or bitmap can be made, it draws straight onto the target instead of
    // through the buffer.
    if (!dc || !bitmap) {
        PaintBars(target, control_, layout, client, state, s.hwnd, BarDpi(s.hwnd));
        return;
    }
    // selected is declared after dc and bitmap, so the bitmap is taken out of the DC before either
    // is freed.
    win::Selection selected(dc.Get(), bitmap.Get());
    PaintBars(dc.Get(), control_, layout, client, state, s.hwnd, BarDpi(s.hwnd));
    BitBlt(target, 0, 0, client.right, client.bottom, dc.Get(), 0, 0, SRCCOPY);
}

void BarWindows::SetHot(Surface& s, Tool* tool) {
    // Repaints only when the lit tool really changes.
    if (s.hot.Get() == tool) return;
    s.hot = ComPtr<Tool>(tool);
    InvalidateRect(s.hwnd, nullptr, FALSE);
}

// The mouse over a window of bars: tools light up and press; a click on a tool
// acts, a press on a menu tool drops its menu. While a bar's menu is open, the
// mouse going to another menu of that bar opens that one instead.
void BarWindows::Mouse(Surface& s, UINT msg, POINT p) {
    BarLayout layout = LayoutOf(s);
    const PlacedTool* under = msg == WM_MOUSELEAVE ? nullptr : layout.ToolAt(p);
    Tool* tool = under ? under->tool : nullptr;
    const bool acts = Acts(tool) && control_.Properties().enabled;
    // True when a bar's menu is open and the mouse is over another acting menu tool of that same
    // bar.
    const bool otherMenu = acts && dropped_ && tool != dropped_.Get() && under->bar == droppedBar_ &&
                           tool->Def().type == kMenu;
    switch (msg) {
    case WM_MOUSEMOVE:
        // TrackMouseEvent is asked for once each time the mouse enters, so that WM_MOUSELEAVE
        // arrives.
        if (!s.tracking) {
            TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, s.hwnd, 0};
            s.tracking = TrackMouseEvent(&track) != FALSE;
        }
        if (otherMenu) SwitchTo(tool);
        // While a menu is open, or in keyboard mode, the mouse lights nothing.
        if (control_.Popups().MenuOpen() || keyboardMode_) return;
        SetHot(s, acts ? tool : nullptr);
        return;
    case WM_MOUSELEAVE:
        s.tracking = false;
        SetHot(s, nullptr);
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        LeaveKeyboardMode();
        if (control_.Popups().MenuOpen()) {
            // Pressing the open menu's item again closes it, as anywhere else but another menu of its bar.
            if (otherMenu) SwitchTo(tool);
            else control_.Popups().CloseMenus();
            return;
        }
        if (!acts) return;
        // A menu tool drops on the press itself, not on release.
        if (tool->Def().type == kMenu) {
            Drop(tool, false);
            return;
        }
        s.pressed = ComPtr<Tool>(tool);
        SetHot(s, tool);
        // The capture makes the button's release come here even outside the window.
        SetCapture(s.hwnd);
        InvalidateRect(s.hwnd, nullptr, FALSE);
        return;
    case WM_LBUTTONUP: {
        if (!s.pressed) return;
        // pressed is moved out before ClickTool runs, so code reached from the click no longer
        // sees a press.
        ComPtr<Tool> pressed = std::move(s.pressed);
        if (GetCapture() == s.hwnd) ReleaseCapture();
        InvalidateRect(s.hwnd, nullptr, FALSE);
        // Acts only when released over the very tool that was pressed, and only if that tool is
        // still in the tree.
        if (tool == pressed.Get() && pressed->Attached()) control_.ClickTool(*pressed);
        return;
    }
    default: return;
    }
}

// ---- Floating bars seen from the control ----------------------------------------------------

// The floating window under a point of the control's window, and the point in its client area.
const BarWindows::Surface* BarWindows::FloatingAt(POINT p, POINT* inside) const {
    // Only visible floaters are tried. The point is mapped from the control's client into each
    // floater's client, and the first one containing it wins.
    for (size_t i = 1; i < surfaces_.size(); ++i) {
        const Surface& s = *surfaces_[i];
        if (!s.hwnd || !IsWindowVisible(s.hwnd)) continue;
        POINT q = p;
        MapWindowPoints(window_, s.hwnd, &q, 1);
        RECT client;
        GetClientRect(s.hwnd, &client);
        if (!PtInRect(&client, q)) continue;
        *inside = q;
        return &s;
    }
    return nullptr;
}

ToolBar* BarWindows::FloatingBarAt(POINT p) const {
    POINT q;
    const Surface* s = FloatingAt(p, &q);
    return s ? s->floating.Get() : nullptr;
}

Tool* BarWindows::FloatingToolAt(POINT p) const {
    POINT q;
    const Surface* s = FloatingAt(p, &q);
    const PlacedTool* placed = s ? LayoutOf(*s).ToolAt(q) : nullptr;
    return placed ? placed->tool : nullptr;
}

bool BarWindows::FloatingToolRect(const Tool* tool, RECT* r) const {
    for (size_t i = 1; i < surfaces_.size(); ++i) {
        const Surface& s = *surfaces_[i];
        if (!s.hwnd) continue;
        if (const PlacedTool* placed = LayoutOf(s).Find(tool)) {
            *r = placed->rect;
            // A RECT is mapped as its two corner points, into the client coordinates of the
            // control's window.
            MapWindowPoints(s.hwnd, window_, reinterpret_cast<POINT*>(r), 2);
            return true;
        }
    }
    return false;
}

// ---- Menus dropped from bars ---------------------------------------------------------------

bool BarWindows::ScreenRect(const Tool* tool, RECT* r, ToolBar** bar) const {
    // Searches every surface, docked ones included, and gives the rect in screen coordinates
    // together with the bar that holds the tool.
    for (const auto& s : surfaces_) {
        if (!s->hwnd) continue;
        BarLayout layout = LayoutOf(*s);
        if (const PlacedTool* placed = layout.Find(tool)) {
            *r = placed->rect;
            *bar = placed->bar;
            MapWindowPoints(s->hwnd, nullptr, reinterpret_cast<POINT*>(r), 2);
            return true;
        }
    }
    return false;
}

// The tools of a bar as shown, separators left out.
std::vector<Tool*> BarWindows::ItemsOf(ToolBar* bar) const {
    std::vector<Tool*> items;
    if (!bar) return items;
    // Gathers the bar's tools from every live surface, in layout order.
    for (const auto& s : surfaces_) {
        if (!s->hwnd) continue;
        for (const PlacedTool& placed : LayoutOf(*s).tools)
            if (placed.bar == bar && placed.tool->Def().type != kSeparator) items.push_back(placed.tool);
    }
    return items;
}

ToolBar* BarWindows::MenuBar() const {
    // The first visible bar of menu bar style, or null.
    for (const ComPtr<ToolBar>& bar : control_.Bars().Items())
        if (bar->State().style == kMenuBarStyle && bar->State().visible) return bar.Get();
    return nullptr;
}

void BarWindows::Activate(Tool* item, bool fromKeyboard) {
    if (!Acts(item)) return;
    if (item->Def().type == kMenu) {
        Drop(item, fromKeyboard);
        return;
    }
    // Clicking a tool that is not a menu ends keyboard mode first.
    LeaveKeyboardMode();
    control_.ClickTool(*item);
}

// Drops the menu of a bar's menu tool below it and runs it; Left and Right in it
// go on to the bar's neighbouring menus, the mouse to another of its menus.
void BarWindows::Drop(Tool* item, bool fromKeyboard) {
    // The control is held alive across the menus and the events they fire.
    ComPtr<Control> keep(&control_);
    ComPtr<Tool> current(item);
    // Each pass runs one menu. After it, the way it was left decides whether another menu of the
    // same bar follows. The loop stops when the tool is no longer attached or no longer shown.
    while (current && current->Attached()) {
        RECT r;
        ToolBar* bar = nullptr;
        if (!ScreenRect(current.Get(), &r, &bar)) break;
        keyboardMode_ = false;
        keyboardItem_ = nullptr;
        // Neither the keyboard item nor the mouse's hot tool is lit while the menu is open;
        // dropped_ marks the tool instead.
        for (const auto& s : surfaces_) s->hot = nullptr;
        dropped_ = current;
        droppedBar_ = bar;
        exit_ = Exit::None;
        next_ = nullptr;
        Invalidate();
        control_.Popups().DropFromBar(current->PoolTool(), r, fromKeyboard, this);
        dropped_ = nullptr;
        droppedBar_ = nullptr;
        Invalidate();
        Exit how = std::exchange(exit_, Exit::None);
        // Switch: the mouse moved to another menu of the bar, and that menu opens as if from the
        // mouse.
        if (how == Exit::Switch) {
            current = std::move(next_);
            fromKeyboard = false;
            continue;
        }
        if (how == Exit::Step) {
            std::vector<Tool*> items = ItemsOf(bar);
            auto at = std::find(items.begin(), items.end(), current.Get());
            if (at == items.end()) break;
            int n = static_cast<int>(items.size());
            // Wraps around. With 4 items and the current one at index 3, a step of +1 gives
            // (3+1+4)%4 = 0, the first; at index 0, a step of -1 gives (0-1+4)%4 = 3, the last.
            Tool* neighbour = items[static_cast<size_t>((static_cast<int>(at - items.begin()) + step_ + n) % n)];
            if (neighbour->Def().type == kMenu && Acts(neighbour)) {
                current = ComPtr<Tool>(neighbour);
                fromKeyboard = true;
                continue;
            }
            // A neighbour that is not an acting menu is opened no further; on a menu bar it
            // becomes the keyboard item.
            if (bar->State().style == kMenuBarStyle) EnterKeyboardMode(neighbour);
            break;
        }
        // Escape from a menu bar's menu returns to keyboard mode on the same item; any other exit
        // simply ends.
        if (how == Exit::Escape && bar->State().style == kMenuBarStyle) EnterKeyboardMode(current.Get());
        break;
    }
}

// exit_ and next_ are set before CloseMenus, so Drop's loop finds them once DropFromBar returns.
void BarWindows::SwitchTo(Tool* item) {
    exit_ = Exit::Switch;
    next_ = ComPtr<Tool>(item);
    control_.Popups().CloseMenus();
}

// Called when the dropped menu is left: a step of 0 means Escape, any other step moves along the
// bar in that direction.
void BarWindows::MenuLeft(int step) {
    exit_ = step == 0 ? Exit::Escape : Exit::Step;
    step_ = step;
}

// ---- The menu bar from the keyboard ----------------------------------------------------------

void BarWindows::EnterKeyboardMode(Tool* item) {
    if (!item) return;
    keyboardMode_ = true;
    keyboardItem_ = ComPtr<Tool>(item);
    // Clearing the mouse's hot tools leaves only the keyboard item lit.
    for (const auto& s : surfaces_) s->hot = nullptr;
    Invalidate();
}

void BarWindows::LeaveKeyboardMode() {
    if (!keyboardMode_) return;
    keyboardMode_ = false;
    keyboardItem_ = nullptr;
    Invalidate();
}

void BarWindows::MoveKeyboardItem(int step) {
    std::vector<Tool*> items = ItemsOf(MenuBar());
    // An empty menu bar ends keyboard mode.
    if (items.empty()) return LeaveKeyboardMode();
    auto at = std::find(items.begin(), items.end(), keyboardItem_.Get());
    int n = static_cast<int>(items.size());
    // An item no longer on the bar restarts at the first one; otherwise it moves with wrap-around,
    // as in Drop.
    int i = at == items.end() ? 0 : (static_cast<int>(at - items.begin()) + step + n) % n;
    EnterKeyboardMode(items[static_cast<size_t>(i)]);
}

// Alt alone (pressed and released) or F10 takes the menu bar; Alt with an access
// key drops that menu at once. In keyboard mode every key is the bar's.
bool BarWindows::Key(UINT vk, LPARAM flags) {
    ToolBar* bar = MenuBar();
    // Without a window, a menu bar or items on it, keyboard mode ends and the key passes through.
    if (!window_ || !bar || ItemsOf(bar).empty()) {
        keyboardMode_ = false;
        return false;
    }
    // Bit 31 of the key flags marks a release, and bit 30 a key that was already down, which is a
    // repeat.
    const bool up = (flags & 0x80000000) != 0, repeat = (flags & 0x40000000) != 0;
    // Swallows the release of a key whose press was taken (F10 or an access key), so the window
    // never sees a lone key-up.
    if (up && vk == swallowUp_) {
        swallowUp_ = 0;
        return true;
    }
    if (vk == VK_MENU) {
        if (!up) {
            // Alt counts as alone from its first press until any other key goes down.
            if (!repeat) altAlone_ = true;
            // In keyboard mode Alt is taken; otherwise it passes through.
            return keyboardMode_;
        }
        bool alone = std::exchange(altAlone_, false);
        if (!alone) return keyboardMode_;
        // Alt pressed and released alone switches keyboard mode on or off.
        PostMessageW(window_, kBarMessage, keyboardMode_ ? kLeaveMode : kEnterMode, 0);
        return true;
    }
    if (up) return keyboardMode_;
    altAlone_ = false;
    if (keyboardMode_) {
        // In keyboard mode every key press is posted to BarKey.
        PostMessageW(window_, kBarMessage, kModeKey, static_cast<LPARAM>(vk));
        return true;
    }
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    if (vk == VK_F10 && !shift && !ctrl) {
        swallowUp_ = vk;
        PostMessageW(window_, kBarMessage, kEnterMode, 0);
        return true;
    }
    // Bit 29 is set while Alt is down. Alt with Ctrl is left to others.
    const bool alt = (flags & (1 << 29)) != 0;
    if (!alt || ctrl) return false;
    // The high bit of MapVirtualKeyW's result marks a dead key and is masked off; key must be
    // above space, so a key with no character or the space bar matches no item.
    wchar_t key = UpperCase(static_cast<wchar_t>(MapVirtualKeyW(vk, MAPVK_VK_TO_CHAR) & 0x7FFF));
    for (Tool* item : ItemsOf(bar)) {
        if (key > L' ' && AccessKeyOf(item->Look().name) == key && Acts(item)) {
            swallowUp_ = vk;
            // The menu opens from the posted kOpenPending; pending_ holds the item until then.
            pending_ = ComPtr<Tool>(item);
            PostMessageW(window_, kBarMessage, kOpenPending, 0);
            return true;
        }
    }
    return false;
}

// Keys of the menu bar in keyboard mode: Left and Right (and Backspace, Tab and
// Shift+Tab, as Left, Right and Left) move along it, Down, Up and Enter open the
// chosen item, an access key opens its item, Escape leaves.
void BarWindows::BarKey(UINT vk) {
    if (!keyboardMode_) return;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (vk) {
    case VK_LEFT: case VK_BACK: MoveKeyboardItem(-1); return;
    case VK_RIGHT: MoveKeyboardItem(1); return;
    case VK_TAB: MoveKeyboardItem(shift ? -1 : 1); return;
    case VK_ESCAPE: LeaveKeyboardMode(); return;
    case VK_DOWN: case VK_UP: case VK_RETURN: {
        // A reference is held, because opening the menu may remove the item from the bar.
        ComPtr<Tool> item = keyboardItem_;
        if (item && item->Attached()) Activate(item.Get(), true);
        return;
    }
    // Modifier and lock keys neither move nor beep.
    case VK_SHIFT: case VK_CONTROL: case VK_CAPITAL: case VK_NUMLOCK: case VK_LWIN: case VK_RWIN: return;
    default: break;
    }
    wchar_t key = UpperCase(static_cast<wchar_t>(MapVirtualKeyW(vk, MAPVK_VK_TO_CHAR) & 0x7FFF));
    for (Tool* item : ItemsOf(MenuBar())) {
        if (key > L' ' && AccessKeyOf(item->Look().name) == key && Acts(item)) {
            // Keeps the item alive while its menu or click runs.
            ComPtr<Tool> keep(item);
            Activate(item, true);
            return;
        }
    }
    // A key that matches nothing beeps and leaves keyboard mode on.
    Beep(0, 100);
}

// ---- The control's side ----------------------------------------------------------------------

bool Control::BarKey(UINT vk, LPARAM flags) { return bars_ && bars_->Key(vk, flags); }
// Each of these forwards to the bar windows when there are any; without them, they give false or
// null, or do nothing.
void Control::LeaveBarKeyboardMode() {
    if (bars_) bars_->LeaveKeyboardMode();
}
ToolBar* Control::FloatingBarAt(POINT p) const { return bars_ ? bars_->FloatingBarAt(p) : nullptr; }
Tool* Control::FloatingToolAt(POINT p) const { return bars_ ? bars_->FloatingToolAt(p) : nullptr; }
bool Control::FloatingToolRect(const Tool* tool, RECT* r) const { return bars_ && bars_->FloatingToolRect(tool, r); }

} // namespace palisade
