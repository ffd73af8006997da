#pragma once
// Where the bars and their tools sit: rows of bars in each dock area of the
// control's window, in the order of their rows and columns, a row wrapping when
// the next bar no longer fits and a bar wrapping its tools when it is longer
// than its dock; and the one bar of a floating window. Sizes follow the dpi.

#include "common/Handles.h"

#include <windows.h>

#include <string>
#include <vector>

namespace palisade {

class Control;
class Tool;
class ToolBar;

constexpr long kDockTop = 1, kDockBottom = 2, kDockLeft = 4, kDockRight = 8, kFloating = 16;

struct PlacedBar {
    ToolBar* bar;
    long dock;
    RECT rect;
};

// What a placement shows, decided once by the layout and used by the drawing.
struct ToolFace {
    bool image = false, text = false;
    bool horizontal = true;  // the bar runs left to right
    bool menuBar = false;
    long captionAlignment = 0;
};

struct PlacedTool {
    Tool* tool;
    ToolBar* bar;
    RECT rect;
    ToolFace face;
};

struct BarLayout {
    std::vector<PlacedBar> bars;
    std::vector<PlacedTool> tools;
    LONG dockSize[4] = {0, 0, 0, 0};  // thickness of the top, bottom, left and right areas
    SIZE extent = {0, 0};              // of a floating bar: its client size

    const PlacedTool* ToolAt(POINT p) const;
    const PlacedBar* BarAt(POINT p) const;
    const PlacedTool* Find(const Tool* tool) const;
};

// The sizes a layout is made with, at one dpi, and the font of the captions.
class BarMetrics {
public:
    BarMetrics(const Control& control, int dpi);
    BarMetrics(const BarMetrics&) = delete;
    BarMetrics& operator=(const BarMetrics&) = delete;

    LONG Scaled(LONG pixels) const { return MulDiv(pixels, dpi_, 96); }
    LONG Picture() const { return picture_; }
    LONG TextHeight() const { return textHeight_; }
    SIZE Text(const std::wstring& caption) const;
    HFONT Font() const { return static_cast<HFONT>(font_.Get()); }

private:
    int dpi_;
    LONG picture_, textHeight_ = 0;
    win::GdiObject font_;
    win::MemoryDc dc_;
    win::Selection selection_;
};

// Pixel sizes at 96 dpi.
constexpr LONG kBarFrame = 4;       // around a picture, each side of a row
constexpr LONG kGrabHandle = 8;     // before the first tool, when shown
constexpr LONG kBarEnd = 4;         // after the last tool
constexpr LONG kSeparatorLength = 6;
constexpr LONG kButtonPadding = 7;  // beside a picture
constexpr LONG kTextPadding = 6;    // each side of a caption
constexpr LONG kArrowLength = 12;   // the arrow of a drop-down button

// The dots per inch bars are laid out with in a window (the system's when it has none).
int BarDpi(HWND window);

// Lays out the visible docked bars of a control inside a client area.
BarLayout LayOut(const Control& control, SIZE client, int dpi);
// Lays out one floating bar from its top-left corner; a positive width limit wraps its tools.
BarLayout LayOutFloating(const Control& control, ToolBar& bar, int dpi, LONG widthLimit);

} // namespace palisade
