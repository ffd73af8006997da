/*
 * Loads icons from the program's resources, scaled from 96 dpi to the screen's dpi, and keeps each
 * one by resource id for the life of the process.
 */
#include "app/Pictures.h"

#include "app/Form.h"

#include <map>

HICON LoadPicture(int resourceId, int widthAt96, int heightAt96) {
    // Keyed by id alone: a later call asking for another size still gets the first icon loaded,
    // even a null one.
    static std::map<int, HICON> loaded;
    auto found = loaded.find(resourceId);
    if (found != loaded.end()) return found->second;
    int width = MulDiv(widthAt96, Form::Dpi(), 96);
    int height = MulDiv(heightAt96, Form::Dpi(), 96);
    auto icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId), IMAGE_ICON,
                                              width, height, LR_DEFAULTCOLOR));
    loaded[resourceId] = icon;
    return icon;
}
