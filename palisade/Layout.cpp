/*
 * Works out where docked and floating bars and their tools sit, in pixels at a given dpi. PlanBar
 * measures every shown tool of a bar once, with FaceOf and ToolSize deciding what each tool shows
 * and how large it is. PlaceBar turns that plan into PlacedTool rectangles, wrapping tools into
 * lines under a limit. LayOut groups the visible bars of each dock area into lines by row and
 * column and records PlacedBar rectangles and each area's thickness. The Control methods at the
 * end rebuild the whole layout from the current client size and dpi on every call, so nothing is
 * cached between them.
 */
#include "palisade/Layout.h"

#include "palisade/Control.h"
#include "palisade/Graphics.h"
#include "palisade/MenuWindow.h"

#include <algorithm>

namespace palisade {

namespace {

// Values of the tool type, display style, bar style, dock flags and caption alignment fields that
// the layout tests; any value not listed falls to the default branch of each test.
constexpr long kDropDown = 2, kDropDownState = 3, kComboBox = 4, kEdit = 5, kLabel = 6, kSeparator = 8;
constexpr long kTextOnlyAlways = 1, kImageAndText = 3;
constexpr long kMenuBarStyle = 1;
constexpr long kStretched = 32;  // plStretched: the bar takes its whole row
constexpr long kTopOfImage = 0, kBottomOfImage = 1;

// The more-tools button a loaded bar may carry belongs to customisation, which
// this control does not show on its bars.
bool Shown(const Control& control, Tool& tool) {
    // An invisible definition hides every placement of the tool.
    if (!tool.Def().visible) return false;
    // A tool with the id moretools is shown only when the pool's entry under that id is this
    // placement's own pool tool; any other id passes.
    return tool.Def().id != L"moretools" || const_cast<Control&>(control).Pool().Find(L"moretools") == &tool.PoolTool();
}

// Decides once per placement whether the picture, the caption or both are drawn; labels and
// text-only tools come first, then image-and-text, then the bar's style.
ToolFace FaceOf(Tool& tool, const ToolBar& bar, bool horizontal) {
    const ToolDefinition& def = tool.Def();
    const ToolLook& look = tool.Look();
    ToolFace face;
    face.horizontal = horizontal;
    face.menuBar = bar.State().style == kMenuBarStyle;
    face.captionAlignment = bar.State().captionAlignment;
    bool picture = def.picture != nullptr;
    bool caption = !look.name.empty();
    if (def.type == kLabel || look.displayStyle == kTextOnlyAlways) {
        face.text = true;
    } else if (look.displayStyle == kImageAndText) {
        face.image = picture;
        face.text = true;
    } else if (face.menuBar) {
        // A menu bar shows captions; a picture stands in only for a missing caption.
        face.text = true;
        face.image = picture && !caption;
    } else {
        // A standard bar shows pictures, and the caption of a tool that has none.
        face.image = picture;
        face.text = !picture;
    }
    // Whatever the branch chose, an empty caption is never drawn as text, so a text-only tool
    // without a name shows nothing.
    face.text = face.text && caption;
    return face;
}

// One tool of a bar as the layout measures it, lengths along and across the bar.
struct Item {
    Tool* tool;
    ToolFace face;
    // Lengths in pixels along the bar's run and across it; a box in a horizontal bar has across 0
    // so that the row thickness alone decides its height.
    LONG along, across;
    bool separator;
    // The wrapped line the tool falls on, set by PlaceBar; -1 marks a separator left out at the
    // start of a wrapped line.
    int line = 0;
    LONG position = 0;
};

struct BarPlan {
    ToolBar* bar;
    bool horizontal, fill;
    std::vector<Item> items;
    // start is the room before the first tool, thickness the size across one line, natural the
    // length of a single unwrapped line including start and the end gap.
    LONG start, thickness, natural;
};

// Returns width and height before turning to the bar's direction, for example at 96 dpi a caption
// of 40 by 15 alone gives 52 by 19, and a 16-pixel picture alone gives 23 by 20.
SIZE ToolSize(Tool& tool, const ToolFace& face, const BarMetrics& m) {
    const ToolDefinition& def = tool.Def();
    const LONG p = m.Picture();
    SIZE text = face.text ? m.Text(tool.Look().name) : SIZE{0, 0};
    SIZE size;
    if (face.image && face.text) {
        // With the caption above or below, the picture and caption are stacked; any other
        // alignment puts the caption to the right of the picture.
        if (face.captionAlignment == kTopOfImage || face.captionAlignment == kBottomOfImage)
            size = {std::max(p, text.cx) + 2 * m.Scaled(kTextPadding), p + text.cy + m.Scaled(6)};
        else
            size = {m.Scaled(3) + p + m.Scaled(4) + text.cx + m.Scaled(kTextPadding),
                    std::max(p, text.cy) + m.Scaled(4)};
    } else if (face.text) {
        size = {text.cx + 2 * m.Scaled(kTextPadding), text.cy + m.Scaled(4)};
    } else {
        size = {p + m.Scaled(kButtonPadding), p + m.Scaled(4)};
    }
    // Drop-down tools, plain or with state, get extra length for their arrow whatever they show.
    if (def.type == kDropDown || def.type == kDropDownState) size.cx += m.Scaled(kArrowLength);
    return size;
}

// start: where the first tool begins (after the grab handle of a docked bar).
BarPlan PlanBar(const Control& control, ToolBar& bar, bool horizontal, LONG start, const BarMetrics& m) {
    BarPlan plan{&bar, horizontal, false, {}, 0, 0, 0};
    const ToolBarState& s = bar.State();
    const bool menuBar = s.style == kMenuBarStyle;
    // A menu bar or a bar with the stretched flag takes its whole line, and LayOut gives no other
    // bar room beside it.
    plan.fill = menuBar || (s.dockFlags & kStretched);
    plan.start = start;
    // Minimum thickness of a line: a caption row for a menu bar, otherwise a picture with frame on
    // both sides.
    LONG base = menuBar ? m.TextHeight() + m.Scaled(6) : m.Picture() + m.Scaled(2 * kBarFrame);
    LONG across = 0, along = plan.start;
    for (const ComPtr<Tool>& t : bar.Tools().Items()) {
        if (!Shown(control, *t)) continue;
        Item item{t.Get(), FaceOf(*t, bar, horizontal), 0, 0, t->Def().type == kSeparator};
        if (item.separator) {
            item.along = m.Scaled(kSeparatorLength);
        } else if (t->Def().type == kComboBox || t->Def().type == kEdit) {
            // A box takes the thickness of its row, and its width along a row.
            LONG width = t->Look().ctlWidth, height = m.TextHeight() + m.Scaled(6);
            item.along = horizontal ? width : height;
            // Along a vertical bar a box is a text row high and as wide as its ctlWidth across.
            item.across = horizontal ? 0 : width;
        } else {
            SIZE size = ToolSize(*t, item.face, m);
            item.along = horizontal ? size.cx : size.cy;
            item.across = horizontal ? size.cy : size.cx;
        }
        across = std::max(across, item.across);
        along += item.along;
        plan.items.push_back(item);
    }
    // The thickest tool plus 2 scaled pixels on each side sets the line thickness, but never below
    // the base.
    plan.thickness = std::max(base, across + m.Scaled(4));
    // along already started at plan.start, so the natural length covers handle, tools and end gap.
    plan.natural = along + m.Scaled(kBarEnd);
    return plan;
}

// Places the tools of a bar whose corner is at origin; a positive limit wraps them
// into lines. lineAcross is the thickness of a bar that keeps one line. Returns
// the bar's size along and across.
SIZE PlaceBar(BarPlan& plan, LONG limit, LONG lineAcross, POINT origin, const BarMetrics& m, BarLayout& out) {
    // First pass: assign each tool a line and a position along it; second pass: turn those into
    // rectangles at origin.
    LONG position = plan.start, longest = plan.start;
    int line = 0;
    for (Item& item : plan.items) {
        if (limit > 0 && position > plan.start && position + item.along + m.Scaled(kBarEnd) > limit) {
            ++line;
            position = plan.start;
        }
        item.line = line;
        item.position = position;
        // The skipped separator does not advance position, so the next tool takes the start of the
        // wrapped line.
        if (item.separator && position == plan.start && line > 0) {
            item.line = -1;  // a separator does not begin a wrapped line
            continue;
        }
        position += item.along;
        longest = std::max(longest, position);
    }
    const int lines = line + 1;
    // A single-line bar stretches across to its row's thickness so bars in one row line up; a
    // wrapped bar keeps its own per-line thickness.
    const LONG thickness = lines == 1 ? std::max(lineAcross, plan.thickness) : plan.thickness;
    for (const Item& item : plan.items) {
        if (item.line < 0) continue;
        // Each tool is inset 2 scaled pixels from both sides of its line across the bar.
        LONG across = item.line * thickness + m.Scaled(2), size = thickness - m.Scaled(4);
        RECT r = plan.horizontal
                     ? RECT{origin.x + item.position, origin.y + across, origin.x + item.position + item.along,
                            origin.y + across + size}
                     : RECT{origin.x + across, origin.y + item.position, origin.x + across + size,
                            origin.y + item.position + item.along};
        out.tools.push_back({item.tool, plan.bar, r, item.face});
    }
    // Returned as along then across, not as width then height, so for a vertical bar cx is its
    // height.
    return {longest + m.Scaled(kBarEnd), lines * thickness};
}

} // namespace

// ---- Metrics ----------------------------------------------------------------------------------

BarMetrics::BarMetrics(const Control& control, int dpi)
    : dpi_(dpi), font_(MenuFont(control)), dc_(CreateCompatibleDC(nullptr)), selection_(dc_.Get(), font_.Get()) {
    // Pictures are 32 or 16 pixels at 96 dpi depending on largeIcons, scaled to the dpi.
    picture_ = Scaled(control.Properties().largeIcons ? 32 : 16);
    TEXTMETRICW tm = {};
    // If the memory DC or the metrics fail, textHeight_ stays 0 and text heights come only from
    // DrawTextW.
    if (dc_ && GetTextMetricsW(dc_.Get(), &tm)) textHeight_ = tm.tmHeight;
}

SIZE BarMetrics::Text(const std::wstring& caption) const {
    RECT r = {0, 0, 0, 0};
    if (dc_ && !caption.empty())
        DrawTextW(dc_.Get(), caption.c_str(), static_cast<int>(caption.size()), &r, DT_SINGLELINE | DT_CALCRECT);
    // An empty caption still measures one line high, so text rows keep their height.
    return {r.right - r.left, std::max<LONG>(r.bottom - r.top, textHeight_)};
}

int BarDpi(HWND window) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    // Looked up once per process by name, so the call still links where user32 lacks the function;
    // a null result means the system dpi is used.
    static const auto getDpi = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (window && getDpi) {
        UINT dpi = getDpi(window);
        if (dpi > 0) return static_cast<int>(dpi);
    }
    // Reached for a null window, a missing function or a zero answer.
    return ScreenDpi();
}

// ---- Layouts ----------------------------------------------------------------------------------

const PlacedTool* BarLayout::ToolAt(POINT p) const {
    // The first placement containing the point wins, in the order the tools were placed.
    for (const PlacedTool& placed : tools)
        if (PtInRect(&placed.rect, p)) return &placed;
    return nullptr;
}

const PlacedBar* BarLayout::BarAt(POINT p) const {
    for (const PlacedBar& placed : bars)
        if (PtInRect(&placed.rect, p)) return &placed;
    return nullptr;
}

const PlacedTool* BarLayout::Find(const Tool* tool) const {
    for (const PlacedTool& placed : tools)
        if (placed.tool == tool) return &placed;
    return nullptr;
}

BarLayout LayOut(const Control& control, SIZE client, int dpi) {
    BarLayout layout;
    BarMetrics m(control, dpi);
    // Top and bottom are laid out first because the side areas' limit and origin subtract their
    // thickness in dockSize[0] and dockSize[1].
    const long docks[] = {kDockTop, kDockBottom, kDockLeft, kDockRight};
    for (int d = 0; d < 4; ++d) {
        const long dock = docks[d];
        const bool horizontal = dock == kDockTop || dock == kDockBottom;
        std::vector<ToolBar*> bars;
        for (const ComPtr<ToolBar>& bar : const_cast<Control&>(control).Bars().Items())
            if (bar->State().visible && bar->State().dockedStatus == dock) bars.push_back(bar.Get());
        // Stable sort so bars with equal row and column keep their collection order.
        std::stable_sort(bars.begin(), bars.end(), [](ToolBar* a, ToolBar* b) {
            const ToolBarState &x = a->State(), &y = b->State();
            return x.dockedRow != y.dockedRow ? x.dockedRow < y.dockedRow : x.dockedColumn < y.dockedColumn;
        });
        // Side areas lie between the top and bottom ones.
        const LONG limit = horizontal ? client.cx : client.cy - layout.dockSize[0] - layout.dockSize[1];
        const LONG alongOrigin = horizontal ? 0 : layout.dockSize[0];

        struct Line {
            std::vector<BarPlan> plans;
            std::vector<bool> wraps;
            LONG used = 0, across = 0;
            bool fill = false;
        };
        std::vector<Line> lines;
        short lastRow = -1;
        for (ToolBar* bar : bars) {
            BarPlan plan =
                PlanBar(control, *bar, horizontal, bar->State().displayGrabHandles ? m.Scaled(kGrabHandle) : 0, m);
            // A bar longer than its whole dock wraps its own tools.
            bool wraps = limit > 0 && plan.natural > limit;
            // A new line starts for a new row, a filling or wrapping bar, a line already full of
            // such a bar, or when the next bar's natural length would overrun the limit.
            bool fresh = lines.empty() || bar->State().dockedRow != lastRow || plan.fill || wraps || lines.back().fill ||
                         (limit > 0 && lines.back().used + plan.natural > limit);
            lastRow = bar->State().dockedRow;
            if (fresh) lines.emplace_back();
            Line& line = lines.back();
            line.fill = line.fill || plan.fill || wraps;
            line.used += plan.natural;
            // A wrapping bar is as thick as its lines; measure it by placing it aside.
            LONG across = plan.thickness;
            if (wraps) {
                BarLayout scratch;
                // The scratch layout only gives the wrapped bar's height; its tools are placed for
                // real in the second loop.
                across = PlaceBar(plan, limit, 0, POINT{0, 0}, m, scratch).cy;
            }
            line.across = std::max(line.across, across);
            line.plans.push_back(std::move(plan));
            line.wraps.push_back(wraps);
        }
        LONG total = 0;
        // The area's thickness is the sum of its lines' thicknesses, one line stacked after
        // another.
        for (const Line& line : lines) total += line.across;
        layout.dockSize[d] = total;
        // Bottom and right areas are placed from the far edge inwards, top and left from 0.
        LONG acrossPos = dock == kDockBottom ? client.cy - total : dock == kDockRight ? client.cx - total : 0;
        for (Line& line : lines) {
            LONG alongPos = alongOrigin;
            for (size_t i = 0; i < line.plans.size(); ++i) {
                BarPlan& plan = line.plans[i];
                POINT origin = horizontal ? POINT{alongPos, acrossPos} : POINT{acrossPos, alongPos};
                // Only bars that wrap pass the limit; others place on one line but take
                // line.across as their thickness.
                SIZE size = PlaceBar(plan, line.wraps[i] ? limit : 0, line.across, origin, m, layout);
                // A filling bar's rectangle reaches at least the full limit along its dock.
                LONG length = plan.fill ? std::max<LONG>(limit, size.cx) : size.cx;
                RECT r = horizontal ? RECT{alongPos, acrossPos, alongPos + length, acrossPos + line.across}
                                    : RECT{acrossPos, alongPos, acrossPos + line.across, alongPos + length};
                layout.bars.push_back({plan.bar, dock, r});
                alongPos += length;
            }
            acrossPos += line.across;
        }
    }
    return layout;
}

BarLayout LayOutFloating(const Control& control, ToolBar& bar, int dpi, LONG widthLimit) {
    BarLayout layout;
    BarMetrics m(control, dpi);
    // A floating bar always runs horizontally, its tools starting 2 scaled pixels from the edge.
    BarPlan plan = PlanBar(control, bar, true, m.Scaled(2), m);
    SIZE size = PlaceBar(plan, widthLimit, 0, POINT{0, 0}, m, layout);
    // The window is at least three grab handles wide even with few or no tools.
    size.cx = std::max(size.cx, m.Scaled(3 * kGrabHandle));
    // A floating menu bar with a width limit takes at least that full width.
    if (widthLimit > 0 && bar.State().style == kMenuBarStyle) size.cx = std::max(size.cx, widthLimit);
    layout.extent = size;
    layout.bars.push_back({&bar, kFloating, RECT{0, 0, size.cx, size.cy}});
    return layout;
}

// ---- The control's geometry ---------------------------------------------------------------

short Control::DockThickness(long dock) const {
    BarLayout layout = LayOut(*this, ClientSize(), BarDpi(window_));
    // Any value other than top, bottom or left reads the right area's thickness.
    int index = dock == kDockTop ? 0 : dock == kDockBottom ? 1 : dock == kDockLeft ? 2 : 3;
    return static_cast<short>(layout.dockSize[index]);
}

SIZE Control::ClientSize() const {
    if (window_) {
        RECT r;
        GetClientRect(window_, &r);
        return {r.right, r.bottom};
    }
    // Without a window, extent_ is converted from hundredths of a millimetre (2540 per inch) to
    // pixels at the screen's dpi.
    return {MulDiv(extent_.cx, ScreenDpi(LOGPIXELSX), 2540), MulDiv(extent_.cy, ScreenDpi(LOGPIXELSY), 2540)};
}

long Control::DockAt(LONG x, LONG y) const {
    SIZE size = ClientSize();
    // Points outside the client area belong to no dock.
    if (x < 0 || y < 0 || x >= size.cx || y >= size.cy) return 0;
    BarLayout layout = LayOut(*this, size, BarDpi(window_));
    // Top and bottom are tested first, so the corners belong to them, matching side areas lying
    // between them.
    if (y < layout.dockSize[0]) return kDockTop;
    if (y >= size.cy - layout.dockSize[1]) return kDockBottom;
    if (x < layout.dockSize[2]) return kDockLeft;
    if (x >= size.cx - layout.dockSize[3]) return kDockRight;
    return 0;
}

// Floating bars lie above the control: a point under one of them finds its tools first.
ToolBar* Control::ToolBarAt(LONG x, LONG y) const {
    POINT p = {x, y};
    // A floating bar under the point hides any docked bar beneath it.
    if (ToolBar* floating = FloatingBarAt(p)) return floating;
    const PlacedBar* placed = LayOut(*this, ClientSize(), BarDpi(window_)).BarAt(p);
    return placed ? placed->bar : nullptr;
}

Tool* Control::ToolAt(LONG x, LONG y) const {
    POINT p = {x, y};
    // Under a floating bar the floating answer is final, even when it finds no tool; docked tools
    // below are not searched.
    if (FloatingBarAt(p)) return FloatingToolAt(p);
    const PlacedTool* placed = LayOut(*this, ClientSize(), BarDpi(window_)).ToolAt(p);
    return placed ? placed->tool : nullptr;
}

RECT Control::ToolRect(const Tool* tool) const {
    RECT r;
    if (FloatingToolRect(tool, &r)) return r;
    const PlacedTool* placed = LayOut(*this, ClientSize(), BarDpi(window_)).Find(tool);
    // A tool that is not placed, hidden or not on any shown bar, gets an empty rectangle.
    return placed ? placed->rect : RECT{0, 0, 0, 0};
}

} // namespace palisade
