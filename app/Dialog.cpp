/*
 * Builds modal dialogs on Form: CreateDialogForm makes a hidden popup centred over its owner,
 * AddControls and AddToolTip fill it, and Run enters Form's modal loop. HandleMessage turns Enter,
 * Escape, the close button and the command buttons into OnCmdClick, which consults OnOk,
 * CancelResult or OnButton and finishes through End.
 */
#include "app/Dialog.h"

#include <commctrl.h>

void FocusMemory::Remember(HWND window) {
    HWND focus = GetFocus();
    // Focus on the window itself, or outside it, leaves the control remembered earlier in place.
    if (focus && focus != window && IsChild(window, focus)) last_ = focus;
}

void FocusMemory::Restore(HWND window, HWND fallback) const {
    // The remembered control may since have been destroyed, hidden or disabled; then the fallback
    // takes the focus, and with neither the focus is left as it is.
    if (last_ && IsWindow(last_) && IsChild(window, last_) && IsWindowVisible(last_) && IsWindowEnabled(last_)) {
        SetFocus(last_);
    } else if (fallback && IsWindow(fallback)) {
        SetFocus(fallback);
    }
}

bool Dialog::CreateDialogForm(HWND owner, const std::wstring& caption, int widthTw, int heightTw) {
    if (!CreateForm(owner, caption, WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, 0, 0, widthTw,
                    heightTw)) {
        return false;
    }
    CenterOver(owner);
    return true;
}

std::vector<HWND> Dialog::AddControls(const std::vector<ControlEntry>& table) {
    std::vector<HWND> controls;
    controls.reserve(table.size());
    // One handle is pushed per entry, null when creation failed, so controls[i] matches table[i].
    for (const ControlEntry& entry : table) {
        HWND control = AddControl(entry.className, entry.text, entry.style, entry.leftTw, entry.topTw, entry.widthTw,
                                  entry.heightTw, entry.id, entry.exStyle);
        if (!entry.tip.empty()) AddToolTip(control, entry.tip);
        controls.push_back(control);
    }
    return controls;
}

void Dialog::AddToolTip(HWND control, const std::wstring& text) {
    // Made on the first tip and shared by the dialog's controls; TTF_IDISHWND makes uId the
    // control's handle, and TTF_SUBCLASS lets the tool tip watch the mouse itself.
    if (!tips_) {
        tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0,
                                0, 0, 0, hwnd_, nullptr, GetModuleHandleW(nullptr), nullptr);
        SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, 600);
    }
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

int Dialog::Run(HWND owner) {
    // A dialog whose window was never created ends at once with the cancel result.
    if (!hwnd_) return CancelResult();
    if (initialFocus_) SetFocus(initialFocus_);
    return ShowModal(owner);
}

void Dialog::OnCmdClick(int i) {
    if (i == 0) {
        if (OnOk()) End(Accepted);
    } else if (i == 1) {
        End(CancelResult());
    } else {
        OnButton(i);
    }
}

void Dialog::SetCommandButtons(int baseId, int count) {
    cmdBaseId_ = baseId;
    cmdCount_ = count;
}

void Dialog::End(int result) {
    if (IsModalRunning()) EndModal(result);
    else Close();
}

LRESULT Dialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (DecodeMessage(message, wParam, lParam, result)) return result;
    switch (message) {
        case WM_COMMAND: {
            int id = LOWORD(wParam);
            if (id == IDOK || id == IDCANCEL) {
                OnCmdClick(id == IDOK ? 0 : 1);
                return 0;
            }
            // Only ids cmdBaseId_ + 2 up to cmdBaseId_ + cmdCount_ - 1 match: with base 100 and
            // count 4, ids 102 and 103 give OnCmdClick(2) and OnCmdClick(3), and other
            // notifications from those buttons are swallowed.
            if (id >= cmdBaseId_ + 2 && id < cmdBaseId_ + cmdCount_) {
                if (HIWORD(wParam) == BN_CLICKED) OnCmdClick(id - cmdBaseId_);
                return 0;
            }
            break;
        }
        case WM_CLOSE:
            End(CancelResult());
            return 0;
        case WM_ACTIVATE:
            // A minimised activation (nonzero high word) restores nothing; returning 0 skips
            // DefWindowProc, which would otherwise put the focus on the dialog itself.
            if (LOWORD(wParam) == WA_INACTIVE) focus_.Remember(hwnd_);
            else if (!HIWORD(wParam)) focus_.Restore(hwnd_, initialFocus_);
            return 0;
        default:
            break;
    }
    return DefaultHandling(message, wParam, lParam);
}
