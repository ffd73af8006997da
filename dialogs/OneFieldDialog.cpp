/*
 * Builds the shared one-field dialog: a label and a text box across the full inner width, then OK,
 * Annuler and Effacer right-aligned on one row. CreateOneField sizes everything in twips from the
 * real client width, keeps the handles returned by AddControls, preselects the text and registers
 * the button range with the base class. OnButton then serves the clear button by emptying the box.
 */
#include "dialogs/OneFieldDialog.h"

std::wstring EditBuffer;

namespace {

// Geometry in twips. The box is wide enough for a usual path to show whole.
constexpr int FormWidth = 7200;
constexpr int FormHeight = 2040;
constexpr int Margin = 180;
constexpr int LabelTop = 150;
constexpr int LabelHeight = 255;
constexpr int TxtTop = 450;
constexpr int TxtHeight = 315;
constexpr int ButtonTop = 1020;
constexpr int ButtonWidth = 1215;
constexpr int ButtonHeight = 375;
constexpr int ButtonGap = 120;

constexpr int IdTxt = 101;
// Cmd(2), the dialog's own button after OK and Cancel.
constexpr int IdCmd = 100;
// The third id of the three-id range starting at IdCmd that SetCommandButtons receives below.
constexpr int IdClear = IdCmd + 2;

}  // namespace

bool OneFieldDialog::CreateOneField(HWND owner, const std::wstring& caption, const std::wstring& label,
                                    const std::wstring& clearTip, const std::wstring& text) {
    if (!CreateDialogForm(owner, caption, FormWidth, FormHeight)) return false;
    RECT client{};
    GetClientRect(hwnd_, &client);
    // The client area is narrower than FormWidth because of the frame. For example, a 7080-twip
    // client gives inner = 7080 - 360 = 6720, clearLeft = 180 + 6720 - 1215 = 5685, cancelLeft =
    // 5685 - 120 - 1215 = 4350 and okLeft = 3015.
    const int inner = PixelsToTwips(client.right) - 2 * Margin;
    const int clearLeft = Margin + inner - ButtonWidth;
    const int cancelLeft = clearLeft - ButtonGap - ButtonWidth;
    const int okLeft = cancelLeft - ButtonGap - ButtonWidth;
    auto controls = AddControls({
        {L"STATIC", label, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, Margin, LabelTop, inner, LabelHeight, -1},
        {L"EDIT", text, WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, Margin, TxtTop, inner, TxtHeight, IdTxt,
         WS_EX_CLIENTEDGE},
        {L"BUTTON", L"OK", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, okLeft, ButtonTop, ButtonWidth,
         ButtonHeight, IDOK},
        {L"BUTTON", L"Annuler", WS_VISIBLE | WS_TABSTOP, cancelLeft, ButtonTop, ButtonWidth, ButtonHeight, IDCANCEL},
        {L"BUTTON", L"&Effacer", WS_VISIBLE | WS_TABSTOP, clearLeft, ButtonTop, ButtonWidth, ButtonHeight, IdClear, 0,
         clearTip},
    });
    label_ = controls[0];
    txt_ = controls[1];
    // AddControls returns the handles in the order of its list, so entries 2 to 4 are OK, Annuler
    // and Effacer.
    for (int i = 0; i < 3; ++i) cmd_[i] = controls[2 + i];
    // Selecting the whole text lets the first keystroke replace it.
    SendMessageW(txt_, EM_SETSEL, 0, -1);
    initialFocus_ = txt_;
    SetCommandButtons(IdCmd, 3);
    return true;
}

// The index is not checked, so any button routed here empties the box; the focus goes back so the
// user can type at once.
void OneFieldDialog::OnButton(int i) {
    SetWindowTextW(txt_, L"");
    SetFocus(txt_);
}
