#pragma once
// Drawing of laid-out bars in the look of the system's toolbars and menu bars:
// the visual styles when themes are active, the classic look otherwise.

#include "palisade/Layout.h"

namespace palisade {

// What the user is doing with the tools of a window, for their looks.
struct BarPaintState {
    const Tool* hot = nullptr;      // under the mouse, or chosen on a menu bar from the keyboard
    const Tool* pressed = nullptr;  // held down with the mouse still over it
    const Tool* dropped = nullptr;  // whose menu is open
};

// Fills client with the control's back colour and draws the bars and tools of a
// layout; frames are drawn around docked bars only. window gives the theme (may be null).
void PaintBars(HDC dc, const Control& control, const BarLayout& layout, const RECT& client,
               const BarPaintState& state, HWND window, int dpi);

} // namespace palisade
