// Creation and layout of the main window's controls.
#include "app/Pictures.h"
#include "app/Settings.h"
#include "app/ToolTips.h"
#include "common/Guard.h"
#include "common/Handles.h"
#include "mainwindow/BstF1.h"
#include "mainwindow/Frame.h"
#include "mainwindow/Layout.h"
#include "mainwindow/LineMenu.h"
#include "mainwindow/LinesView.h"
#include "res/resource.h"

#include <commctrl.h>

#include <algorithm>

namespace {

using namespace layout;

// Each style below includes WS_VISIBLE unless noted, so the control shows as soon as it is
// created; AddChild adds WS_CHILD to every one of them.
constexpr DWORD Visible = WS_VISIBLE;
// WS_TABSTOP also makes AddChild subclass the button with ShowOnFocusProc, so it is scrolled into
// view when reached with the keyboard.
constexpr DWORD PushButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
// The icon is not given at creation: SetPicture sends it with BM_SETIMAGE once the button exists.
constexpr DWORD PictureButton = BS_PUSHBUTTON | BS_ICON | WS_TABSTOP | WS_VISIBLE;
// Check boxes are ticked by the window itself, so that a click on a locked row does nothing.
constexpr DWORD CheckBox = BS_CHECKBOX | WS_TABSTOP | WS_VISIBLE;
// SS_NOPREFIX shows an "&" as itself instead of underlining the next letter.
constexpr DWORD Label = SS_LEFT | SS_NOPREFIX | WS_VISIBLE;
// A path takes one line: shortened in its middle to fit, and cut at its end when its last
// name alone is wider than the label.
constexpr DWORD PathLabel = SS_LEFTNOWORDWRAP | SS_ENDELLIPSIS | SS_NOPREFIX | SS_NOTIFY | WS_VISIBLE;
// No WS_VISIBLE here: a picture stays hidden unless the caller adds Visible, as CreateRow does for
// the arrow. SS_NOTIFY lets the picture take the mouse.
constexpr DWORD Picture = SS_ICON | SS_CENTERIMAGE | SS_NOTIFY;
// ES_AUTOHSCROLL lets the text run on past the box's right edge instead of stopping there.
constexpr DWORD TextBox = ES_AUTOHSCROLL | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD GroupFrame = frame::GroupStyle | WS_CLIPCHILDREN | WS_VISIBLE;

// The same name is used to register the class and to create the windows in CreateModeTabs, so
// registration must come first.
constexpr const wchar_t* TabKeyClass = L"BastideTabKey";

// The keyboard shortcut of a tab. The tab strip has no window text of its own, so each
// tab's "&" letter is carried by a window without size that answers as a button: the
// dialog keyboard handling clicks it, and the window clicks the tab.
LRESULT CALLBACK TabKeyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // DLGC_BUTTON makes the dialog keyboard handling treat this window as a button, so its "&"
        // letter clicks it.
        case WM_GETDLGCODE:
            return DLGC_BUTTON;
        case BM_CLICK:
        // A click and a gain of focus are handled alike: both send the parent a BN_CLICKED for
        // this window's id, as a real button would.
        case WM_SETFOCUS:
            SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), BN_CLICKED),
                         reinterpret_cast<LPARAM>(window));
            return 0;
    }
    // Every other message gets the default handling.
    return DefWindowProcW(window, message, wParam, lParam);
}

// Only the procedure and the class name are filled in; the rest of the structure stays zero.
void RegisterTabKeyClass() {
    WNDCLASSEXW windowClass{};
    windowClass.lpfnWndProc = TabKeyProc;
    windowClass.lpszClassName = TabKeyClass;
    RegisterWindowClass(windowClass);
}

// One RowPitch per row plus a bottom margin; with MaxLineIndex 3 there are four rows, giving 4 *
// RowPitch + LinesBottom. The result follows MaxLineIndex, so it is taken again whenever that
// changes.
int LinesHeight() { return (MaxLineIndex + 1) * RowPitch + LinesBottom; }

}  // namespace

// Measures text in pixels, using the control's own font selected into the control's DC; returns 0
// when no DC is obtained. Callers convert the result with PixelsToTwips.
int TextWidth(HWND control, const std::wstring& text) {
    win::WindowDc dc(control);
    if (!dc.Get()) return 0;
    win::Selection font(dc.Get(), reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// Positions and sizes are given in twips and converted to pixels here; the id travels in the HMENU
// argument, as Windows expects for a child window.
HWND BstF1::AddChild(HWND parent, const wchar_t* className, const std::wstring& text, DWORD style, int leftTw,
                     int topTw, int widthTw, int heightTw, int id, DWORD exStyle) {
    HWND control = CreateWindowExW(exStyle, className, text.c_str(), style | WS_CHILD, TwipsToPixels(leftTw),
                                   TwipsToPixels(topTw), TwipsToPixels(widthTw), TwipsToPixels(heightTw), parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                   nullptr);
    // On failure the null handle is returned without setting the font or subclassing anything.
    if (!control) return control;
    // FALSE asks for no repaint; the control has not been drawn yet.
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(DefaultFont()), FALSE);
    // A control reached with the keyboard is scrolled into view on a small screen.
    if (style & WS_TABSTOP) SetWindowSubclass(control, ShowOnFocusProc, 0, reinterpret_cast<DWORD_PTR>(this));
    return control;
}

LRESULT CALLBACK BstF1::ShowOnFocusProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR data) {
    // Default handling runs first, so the control already has the focus when it is scrolled into
    // view.
    LRESULT result = DefSubclassProc(control, message, wParam, lParam);
    if (message == WM_SETFOCUS) {
        // An exception must not leave a window procedure called by Windows, so any exception from
        // ShowControl is caught and dropped.
        try {
            reinterpret_cast<BstF1*>(data)->ShowControl(control);
        } catch (...) {
        }
    }
    return result;
}

// Chooses the message by window class: buttons take BM_SETIMAGE, everything else is treated as a
// static taking STM_SETICON.
void BstF1::SetPicture(HWND control, HICON picture) {
    // Sixteen characters are enough to compare against "Button"; a longer class name is cut short
    // and simply does not match.
    wchar_t className[16] = {};
    GetClassNameW(control, className, 16);
    if (lstrcmpiW(className, WC_BUTTONW) == 0) {
        // The icon is sent only when it differs, so setting the same picture again sends nothing.
        if (reinterpret_cast<HICON>(SendMessageW(control, BM_GETIMAGE, IMAGE_ICON, 0)) != picture) {
            SendMessageW(control, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(picture));
        }
    } else if (reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0)) != picture) {
        SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(picture), 0);
    }
}

// The order of creation is the order of the Tab key: top bar, tabs, lines, comparison,
// program, options, scheduling, start and quit.
void BstF1::CreateControls() {
    // The three classes are registered before any window of them is created below.
    frame::RegisterClass();
    linesview::RegisterClass();
    RegisterTabKeyClass();
    CreateTopBar();
    CreateModeTabs();
    // WS_EX_CONTROLPARENT lets the Tab key move into the children of the lines view and of its
    // frame.
    linesView_ = AddChild(hwnd_, linesview::ClassName, L"", WS_CLIPCHILDREN | Visible, LinesLeft, LinesTop,
                          LinesWidth, LinesHeight(), ids::LinesView, WS_EX_CONTROLPARENT);
    cadre_[0] = AddChild(linesView_, frame::ClassName, L"", GroupFrame, 0, 0, LinesWidth, LinesHeight(), ids::Cadre,
                         WS_EX_CONTROLPARENT);
    // Emptied so that CreateRow(0) grows the list from nothing.
    rows_.clear();
    CreateRow(0);
    // Created with zero width at the top of the frame; ShowEmptyHint later sets its width to fit
    // its text and shows or hides it.
    hintLbl_ = AddChild(cadre_[0], WC_STATICW, L"", Label, ImgOkLeft, 0, 0, RowButtonTop, ids::HintLbl);
    CreateComparisonPanel();
    CreateProgramFrame();
    CreateBottomFrame();
}

void BstF1::CreateTopBar() {
    // The caption takes the width of its text at the screen's dpi, and the name follows
    // after a gap.
    const std::wstring caption = L"Configuration :";
    // Created first at a fixed width only so that it carries its font, which TextWidth then
    // measures.
    configLbl_[0] = AddChild(hwnd_, WC_STATICW, caption, SS_LEFTNOWORDWRAP | SS_NOPREFIX | Visible, ConfigLeft,
                             ConfigTop, 1230, 255, ids::ConfigLbl);
    // Caption width in twips plus 15 of slack; the name starts ConfigGap further on, at ConfigLeft
    // + captionWidth + ConfigGap.
    int captionWidth = PixelsToTwips(TextWidth(configLbl_[0], caption)) + 15;
    int nameLeft = ConfigLeft + captionWidth + ConfigGap;
    MoveControl(configLbl_[0], ConfigLeft, ConfigTop, captionWidth, 255);
    // The name label fills up to ConfigRight; std::max keeps its width at zero rather than
    // negative when the caption is very wide.
    configLbl_[1] = AddChild(hwnd_, WC_STATICW, L"", Label | SS_NOTIFY | SS_ENDELLIPSIS, nameLeft, ConfigTop,
                             std::max(0, ConfigRight - nameLeft), 255, ids::ConfigLbl + 1);
    // Replaces the default font that AddChild set.
    SendMessageW(configLbl_[1], WM_SETFONT, reinterpret_cast<WPARAM>(BoldFont()), FALSE);
    SetToolTipText(configLbl_[1], L"Nom de la configuration sélectionnée");

    // Created left to right, the order of the Tab key.
    int right = ClientWidth - 120;
    // Working leftwards from right, the buttons are spaced 60 twips apart: cmd_[2] ends at right,
    // cmd_[6] ends 60 before cmd_[2] starts, and so on, with the wide cmd_[7] leftmost.
    cmd_[7] = AddChild(hwnd_, WC_BUTTONW, L"Modif Tous", PushButton, right - 4 * BarButton - 240 - 1320, BarTop,
                       1320, BarButtonHeight, ids::Cmd + 7);
    cmd_[3] = AddChild(hwnd_, WC_BUTTONW, L"", PictureButton, right - 4 * BarButton - 180, BarTop, BarButton,
                       BarButtonHeight, ids::Cmd + 3);
    cmd_[5] = AddChild(hwnd_, WC_BUTTONW, L"", PictureButton, right - 3 * BarButton - 120, BarTop, BarButton,
                       BarButtonHeight, ids::Cmd + 5);
    cmd_[6] = AddChild(hwnd_, WC_BUTTONW, L"", PictureButton, right - 2 * BarButton - 60, BarTop, BarButton,
                       BarButtonHeight, ids::Cmd + 6);
    cmd_[2] = AddChild(hwnd_, WC_BUTTONW, L"", PictureButton, right - BarButton, BarTop, BarButton, BarButtonHeight,
                       ids::Cmd + 2);
    SetPicture(cmd_[2], LoadPicture(IDI_ABOUT, 16, 16));
    SetPicture(cmd_[3], LoadPicture(IDI_CONFIG, 16, 16));
    SetPicture(cmd_[5], LoadPicture(IDI_REFRESH, 16, 16));
    SetToolTipText(cmd_[2], L"A propos de Bastide");
    SetToolTipText(cmd_[3], L"Changer de configuration en cours");
    SetToolTipText(cmd_[5], L"Actualiser l'affichage");
    SetToolTipText(cmd_[7], L"Modifier toutes les destinations");
}

void BstF1::CreateModeTabs() {
    // Each key letter matches the "&" letter of its caption and is stored in the tab item's
    // lParam.
    static const wchar_t* captions[3] = {L"&Sauvegarde", L"&Restauration", L"&Comparaison"};
    static const wchar_t keys[3] = {L'S', L'R', L'C'};
    for (int k = 0; k < 3; ++k) {
        // Zero-sized windows whose only role is to carry the caption's "&" letter; the id
        // ids::TabKey + k tells the WM_COMMAND handler which tab to select.
        tabKeys_[k] = AddChild(hwnd_, TabKeyClass, captions[k], Visible, 0, 0, 0, 0, ids::TabKey + k);
    }
    // Taller than the lines by OngletExtra so the strip encloses the lines view; CutTabHole later
    // removes the covered part.
    onglet_ = AddChild(hwnd_, WC_TABCONTROLW, L"", WS_TABSTOP | WS_CLIPSIBLINGS | Visible, OngletLeft, OngletTop,
                       OngletWidth, LinesHeight() + OngletExtra, ids::Onglet);
    for (int k = 0; k < 3; ++k) {
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        // TCITEMW takes a non-const pointer; the caption strings are static, so the pointer stays
        // valid.
        item.pszText = const_cast<wchar_t*>(captions[k]);
        item.lParam = keys[k];
        SendMessageW(onglet_, TCM_INSERTITEMW, k, reinterpret_cast<LPARAM>(&item));
    }
    // A little more room around the captions than the default.
    SendMessageW(onglet_, TCM_SETPADDING, 0, MAKELPARAM(TwipsToPixels(150), TwipsToPixels(45)));
}

void BstF1::CreateRow(int i) {
    HWND parent = cadre_[0];
    // Rows stack at a fixed pitch inside cadre_[0]; row 2, for example, starts at 2 * RowPitch.
    int top = i * RowPitch;
    int labelTop = top + RowLabelTop;
    int buttonTop = top + RowButtonTop;
    // Every control's id is its base id plus the row index, so row 2's check box is ids::ChkS + 2.
    int offset = i;
    Row row;
    // Without Visible this picture stays hidden when the row is created.
    row.imgOk = AddChild(parent, WC_STATICW, L"", Picture, ImgOkLeft, labelTop, ImgOkWidth, RowLabelHeight,
                         ids::ImgOk + offset);
    SetPicture(row.imgOk, LoadPicture(IDI_RESULT_OK, 16, 16));
    // Numbered from one: row 2 shows "3.".
    row.lbl = AddChild(parent, WC_STATICW, std::to_wstring(i + 1) + L".", SS_RIGHT | Visible, LblLeft, labelTop,
                       LblWidth, RowLabelHeight, ids::Lbl + offset);
    row.chkS = AddChild(parent, WC_BUTTONW, L"", CheckBox, ChkSLeft, labelTop, ChkSWidth, RowLabelHeight,
                        ids::ChkS + offset);
    row.lblS = AddChild(parent, WC_STATICW, L"", PathLabel, LblSLeft, labelTop, PathWidth, RowLabelHeight,
                        ids::LblS + offset);
    row.cmdS = AddChild(parent, WC_BUTTONW, L"...", PushButton, CmdSLeft, buttonTop, RowButtonWidth,
                        RowButtonHeight, ids::CmdS + offset);
    row.img = AddChild(parent, WC_STATICW, L"", Picture | Visible, ImgLeft, labelTop, ImgWidth, RowLabelHeight,
                       ids::Img + offset);
    SetPicture(row.img, FlecheImg(0));
    row.lblD = AddChild(parent, WC_STATICW, L"", PathLabel, LblDLeft, labelTop, PathWidth, RowLabelHeight,
                        ids::LblD + offset);
    row.cmdD = AddChild(parent, WC_BUTTONW, L"...", PushButton, CmdDLeft, buttonTop, RowButtonWidth,
                        RowButtonHeight, ids::CmdD + offset);
    row.cmdEx = AddChild(parent, WC_BUTTONW, L"", PictureButton, CmdExLeft, buttonTop, RowButtonWidth,
                         RowButtonHeight, ids::CmdEx + offset);
    SetPicture(row.cmdEx, LoadPicture(IDI_EXCLUSIONS, 16, 16));
    SetToolTipText(row.cmdS, L"Choisir le répertoire source (clic droit : ou un fichier)");
    SetToolTipText(row.cmdD, L"Choisir le répertoire destination");
    SetToolTipText(row.cmdEx, L"Répertoires exclus de la sauvegarde");
    // The subclass id carries the row index to RightClickProc; DestroyRow removes it with the same
    // id.
    SetWindowSubclass(row.cmdS, RightClickProc, static_cast<UINT_PTR>(i), reinterpret_cast<DWORD_PTR>(this));
    // The row's buttons follow the current lock state from the moment they exist.
    for (HWND button : {row.cmdS, row.cmdD, row.cmdEx}) EnableWindow(button, !locked_);
    // Only grows the list; a row being rebuilt in place is overwritten.
    if (static_cast<int>(rows_.size()) <= i) rows_.resize(i + 1);
    rows_[i] = row;
    // Attached only after the row is stored in rows_.
    if (lineMenu_) lineMenu_->AttachRow(i);
}

void BstF1::DestroyRow(int i) {
    Row& row = rows_[i];
    // Detached first, while the row's windows still exist.
    if (lineMenu_) lineMenu_->DetachRow(i);
    RemoveWindowSubclass(row.cmdS, RightClickProc, static_cast<UINT_PTR>(i));
    for (HWND control : {row.imgOk, row.lbl, row.chkS, row.lblS, row.cmdS, row.img, row.lblD, row.cmdD, row.cmdEx}) {
        // Each tool tip is removed before its window is destroyed.
        RemoveToolTip(control);
        DestroyWindow(control);
    }
    // Leaves the slot holding empty handles; RebuildLines then shrinks the list.
    row = Row{};
}

// The right mouse button on a source button also lets a file be chosen.
LRESULT CALLBACK BstF1::RightClickProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                       DWORD_PTR data) {
    if (message == WM_RBUTTONUP) {
        RECT client{};
        GetClientRect(control, &client);
        // Mouse coordinates are client-relative and go through short to keep their sign, so a
        // release left of or above the button gives negative values that PtInRect rejects.
        POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        auto* window = reinterpret_cast<BstF1*>(data);
        // Acts only when the button is released over the button itself and both the button and its
        // frame are enabled.
        if (PtInRect(&client, point) && IsWindowEnabled(control) && IsWindowEnabled(GetParent(control))) {
            guard::Call<void>("BstF1::RightClickProc", [&] { window->CmdSClick(static_cast<int>(id), 2); });
        }
        // The right-button release never reaches the default handling, whether or not it acted.
        return 0;
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

void BstF1::CreateComparisonPanel() {
    int width = LinesWidth;
    int height = LinesHeight();
    // Same place and size as cadre_[0] inside the lines view but without WS_VISIBLE, so the
    // comparison panel starts hidden.
    cadre_[3] = AddChild(linesView_, frame::ClassName, L"", frame::GroupStyle | WS_CLIPCHILDREN, 0, 0, width, height,
                         ids::Cadre + 3, WS_EX_CONTROLPARENT);
    // Leaves 120 twips at the left, between list and button, and after the button: the list ends
    // 120 before the button starts, and the button ends 120 before the panel's edge.
    int listWidth = width - 240 - CompareButtonWidth - 120;
    cmd_[4] = AddChild(cadre_[3], WC_BUTTONW, L"Comparaison Source -> Destination", PushButton,
                       width - 120 - CompareButtonWidth, TxtCpTop, CompareButtonWidth, 420, ids::Cmd + 4);
    txtCp_ = AddChild(cadre_[3], WC_LISTBOXW, L"",
                      LBS_NOINTEGRALHEIGHT | LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | Visible, 120,
                      TxtCpTop, listWidth, height - TxtCpShorter, ids::TxtCp, WS_EX_CLIENTEDGE);
    // Placed LblCompBelow under the list's bottom edge, which sits TxtCpShorter above the panel's
    // bottom.
    lblComp_ = AddChild(cadre_[3], WC_STATICW, L"Aucune comparaison effectuée.", Label, 120,
                        height - TxtCpShorter + LblCompBelow, listWidth, 255, ids::LblComp);
}

void BstF1::CreateProgramFrame() {
    cadre_[1] = AddChild(hwnd_, frame::ClassName, L"Programme à exécuter après la sauvegarde", GroupFrame, FrameLeft,
                         0, FrameWidth, ProgramHeight, ids::Cadre + 1, WS_EX_CONTROLPARENT);
    HWND parent = cadre_[1];
    chkProg_ = AddChild(parent, WC_BUTTONW, L"&Programme :", CheckBox, 180, 315, 1500, 300, ids::ChkProg);
    // Read-only, so the program's path cannot be typed in.
    progToRunTxt_ = AddChild(parent, WC_EDITW, L"", TextBox | ES_READONLY, 1740, 300, 7440, 330, ids::ProgToRunTxt,
                             WS_EX_CLIENTEDGE);
    cmdP_ = AddChild(parent, WC_BUTTONW, L"...", PushButton, 9240, 285, 480, 360, ids::CmdP);
    cmdPOff_ = AddChild(parent, WC_BUTTONW, L"", PictureButton, 9780, 285, 480, 360, ids::CmdPOff);
    SetPicture(cmdPOff_, LoadPicture(IDI_RESULT_ERROR, 16, 16));
    prmLabel_ = AddChild(parent, WC_STATICW, L"Paramètres :", Label, 435, 765, 1260, 255, ids::PrmLabel);
    prmToRunTxt_ = AddChild(parent, WC_EDITW, L"", TextBox, 1740, 720, 7440, 330, ids::PrmToRunTxt, WS_EX_CLIENTEDGE);
    SetToolTipText(cmdP_, L"Choisir le programme");
    SetToolTipText(cmdPOff_, L"Supprimer le programme");
}

void BstF1::CreateBottomFrame() {
    // Built without frame::GroupStyle, unlike the other frames.
    cadre_[2] = AddChild(hwnd_, frame::ClassName, L"", WS_CLIPCHILDREN | Visible, FrameLeft, 0, FrameWidth,
                         BottomHeight, ids::Cadre + 2, WS_EX_CONTROLPARENT);
    HWND parent = cadre_[2];
    // Two equal groups with 180 twips between them; a FrameWidth of 10000 gives half = 4910 and
    // puts the second group at 5090.
    int half = (FrameWidth - 180) / 2;

    optionsGroup_ = AddChild(parent, frame::ClassName, L"Options de copie", GroupFrame, 0, 60, half, 1500,
                             ids::OptionsGroup, WS_EX_CONTROLPARENT);
    // Inset 180 twips on each side of the group, hence half - 360.
    opt_[0] = AddChild(optionsGroup_, WC_BUTTONW, L"&Ecrasement sans confirmation", CheckBox, 180, 330, half - 360,
                       300, ids::Opt);
    opt_[1] = AddChild(optionsGroup_, WC_BUTTONW, L"Seulement les fichiers &Modifiés", CheckBox, 180, 720,
                       half - 360, 300, ids::Opt + 1);

    cadrePla_ = AddChild(parent, frame::ClassName, L"Planifier la sauvegarde", GroupFrame, half + 180, 60, half, 1500,
                         ids::CadrePla, WS_EX_CONTROLPARENT);
    opt_[2] = AddChild(cadrePla_, WC_BUTTONW, L"Sauvegarde &Automatique :", CheckBox, 180, 330, 2500, 300, ids::Opt + 2);
    // Beside the box on the first line of the group, hence next with the Tab key.
    cmd_[8] = AddChild(cadrePla_, WC_BUTTONW, L"Planificateur de tâches", PushButton, half - 180 - 2160, 285, 2160,
                       390, ids::Cmd + 8);
    lblH_ = AddChild(cadrePla_, WC_STATICW, L"Heure de Sauvegarde :", Label, 195, 765, 2100, 255, ids::LblH);
    autoHr_ = AddChild(cadrePla_, WC_EDITW, L"00:00", TextBox | ES_CENTER, 2340, 720, 660, 330, ids::AutoHr,
                       WS_EX_CLIENTEDGE);
    // Five characters, the length of the "00:00" shown at start.
    SendMessageW(autoHr_, EM_LIMITTEXT, 5, 0);
    SetWindowSubclass(autoHr_, AutoHrProc, 0, reinterpret_cast<DWORD_PTR>(this));
    // Built hidden, with WS_VISIBLE taken off the label style.
    nextRunLbl_ = AddChild(cadrePla_, WC_STATICW, L"", Label & ~WS_VISIBLE, 195, 1155, half - 375, 255, ids::NextRunLbl);
    SetToolTipText(cmd_[8], L"Planificateur de Tâches Windows");

    // Created with no text; it is given the bold font, replacing the default set by AddChild.
    cmd_[1] = AddChild(parent, WC_BUTTONW, L"", PushButton, FrameWidth - 3540, 1680, 3540, 600, ids::Cmd + 1);
    SendMessageW(cmd_[1], WM_SETFONT, reinterpret_cast<WPARAM>(BoldFont()), FALSE);

    // These four arrays run in parallel, one entry per status line, indexed by k.
    static const int pictureIds[3] = {IDI_RESULT_OK, IDI_RESULT_ERROR, IDI_RESULT_COUNT};
    HWND* images[3] = {&okImg_, &errImg_, &nbErrImg_};
    static const int imageIds[3] = {ids::OkImg, ids::ErrImg, ids::NbErrImg};
    static const wchar_t* captions[3] = {L"Dernière sauvegarde :", L"Dernière sauvegarde :", L"Erreur"};
    for (int k = 0; k < 3; ++k) {
        int top = 1740 + k * 330;
        *images[k] = AddChild(parent, WC_STATICW, L"", Picture, 120, top, 240, 240, imageIds[k]);
        SetPicture(*images[k], LoadPicture(pictureIds[k], 16, 16));
        // The first two take the mouse, for their tool tips.
        lastSaveLbl_[k] = AddChild(parent, WC_STATICW, captions[k], Label | (k < 2 ? SS_NOTIFY : 0), 450, top,
                                   k == 2 ? 1800 : 6300, 255, ids::LastSaveLbl + k);
    }
    // Lacks WS_VISIBLE, so this button starts hidden.
    cmd_[9] = AddChild(parent, WC_BUTTONW, L"Voir les erreurs", BS_PUSHBUTTON | WS_TABSTOP, 2310, 2340, 1800, 360,
                       ids::Cmd + 9);
    cmd_[0] = AddChild(parent, WC_BUTTONW, L"Quitter", PushButton, FrameWidth - 1500, 2400, 1500, 390, ids::Cmd);
    SetToolTipText(cmd_[0], L"Sortie du programme");
}

void BstF1::RebuildLines(int newMaxIndex) {
    // A negative index keeps the current count and only creates the rows still missing.
    if (newMaxIndex > -1) {
        // At most twelve lines: a larger count would build rows past the window's end.
        if (newMaxIndex > MaxLines - 1) newMaxIndex = MaxLines - 1;
        // Every row except the first is destroyed, last first; row 0 is kept.
        for (int i = RowCount() - 1; i >= 1; --i) DestroyRow(i);
        rows_.resize(1);
        MaxLineIndex = static_cast<short>(newMaxIndex);
        // Stored as a count, one more than the highest index: an index of 4 writes "5".
        WriteSetting(PositionSection, L"RepertMax", std::to_wstring(newMaxIndex + 1));
        // Called only after MaxLineIndex has its new value.
        SizeLineArrays();
    }
    // Creates rows from the first missing index up to MaxLineIndex, so with -1 nothing is added
    // when every row already exists.
    for (int i = RowCount(); i <= MaxLineIndex; ++i) CreateRow(i);
    LayOut();
}

// Fits the window into the work area nearest to it.
void BstF1::LayOut() { FitIntoWorkArea(NearestWorkArea()); }

// The tab strip comes before the lines in the Tab order, hence above them; the part of
// it that the lines cover is cut away, so the lines show and take the mouse.
void BstF1::CutTabHole() {
    // Both rectangles are in screen coordinates; subtracting the tab strip's corner turns them
    // into the tab-relative coordinates a window region uses.
    RECT tabs{}, lines{};
    GetWindowRect(onglet_, &tabs);
    GetWindowRect(linesView_, &lines);
    win::GdiObject whole(CreateRectRgn(0, 0, tabs.right - tabs.left, tabs.bottom - tabs.top));
    win::GdiObject hole(CreateRectRgn(lines.left - tabs.left, lines.top - tabs.top, lines.right - tabs.left,
                                      lines.bottom - tabs.top));
    HRGN region = static_cast<HRGN>(whole.Get());
    // RGN_DIFF subtracts the hole from the whole, in place.
    CombineRgn(region, region, static_cast<HRGN>(hole.Get()), RGN_DIFF);
    // Once set, the region belongs to the window.
    if (SetWindowRgn(onglet_, region, TRUE)) whole.Release();
}
