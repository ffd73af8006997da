#include "engine/FrmConfirm.h"

#include "app/Events.h"

#include "common/Handles.h"

#include <algorithm>

namespace {
constexpr int CmdBaseId = 100;
const wchar_t* const Captions[frmConfirm::ButtonCount] = {L"&Oui", L"&Tous", L"&Non", L"Annuler"};
const wchar_t* const Question = L"Ce dossier contient déjà un fichier appelé '";

// Geometry in twips: the form as designed, for a name that fits its label.
constexpr int FormWidth = 6300;
constexpr int FormHeight = 2250;
constexpr int LabelLeft = 960;
constexpr int LabelWidth = 5100;
constexpr int ButtonsLeft = 600;

int TextWidth(HDC dc, const std::wstring& text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// The name with letters taken out of its middle, an ellipsis in their place, so that the
// question fits in width pixels: its beginning and its extension stay readable.
std::wstring ShortenedInTheMiddle(HDC dc, const std::wstring& name, int width) {
    auto shortened = [&](size_t kept) {
        size_t head = (kept + 1) / 2;
        size_t tail = kept - head;
        // A pair of UTF-16 units is never split.
        if (head > 0 && IS_HIGH_SURROGATE(name[head - 1])) --head;
        if (tail > 0 && IS_LOW_SURROGATE(name[name.size() - tail])) --tail;
        return name.substr(0, head) + L"\u2026" + name.substr(name.size() - tail);
    };
    if (name.empty()) return name;
    size_t low = 0, high = name.size() - 1;
    while (low < high) {
        size_t kept = (low + high + 1) / 2;
        if (TextWidth(dc, Question + shortened(kept) + L"'") <= width) {
            low = kept;
        } else {
            high = kept - 1;
        }
    }
    return shortened(low);
}

}  // namespace

// A name wider than the label widens the box, as far as the work area allows; a name still
// too wide is shortened in its middle, and its whole text is the label's tool tip.
bool frmConfirm::Load(HWND owner, const std::wstring& fileName) {
    std::wstring shownName = fileName;
    int labelPx = TwipsToPixels(LabelWidth);
    {
        win::WindowDc dc(nullptr);
        win::Selection font(dc.Get(), DefaultFont());
        // A few pixels spare: the label must never wrap or cut the last letter.
        int needed = TextWidth(dc.Get(), Question + fileName + L"'") + TwipsToPixels(60);
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        int widest = (work.right - work.left) - (TwipsToPixels(FormWidth) - labelPx);
        if (needed > widest) {
            shownName = ShortenedInTheMiddle(dc.Get(), fileName, widest - TwipsToPixels(60));
            needed = widest;
        }
        labelPx = std::max(labelPx, needed);
    }
    int grownTw = PixelsToTwips(labelPx - TwipsToPixels(LabelWidth));
    int labelTw = LabelWidth + grownTw;
    if (!CreateDialogForm(owner, L"Confirmation du remplacement du fichier", FormWidth + grownTw, FormHeight)) {
        return false;
    }
    icon_ = AddControl(L"STATIC", L"", WS_VISIBLE | SS_ICON, 240, 240, 480, 480, 90);
    SendMessageW(icon_, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_QUESTION)), 0);
    // SS_NOTIFY: a label takes the mouse, and so shows its tool tip, only with it.
    lbl_[0] = AddControl(L"STATIC", Question + shownName + L"'",
                         WS_VISIBLE | SS_LEFT | SS_PATHELLIPSIS | SS_NOPREFIX | SS_NOTIFY, LabelLeft, 270, labelTw, 255,
                         91);
    if (shownName != fileName) AddToolTip(lbl_[0], fileName);
    lbl_[1] = AddControl(L"STATIC", L"Etes-vous sûr de vouloir remplacer ce fichier ?", WS_VISIBLE | SS_LEFT,
                         LabelLeft, 630, labelTw, 255, 92);
    for (int i = 0; i < ButtonCount; ++i) {
        DWORD style = WS_VISIBLE | WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON | WS_GROUP : BS_PUSHBUTTON);
        cmd_[i] = AddControl(L"BUTTON", Captions[i], style, ButtonsLeft + grownTw / 2 + i * 1320, 1260, 1200, 375,
                             CmdBaseId + i);
    }
    initialFocus_ = cmd_[0];
    return true;
}

ConfirmAnswer frmConfirm::Ask(HWND owner) {
    Run(owner);
    return static_cast<ConfirmAnswer>(tag_);
}

void frmConfirm::OnCmdClick(int index) {
    tag_ = index;
    ShowWindow(hwnd_, SW_HIDE);
    End(index);
}

bool frmConfirm::OnCommand(int id, int, HWND) {
    if (id >= CmdBaseId && id < CmdBaseId + ButtonCount) {
        OnCmdClick(id - CmdBaseId);
        return true;
    }
    // Escape and the frame's close button: "Annuler", through the dialog's cancel.
    if (id == IDCANCEL) tag_ = CancelResult();
    return false;
}

ConfirmAnswer ConfirmReplace(HWND owner, const std::wstring& fileName) {
    frmConfirm form;
    if (!form.Load(owner, fileName)) return ConfirmAnswer::Cancel;
    ConfirmAnswer answer = form.Ask(owner);
    form.Close();
    ProcessPendingEventsNow();
    return answer;
}
