/*
 * Keeps one tool-tip window for each top-level window, stored as a property on that window and
 * created the first time a text is set. Each control gets a tool registered under its parent, with
 * the control's handle as identifier. A property on the control records that the tool exists, so a
 * later text updates the tool instead of adding a second one. When a disabled container keeps the
 * mouse from its controls, RelayHover adds a rectangle tool on the top-level window over the
 * control and relays the moves itself. RemoveToolTip undoes both tools and both marks.
 */
#include "app/ToolTips.h"

#include "app/Form.h"

#include <commctrl.h>

#include <vector>

namespace {

constexpr const wchar_t* ToolTipProperty = L"BastideToolTips";  // on the top-level window
constexpr const wchar_t* ToolProperty = L"BastideToolTip";      // on a control that has a tool
constexpr const wchar_t* HoverProperty = L"BastideHoverTip";    // ... and a tool of its container
// The tool-tip window returns at most this many characters of a text.
constexpr size_t TextLimit = 1024;

// Returns the tip stored on the control's top-level window. A stored handle whose window has gone
// counts as none: it is replaced when create is set, and gives null otherwise.
HWND ToolTipWindow(HWND control, bool create) {
    HWND root = GetAncestor(control, GA_ROOT);
    if (!root) return nullptr;
    auto tip = static_cast<HWND>(GetPropW(root, ToolTipProperty));
    if (tip && IsWindow(tip)) return tip;
    if (!create) return nullptr;
    // No prefix handling: a path may hold an "&".
    tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, root, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
    if (!tip) return nullptr;
    SendMessageW(tip, WM_SETFONT, reinterpret_cast<WPARAM>(Form::DefaultFont()), FALSE);
    // Long paths are broken over several lines rather than running off the screen.
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, Form::TwipsToPixels(9000));
    // Stored only once creation has succeeded, so a failed creation is tried again at the next
    // SetToolTipText.
    SetPropW(root, ToolTipProperty, tip);
    return tip;
}

TTTOOLINFOW ToolOf(HWND control) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // TTF_SUBCLASS lets the tool-tip window see the control's own mouse messages, so an enabled
    // control needs no relaying. TTF_IDISHWND makes uId the control handle, which ToolOf rebuilds
    // the same way for update, get and delete.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    return tool;
}

// The tool that stands for a control while its container is disabled.
TTTOOLINFOW HoverToolOf(HWND control) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = GetAncestor(control, GA_ROOT);
    // Keyed on the control's ID under the top-level window, so it stays distinct from the
    // subclassing tool. It has no TTF_SUBCLASS, so only relayed messages reach it, and RelayHover
    // sets its rectangle.
    tool.uId = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    return tool;
}

}  // namespace

void SetToolTipText(HWND control, const std::wstring& text) {
    HWND tip = ToolTipWindow(control, true);
    if (!tip) return;
    TTTOOLINFOW tool = ToolOf(control);
    // A longer text is cut to TextLimit - 1 characters so it fits what GetToolTipText reads back:
    // a path of 2000 characters keeps its first 1023.
    std::wstring copy = text.size() < TextLimit ? text : text.substr(0, TextLimit - 1);
    tool.lpszText = copy.data();
    // The mark is set only when TTM_ADDTOOLW succeeds, so a failed add is tried again with the
    // next text.
    if (GetPropW(control, ToolProperty)) {
        SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    } else if (SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) {
        SetPropW(control, ToolProperty, reinterpret_cast<HANDLE>(1));
    }
}

void RemoveToolTip(HWND control) {
    HWND tip = ToolTipWindow(control, false);
    // The hover tool goes first, its mark with it. When the tip window is already gone, only the
    // marks are cleared.
    if (GetPropW(control, HoverProperty)) {
        RemovePropW(control, HoverProperty);
        TTTOOLINFOW tool = HoverToolOf(control);
        if (tip) SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    if (!GetPropW(control, ToolProperty)) return;
    RemovePropW(control, ToolProperty);
    TTTOOLINFOW tool = ToolOf(control);
    if (tip) SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

std::wstring GetToolTipText(HWND control) {
    HWND tip = ToolTipWindow(control, false);
    if (!tip || !GetPropW(control, ToolProperty)) return L"";
    // One slot beyond TextLimit, and the last one is forced to NUL, so the result ends even when
    // the window fills the whole buffer.
    std::vector<wchar_t> buffer(TextLimit + 1, L'\0');
    TTTOOLINFOW tool = ToolOf(control);
    tool.lpszText = buffer.data();
    SendMessageW(tip, TTM_GETTEXTW, buffer.size(), reinterpret_cast<LPARAM>(&tool));
    buffer.back() = L'\0';
    return buffer.data();
}

void RelayHover(HWND window, HWND container, POINT point) {
    HWND tip = ToolTipWindow(window, false);
    if (!tip) return;
    POINT inside = point;
    MapWindowPoints(window, container, &inside, 1);
    // Disabled children are not skipped, so a control under the point is found whatever its state.
    HWND child = ChildWindowFromPointEx(container, inside, CWP_SKIPINVISIBLE);
    if (child && child != container && GetPropW(child, ToolProperty)) {
        // A tool of the window covers the control: the tool-tip window finds it when it
        // checks what lies under the mouse.
        TTTOOLINFOW tool = HoverToolOf(child);
        // The rectangle is read in screen coordinates and brought into window's client
        // coordinates, the ones the relayed point uses.
        GetWindowRect(child, &tool.rect);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&tool.rect), 2);
        // The hover tool takes its text from the control's own tool, so both tools show the same
        // text.
        std::wstring text = GetToolTipText(child);
        tool.lpszText = text.data();
        // An existing hover tool is moved and given the present text, since the row or its text
        // may have changed since the last move.
        if (GetPropW(child, HoverProperty)) {
            SendMessageW(tip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
            SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        } else if (SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) {
            SetPropW(child, HoverProperty, reinterpret_cast<HANDLE>(1));
        }
    }
    // Every move is relayed, even when no control with a tool lies under the mouse, so the tip
    // window also learns when the mouse is over none.
    MSG message{};
    message.hwnd = window;
    message.message = WM_MOUSEMOVE;
    message.lParam = MAKELPARAM(point.x, point.y);
    message.time = GetMessageTime();
    GetCursorPos(&message.pt);
    SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&message));
}
