/*
 * Reads the screen's pixels per inch and a picture's pixel size, using 96 dpi as the fallback and
 * as the rate for non-bitmap pictures.
 */
#include "palisade/Graphics.h"

#include "common/Handles.h"
#include "common/com/ComPtr.h"

namespace palisade {

int ScreenDpi(int axis) {
    win::WindowDc screen(nullptr);
    int dpi = screen.Get() ? GetDeviceCaps(screen.Get(), axis) : 96;
    // GetDeviceCaps can return 0, which also falls back to 96.
    return dpi > 0 ? dpi : 96;
}

SIZE PictureSize(IPictureDisp* disp) {
    bastide::com::ComPtr<IPicture> picture;
    if (!disp || FAILED(disp->QueryInterface(IID_IPicture, picture.PutVoid()))) return {0, 0};
    short type = PICTYPE_NONE;
    OLE_HANDLE handle = 0;
    picture->get_Type(&type);
    picture->get_Handle(&handle);
    BITMAP bitmap = {};
    if (type == PICTYPE_BITMAP && GetObjectW(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)), sizeof bitmap, &bitmap))
        return {bitmap.bmWidth, bitmap.bmHeight};
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    picture->get_Width(&width);
    picture->get_Height(&height);
    // HIMETRIC counts 2540 per inch, so a picture 2540 wide maps to 96 pixels; MulDiv rounds
    // rather than truncates.
    return {MulDiv(width, 96, 2540), MulDiv(height, 96, 2540)};
}

} // namespace palisade
