#pragma once
// Measures of the screen and of pictures, shared by the control's drawing, its
// menus and its persistence.

#include <windows.h>
#include <ole2.h>
#include <olectl.h>

namespace palisade {

// Pixels per inch of the screen along LOGPIXELSX or LOGPIXELSY (96 when it cannot be read).
int ScreenDpi(int axis = LOGPIXELSY);

// The size in pixels the control draws and stores a picture at: a bitmap's own
// size, any other picture's size at 96 dpi; empty for none.
SIZE PictureSize(IPictureDisp* picture);

} // namespace palisade
