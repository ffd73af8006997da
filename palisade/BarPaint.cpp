/*
 * Paints a tool bar control in one pass: it fills the client area with the control's back colour,
 * draws each placed bar's background and grip, then draws each placed tool over them. Painter
 * keeps the device context, the control, the hot, pressed and dropped tools, the metrics and the
 * themes for one painting. Each part falls back on its own to classic drawing with DrawEdge when
 * its theme is null. PaintBars selects the font and transparent text mode only around the tools,
 * and restores both afterwards.
 */
#include "palisade/BarPaint.h"

#include "palisade/Control.h"
#include "palisade/MenuWindow.h"

#include <uxtheme.h>
#include <vsstyle.h>

#include <algorithm>

namespace palisade {

namespace {

// Codes compared with ToolDefinition::type; any other type is drawn as a plain button.
constexpr long kStateButton = 1, kDropDown = 2, kDropDownState = 3, kComboBox = 4, kEdit = 5, kLabel = 6,
               kSeparator = 8;
// Codes for captionAlignment; any other value puts the caption to the right of the image.
constexpr long kTopOfImage = 0, kBottomOfImage = 1, kLeftOfImage = 2;

// OleTranslateColor turns an OLE_COLOR, system colour entries included, into RGB; if that fails,
// the system colour with index fallback is used.
COLORREF Translate(OLE_COLOR c, int fallback) {
    COLORREF r = 0;
    return SUCCEEDED(OleTranslateColor(c, nullptr, &r)) ? r : GetSysColor(fallback);
}

// Averages each channel with integer division, so (192,192,192) and (255,255,255) give
// (223,223,223); this is the lighter fill of a checked classic button.
COLORREF Blend(COLORREF a, COLORREF b) {
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

// An opaque ExtTextOutW with no text fills the rectangle without a brush; it leaves color as the
// device context's background colour.
void Fill(HDC dc, const RECT& r, COLORREF color) {
    SetBkColor(dc, color);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// The themes of a window, open while one painting lasts; all null in the classic look.
class Themes {
public:
    // Opens themes only when visual styles are on for the system and for this program;
    // OpenThemeData may still return null for one class, and only that part then falls back to the
    // classic look.
    explicit Themes(HWND window) {
        if (!IsThemeActive() || !IsAppThemed()) return;
        toolbar = OpenThemeData(window, L"TOOLBAR");
        rebar = OpenThemeData(window, L"REBAR");
        menu = OpenThemeData(window, L"MENU");
    }
    // Closes only the handles that were actually opened.
    ~Themes() {
        for (HTHEME t : {toolbar, rebar, menu})
            if (t) CloseThemeData(t);
    }
    // Not copyable, because a copy would close the same handles a second time.
    Themes(const Themes&) = delete;
    Themes& operator=(const Themes&) = delete;
    HTHEME toolbar = nullptr, rebar = nullptr, menu = nullptr;
};

class Painter {
public:
    // Members are initialised in declaration order, so themes_ is opened before metrics_ is built,
    // and both last exactly as long as this painting.
    Painter(HDC dc, const Control& control, const BarPaintState& state, HWND window, int dpi)
        : dc_(dc), control_(control), state_(state), themes_(window), metrics_(control, dpi) {}

    void Bar(const PlacedBar& placed);
    void ToolOf(const PlacedTool& placed);
    HFONT Font() const { return metrics_.Font(); }

private:
    // Every design size in pixels below goes through metrics_ for the window's dpi.
    LONG S(LONG pixels) const { return metrics_.Scaled(pixels); }
    void Separator(const PlacedTool& placed);
    void Box(const PlacedTool& placed);
    void ButtonFrame(const PlacedTool& placed, bool enabled, bool hot, bool pressed, bool checked);
    void MenuBarItemFrame(const PlacedTool& placed, bool enabled, bool hot, bool pressed, COLORREF* text);
    void Caption(const std::wstring& caption, RECT r, UINT format, bool enabled, COLORREF color);
    void Arrow(RECT r, COLORREF color);

    HDC dc_;
    const Control& control_;
    const BarPaintState& state_;
    Themes themes_;
    BarMetrics metrics_;
};

// A menu bar (style 1) gets the menu theme's bar background. In the classic look a bar gets a
// raised edge. A themed bar that is not a menu bar gets nothing, so the back fill shows. With
// S(n)=n, a horizontal bar with left 0, top 0, bottom 26 has its grip at {2,3,6,23}, a strip four
// pixels wide.
void Painter::Bar(const PlacedBar& placed) {
    if (placed.dock == kFloating) return;  // the window's frame stands for it
    RECT r = placed.rect;
    const bool horizontal = placed.dock == kDockTop || placed.dock == kDockBottom;
    const bool menuBar = placed.bar->State().style == 1;
    if (menuBar && themes_.menu) DrawThemeBackground(themes_.menu, dc_, MENU_BARBACKGROUND, MB_ACTIVE, &r, nullptr);
    else if (!themes_.rebar) DrawEdge(dc_, &r, BDR_RAISEDINNER, BF_RECT);
    if (!placed.bar->State().displayGrabHandles) return;
    RECT grip = horizontal ? RECT{r.left + S(2), r.top + S(3), r.left + S(6), r.bottom - S(3)}
                           : RECT{r.left + S(3), r.top + S(2), r.right - S(3), r.top + S(6)};
    if (themes_.rebar) DrawThemeBackground(themes_.rebar, dc_, horizontal ? RP_GRIPPER : RP_GRIPPERVERT, 0, &grip, nullptr);
    else DrawEdge(dc_, &grip, BDR_RAISEDINNER, BF_RECT);
}

// The classic separator is an etched line two pixels wide, centred on the tool. For example, left
// 10 and right 18 give mid 13 and a line from 13 to 15.
void Painter::Separator(const PlacedTool& placed) {
    RECT r = placed.rect;
    if (themes_.toolbar) {
        DrawThemeBackground(themes_.toolbar, dc_, placed.face.horizontal ? TP_SEPARATOR : TP_SEPARATORVERT, TS_NORMAL,
                            &r, nullptr);
        return;
    }
    if (placed.face.horizontal) {
        LONG mid = (r.left + r.right) / 2 - 1;
        RECT line = {mid, r.top + S(1), mid + 2, r.bottom - S(1)};
        DrawEdge(dc_, &line, EDGE_ETCHED, BF_LEFT);
    } else {
        LONG mid = (r.top + r.bottom) / 2 - 1;
        RECT line = {r.left + S(1), mid, r.right - S(1), mid + 2};
        DrawEdge(dc_, &line, EDGE_ETCHED, BF_TOP);
    }
}

// An edit or combo-box tool: a sunken white box with its text, and an arrow for a combo box.
void Painter::Box(const PlacedTool& placed) {
    const ToolDefinition& def = placed.tool->Def();
    RECT r = placed.rect;
    FillRect(dc_, &r, GetSysColorBrush(def.enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    DrawEdge(dc_, &r, EDGE_SUNKEN, BF_RECT);
    RECT inner = r;
    InflateRect(&inner, -S(2), -S(2));
    Bstr text;
    if (def.type == kEdit && def.edit) {
        def.edit->get_Text(text.Put());
        Bstr mask;
        def.edit->get_PasswordChar(mask.Put());
        // The mask's first character replaces each character, so a five-character text with mask
        // '*' is shown as "*****".
        if (mask.Length() > 0) text = Bstr(std::wstring(text.Length(), mask.View()[0]).c_str());
    } else if (def.type == kComboBox && def.comboBox) {
        def.comboBox->get_Text(text.Put());
    }
    // The combo arrow is drawn from the type alone, even when no combo object is attached; its
    // width is that of the system scroll bar, and the text area ends to its left.
    if (def.type == kComboBox) {
        RECT button = {inner.right - GetSystemMetrics(SM_CXVSCROLL), inner.top, inner.right, inner.bottom};
        DrawFrameControl(dc_, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (def.enabled ? 0 : DFCS_INACTIVE));
        inner.right = button.left;
    }
    inner.left += S(2);
    SetTextColor(dc_, GetSysColor(def.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    if (text.Length() > 0)
        DrawTextW(dc_, text.Get(), static_cast<int>(text.Length()), &inner,
                  DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// Themed: pressed takes precedence over checked, and checked over hot. The normal state draws
// nothing, so an idle button shows the bar behind it. Classic: a checked button that is neither
// hot nor pressed gets the blended fill; pressed or checked is sunken, and hot alone is raised.
void Painter::ButtonFrame(const PlacedTool& placed, bool enabled, bool hot, bool pressed, bool checked) {
    RECT r = placed.rect;
    if (themes_.toolbar) {
        int part = placed.tool->Def().type == kDropDown || placed.tool->Def().type == kDropDownState ? TP_DROPDOWNBUTTON
                                                                                                      : TP_BUTTON;
        int s = !enabled ? TS_DISABLED
                : pressed ? TS_PRESSED
                : checked ? (hot ? TS_HOTCHECKED : TS_CHECKED)
                : hot     ? TS_HOT
                          : TS_NORMAL;
        if (s != TS_NORMAL) DrawThemeBackground(themes_.toolbar, dc_, part, s, &r, nullptr);
        return;
    }
    if (checked && !pressed && !hot) Fill(dc_, r, Blend(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNHIGHLIGHT)));
    if (pressed || checked) DrawEdge(dc_, &r, BDR_SUNKENOUTER, BF_RECT);
    else if (hot) DrawEdge(dc_, &r, BDR_RAISEDINNER, BF_RECT);
}

// A menu bar's item: the highlight of the flat menus, or raised under the mouse and
// sunken while its menu is open in the older look.
void Painter::MenuBarItemFrame(const PlacedTool& placed, bool enabled, bool hot, bool pressed, COLORREF* text) {
    RECT r = placed.rect;
    if (themes_.menu) {
        int s = !enabled ? MBI_DISABLED : pressed ? MBI_PUSHED : hot ? MBI_HOT : MBI_NORMAL;
        DrawThemeBackground(themes_.menu, dc_, MENU_BARITEM, s, &r, nullptr);
        return;
    }
    // With the system's flat menus on, a hot or open item is filled with the highlight colour and
    // its text colour changes through text.
    BOOL flat = FALSE;
    SystemParametersInfoW(SPI_GETFLATMENU, 0, &flat, 0);
    if (flat && (hot || pressed) && enabled) {
        Fill(dc_, r, GetSysColor(COLOR_MENUHILIGHT));
        *text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else if (pressed) {
        DrawEdge(dc_, &r, BDR_SUNKENOUTER, BF_RECT);
    } else if (hot && enabled) {
        DrawEdge(dc_, &r, BDR_RAISEDINNER, BF_RECT);
    }
}

// When enabled, the caption uses color. When disabled, it is grey under the toolbar theme; in the
// classic look it is engraved, with a highlight copy one pixel down and right drawn first and the
// shadow copy drawn over it.
void Painter::Caption(const std::wstring& caption, RECT r, UINT format, bool enabled, COLORREF color) {
    format |= DT_SINGLELINE | DT_VCENTER;
    int n = static_cast<int>(caption.size());
    if (enabled) {
        SetTextColor(dc_, color);
        DrawTextW(dc_, caption.c_str(), n, &r, format);
    } else if (themes_.toolbar) {
        SetTextColor(dc_, GetSysColor(COLOR_GRAYTEXT));
        DrawTextW(dc_, caption.c_str(), n, &r, format);
    } else {
        // Engraved, as the classic look shows a disabled caption.
        RECT light = r;
        OffsetRect(&light, 1, 1);
        SetTextColor(dc_, GetSysColor(COLOR_3DHILIGHT));
        DrawTextW(dc_, caption.c_str(), n, &light, format);
        SetTextColor(dc_, GetSysColor(COLOR_3DSHADOW));
        DrawTextW(dc_, caption.c_str(), n, &r, format);
    }
}

// Draws a downward triangle centred in r. With a = 3 it is 7 pixels wide, running from cy-1 to
// cy+2. The brush and pen are deselected before they are deleted, because GDI objects cannot be
// deleted while selected.
void Painter::Arrow(RECT r, COLORREF color) {
    LONG cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, a = S(3);
    POINT points[] = {{cx - a, cy - a / 2}, {cx + a + 1, cy - a / 2}, {cx, cy + a / 2 + 1}};
    HBRUSH brush = CreateSolidBrush(color);
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ oldBrush = SelectObject(dc_, brush), oldPen = SelectObject(dc_, pen);
    Polygon(dc_, points, 3);
    SelectObject(dc_, oldBrush);
    SelectObject(dc_, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

// Separators and boxes take their own paths and ignore hot and pressed. A tool counts as pressed
// when its menu is dropped, or when the mouse was pressed on it and is still over it. A label is
// never hot and has no frame.
void Painter::ToolOf(const PlacedTool& placed) {
    Tool& tool = *placed.tool;
    const ToolDefinition& def = tool.Def();
    if (def.type == kSeparator) return Separator(placed);
    if (def.type == kComboBox || def.type == kEdit) return Box(placed);
    const ControlProperties& props = control_.Properties();
    const bool enabled = def.enabled && props.enabled;
    const bool checked = def.state == 1 && (def.type == kStateButton || def.type == kDropDownState);
    const bool dropped = state_.dropped == &tool;
    const bool pressed = dropped || (state_.pressed == &tool && state_.hot == &tool);
    const bool hot = state_.hot == &tool && def.type != kLabel;
    // The tool's own fore colour is used only when its source is 1; otherwise the control's colour
    // applies.
    COLORREF text = Translate(tool.Look().foreColorSource == 1 ? tool.Look().foreColor : props.foreColor,
                              COLOR_BTNTEXT);
    if (placed.face.menuBar) MenuBarItemFrame(placed, enabled, hot, pressed, &text);
    else if (def.type != kLabel) ButtonFrame(placed, enabled, hot, pressed, checked);

    RECT r = placed.rect;
    // In the classic look the content of a sunken button moves one pixel down and right, in line
    // with its sunken edge.
    if (!themes_.toolbar && !placed.face.menuBar && (pressed || checked)) OffsetRect(&r, 1, 1);
    // The drop-down arrow takes a strip of kArrowLength on the right, and the image and caption
    // are laid out in what remains.
    if (def.type == kDropDown || def.type == kDropDownState) {
        RECT arrow = {r.right - S(kArrowLength), r.top, r.right, r.bottom};
        Arrow(arrow, enabled ? text : GetSysColor(COLOR_GRAYTEXT));
        r.right = arrow.left;
    }
    const LONG p = metrics_.Picture();
    const std::wstring& caption = tool.Look().name;
    RECT textRect = r;
    if (placed.face.image) {
        // The image is centred unless a caption is shown, which pushes it to the opposite side.
        // For a caption on top with r.bottom 40, p 16 and S(3)=3, y = 21 and the text rectangle
        // ends at 21.
        LONG x = (r.left + r.right - p) / 2, y = (r.top + r.bottom - p) / 2;
        if (placed.face.text) {
            switch (placed.face.captionAlignment) {
            case kTopOfImage:
                y = r.bottom - S(3) - p;
                textRect.bottom = y;
                break;
            case kBottomOfImage:
                y = r.top + S(3);
                textRect.top = y + p;
                break;
            case kLeftOfImage:
                x = r.right - S(3) - p;
                textRect.right = x - S(2);
                break;
            default:  // right of the image
                x = r.left + S(3);
                textRect.left = x + p + S(2);
                break;
            }
        }
        RECT cell = {x, y, x + p, y + p};
        IPictureDisp* picture = def.picture.Get();
        // Without active colours a picture stays grey until the mouse comes over it.
        bool grey = enabled && !props.activeColors && !hot && !pressed && !checked;
        // The pressed picture is used only when the tool is checked and enabled. A disabled tool
        // uses its disabled picture, or the pressed-disabled one when checked; without either, its
        // normal picture is drawn grey.
        if (checked && enabled && def.pictureDown) picture = def.pictureDown.Get();
        if (!enabled) {
            if (checked && def.pictureDownDisabled) picture = def.pictureDownDisabled.Get();
            else if (def.pictureDisabled) picture = def.pictureDisabled.Get();
            else grey = true;
        }
        DrawPicture(dc_, picture, def.useMaskColor, grey, cell, CLR_INVALID);
    }
    if (placed.face.text) Caption(caption, textRect, DT_CENTER, enabled, text);
}

} // namespace

// Bars are painted before tools, so a tool's frame lies on top of its bar's background.
void PaintBars(HDC dc, const Control& control, const BarLayout& layout, const RECT& client,
               const BarPaintState& state, HWND window, int dpi) {
    COLORREF back = Translate(control.Properties().backColor, COLOR_BTNFACE);
    Fill(dc, client, back);
    Painter painter(dc, control, state, window, dpi);
    for (const PlacedBar& placed : layout.bars) painter.Bar(placed);
    // The font is selected only for the tools, since the bars draw no text.
    HGDIOBJ oldFont = SelectObject(dc, painter.Font());
    int oldMode = SetBkMode(dc, TRANSPARENT);
    for (const PlacedTool& placed : layout.tools) painter.ToolOf(placed);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

} // namespace palisade
