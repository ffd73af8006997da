// What shows a newcomer the way: above the first row of a configuration that has no line
// yet, one line of text says how to begin, first the padlock, then the row's buttons.
#include "app/Settings.h"
#include "mainwindow/BstF1.h"
#include "mainwindow/Layout.h"

namespace {

bool ConfigurationHasALine() {
    for (size_t i = 0; i < Config.Sources.size(); ++i) {
        if (!Config.Sources[i].empty()) return true;
    }
    for (size_t i = 0; i < Config.Destinations.size(); ++i) {
        if (!Config.Destinations[i].empty()) return true;
    }
    return false;
}

}  // namespace

void BstF1::ShowEmptyHint() {
    if (!hintLbl_) return;
    std::wstring text;
    if (!ConfigurationHasALine()) {
        text = locked_ ? L"Configuration vide : le cadenas, en haut à droite, déverrouille les lignes."
                       : L"Choisissez la source puis la destination d'une ligne avec ses boutons « ... ».";
    }
    bool shown = (GetWindowLongW(hintLbl_, GWL_STYLE) & WS_VISIBLE) != 0;
    if (text == GetText(hintLbl_) && shown == !text.empty()) return;
    // As wide as its text, so that the frame's border shows on after it, as after a caption.
    int width = text.empty() ? 0 : TextWidth(hintLbl_, text) + TwipsToPixels(60);
    RECT rect{};
    GetWindowRect(hintLbl_, &rect);
    SetWindowPos(hintLbl_, nullptr, 0, 0, width, rect.bottom - rect.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetText(hintLbl_, text);
    // The whole text again: widening repaints only the new part.
    InvalidateRect(hintLbl_, nullptr, TRUE);
    ShowWindow(hintLbl_, text.empty() ? SW_HIDE : SW_SHOWNA);
}
