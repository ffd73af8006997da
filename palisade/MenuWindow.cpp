/*
 * Draws and runs one level of a drop-down or pop-up menu in its own owner-drawn, never-activated
 * top-level window, with a MenuWindow object per level linked through parent_. Opening goes
 * through EnsureWindow, Build, Measure and then Fit and Show, which create the window once per
 * owner, read the menu tool's visible attached placements into items, size them at the screen dpi
 * and keep the window inside its monitor's work area, scrolling when it is taller. Handle turns
 * window messages into highlight, hover and scroll timers and button handling, and reports choices
 * and sub-menu requests to the PopupHost, which tracks the chain of open levels. The window is
 * hidden by Close and reused, and the object's address is stored both as window data and as a
 * window property so other menus can find it from a handle.
 */
#include "palisade/MenuWindow.h"

#include "palisade/Control.h"
#include "palisade/Graphics.h"
#include "palisade/Module.h"
#include "palisade/PopupMenu.h"

#include <algorithm>

namespace palisade {

namespace {

constexpr long kMenuType = 7, kSeparatorType = 8;
// Timer ids on the menu window: one delays opening or closing sub-menus on hover, the other
// repeats scrolling while the pointer rests on an arrow band.
constexpr UINT_PTR kHoverTimer = 1, kScrollTimer = 2;
constexpr UINT kScrollRepeatMs = 50;
// kMenuProp holds this object on the window for MenuOf; kToolsProp holds the tools collection that
// Build read items from.
const wchar_t kMenuClass[] = L"PlMenu";
const wchar_t kMenuProp[] = L"PlMenuProp";
const wchar_t kToolsProp[] = L"plToolsProp";

// Sizes at 96 dpi, scaled with the screen's.
constexpr int kPaddingY = 2, kPaddingX = 2;   // inside the border
constexpr int kItemHeight = 22;                // at least; more for a tall font
constexpr int kSeparatorHeight = 9;
constexpr int kPictureColumn = 26;
constexpr int kTextGap = 6;                    // between the picture column and the caption
constexpr int kShortcutGap = 32;               // between the caption and its shortcut
constexpr int kArrowColumn = 24;               // room for a sub-menu's arrow on the right
constexpr int kMinimumWidth = 100;
constexpr int kArrowBand = 16;                 // a scroll arrow band of a menu taller than the screen

// The light menus of today's Windows; in high contrast, the system's colours.
struct Palette {
    COLORREF back, border, hot, hotDisabled, text, hotText, grayText, separator;
};

// Read on every paint, so switching high contrast on or off takes effect at the next repaint.
Palette CurrentPalette() {
    HIGHCONTRASTW contrast = {sizeof(contrast)};
    if (SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0) &&
        (contrast.dwFlags & HCF_HIGHCONTRASTON))
        return {GetSysColor(COLOR_MENU), GetSysColor(COLOR_MENUTEXT), GetSysColor(COLOR_HIGHLIGHT),
                GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_MENUTEXT), GetSysColor(COLOR_HIGHLIGHTTEXT),
                GetSysColor(COLOR_GRAYTEXT), GetSysColor(COLOR_MENUTEXT)};
    return {RGB(242, 242, 242), RGB(204, 204, 204), RGB(145, 201, 247), RGB(222, 222, 222),
            RGB(0, 0, 0), RGB(0, 0, 0), RGB(109, 109, 109), RGB(215, 215, 215)};
}

void Fill(HDC dc, const RECT& r, COLORREF color) {
    SetBkColor(dc, color);
    // Opaque ExtTextOutW with no text fills the rectangle with the background colour, without
    // creating a brush.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// A 32-bit top-down bitmap whose pixels can be read and written.
struct PixelBitmap {
    win::MemoryDc dc;
    win::GdiObject bitmap;
    HGDIOBJ previous = nullptr;
    DWORD* bits = nullptr;
    int width = 0, height = 0;

    // The negative height makes row 0 the top row, so bits[y * width + x] addresses pixel (x, y).
    PixelBitmap(int w, int h) : width(w), height(h) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* p = nullptr;
        bitmap.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0));
        dc.Reset(CreateCompatibleDC(nullptr));
        bits = static_cast<DWORD*>(p);
        // The bitmap is selected only when both handles exist; previous stays null otherwise and
        // Valid reports false.
        if (bitmap && dc) previous = SelectObject(dc.Get(), bitmap.Get());
    }
    ~PixelBitmap() {
        if (previous) SelectObject(dc.Get(), previous);
    }
    // Valid needs the selection to have succeeded, so a valid bitmap can always be drawn into and
    // read.
    bool Valid() const { return bits && dc && previous; }
    // DIB pixels are 0x00RRGGBB.
    static DWORD Of(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
};

bool RenderPicture(IPictureDisp* source, HDC dc, int width, int height) {
    ComPtr<IPicture> picture;
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    if (!source || FAILED(source->QueryInterface(IID_IPicture, picture.PutVoid())) ||
        FAILED(picture->get_Width(&w)) || FAILED(picture->get_Height(&h)))
        return false;
    // The source rectangle starts at the picture's bottom with negative height, so the HIMETRIC
    // picture is rendered upright and stretched to width by height.
    return SUCCEEDED(picture->Render(dc, 0, 0, width, height, 0, h, w, -h, nullptr));
}

short PictureType(IPictureDisp* source) {
    ComPtr<IPicture> picture;
    short type = PICTYPE_NONE;
    // A missing picture or failed query reports PICTYPE_NONE, which DrawPicture treats as not a
    // bitmap.
    if (source && SUCCEEDED(source->QueryInterface(IID_IPicture, picture.PutVoid()))) picture->get_Type(&type);
    return type;
}

} // namespace

win::GdiObject MenuFont(const Control& control) {
    const ControlProperties& props = control.Properties();
    // With fontSource 1 the control's own font is copied through its LOGFONT, so the returned
    // handle is a new font owned by the caller.
    if (props.fontSource == 1 && props.font) {
        ComPtr<IFont> font;
        HFONT handle = nullptr;
        LOGFONTW lf;
        if (SUCCEEDED(props.font->QueryInterface(IID_IFont, font.PutVoid())) && SUCCEEDED(font->get_hFont(&handle)) &&
            handle && GetObjectW(handle, sizeof(lf), &lf))
            return win::GdiObject(CreateFontIndirectW(&lf));
    }
    NONCLIENTMETRICSW metrics = {sizeof(metrics)};
    // Otherwise the system's menu font; the last fallback is 9-point Segoe UI at the screen dpi.
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        return win::GdiObject(CreateFontIndirectW(&metrics.lfMenuFont));
    return win::GdiObject(CreateFontW(-MulDiv(9, ScreenDpi(), 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                                      CLEARTYPE_QUALITY, 0, L"Segoe UI"));
}

namespace {

SIZE TextSize(HDC dc, const std::wstring& text, UINT flags) {
    RECT r = {0, 0, 0, 0};
    // An empty string measures 0 by 0, which lets Measure skip the shortcut column when no item
    // has one.
    if (!text.empty()) DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags | DT_CALCRECT | DT_SINGLELINE);
    return {r.right - r.left, r.bottom - r.top};
}

MenuWindow* MenuOf(HWND window) {
    // Null for windows without the property, so any handle can be asked.
    return window ? static_cast<MenuWindow*>(GetPropW(window, kMenuProp)) : nullptr;
}

RECT WorkAreaAt(POINT p) {
    MONITORINFO monitor = {sizeof(monitor)};
    // The nearest monitor is used, so a point off every screen still gets a work area.
    GetMonitorInfoW(MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

} // namespace

// Returns the upper-cased character after the first single '&', or 0; for example "Save &As" gives
// 'A', while "A && B" gives 0 because the doubled '&' is skipped and a trailing '&' has nothing
// after it.
wchar_t AccessKeyOf(std::wstring_view caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != L'&') continue;
        if (caption[i + 1] == L'&') {
            ++i;  // "&&" is a plain "&"
            continue;
        }
        return UpperCase(caption[i + 1]);
    }
    return 0;
}

// Codes run in blocks of 26 letters and then five blocks of 12 function keys, for example 3 gives
// "Ctrl+C", 27 gives "F1" and 40 gives "Ctrl+F2"; unknown codes give an empty string and no
// shortcut column.
std::wstring ShortcutText(long s) {
    auto f = [](long n) { return L"F" + std::to_wstring(n); };
    if (s >= 1 && s <= 26) return std::wstring(L"Ctrl+") + static_cast<wchar_t>(L'A' + s - 1);
    if (s >= 27 && s <= 38) return f(s - 26);
    if (s >= 39 && s <= 50) return L"Ctrl+" + f(s - 38);
    if (s >= 51 && s <= 62) return L"Shift+" + f(s - 50);
    if (s >= 63 && s <= 74) return L"Shift+Ctrl+" + f(s - 62);
    switch (s) {
    case 75: return L"Ctrl+Ins";
    case 76: return L"Shift+Ins";
    case 77: return L"Del";
    case 78: return L"Shift+Del";
    case 79: return L"Alt+Bksp";
    case 80: return L"Ctrl+Down";
    default: return {};
    }
}

LRESULT CALLBACK MenuWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // lpCreateParams carries the MenuWindow passed to CreateWindowExW; messages sent before
    // WM_NCCREATE find no object and go to DefWindowProcW.
    if (msg == WM_NCCREATE)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
    auto* self = reinterpret_cast<MenuWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    try {
        return self->Handle(hwnd, msg, wp, lp);
    } catch (...) {
        return 0;  // nothing leaves a window procedure
    }
}

MenuWindow::MenuWindow(PopupHost& host, int depth, MenuWindow* parent)
    : host_(host), depth_(depth), parent_(parent) {}

// Clearing the window data first sends the destruction messages to DefWindowProcW rather than into
// this half-destroyed object.
MenuWindow::~MenuWindow() {
    if (hwnd_) {
        HWND window = hwnd_;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        RemovePropW(window, kMenuProp);
        RemovePropW(window, kToolsProp);
        hwnd_ = nullptr;
        DestroyWindow(window);
    }
}

int MenuWindow::Scaled(int pixels) const { return MulDiv(pixels, dpi_, 96); }

void MenuWindow::EnsureWindow() {
    HWND host = host_.HostWindow();
    HWND owner = host ? GetAncestor(host, GA_ROOT) : nullptr;
    // The window is reused while it exists and its owner is still the host's root window; a new
    // owner needs a new window.
    if (hwnd_ && IsWindow(hwnd_) && owner == owner_) return;
    if (hwnd_ && IsWindow(hwnd_)) {
        HWND old = hwnd_;
        // Detaching the old window before destroying it keeps its last messages away from this
        // object.
        SetWindowLongPtrW(old, GWLP_USERDATA, 0);
        RemovePropW(old, kMenuProp);
        RemovePropW(old, kToolsProp);
        DestroyWindow(old);
    }
    // A topmost tool window that never activates, so the host's window keeps focus and the
    // keyboard while the menu is open.
    hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kMenuClass, L"", WS_POPUP, 0, 0, 0, 0,
                            owner, nullptr, Module(), this);
    // Creation failure becomes an exception carrying the system error.
    if (!hwnd_) bastide::com::ThrowIfFailed(HRESULT_FROM_WIN32(GetLastError()));
    owner_ = owner;
    SetPropW(hwnd_, kMenuProp, this);
}

// Rebuilds items from scratch and clears the highlight, so callers that want to keep it must
// restore it afterwards as Refresh does.
void MenuWindow::Build(Tool& menuTool) {
    // Holds a reference to the menu tool so Refresh can re-check it while the menu is open.
    menuTool_ = ComPtr<Tool>(&menuTool);
    items_.clear();
    hot_ = -1;
    // A menu tool without a menu opens with no items.
    if (!menuTool.Def().menu) return;
    ToolsCollection& tools = menuTool.Def().menu->Tools();
    SetPropW(hwnd_, kToolsProp, &tools);
    for (const ComPtr<Tool>& placement : tools.Items()) {
        // Detached or invisible placements get no item; separators keep no caption or shortcut.
        if (!placement->Attached()) continue;
        const ToolDefinition& def = placement->Def();
        if (!def.visible) continue;
        Item item;
        item.placement = placement;
        item.separator = def.type == kSeparatorType;
        if (!item.separator) {
            // A placement without a name shows its tool id instead.
            item.caption = placement->Look().name.empty() ? def.id : placement->Look().name;
            item.shortcut = ShortcutText(def.shortcut);
        }
        items_.push_back(std::move(item));
    }
}

SIZE MenuWindow::Measure() {
    // Dpi and font are re-read on every measure, so changes in settings apply at each opening.
    dpi_ = ScreenDpi();
    font_ = MenuFont(host_.Owner());
    win::WindowDc screen(nullptr);
    win::Selection font(screen.Get(), font_.Get());
    TEXTMETRICW tm = {};
    GetTextMetricsW(screen.Get(), &tm);
    textHeight_ = tm.tmHeight;
    int captionWidth = 0, shortcutWidth = 0;
    for (const Item& item : items_) {
        if (item.separator) continue;
        captionWidth = std::max<int>(captionWidth, TextSize(screen.Get(), item.caption, 0).cx);
        shortcutWidth = std::max<int>(shortcutWidth, TextSize(screen.Get(), item.shortcut, DT_NOPREFIX).cx);
    }
    const int border = 1;
    // At 96 dpi a widest caption of 80 pixels and no shortcuts gives 2*(1+2)+26+6+80+24 = 142
    // pixels, above the minimum of 100.
    int width = 2 * (border + Scaled(kPaddingX)) + Scaled(kPictureColumn) + Scaled(kTextGap) + captionWidth +
                (shortcutWidth ? Scaled(kShortcutGap) + shortcutWidth : 0) + Scaled(kArrowColumn);
    width = std::max(width, Scaled(kMinimumWidth));
    // Items are at least 22 scaled pixels high, more when the font is taller than that allows.
    itemHeight_ = std::max(Scaled(kItemHeight), textHeight_ + Scaled(8));
    int y = border + Scaled(kPaddingY);
    for (Item& item : items_) {
        int h = item.separator ? Scaled(kSeparatorHeight) : itemHeight_;
        // Item rectangles are in content coordinates; Shown offsets them when the menu scrolls.
        item.rect = {border + Scaled(kPaddingX), y, width - border - Scaled(kPaddingX), y + h};
        y += h;
    }
    contentHeight_ = y + Scaled(kPaddingY) + border;
    return {width, contentHeight_};
}

// The menu stays inside the work area of its monitor; one taller than that area
// takes its whole height and scrolls.
RECT MenuWindow::Fit(POINT pos, SIZE size, const RECT& work) {
    // Clipping to the work area height, then clamping the corner, keeps the whole window on one
    // monitor.
    size.cy = std::min<LONG>(size.cy, work.bottom - work.top);
    pos.x = std::max(work.left, std::min(pos.x, work.right - size.cx));
    pos.y = std::max(work.top, std::min(pos.y, work.bottom - size.cy));
    // viewHeight_ and scrolling_ are set before ScrollLimit reads them, so the clamp uses the new
    // view.
    viewHeight_ = size.cy;
    scrolling_ = contentHeight_ > viewHeight_;
    scroll_ = std::clamp(scroll_, 0, ScrollLimit());
    return {pos.x, pos.y, pos.x + size.cx, pos.y + size.cy};
}

void MenuWindow::Show(RECT where) {
    // A fresh showing starts with no press and no mouse tracking, and an impossible last position
    // so the first move is never skipped as repeated.
    open_ = true;
    pressed_ = tracking_ = false;
    lastMouse_ = {LONG_MIN, LONG_MIN};
    SetWindowPos(hwnd_, HWND_TOPMOST, where.left, where.top, where.right - where.left, where.bottom - where.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Painting straight away avoids showing an empty window until the next paint cycle.
    InvalidateRect(hwnd_, nullptr, FALSE);
    UpdateWindow(hwnd_);
}

void MenuWindow::OpenAt(Tool& menuTool, POINT anchor, long align) {
    EnsureWindow();
    Build(menuTool);
    SIZE size = Measure();
    const RECT work = WorkAreaAt(anchor);
    size.cy = std::min<LONG>(size.cy, work.bottom - work.top);
    POINT pos = anchor;
    // With bit 8 of align the point is the menu's right edge, with bit 4 its centre; otherwise its
    // left edge.
    if (align & 8) pos.x -= size.cx;
    else if (align & 4) pos.x -= size.cx / 2;
    // Too far right: a left-aligned menu opens to the left of the point; too low, above it.
    if (pos.x + size.cx > work.right) pos.x = (align & 12) ? work.right - size.cx : anchor.x - size.cx;
    // A menu that runs below the work area opens upwards from the point; Fit then clamps whatever
    // still overhangs.
    if (pos.y + size.cy > work.bottom) pos.y = anchor.y - size.cy;
    scroll_ = 0;
    Show(Fit(pos, size, work));
}

void MenuWindow::OpenBeside(Tool& menuTool, const RECT& parentItem) {
    EnsureWindow();
    Build(menuTool);
    SIZE size = Measure();
    const int inset = 1 + Scaled(kPaddingY);
    // Placed just right of the parent item, overlapping it by 3 scaled pixels, with its first item
    // level with the parent's item.
    POINT pos = {parentItem.right + Scaled(kPaddingX) + 1 - Scaled(3), parentItem.top - inset};
    const RECT work = WorkAreaAt(pos);
    // With no room on the right the sub-menu opens to the left of the parent item, mirrored the
    // same way.
    if (pos.x + size.cx > work.right) pos.x = parentItem.left - Scaled(kPaddingX) - 1 + Scaled(3) - size.cx;
    scroll_ = 0;
    Show(Fit(pos, size, work));
}

bool MenuWindow::Refresh() {
    // A closed menu has nothing to refresh and reports success.
    if (!open_ || !hwnd_) return true;
    Tool* menuTool = menuTool_.Get();
    // False tells the caller the menu tool was removed, changed type or lost its menu, so this
    // level can no longer stay open.
    if (!menuTool || !menuTool->Attached() || menuTool->Def().type != kMenuType || !menuTool->Def().menu)
        return false;
    // The highlighted placement is held across Build, which clears the highlight, and restored
    // afterwards if it is still among the items.
    ComPtr<Tool> hot(Highlighted());
    Build(*menuTool);
    SIZE size = Measure();
    RECT now;
    GetWindowRect(hwnd_, &now);
    POINT corner = {now.left, now.top};
    // The window keeps its top-left corner and only changes size, re-fitted to its monitor.
    RECT where = Fit(corner, size, WorkAreaAt(corner));
    if (hot) Highlight(hot.Get());
    SetWindowPos(hwnd_, nullptr, where.left, where.top, where.right - where.left, where.bottom - where.top,
                 SWP_NOACTIVATE | SWP_NOZORDER);
    InvalidateRect(hwnd_, nullptr, FALSE);
    return true;
}

// True when an enabled, attached item of this menu is a placement of the given pool tool.
bool MenuWindow::Opens(const Tool* menuTool) const {
    for (const Item& item : items_)
        if (!item.separator && item.placement->Attached() && &item.placement->PoolTool() == menuTool &&
            item.placement->Def().enabled)
            return true;
    return false;
}

// A menu dropped from a bar's item: below it, or above it when the screen ends first.
void MenuWindow::OpenBelow(Tool& menuTool, const RECT& item) {
    EnsureWindow();
    Build(menuTool);
    SIZE size = Measure();
    POINT pos = {item.left, item.bottom};
    MONITORINFO monitor = {sizeof(monitor)};
    GetMonitorInfoW(MonitorFromRect(&item, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    // Flips above only when the whole menu fits above the item; otherwise it stays below and is
    // pulled up to the work area's top at most.
    if (pos.y + size.cy > work.bottom && item.top - size.cy >= work.top) pos.y = item.top - size.cy;
    pos.x = std::max(std::min(pos.x, work.right - size.cx), work.left);
    pos.y = std::max(pos.y, work.top);
    Show({pos.x, pos.y, pos.x + size.cx, pos.y + size.cy});
}

// Stops timers and capture and hides the window; the window itself is kept for the next opening.
void MenuWindow::Close() {
    if (!hwnd_) {
        open_ = false;
        return;
    }
    KillTimer(hwnd_, kHoverTimer);
    KillTimer(hwnd_, kScrollTimer);
    scrollDirection_ = 0;
    if (GetCapture() == hwnd_) ReleaseCapture();
    open_ = pressed_ = tracking_ = false;
    hot_ = -1;
    ShowWindow(hwnd_, SW_HIDE);
}

// ---- Highlight -----------------------------------------------------------------------------

Tool* MenuWindow::Highlighted() const {
    // Null when nothing is highlighted or the index no longer fits the items.
    if (hot_ < 0 || hot_ >= static_cast<int>(items_.size())) return nullptr;
    Tool* placement = items_[static_cast<size_t>(hot_)].placement.Get();
    return placement->Attached() ? placement : nullptr;  // a removed tool takes no input
}

RECT MenuWindow::HighlightedScreenRect() const {
    // An empty rectangle when nothing is highlighted.
    if (hot_ < 0) return {};
    RECT r = Shown(items_[static_cast<size_t>(hot_)]);
    MapWindowPoints(hwnd_, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void MenuWindow::SetHot(int index) {
    if (index == hot_) return;
    hot_ = index;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// Steps through items in a circle, skipping separators; with five items, hot 4 and step 1 it lands
// on (4+1+5)%5 = 0. With no highlight it starts at the first or last item, and with only
// separators nothing changes.
void MenuWindow::MoveHighlight(int step) {
    int n = static_cast<int>(items_.size());
    int i = hot_;
    for (int tries = 0; tries < n; ++tries) {
        i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
        if (!items_[static_cast<size_t>(i)].separator) {
            SetHot(i);
            EnsureVisible(i);
            return;
        }
    }
}

// Clearing hot_ first makes MoveHighlight start at the top whatever was highlighted.
void MenuWindow::HighlightFirst() {
    hot_ = -1;
    MoveHighlight(1);
    ShowHighlight();
}

void MenuWindow::HighlightLast() {
    hot_ = -1;
    MoveHighlight(-1);
    ShowHighlight();
}

void MenuWindow::ShowHighlight() {
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// If the placement appears more than once, the last of its items ends highlighted.
void MenuWindow::Highlight(const Tool* placement) {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].placement.Get() == placement) {
            SetHot(static_cast<int>(i));
            EnsureVisible(static_cast<int>(i));
        }
}

// Searches from the item after the highlight round to the highlight itself, so repeated presses of
// one key step through items sharing it; with no highlight the search starts at item 0.
std::vector<Tool*> MenuWindow::WithAccessKey(wchar_t key) const {
    std::vector<Tool*> found;
    size_t n = items_.size();
    for (size_t k = 1; k <= n; ++k) {
        const Item& item = items_[(static_cast<size_t>(hot_ + 1) + k - 1) % n];
        if (!item.separator && item.placement->Attached() && item.placement->Def().enabled &&
            AccessKeyOf(item.caption) == key)
            found.push_back(item.placement.Get());
    }
    return found;
}

int MenuWindow::ItemAt(POINT client) const {
    // The arrow bands cover items, so a point on a band hits no item.
    if (BandAt(client)) return -1;
    for (size_t i = 0; i < items_.size(); ++i) {
        RECT r = Shown(items_[i]);
        if (!items_[i].separator && items_[i].placement->Attached() && PtInRect(&r, client))
            return static_cast<int>(i);
    }
    return -1;
}

// ---- Scrolling -----------------------------------------------------------------------------

RECT MenuWindow::Shown(const Item& item) const {
    RECT r = item.rect;
    // In a scrolling menu items move down by the top band's height and up by the scroll offset.
    if (scrolling_) OffsetRect(&r, 0, Scaled(kArrowBand) - scroll_);
    return r;
}

int MenuWindow::ScrollLimit() const {
    // Content plus both bands minus the view, for example 600 + 32 - 500 = 132 pixels at 96 dpi.
    return scrolling_ ? std::max(0, contentHeight_ + 2 * Scaled(kArrowBand) - viewHeight_) : 0;
}

void MenuWindow::Scroll(int pixels) {
    // Clamped to the scroll range; repainting only when the offset really changes.
    int to = std::clamp(scroll_ + pixels, 0, ScrollLimit());
    if (to == scroll_) return;
    scroll_ = to;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void MenuWindow::EnsureVisible(int index) {
    if (!scrolling_ || index < 0 || index >= static_cast<int>(items_.size())) return;
    RECT r = Shown(items_[static_cast<size_t>(index)]);
    // An item counts as visible only clear of the border, the arrow band and the padding at each
    // end.
    const int top = 1 + Scaled(kArrowBand) + Scaled(kPaddingY), bottom = viewHeight_ - top;
    if (r.top < top) Scroll(r.top - top);
    else if (r.bottom > bottom) Scroll(r.bottom - bottom);
}

// Returns -1 on the top band, 1 on the bottom band and 0 elsewhere or when the menu does not
// scroll, the same sign used as scroll direction.
int MenuWindow::BandAt(POINT client) const {
    if (!scrolling_) return 0;
    if (client.y < 1 + Scaled(kArrowBand)) return -1;
    if (client.y >= viewHeight_ - 1 - Scaled(kArrowBand)) return 1;
    return 0;
}

// Resting on an arrow band scrolls the menu until its end.
void MenuWindow::OnScrollTimer() {
    // One item height per tick; when a tick moves nothing the end is reached and the timer stops.
    int before = scroll_;
    Scroll(scrollDirection_ * itemHeight_);
    if (scroll_ == before) {
        KillTimer(hwnd_, kScrollTimer);
        scrollDirection_ = 0;
    }
}

// ---- Mouse ---------------------------------------------------------------------------------

void MenuWindow::OnMouseMove(POINT at) {
    // Leave tracking is requested once per entry into the window so WM_MOUSELEAVE arrives when the
    // pointer goes.
    if (!tracking_) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, hwnd_, 0};
        tracking_ = TrackMouseEvent(&track) != FALSE;
    }
    // On a band no item is highlighted, and the repeat timer restarts only when the direction
    // changes.
    if (int band = BandAt(at)) {
        SetHot(-1);
        if (band != scrollDirection_) {
            scrollDirection_ = band;
            SetTimer(hwnd_, kScrollTimer, kScrollRepeatMs, nullptr);
        }
        return;
    }
    // Moving off a band stops scrolling.
    if (scrollDirection_) {
        KillTimer(hwnd_, kScrollTimer);
        scrollDirection_ = 0;
    }
    int index = ItemAt(at);
    // The hover delay restarts only when the pointer moves to a different item or off all items.
    if (index == hot_) return;
    SetHot(index);
    StartHoverTimer();
}

// Resting on an item opens its sub-menu, or closes the sub-menu of another item.
void MenuWindow::StartHoverTimer() {
    UINT delay = 400;
    // The system's menu delay replaces the default of 400 milliseconds when it can be read; 0
    // still becomes a 1-millisecond timer.
    SystemParametersInfoW(SPI_GETMENUSHOWDELAY, 0, &delay, 0);
    SetTimer(hwnd_, kHoverTimer, std::max<UINT>(delay, 1), nullptr);
}

void MenuWindow::OnHoverTimer() {
    KillTimer(hwnd_, kHoverTimer);
    Tool* hot = Highlighted();
    if (hot && hot->Def().type == kMenuType) {
        host_.OpenSubMenu(*this, *hot, false);
        return;
    }
    // Walks from the innermost open menu up the parents to find a sub-menu opened from this one,
    // and closes it and all below it.
    for (MenuWindow* m = host_.Current(); m && m != this; m = m->Parent())
        if (m->Parent() == this) {
            host_.CloseFrom(*m);
            break;
        }
}

void MenuWindow::OnButtonDown(POINT at) {
    // A click raises this menu above the control's other topmost menus.
    SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // A press on a band scrolls one item height and begins no press for OnButtonUp.
    if (int band = BandAt(at)) {
        Scroll(band * itemHeight_);
        return;
    }
    // Capture makes the button-up arrive here even when released over another window.
    SetCapture(hwnd_);
    pressed_ = true;
    int index = ItemAt(at);
    SetHot(index);
    if (Tool* t = Highlighted(); t && t->Def().type == kMenuType) host_.OpenSubMenu(*this, *t, false);
}

void MenuWindow::OnButtonUp(POINT at) {
    if (!pressed_) return;  // a press that began elsewhere (the one that opened the menu) chooses nothing
    pressed_ = false;
    if (GetCapture() == hwnd_) ReleaseCapture();
    // Released over another of the control's menus (pressed here, dragged there): that one chooses.
    MenuWindow* target = this;
    RECT client;
    GetClientRect(hwnd_, &client);
    // Outside the client area the release is matched against whatever window is under the pointer
    // in screen coordinates.
    if (!PtInRect(&client, at)) {
        POINT screen = at;
        ClientToScreen(hwnd_, &screen);
        HWND under = WindowFromPoint(screen);
        // Only a menu window of this same host may take the release; any other window chooses
        // nothing.
        target = host_.OwnsMenuWindow(under) ? MenuOf(under) : nullptr;
        if (!target) return;
        ScreenToClient(target->hwnd_, &screen);
        at = screen;
    }
    int index = target->ItemAt(at);
    if (index < 0) return;
    Tool& placement = *target->items_[static_cast<size_t>(index)].placement;
    // Releasing on a sub-menu item chooses nothing, since its press already opened the sub-menu.
    if (placement.Def().type != kMenuType) host_.Choose(placement);
}

// ---- Drawing -------------------------------------------------------------------------------

void MenuWindow::PaintPicture(HDC dc, const Item& item, const RECT& cell, COLORREF back) {
    const ToolDefinition& def = item.placement->Def();
    IPictureDisp* source = def.picture.Get();
    bool grey = false;
    // A disabled tool uses its disabled picture when it has one, otherwise its normal picture
    // greyed.
    if (!def.enabled) {
        if (def.pictureDisabled) source = def.pictureDisabled.Get();
        else grey = true;
    }
    DrawPicture(dc, source, def.useMaskColor, grey, cell, back);
}

void DrawPicture(HDC dc, IPictureDisp* source, bool useMaskColor, bool grey, const RECT& cell, COLORREF back) {
    int w = cell.right - cell.left, h = cell.bottom - cell.top;
    if (!source || w <= 0 || h <= 0) return;
    PixelBitmap image(w, h);
    if (!image.Valid()) return;
    // CLR_INVALID means no flat background: what is already drawn under the cell is copied in, and
    // the button face colour stands in for the greying.
    if (back == CLR_INVALID) {
        // Over a background that is no single colour: the picture goes over what is drawn.
        BitBlt(image.dc.Get(), 0, 0, w, h, dc, cell.left, cell.top, SRCCOPY);
        back = GetSysColor(COLOR_BTNFACE);
    } else {
        // A known background is filled into the whole image so rendering or masking can go over
        // it.
        std::fill(image.bits, image.bits + w * h, PixelBitmap::Of(back));
    }
    DWORD backPixel = PixelBitmap::Of(back);
    // Only bitmaps with useMaskColor get the mask treatment; icons and metafiles render with their
    // own transparency.
    if (PictureType(source) == PICTYPE_BITMAP && useMaskColor) {
        // A bitmap's first pixel gives its transparent colour, as for toolbar images.
        PixelBitmap raw(w, h);
        if (!raw.Valid() || !RenderPicture(source, raw.dc.Get(), w, h)) return;
        // GDI may batch drawing, so pending drawing is flushed before the pixels are read.
        GdiFlush();
        // Pixels equal to the top-left pixel's colour keep the background; every other pixel is
        // copied over it.
        DWORD mask = raw.bits[0] & 0xFFFFFF;
        for (int i = 0; i < w * h; ++i)
            if ((raw.bits[i] & 0xFFFFFF) != mask) image.bits[i] = raw.bits[i] & 0xFFFFFF;
    } else if (!RenderPicture(source, image.dc.Get(), w, h)) {
        return;
    }
    GdiFlush();
    if (grey) {
        // Greyed and faded toward the background, as the system shows a disabled item's picture.
        for (int i = 0; i < w * h; ++i) {
            DWORD p = image.bits[i];
            int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Luminance weights red, green and blue by 30, 59 and 11 percent, then one part
            // luminance is mixed with two parts background, for example luminance 90 over 240
            // gives (90 + 480) / 3 = 190.
            int l = (r * 30 + g * 59 + b * 11) / 100;
            int br = (backPixel >> 16) & 0xFF, bg = (backPixel >> 8) & 0xFF, bb = backPixel & 0xFF;
            image.bits[i] = static_cast<DWORD>((((l + br * 2) / 3) << 16) | (((l + bg * 2) / 3) << 8) | ((l + bb * 2) / 3));
        }
    }
    BitBlt(dc, cell.left, cell.top, w, h, image.dc.Get(), 0, 0, SRCCOPY);
}

void MenuWindow::PaintItem(HDC dc, const Item& item, const RECT& r, bool hot) {
    Palette palette = CurrentPalette();
    if (item.separator) {
        int mid = (r.top + r.bottom) / 2;
        // A separator is a one-pixel line starting after the picture column.
        RECT line = {r.left + Scaled(kPictureColumn), mid, r.right, mid + 1};
        Fill(dc, line, palette.separator);
        return;
    }
    const ToolDefinition& def = item.placement->Def();
    bool enabled = def.enabled;
    COLORREF back = palette.back;
    if (hot) {
        // A hot disabled item gets its own softer highlight so it reads as selectable yet
        // inactive.
        back = enabled ? palette.hot : palette.hotDisabled;
        Fill(dc, r, back);
    }
    // The picture side follows the tool's pictureSize, 16 when unset, but never exceeds the column
    // minus 4; at 96 dpi a size of 32 gives min(32, 22) = 22.
    int side = std::min(Scaled(def.pictureSize > 0 ? def.pictureSize : 16), Scaled(kPictureColumn) - Scaled(4));
    RECT cell = {r.left + (Scaled(kPictureColumn) - side) / 2, r.top + (r.bottom - r.top - side) / 2, 0, 0};
    cell.right = cell.left + side;
    cell.bottom = cell.top + side;
    COLORREF text = !enabled ? palette.grayText : hot ? palette.hotText : palette.text;
    if (def.picture || (!enabled && def.pictureDisabled)) {
        PaintPicture(dc, item, cell, back);
    } else if (def.state == 1) {
        // A checked state tool without a picture shows a check mark.
        win::GdiObject pen(CreatePen(PS_SOLID, std::max(1, MulDiv(3, dpi_, 192)), text));
        win::Selection selected(dc, pen.Get());
        // The check mark is drawn on a 16-by-16 grid scaled to the picture cell.
        auto at = [&](int x, int y) { return POINT{cell.left + MulDiv(x, side, 16), cell.top + MulDiv(y, side, 16)}; };
        POINT check[] = {at(3, 8), at(6, 11), at(13, 4)};
        Polyline(dc, check, 3);
    }
    SetTextColor(dc, text);
    // Caption and shortcut share one rectangle that stops short of the arrow column, one drawn
    // left and one right.
    RECT caption = {r.left + Scaled(kPictureColumn) + Scaled(kTextGap), r.top, r.right - Scaled(kArrowColumn), r.bottom};
    DrawTextW(dc, item.caption.c_str(), static_cast<int>(item.caption.size()), &caption,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    // DT_NOPREFIX keeps a '&' in a shortcut literal, while the caption's '&' marks its access key.
    if (!item.shortcut.empty())
        DrawTextW(dc, item.shortcut.c_str(), static_cast<int>(item.shortcut.size()), &caption,
                  DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    if (def.type == kMenuType) {
        // A sub-menu item gets a right-pointing chevron centred in the arrow column.
        int cx = r.right - Scaled(kArrowColumn) / 2, cy = (r.top + r.bottom) / 2, a = Scaled(4);
        win::GdiObject pen(CreatePen(PS_SOLID, std::max(1, MulDiv(3, dpi_, 192)), text));
        win::Selection selected(dc, pen.Get());
        POINT arrow[] = {{cx - a / 2, cy - a}, {cx + a / 2, cy}, {cx - a / 2, cy + a}};
        Polyline(dc, arrow, 3);
    }
}

void MenuWindow::Paint(HDC target) {
    RECT client;
    GetClientRect(hwnd_, &client);
    int w = client.right, h = client.bottom;
    if (w <= 0 || h <= 0) return;
    // All drawing goes to an off-screen bitmap copied in one step, so the menu does not flicker
    // while repainting.
    win::MemoryDc dc(CreateCompatibleDC(target));
    win::GdiObject bitmap(CreateCompatibleBitmap(target, w, h));
    if (!dc || !bitmap) return;
    win::Selection selectedBitmap(dc.Get(), bitmap.Get());
    Palette palette = CurrentPalette();
    Fill(dc.Get(), client, palette.back);
    win::GdiObject border(CreateSolidBrush(palette.border));
    FrameRect(dc.Get(), &client, static_cast<HBRUSH>(border.Get()));
    {
        win::Selection selectedFont(dc.Get(), font_.Get());
        SetBkMode(dc.Get(), TRANSPARENT);
        int saved = SaveDC(dc.Get());
        // Scrolled items are clipped to the space between the two arrow bands.
        if (scrolling_) IntersectClipRect(dc.Get(), 1, 1 + Scaled(kArrowBand), w - 1, h - 1 - Scaled(kArrowBand));
        for (size_t i = 0; i < items_.size(); ++i) {
            RECT r = Shown(items_[i]);
            // Items wholly outside the window and detached placements are not drawn.
            if (r.bottom <= 0 || r.top >= h || !items_[i].placement->Attached()) continue;
            PaintItem(dc.Get(), items_[i], r, static_cast<int>(i) == hot_);
        }
        // Restoring drops the clip before the bands are drawn over the band areas.
        RestoreDC(dc.Get(), saved);
    }
    if (scrolling_) PaintBands(dc.Get());
    BitBlt(target, 0, 0, w, h, dc.Get(), 0, 0, SRCCOPY);
}

// The arrows of a scrolling menu; an arrow at its end is greyed.
void MenuWindow::PaintBands(HDC dc) {
    Palette palette = CurrentPalette();
    RECT client;
    GetClientRect(hwnd_, &client);
    const int band = Scaled(kArrowBand), a = Scaled(4), cx = client.right / 2;
    for (int direction : {-1, 1}) {
        int top = direction < 0 ? 1 : client.bottom - 1 - band;
        // An arrow is drawn greyed when the menu is already scrolled to that end.
        bool more = direction < 0 ? scroll_ > 0 : scroll_ < ScrollLimit();
        COLORREF color = more ? palette.text : palette.grayText;
        win::GdiObject brush(CreateSolidBrush(color));
        win::GdiObject pen(CreatePen(PS_SOLID, 1, color));
        win::Selection selectedBrush(dc, brush.Get());
        win::Selection selectedPen(dc, pen.Get());
        int cy = top + band / 2;
        // direction -1 points the triangle up in the top band, 1 points it down in the bottom
        // band.
        POINT arrow[] = {{cx - a, cy + direction * -a / 2}, {cx + a, cy + direction * -a / 2}, {cx, cy + direction * a / 2}};
        Polygon(dc, arrow, 3);
    }
}

// ---- Messages ------------------------------------------------------------------------------

LRESULT MenuWindow::Handle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // CreateWindowExW has not yet returned, so hwnd_ is taken from the first message to let
    // creation-time handling use it.
    if (msg == WM_NCCREATE) hwnd_ = hwnd;
    bool mouse = (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || msg == WM_MOUSELEAVE;
    // A hidden menu takes no input; it can still be printed.
    if (!open_ && (mouse || msg == WM_TIMER)) return 0;
    // Signed casts keep coordinates left of or above the window negative, as they arrive with
    // capture.
    POINT at = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    // When the host lets the right button choose, it acts like the left; otherwise it only raises
    // the window.
    bool rightChooses = host_.RightButton();
    switch (msg) {
    // Clicks never activate the menu, so focus stays in the host's window.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    // Painting covers the whole client area, so the background is not erased first.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        if (open_) Paint(dc);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_PRINTCLIENT: Paint(reinterpret_cast<HDC>(wp)); return 0;
    case WM_MOUSEMOVE:
        // Repeated moves at the same position are ignored so they do not restart the hover timer.
        if (at.x == lastMouse_.x && at.y == lastMouse_.y) return 0;
        lastMouse_ = at;
        OnMouseMove(at);
        return 0;
    case WM_MOUSELEAVE:
        // The highlight stays on an item whose sub-menu is open.
        tracking_ = false;
        lastMouse_ = {LONG_MIN, LONG_MIN};
        KillTimer(hwnd_, kScrollTimer);
        scrollDirection_ = 0;
        // The highlight is cleared only on the innermost open menu and when no press is in
        // progress, so a parent keeps the item whose sub-menu is open.
        if (host_.Current() == this && !pressed_) SetHot(-1);
        return 0;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: OnButtonDown(at); return 0;
    case WM_LBUTTONUP: OnButtonUp(at); return 0;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK:
        if (rightChooses) OnButtonDown(at);
        else SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return 0;
    case WM_RBUTTONUP:
        if (rightChooses) OnButtonUp(at);
        return 0;
    case WM_MOUSEWHEEL:
        // One notch forwards scrolls three items up, one notch back three items down.
        Scroll(MulDiv(-GET_WHEEL_DELTA_WPARAM(wp), 3 * itemHeight_, WHEEL_DELTA));
        return 0;
    case WM_TIMER:
        if (wp == kHoverTimer) OnHoverTimer();
        else if (wp == kScrollTimer) OnScrollTimer();
        return 0;
    case WM_CANCELMODE:
        pressed_ = false;
        if (GetCapture() == hwnd_) ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED:
        // Capture taken by another window ends the press, so the next release chooses nothing.
        if (reinterpret_cast<HWND>(lp) != hwnd_) pressed_ = false;
        return 0;
    case WM_DESTROY:
        // Properties go before the window does, so MenuOf stops finding this object.
        RemovePropW(hwnd_, kMenuProp);
        RemovePropW(hwnd_, kToolsProp);
        break;
    case WM_NCDESTROY:
        // The window is gone; a later EnsureWindow creates a new one.
        hwnd_ = nullptr;
        open_ = false;
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace palisade
