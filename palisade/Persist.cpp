// The control's persistence: the property stream (IPersistStreamInit, and
// IPersistStorage through its "Contents" stream), the property bag, and the
// configuration and layout files, all through the plain stream model of
// palisade/format. This file converts between that model and the object tree:
// text through code page 1252, pictures through their pixels.

#include "palisade/Persist.h"

#include "palisade/Access.h"
#include "palisade/Control.h"
#include "palisade/Graphics.h"
#include "palisade/format/Stream.h"

#include "common/Handles.h"
#include "common/Text.h"

#include <algorithm>
#include <fstream>

namespace palisade {

namespace {

using format::Bytes;

// Text of the stream is Windows-1252, the code page of this French program,
// whatever code page the machine that reads it uses.
constexpr UINT kStreamCodePage = 1252;

// Every string written goes through Narrow and every string read through Widen, so both directions
// use the same code page.
std::string Narrow(std::wstring_view text) { return text::ToCodePage(std::wstring(text), kStreamCodePage); }
std::wstring Widen(const std::string& bytes) { return text::FromCodePage(bytes, kStreamCodePage); }

// Only string content of a TagVariant is kept.
std::string TagText(const Variant& tag) {
    const VARIANT& v = tag.Get();
    // Any other variant type, numbers included, is written as an empty string, which TagOf reads
    // back as an empty Variant.
    return V_VT(&v) == VT_BSTR ? Narrow(BstrView(V_BSTR(&v))) : std::string();
}
// Empty text loads as VT_EMPTY rather than an empty BSTR.
Variant TagOf(const std::string& text) { return text.empty() ? Variant() : Variant::FromString(Widen(text)); }

constexpr LONG kNewWidth = 100, kNewHeight = 50;  // pixels of a new control

SIZEL NewExtent() {
    // Pixels to HIMETRIC at 2540 per inch: at 96 dpi, 100 * 2540 / 96 rounds to 2646 and 50 * 2540
    // / 96 rounds to 1323.
    return {MulDiv(kNewWidth, 2540, ScreenDpi(LOGPIXELSX)), MulDiv(kNewHeight, 2540, ScreenDpi(LOGPIXELSY))};
}

// ---- Memory streams -----------------------------------------------------------------------

ComPtr<IStream> MemoryStream(const Bytes& bytes = {}) {
    ComPtr<IStream> stream;
    // TRUE makes the stream free its HGLOBAL on its last release.
    bastide::com::ThrowIfFailed(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()));
    if (!bytes.empty()) {
        ULONG written = 0;
        bastide::com::ThrowIfFailed(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written));
        LARGE_INTEGER zero = {};
        // Rewound, so a reader starts at the first byte written.
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    }
    return stream;
}

Bytes BytesOf(IStream* stream) {
    HGLOBAL global = nullptr;
    // Copies the whole stream, whatever its current position; the size comes from Stat, not from
    // the HGLOBAL.
    bastide::com::ThrowIfFailed(GetHGlobalFromStream(stream, &global));
    STATSTG stat = {};
    bastide::com::ThrowIfFailed(stream->Stat(&stat, STATFLAG_NONAME));
    const auto* data = static_cast<const std::uint8_t*>(GlobalLock(global));
    if (!data) throw bastide::com::ComError(E_OUTOFMEMORY);
    Bytes bytes(data, data + stat.cbSize.QuadPart);
    GlobalUnlock(global);
    return bytes;
}

// What remains of a stream from its current position, up to a bound far above any
// stream of this control; the position is left where it was.
constexpr ULONGLONG kMostToRead = 256ull << 20;

Bytes ReadRest(IStream* stream) {
    Bytes bytes;
    STATSTG stat = {};
    LARGE_INTEGER zero = {};
    ULARGE_INTEGER at = {};
    // The reservation is only a hint: if Stat or Seek fails, or the position lies past the end,
    // the loop still reads everything.
    if (SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)) && SUCCEEDED(stream->Seek(zero, STREAM_SEEK_CUR, &at)) &&
        stat.cbSize.QuadPart >= at.QuadPart)
        bytes.reserve(static_cast<size_t>(std::min(stat.cbSize.QuadPart - at.QuadPart, kMostToRead)));
    std::uint8_t chunk[16384];
    // The bound is tested before each read, so the result may exceed kMostToRead by less than one
    // chunk.
    while (bytes.size() < kMostToRead) {
        ULONG got = 0;
        HRESULT hr = stream->Read(chunk, sizeof chunk, &got);
        if (FAILED(hr)) throw bastide::com::ComError(hr);
        bytes.insert(bytes.end(), chunk, chunk + got);
        // A read of zero bytes or S_FALSE marks the end of the data.
        if (got == 0 || hr == S_FALSE) break;
    }
    return bytes;
}

// ---- Fonts and pictures ---------------------------------------------------------------------

// The font of a new control is not written: a stream without a font gets it back.
// It is recognised by what the system made of it, as a font made now would be.
bool IsDefaultFont(IFontDisp* disp) {
    struct Looks {
        bastide::com::Bstr name;
        CY size = {};
        BOOL bold = FALSE, italic = FALSE, underline = FALSE, strike = FALSE;
        short charset = 0;
        bool Read(IFontDisp* d) {
            ComPtr<IFont> font;
            if (!d || FAILED(d->QueryInterface(IID_IFont, font.PutVoid()))) return false;
            font->get_Name(name.Put());
            font->get_Size(&size);
            font->get_Bold(&bold);
            font->get_Italic(&italic);
            font->get_Underline(&underline);
            font->get_Strikethrough(&strike);
            font->get_Charset(&charset);
            return true;
        }
    } font, fresh;
    // An object without IFont counts as the default font, so nothing is written for it.
    if (!font.Read(disp)) return true;
    // When the default font cannot be read, the font counts as changed and is written.
    if (!fresh.Read(DefaultFont().Get())) return false;
    // Name, size (as the CY's 64-bit value), bold, italic, underline, strikethrough and charset
    // must all match; any difference gets the font written.
    return font.name.Str() == fresh.name.Str() && font.size.int64 == fresh.size.int64 && font.bold == fresh.bold &&
           font.italic == fresh.italic && font.underline == fresh.underline && font.strike == fresh.strike &&
           font.charset == fresh.charset;
}

// An OLE object's own stream form (fonts, and pictures as "lt" + length + data).
Bytes SavedForm(IUnknown* object) {
    ComPtr<IPersistStream> persist;
    bastide::com::ThrowIfFailed(object->QueryInterface(IID_IPersistStream, persist.PutVoid()));
    ComPtr<IStream> stream = MemoryStream();
    // TRUE also clears the object's own dirty flag.
    bastide::com::ThrowIfFailed(persist->Save(stream.Get(), TRUE));
    return BytesOf(stream.Get());
}

Bytes PictureForm(IPictureDisp* picture) {
    Bytes bytes = SavedForm(picture);
    // The header is 'l', 't', two zero bytes and a 4-byte length, so a framed form has at least 8
    // bytes.
    if (bytes.size() >= 8 && bytes[0] == 'l' && bytes[1] == 't' && bytes[2] == 0 && bytes[3] == 0) return bytes;
    // A picture saved without its header (a bare bitmap file) gets one, as a reader expects.
    Bytes framed = {'l', 't', 0, 0};
    // The length is stored little-endian: a 1000-byte bitmap gets E8 03 00 00 after the 'l', 't',
    // 0, 0.
    for (int i = 0; i < 4; ++i) framed.push_back(static_cast<std::uint8_t>(bytes.size() >> (8 * i)));
    framed.insert(framed.end(), bytes.begin(), bytes.end());
    return framed;
}

ComPtr<IPictureDisp> PictureFromForm(const Bytes& form) {
    ComPtr<IStream> stream = MemoryStream(form);
    ComPtr<IPictureDisp> picture;
    // Any failure gives null, which Apply counts as damage.
    if (FAILED(OleLoadPicture(stream.Get(), static_cast<LONG>(form.size()), FALSE, IID_IPictureDisp,
                              picture.PutVoid())))
        return nullptr;
    return picture;
}

ComPtr<IFontDisp> FontFromForm(const Bytes& form) {
    // A default font is loaded over by the saved form; any failure gives null rather than the
    // font.
    ComPtr<IFontDisp> font = DefaultFont();
    ComPtr<IPersistStream> persist;
    ComPtr<IStream> stream = MemoryStream(form);
    if (!font || FAILED(font->QueryInterface(IID_IPersistStream, persist.PutVoid())) ||
        FAILED(persist->Load(stream.Get())))
        return nullptr;
    return font;
}

COLORREF Translate(OLE_COLOR c) {
    COLORREF r = 0;
    // Resolves system colour indices and palette forms; a colour that cannot be translated falls
    // back to the button face.
    return SUCCEEDED(OleTranslateColor(c, nullptr, &r)) ? r : GetSysColor(COLOR_BTNFACE);
}

// 0x00RRGGBB, as the strips hold colours, from a COLORREF (0x00BBGGRR).
std::uint32_t Rgb(COLORREF c) { return GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c); }

// A top-down 24-bit DIB section of w x h pixels, and where its rows are.
struct Dib {
    HBITMAP bitmap = nullptr;
    std::uint8_t* bits = nullptr;
    int stride = 0;
    Dib(int w, int h) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = w;
        // A negative height makes the DIB top-down, so row 0 is the top row, as both copy loops
        // assume.
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        if (!bitmap) throw bastide::com::ComError(E_OUTOFMEMORY);
        bits = static_cast<std::uint8_t*>(p);
        // Rows are padded to a multiple of 4 bytes: a width of 5 takes 15 bytes, stored as 16.
        stride = (w * 3 + 3) & ~3;
    }
};

// The picture drawn at its own size (at most one strip cell) on the background.
std::optional<format::Pixels> PixelsOf(IPictureDisp* disp, COLORREF background) {
    ComPtr<IPicture> picture;
    if (!disp || FAILED(disp->QueryInterface(IID_IPicture, picture.PutVoid()))) return std::nullopt;
    short type = PICTYPE_NONE;
    OLE_HANDLE handle = 0;
    picture->get_Type(&type);
    picture->get_Handle(&handle);
    OLE_XSIZE_HIMETRIC hmWidth = 0;
    OLE_YSIZE_HIMETRIC hmHeight = 0;
    picture->get_Width(&hmWidth);
    picture->get_Height(&hmHeight);
    // Only a bitmap picture is copied from its handle; icons, metafiles and others are rendered.
    HBITMAP source = type == PICTYPE_BITMAP ? reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)) : nullptr;
    SIZE size = PictureSize(disp);
    // The size is clamped to one strip cell: a larger bitmap is cropped to its top-left part,
    // while other types are rendered whole, scaled into the cell.
    int w = std::clamp<int>(size.cx, 0, format::kCellWidth);
    int h = std::clamp<int>(size.cy, 0, format::kCellHeight);
    format::Pixels pixels;
    pixels.width = w;
    pixels.height = h;
    // A zero-sized picture gives Pixels with no rgb data, which Apply does not count as damage.
    if (w == 0 || h == 0) return pixels;
    Dib cell(w, h);
    win::GdiObject cellBitmap(cell.bitmap);
    win::WindowDc screen(nullptr);
    win::MemoryDc dc(CreateCompatibleDC(screen.Get()));
    {
        win::Selection selected(dc.Get(), cell.bitmap);
        RECT all = {0, 0, w, h};
        win::GdiObject brush(CreateSolidBrush(background));
        FillRect(dc.Get(), &all, static_cast<HBRUSH>(brush.Get()));
        if (source) {
            win::MemoryDc from(CreateCompatibleDC(screen.Get()));
            win::Selection selectedSource(from.Get(), source);
            BitBlt(dc.Get(), 0, 0, w, h, from.Get(), 0, 0, SRCCOPY);
        } else {
            // The source starts at hmHeight with a negative height because HIMETRIC y runs
            // bottom-up.
            picture->Render(dc.Get(), 0, 0, w, h, 0, hmHeight, hmWidth, -hmHeight, nullptr);
        }
        // Drawing is flushed before the DIB's bits are read directly.
        GdiFlush();
    }
    pixels.rgb.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = cell.bits + static_cast<size_t>(y) * cell.stride;
        for (int x = 0; x < w; ++x)
            pixels.rgb[static_cast<size_t>(y) * w + x] =
                static_cast<std::uint32_t>(row[3 * x + 2]) << 16 | row[3 * x + 1] << 8 | row[3 * x];
    }
    return pixels;
}

ComPtr<IPictureDisp> PictureOf(const format::Pixels& pixels) {
    // Expects rgb to hold width * height entries, row by row from the top.
    if (pixels.width <= 0 || pixels.height <= 0) return nullptr;
    Dib dib(pixels.width, pixels.height);
    for (int y = 0; y < pixels.height; ++y) {
        std::uint8_t* row = dib.bits + static_cast<size_t>(y) * dib.stride;
        for (int x = 0; x < pixels.width; ++x) {
            std::uint32_t rgb = pixels.rgb[static_cast<size_t>(y) * pixels.width + x];
            row[3 * x] = static_cast<std::uint8_t>(rgb);
            row[3 * x + 1] = static_cast<std::uint8_t>(rgb >> 8);
            row[3 * x + 2] = static_cast<std::uint8_t>(rgb >> 16);
        }
    }
    PICTDESC desc = {sizeof(desc), PICTYPE_BITMAP};
    desc.bmp.hbitmap = dib.bitmap;
    ComPtr<IPictureDisp> picture;
    // TRUE hands the bitmap to the picture, which deletes it on release; if creation fails, the
    // bitmap is deleted here.
    if (FAILED(OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE, picture.PutVoid()))) {
        DeleteObject(dib.bitmap);
        return nullptr;
    }
    return picture;
}

// The pictures of a tool, by the strips' order of kinds.
constexpr ComPtr<IPictureDisp> ToolDefinition::*kPictureFields[format::kPictureKinds] = {
    &ToolDefinition::picture, &ToolDefinition::pictureDown, &ToolDefinition::pictureDisabled,
    &ToolDefinition::pictureDownDisabled};

// Empty picture slots are skipped, so a tool with zero or one picture always passes.
bool PicturesShareOneSize(const ToolDefinition& d) {
    std::optional<SIZE> first;
    for (const auto field : kPictureFields) {
        if (!(d.*field)) continue;
        SIZE size = PictureSize((d.*field).Get());
        if (!first) first = size;
        else if (size.cx != first->cx || size.cy != first->cy) return false;
    }
    return true;
}

// ---- The forms a control may be loaded on --------------------------------------------------

// Forms holding a loaded control, so a second one on the same form is refused.
struct LoadedControl {
    const Control* control;
    HWND form;
};
// A function-local static; every use is under ControlsLock through ControlsGuard.
std::vector<LoadedControl>& LoadedControls() {
    static std::vector<LoadedControl> list;
    return list;
}

struct ControlsGuard {
    ControlsGuard() { EnterCriticalSection(&ControlsLock()); }
    ~ControlsGuard() { LeaveCriticalSection(&ControlsLock()); }
};

// String table IDs of the text and caption shown when a second control is refused.
constexpr DWORD kOneControlText = 3008, kOneControlCaption = 3009;

} // namespace

// ---- Object tree to model ---------------------------------------------------------------------

namespace {

// The ID written is the one of the pool tool behind the placement, not a name of its own.
format::Placement PlacementOf(Tool& tool) {
    const ToolLook& look = tool.Look();
    format::Placement p;
    p.foreColorSource = static_cast<std::uint8_t>(look.foreColorSource);
    p.displayStyle = static_cast<std::uint8_t>(look.displayStyle);
    p.foreColor = look.foreColor;
    p.ctlWidth = look.ctlWidth;
    p.flags = look.flags;
    p.name = Narrow(look.name);
    p.id = Narrow(tool.Def().id);
    return p;
}

// Sets no ID and checks no range: callers resolve the pool tool from the ID and check the values
// themselves.
ToolLook LookOf(const format::Placement& p) {
    ToolLook look;
    look.name = Widen(p.name);
    look.foreColor = p.foreColor;
    look.foreColorSource = p.foreColorSource;
    look.displayStyle = p.displayStyle;
    look.ctlWidth = p.ctlWidth;
    look.flags = p.flags;
    return look;
}

// A placement that stands for no tool of the pool and is never written: the
// separator line of a stream whose pool has no separator, and the more-tools button.
bool IsStandIn(Control& control, Tool& placement) {
    return !control.Pool().PositionOf(&placement.PoolTool());
}

} // namespace

format::Stream Persistence::ModelOf(Control& control) {
    const ControlProperties& props = control.props_;
    format::Stream s;
    s.extentX = control.extent_.cx;
    s.extentY = control.extent_.cy;
    format::ControlBlock& c = s.control;
    c.backColor = props.backColor;
    c.foreColor = props.foreColor;
    c.maskColor = props.pictureBackgroundMaskColor;
    c.toolTipDelay = props.toolTipDelay;
    c.fontSource = static_cast<std::uint8_t>(props.fontSource);
    c.menuAnimations = static_cast<std::uint8_t>(props.menuAnimations);
    c.personalizedMenus = static_cast<std::uint8_t>(props.personalizedMenus);
    c.pictureBackgroundStyle = static_cast<std::uint8_t>(props.pictureBackgroundStyle);
    c.style = static_cast<std::uint8_t>(props.style);
    c.dragFullToolBars = static_cast<std::uint8_t>(props.dragFullToolBars);
    // Bit 0 is ActiveColors and bit 7 LargeIcons, the same bits Apply reads; a control that is
    // only enabled and visible gives 4 | 64 = 68.
    c.flags = static_cast<std::uint8_t>(props.activeColors | props.displayContextMenu << 1 | props.enabled << 2 |
                                        props.pictureBackgroundUseMask << 3 | props.showShortcutsInToolTips << 4 |
                                        props.showToolTips << 5 | props.visible << 6 | props.largeIcons << 7);
    c.fadeDelay = props.floatingToolbarFadeDelay;
    if (!IsDefaultFont(props.font.Get())) s.font = SavedForm(props.font.Get());
    if (props.pictureBackground) s.pictureBackground = PictureForm(props.pictureBackground.Get());
    s.tag = TagText(props.tag);

    // Translated once for the whole save; every picture is drawn on this colour.
    const COLORREF background = Translate(props.backColor);
    for (const ComPtr<Tool>& tool : control.Pool().Items()) {
        const ToolDefinition& d = tool->Def();
        format::Tool t;
        t.look = PlacementOf(*tool);
        t.state = static_cast<std::uint8_t>(d.state);
        t.type = static_cast<std::uint8_t>(d.type);
        t.shortcut = static_cast<std::uint8_t>(d.shortcut);
        t.menuVisibility = static_cast<std::uint8_t>(d.menuVisibility);
        t.pictureSize = d.pictureSize;
        t.autoWrap = d.autoWrap;
        t.enabled = d.enabled;
        t.groupAllowAllUp = d.groupAllowAllUp;
        t.visible = d.visible;
        t.useMaskColor = d.useMaskColor;
        t.customizable = d.customizable;
        t.recentlyUsed = d.recentlyUsed;
        t.category = Narrow(d.category);
        t.description = Narrow(d.description);
        t.group = Narrow(d.group);
        t.toolTipText = Narrow(d.toolTipText);
        t.tag = TagText(d.tag);
        // The stream keeps one picture size per tool: pictures of several sizes
        // cannot be written without cutting some, and the host hears it.
        if (!PicturesShareOneSize(d)) Raise(kInvalidPropertyValue);
        for (int kind = 0; kind < format::kPictureKinds; ++kind) {
            t.pictures[kind] = PixelsOf((d.*kPictureFields[kind]).Get(), background);
            // The first picture present sets the tool's picture size.
            if (t.pictures[kind] && !t.pictureWidth && !t.pictureHeight) {
                t.pictureWidth = static_cast<std::int16_t>(t.pictures[kind]->width);
                t.pictureHeight = static_cast<std::int16_t>(t.pictures[kind]->height);
            }
        }
        // Type 4 writes a combo part and type 5 an edit part, even when the object is missing;
        // type 7 writes its menu's placements.
        if (d.type == 4) {
            format::ComboPart part;
            if (const ComboBox* box = d.comboBox.Get()) {
                part.settings = {static_cast<std::uint8_t>(box->style_),
                                 static_cast<std::uint8_t>(box->sorted_ | box->locked_ << 1)};
                part.text = Narrow(box->text_);
                for (const ComboBox::Entry& e : box->list_) {
                    Variant data;
                    std::string dataText;
                    // The item data is written as its text; data that cannot become a BSTR is
                    // written empty and loads as an empty tag.
                    if (V_VT(&e.data.Get()) != VT_EMPTY &&
                        SUCCEEDED(VariantChangeType(data.Ptr(), const_cast<VARIANT*>(&e.data.Get()), 0, VT_BSTR)))
                        dataText = Narrow(BstrView(V_BSTR(data.Ptr())));
                    part.items.emplace_back(Narrow(e.text), dataText);
                }
            }
            t.combo = std::move(part);
        } else if (d.type == 5) {
            format::EditPart part;
            if (const Edit* edit = d.edit.Get()) {
                // The maximum length is split low byte first: 300 is written as 0x2C, 0x01.
                part.settings = {static_cast<std::uint8_t>(edit->locked_),
                                 static_cast<std::uint8_t>(edit->maxLength_),
                                 static_cast<std::uint8_t>(edit->maxLength_ >> 8)};
                part.text = Narrow(edit->text_);
                part.passwordChar = Narrow(edit->passwordChar_);
            }
            t.edit = std::move(part);
        } else if (d.type == 7 && d.menu) {
            for (const ComPtr<Tool>& placement : d.menu->Tools().Items())
                t.menu.push_back(PlacementOf(*placement));
        }
        s.tools.push_back(std::move(t));
    }

    for (const ComPtr<ToolBar>& bar : control.Bars().Items()) s.toolBars.push_back(RecordOf(control, *bar));
    return s;
}

format::ToolBar Persistence::RecordOf(Control& control, ToolBar& bar) {
    const ToolBarState& st = bar.state_;
    // Starts from the record as loaded, so fields the state does not hold are written back as they
    // were read.
    format::ToolBar b = bar.record_;  // the bytes kept as loaded
    b.captionAlignment = static_cast<std::uint8_t>(st.captionAlignment);
    b.dockedStatus = static_cast<std::uint8_t>(st.dockedStatus);
    b.font3D = static_cast<std::uint8_t>(st.font3D);
    b.style = static_cast<std::uint8_t>(st.style);
    // With dockedStatus 16 the row and column go to the floating fields; LoadToolBar reads them
    // back the same way.
    if (st.dockedStatus == 16) {  // a floating bar reports its floating row and column
        b.floatingRow = st.dockedRow;
        b.floatingColumn = st.dockedColumn;
    } else {
        b.dockedRow = st.dockedRow;
        b.dockedColumn = st.dockedColumn;
    }
    b.dockFlags = st.dockFlags;
    b.floatingHeight = st.floatingHeight;
    b.floatingLeft = st.floatingLeft;
    b.floatingTop = st.floatingTop;
    b.floatingWidth = st.floatingWidth;
    b.allowCustomize = st.allowCustomize;
    b.allowHiding = st.allowHiding;
    b.displayGrabHandles = st.displayGrabHandles;
    b.stock = st.stock;
    b.visible = st.visible;
    b.displayMoreToolsButton = st.displayMoreToolsButton;
    b.name = Narrow(st.name);
    b.placements.clear();
    b.idList.clear();
    for (const ComPtr<Tool>& placement : bar.Tools().Items()) {
        if (IsStandIn(control, *placement) && placement->Def().id == L"moretools") continue;
        b.placements.push_back(PlacementOf(*placement));
        // The ID list is rebuilt from the placements, in the same order.
        b.idList.push_back(b.placements.back().id);
    }
    b.tag = TagText(bar.tag_);
    return b;
}

// ---- Model to object tree ------------------------------------------------------------------------

namespace {

// Collects what a stream held that the control cannot take; the load goes on with
// the default in its place and fails at the end.
struct Damage {
    bool found = false;
    template <class T>
    T Checked(T value, long lo, long hi, T fallback) {
        if (value >= lo && value <= hi) return value;
        found = true;
        return fallback;
    }
};

} // namespace

Tool& Persistence::PoolToolFor(Control& control, const std::string& id, ComPtr<Tool>& standIn) {
    std::wstring wide = Widen(id);
    if (Tool* tool = control.Pool().Find(wide)) return *tool;
    if (wide == L"separator" || wide == L"moretools") {
        // Not a tool of the pool: shared by the placements that need it, and never written.
        if (!standIn) standIn = bastide::com::MakeObject<Tool>(&control, wide, wide == L"separator" ? 8 : 0);
        return *standIn;
    }
    // An empty ID is replaced by "?" before the control's own lookup.
    return control.PoolToolFor(wide.empty() ? L"?" : wide, 0);
}

void Persistence::LoadPlacements(Control& control, ToolsCollection& list, const std::vector<format::Placement>& from,
                                 ComPtr<Tool>& separator) {
    for (const format::Placement& p : from) {
        ComPtr<Tool> placement = bastide::com::MakeObject<Tool>(&control, &PoolToolFor(control, p.id, separator));
        placement->Look() = LookOf(p);
        // SIZE_MAX appends, so placements keep the stream's order.
        list.Insert(placement, SIZE_MAX);
    }
}

void Persistence::LoadToolBar(Control& control, ToolBar& bar, const format::ToolBar& b, ComPtr<Tool>& separator,
                              ComPtr<Tool>& moreTools) {
    ToolBarState& st = bar.state_;
    // Out-of-range bar values are clamped or replaced without counting as damage: font3D 9 becomes
    // 5, and any docked status other than 1, 2, 4, 8 or 16 becomes 1.
    st.captionAlignment = std::min<long>(b.captionAlignment, 3);
    st.dockedStatus = b.dockedStatus == 1 || b.dockedStatus == 2 || b.dockedStatus == 4 || b.dockedStatus == 8 ||
                              b.dockedStatus == 16
                          ? b.dockedStatus
                          : 1;
    st.font3D = std::min<long>(b.font3D, 5);
    // Any style other than 1 is read as 0.
    st.style = b.style == 1 ? 1 : 0;
    const bool floating = st.dockedStatus == 16;
    st.dockedRow = floating ? b.floatingRow : b.dockedRow;
    st.dockedColumn = floating ? b.floatingColumn : b.dockedColumn;
    st.dockFlags = b.dockFlags;
    st.floatingHeight = b.floatingHeight;
    st.floatingLeft = b.floatingLeft;
    st.floatingTop = b.floatingTop;
    st.floatingWidth = b.floatingWidth;
    st.allowCustomize = b.allowCustomize;
    st.allowHiding = b.allowHiding;
    st.displayGrabHandles = b.displayGrabHandles;
    st.stock = b.stock;
    st.visible = b.visible;
    st.displayMoreToolsButton = b.displayMoreToolsButton;
    st.name = Widen(b.name);
    bar.tag_ = TagOf(b.tag);
    // The record is kept whole so that RecordOf writes back the bytes the state does not hold.
    bar.record_ = b;
    // Cleared first, so loading into a bar does not append to its old placements.
    bar.tools_->Clear();
    LoadPlacements(control, *bar.tools_, b.placements, separator);
    // The trailing ID list only names placements of this bar, which are all loaded
    // above; an ID it names that the bar does not hold is dropped, and the writer
    // writes the list again from the bar's placements.
    st.toolIds.clear();
    st.looks.clear();
    for (const ComPtr<Tool>& placement : bar.tools_->Items()) {
        st.toolIds.push_back(placement->Def().id);
        st.looks.push_back(placement->Look());
    }
    // Taken before the more-tools button is added, so neither the snapshot nor the ID list holds
    // it.
    bar.lastLoaded_ = st;
    bar.loaded_ = true;
    if (st.stock) bar.created_ = st;  // a stock bar's own state, for Reset
    // Only a bar of style 0 gets the more-tools button, appended after the loaded placements;
    // RecordOf leaves it out again on save.
    if (st.style == 0 && st.displayMoreToolsButton) {
        ComPtr<Tool> more = bastide::com::MakeObject<Tool>(&control, &PoolToolFor(control, "moretools", moreTools));
        bar.tools_->Insert(more, SIZE_MAX);
    }
}

bool Persistence::Apply(Control& control, const format::Stream& s) {
    Damage damage;
    ControlProperties& props = control.props_;
    control.extent_ = {s.extentX, s.extentY};
    // A zero or negative extent on either axis gives the whole new-control extent.
    if (s.extentX <= 0 || s.extentY <= 0) control.extent_ = NewExtent();
    const format::ControlBlock& c = s.control;
    props.backColor = c.backColor;
    props.foreColor = c.foreColor;
    props.pictureBackgroundMaskColor = c.maskColor;
    // An invalid tooltip delay becomes 500 and is counted as damage.
    props.toolTipDelay = damage.Checked<short>(c.toolTipDelay, 0, SHRT_MAX, 500);
    props.fontSource = damage.Checked<long>(c.fontSource, 0, 1, 0);
    props.menuAnimations = damage.Checked<long>(c.menuAnimations, 0, 5, 0);
    props.personalizedMenus = damage.Checked<long>(c.personalizedMenus, 0, 2, 0);
    props.pictureBackgroundStyle = damage.Checked<long>(c.pictureBackgroundStyle, 0, 2, 0);
    props.style = damage.Checked<long>(c.style, 0, 2, 0);
    props.dragFullToolBars = damage.Checked<long>(c.dragFullToolBars, 0, 2, 0);
    // Each flag reads the same bit that ModelOf packs.
    props.activeColors = c.flags & 1;
    props.displayContextMenu = c.flags & 2;
    props.enabled = c.flags & 4;
    props.pictureBackgroundUseMask = c.flags & 8;
    props.showShortcutsInToolTips = c.flags & 16;
    props.showToolTips = c.flags & 32;
    props.visible = c.flags & 64;
    props.largeIcons = c.flags & 128;
    props.floatingToolbarFadeDelay = damage.Checked<short>(c.fadeDelay, 0, SHRT_MAX, 0);
    if (s.font) {
        if (ComPtr<IFontDisp> font = FontFromForm(*s.font))
            props.font = font;
        else
            damage.found = true;
    }
    // The picture is cleared first, so a stream without one leaves none; the font keeps its
    // current value when the stream holds none.
    props.pictureBackground = nullptr;
    if (s.pictureBackground) {
        props.pictureBackground = PictureFromForm(*s.pictureBackground);
        if (!props.pictureBackground) damage.found = true;
    }
    props.tag = TagOf(s.tag);

    // Every pool tool first, so the placements of menus find the tools they show.
    std::vector<std::pair<Tool*, const format::Tool*>> loaded;
    for (const format::Tool& t : s.tools) {
        std::wstring id = Widen(t.look.id);
        long type = damage.Checked<long>(t.type, 0, 8, 0);
        // Either the ID "separator" or type 8 makes the tool a separator with both.
        if (id == L"separator") type = 8;
        if (type == 8) id = L"separator";
        // A tool with an empty or already used ID is dropped whole: of two tools "open", the
        // second is not loaded.
        if (id.empty() || control.Pool().Find(id)) {  // a tool needs an ID of its own
            damage.found = true;
            continue;
        }
        ComPtr<Tool> tool = bastide::com::MakeObject<Tool>(&control, id, type);
        ToolDefinition& d = tool->Def();
        tool->Look() = LookOf(t.look);
        tool->Look().foreColorSource = damage.Checked<long>(t.look.foreColorSource, 0, 1, 0);
        tool->Look().displayStyle = damage.Checked<long>(t.look.displayStyle, 0, 3, 0);
        d.state = damage.Checked<long>(t.state, 0, 1, 0);
        d.shortcut = damage.Checked<long>(t.shortcut, 0, 80, 0);
        // A shortcut the control already reports for an earlier tool is cleared and counted as
        // damage.
        if (d.shortcut && control.ToolWithShortcut(d.shortcut, nullptr)) {
            damage.found = true;
            d.shortcut = 0;
        }
        d.menuVisibility = damage.Checked<long>(t.menuVisibility, 0, 1, 0);
        // Picture sizes outside 1..256 become 16.
        d.pictureSize = damage.Checked<short>(t.pictureSize, 1, 256, 16);
        d.autoWrap = t.autoWrap;
        d.enabled = t.enabled;
        d.groupAllowAllUp = t.groupAllowAllUp;
        d.visible = t.visible;
        d.useMaskColor = t.useMaskColor;
        d.customizable = t.customizable;
        d.recentlyUsed = t.recentlyUsed;
        d.category = Widen(t.category);
        d.description = Widen(t.description);
        d.group = Widen(t.group);
        d.toolTipText = Widen(t.toolTipText);
        d.tag = TagOf(t.tag);
        for (int kind = 0; kind < format::kPictureKinds; ++kind) {
            ComPtr<IPictureDisp> picture;
            // Pixels from the strips take precedence over a picture stored inline.
            if (t.pictures[kind]) picture = PictureOf(*t.pictures[kind]);
            else if (t.inlinePictures[kind]) picture = PictureFromForm(*t.inlinePictures[kind]);
            // A picture the record announces but that could not be made is damage, unless its
            // pixel data was empty.
            if (t.HasPicture(kind) && !picture && !(t.pictures[kind] && t.pictures[kind]->rgb.empty()))
                damage.found = true;
            d.*kPictureFields[kind] = picture;
        }
        if (type == 4 && t.combo) {
            ComPtr<ComboBox> box = bastide::com::MakeObject<ComboBox>(&control);
            box->style_ = damage.Checked<long>(t.combo->settings[0], 0, 1, 0);
            box->sorted_ = t.combo->settings[1] & 1;
            box->locked_ = t.combo->settings[1] & 2;
            for (const auto& [text, data] : t.combo->items) {
                // At most SHRT_MAX entries are kept, since the list index is a short; the rest are
                // dropped as damage.
                if (box->list_.size() >= SHRT_MAX) {
                    damage.found = true;
                    break;
                }
                box->list_.push_back({Widen(text), TagOf(data)});
            }
            box->text_ = Widen(t.combo->text);
            // The first entry whose text equals the box text becomes the selected index; if none
            // matches, the index keeps its initial value.
            for (size_t i = 0; i < box->list_.size(); ++i)
                if (box->list_[i].text == box->text_) {
                    box->listIndex_ = static_cast<short>(i);
                    break;
                }
            d.comboBox = box;
        } else if (type == 5 && t.edit) {
            ComPtr<Edit> edit = bastide::com::MakeObject<Edit>(&control);
            edit->locked_ = t.edit->settings[0] & 1;
            edit->maxLength_ =
                damage.Checked<short>(static_cast<short>(t.edit->settings[1] | t.edit->settings[2] << 8), 0, SHRT_MAX, 0);
            edit->text_ = Widen(t.edit->text);
            edit->passwordChar_ = Widen(t.edit->passwordChar);
            // A password character longer than one character is cut to its first one.
            if (edit->passwordChar_.size() > 1) {
                damage.found = true;
                edit->passwordChar_.resize(1);
            }
            d.edit = edit;
        }
        control.Pool().Insert(tool, SIZE_MAX);
        // The record pointer stays valid because s outlives both loops.
        loaded.emplace_back(tool.Get(), &t);
    }
    ComPtr<Tool> separator, moreTools;
    // Menus are built only after the whole pool exists, so a menu placement may name a tool that
    // comes later in the stream.
    for (const auto& [tool, record] : loaded) {
        if (tool->Def().type != 7) continue;
        tool->Def().menu = bastide::com::MakeObject<Menu>(&control);
        LoadPlacements(control, tool->Def().menu->Tools(), record->menu, separator);
    }

    bool menuBar = false;
    for (const format::ToolBar& b : s.toolBars) {
        ComPtr<ToolBar> bar = bastide::com::MakeObject<ToolBar>(&control, L"ToolBar", 0);
        LoadToolBar(control, *bar, b, separator, moreTools);
        // Only the first bar of style 1 stays a menu bar; any later one becomes a plain bar.
        if (bar->state_.style == 1) {  // only one menu bar
            if (menuBar) {
                damage.found = true;
                bar->state_.style = 0;
            }
            menuBar = true;
        }
        control.toolBars_->items_.push_back(bar);
    }
    // True only when nothing was replaced, cut or dropped.
    return !damage.found;
}

void Persistence::Clear(Control& control) {
    control.tools_->Clear();
    control.toolBars_->Clear();
}

// ---- Bytes in and out ----------------------------------------------------------------------------

namespace {

// A bad header or a newer version stops the load; a truncated stream and other faults still apply
// what was read.
HRESULT ResultOf(format::Fault fault) {
    switch (fault) {
    case format::Fault::BadHeader:
    case format::Fault::NewerVersion: return E_UNEXPECTED;
    case format::Fault::Truncated: return HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
    default: return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    }
}

} // namespace

HRESULT Persistence::Load(Control& control, std::span<const std::uint8_t> bytes, size_t* used) {
    format::Stream model;
    HRESULT result = S_OK;
    size_t consumed = bytes.size();
    try {
        // On success consumed is what Read used; after a fault it stays the full size.
        consumed = format::Read(bytes, model);
    } catch (const format::FormatError& e) {
        result = ResultOf(e.fault());
        // These two faults return before the control is touched.
        if (e.fault() == format::Fault::BadHeader || e.fault() == format::Fault::NewerVersion) return result;
    }
    // Set even after a fault, so Control::Load can still place the stream after the data.
    if (used) *used = consumed;
    return Take(control, model, result);
}

// What was read before a fault is kept: the control stays usable with it.
HRESULT Persistence::Take(Control& control, const format::Stream& model, HRESULT result) {
    // A refusal leaves the control as it was.
    if (!MayLoadOnItsForm(control)) return OLE_E_BLANK;
    Clear(control);
    // An earlier read fault keeps its own code; damage found by Apply only replaces S_OK.
    if (!Apply(control, model) && SUCCEEDED(result)) result = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    control.PropertyChanged(DISPID_UNKNOWN);
    // The control counts as clean after any load, damaged or not.
    control.dirty_ = false;
    return result;
}

format::Bytes Persistence::Save(Control& control) {
    format::WriteOptions options;
    // The strip background is the control's back colour, the same colour ModelOf draws each
    // picture on.
    options.stripBackground = Rgb(Translate(control.props_.backColor));
    return format::Write(ModelOf(control), options);
}

// The form a control sits on: the top window of its container's site.
HWND Persistence::FormOf(Control& control) {
    HWND window = nullptr;
    ComPtr<IOleInPlaceSite> site;
    if (control.clientSite_ &&
        SUCCEEDED(control.clientSite_->QueryInterface(IID_IOleInPlaceSite, site.PutVoid())) && site)
        site->GetWindow(&window);
    // The root ancestor of the site's window; with no site or window the result is null, and
    // MayLoadOnItsForm then allows the load.
    return window ? GetAncestor(window, GA_ROOT) : nullptr;
}

bool Persistence::MayLoadOnItsForm(Control& control) {
    HWND form = FormOf(control);
    if (!form) return true;
    {
        ControlsGuard guard;
        std::vector<LoadedControl>& list = LoadedControls();
        // Only another control on the same form takes it; the same control loading again is
        // allowed.
        bool taken = std::any_of(list.begin(), list.end(), [&](const LoadedControl& l) {
            return l.form == form && l.control != &control;
        });
        if (!taken) {
            // Each control is entered once, whatever the number of loads.
            if (std::none_of(list.begin(), list.end(), [&](const LoadedControl& l) { return l.control == &control; }))
                list.push_back({&control, form});
            return true;
        }
    }
    // Shown after the guard is released, so ControlsLock is not held during the modal message
    // loop.
    MessageBoxW(form, LoadText(kOneControlText).c_str(), LoadText(kOneControlCaption).c_str(),
                MB_OK | MB_ICONINFORMATION);
    return false;
}

void Persistence::Forget(const Control& control) {
    ControlsGuard guard;
    std::vector<LoadedControl>& list = LoadedControls();
    // Removes every entry of this control, so another control may then load on its form.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const LoadedControl& l) { return l.control == &control; }),
               list.end());
}

// ---- Files -----------------------------------------------------------------------------------------

namespace {

Bytes ReadFileBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) Raise(kFileNotFound);
    Bytes bytes;
    LARGE_INTEGER size = {};
    // A file larger than kMostToRead is refused like a failed read.
    bool ok = GetFileSizeEx(file, &size) && static_cast<ULONGLONG>(size.QuadPart) <= kMostToRead;
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        // An empty file is read without calling ReadFile.
        ok = bytes.empty() || (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) &&
                               got == bytes.size());
    }
    CloseHandle(file);
    if (!ok) Raise(kCannotPerform);
    return bytes;
}

// Written beside the target and moved over it, so a failure leaves the old file whole.
void WriteFileBytes(const std::wstring& path, const Bytes& bytes) {
    // The temporary is the target path plus ".tmp"; CREATE_ALWAYS replaces any file already there.
    std::wstring temporary = path + L".tmp";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) Raise(kCannotPerform);
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size() && FlushFileBuffers(file);
    // CloseHandle comes first in the expression, so the handle is closed even when the write
    // failed.
    ok = CloseHandle(file) && ok;
    // MOVEFILE_WRITE_THROUGH makes the call return only after the move is flushed to disk.
    if (!ok || !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        Raise(kCannotPerform);
    }
}

// A damaged file is a file the control cannot use: the caller hears 40006.
void RaiseIfFailed(HRESULT hr) {
    if (FAILED(hr)) Raise(kCannotPerform);
}

} // namespace

void Persistence::LoadConfiguration(Control& control, std::span<const std::uint8_t> bytes) {
    // With no used count, trailing bytes after the control's data are ignored.
    RaiseIfFailed(Load(control, bytes, nullptr));
}

void Persistence::SaveConfiguration(Control& control, const std::wstring& path) {
    WriteFileBytes(path, Save(control));
}

void Persistence::LoadConfigurationFile(Control& control, const std::wstring& path) {
    LoadConfiguration(control, ReadFileBytes(path));
}

// A layout file holds the toolbars only; their placements are matched to the tools
// the control already has.
void Persistence::LoadLayout(Control& control, const std::wstring& path) {
    Bytes bytes = ReadFileBytes(path);
    format::Layout layout;
    try {
        format::ReadLayout(bytes, layout);
    } catch (const format::FormatError&) {
        Raise(kCannotPerform);
    }
    // Only the toolbars are replaced; placements find the control's existing tools by ID through
    // PoolToolFor.
    control.toolBars_->Clear();
    ComPtr<Tool> separator, moreTools;
    for (const format::ToolBar& b : layout.toolBars) {
        ComPtr<ToolBar> bar = bastide::com::MakeObject<ToolBar>(&control, L"ToolBar", 0);
        LoadToolBar(control, *bar, b, separator, moreTools);
        control.toolBars_->items_.push_back(bar);
    }
    // This does not go through Take: there is no form check and the dirty flag is not touched.
    control.PropertyChanged(DISPID_UNKNOWN);
}

void Persistence::SaveLayout(Control& control, const std::wstring& path) {
    format::Layout layout;
    // The extent is written with the bars.
    layout.extentX = control.extent_.cx;
    layout.extentY = control.extent_.cy;
    for (const ComPtr<ToolBar>& bar : control.Bars().Items()) layout.toolBars.push_back(RecordOf(control, *bar));
    WriteFileBytes(path, format::WriteLayout(layout));
}

// ---- Byte arrays ----------------------------------------------------------------------------------

Variant Persistence::BytesVariant(const Bytes& bytes) {
    Variant v;
    // A one-dimensional byte array with lower bound 0.
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    if (!array) throw bastide::com::ComError(E_OUTOFMEMORY);
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    std::copy(bytes.begin(), bytes.end(), static_cast<std::uint8_t*>(data));
    SafeArrayUnaccessData(array);
    V_VT(v.Ptr()) = VT_ARRAY | VT_UI1;
    V_ARRAY(v.Ptr()) = array;
    return v;
}

// Raises 380 for anything but a one-dimensional array of bytes.
Bytes Persistence::BytesIn(const VARIANT* value) {
    const VARIANT* v = bastide::com::Deref(value);
    if (!v || V_VT(v) != (VT_ARRAY | VT_UI1) || !V_ARRAY(v) || SafeArrayGetDim(V_ARRAY(v)) != 1)
        Raise(kInvalidPropertyValue);
    SAFEARRAY* array = V_ARRAY(v);
    void* data = nullptr;
    bastide::com::ThrowIfFailed(SafeArrayAccessData(array, &data));
    // The length is the element count of the single dimension; its lower bound is not used.
    Bytes bytes(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + array->rgsabound[0].cElements);
    SafeArrayUnaccessData(array);
    return bytes;
}

// ---- The persistence interfaces of the control ---------------------------------------------------

HRESULT Control::GetClassID(CLSID* out) {
    // Null gives E_POINTER.
    if (!out) return E_POINTER;
    *out = CLSID_PalisadeCtl;
    return S_OK;
}

HRESULT Control::IsDirty() { return dirty_ ? S_OK : S_FALSE; }

// A fresh control: the defaults, a 100 x 50 pixel extent, no tools, no toolbars.
HRESULT Control::InitNew() {
    return Guard([&] {
        Persistence::Clear(*this);
        ControlProperties fresh;
        // The font and the customization strings survive the reset; every other property goes back
        // to its default.
        fresh.font = props_.font;
        fresh.customizationStrings = props_.customizationStrings;
        props_ = std::move(fresh);
        extent_ = NewExtent();
        dirty_ = false;
    });
}
// The storage is not used; the control starts the same as with InitNew().
HRESULT Control::InitNew(IStorage*) { return InitNew(); }

HRESULT Control::Load(IStream* stream) {
    return Guard([&]() -> HRESULT {
        if (!stream) return E_POINTER;
        LARGE_INTEGER zero = {};
        ULARGE_INTEGER start = {};
        // A stream that cannot report its position is read to its end and not repositioned
        // afterwards.
        bool seekable = SUCCEEDED(stream->Seek(zero, STREAM_SEEK_CUR, &start));
        Bytes bytes = ReadRest(stream);
        size_t used = bytes.size();
        HRESULT hr = Persistence::Load(*this, bytes, &used);
        if (seekable) {
            // The container's data may go on after the control's own.
            LARGE_INTEGER end;
            // Places the stream just after the control's bytes: starting at 40 with 1200 bytes
            // used, it moves to 1240.
            end.QuadPart = static_cast<LONGLONG>(start.QuadPart + used);
            stream->Seek(end, STREAM_SEEK_SET, nullptr);
        }
        return hr;
    });
}

HRESULT Control::Save(IStream* stream, BOOL clearDirty) {
    return Guard([&]() -> HRESULT {
        if (!stream) return E_POINTER;
        Bytes bytes = Persistence::Save(*this);
        ULONG written = 0;
        HRESULT hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
        if (FAILED(hr)) return hr;
        // A short write reports STG_E_MEDIUMFULL and keeps the control dirty.
        if (written != bytes.size()) return STG_E_MEDIUMFULL;
        if (clearDirty) dirty_ = false;
        return S_OK;
    });
}

HRESULT Control::GetSizeMax(ULARGE_INTEGER* size) {
    // Computed by a full save, so the size is the exact number of bytes Save would write.
    return GuardOut(size, [&] { size->QuadPart = Persistence::Save(*this).size(); });
}

namespace {
const wchar_t kContents[] = L"Contents";
}

HRESULT Control::Load(IStorage* storage) {
    return Guard([&]() -> HRESULT {
        if (!storage) return E_POINTER;
        ComPtr<IStream> stream;
        // STGM_SHARE_EXCLUSIVE is required to open a stream inside a compound file.
        HRESULT hr = storage->OpenStream(kContents, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Put());
        if (FAILED(hr)) return hr;
        return Load(stream.Get());
    });
}

HRESULT Control::Save(IStorage* storage, BOOL) {
    return Guard([&]() -> HRESULT {
        if (!storage) return E_POINTER;
        ComPtr<IStream> stream;
        HRESULT hr = storage->CreateStream(kContents, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                           stream.Put());
        if (FAILED(hr)) return hr;
        // Clears the dirty flag whatever the second argument says.
        return Save(stream.Get(), TRUE);
    });
}

// Nothing is held from the storage, so completing a save or giving the storage up has nothing to
// do.
HRESULT Control::SaveCompleted(IStorage*) { return S_OK; }
HRESULT Control::HandsOffStorage() { return S_OK; }

// ---- Property bag ------------------------------------------------------------------------------------
// The control's properties under their own names; the tools and the toolbars as
// byte arrays of their records in the stream's layout ("Tools" with the strips),
// counted by "ToolsCount" and "ToolBarsCount".

namespace {

Variant BagRead(IPropertyBag* bag, const wchar_t* name, IErrorLog* log) {
    Variant v;
    // A failed read, including a missing property, gives VT_EMPTY.
    if (FAILED(bag->Read(name, v.Ptr(), log))) v.Clear();
    return v;
}

template <class T>
T BagNumber(IPropertyBag* bag, const wchar_t* name, IErrorLog* log, T fallback) {
    Variant v = BagRead(bag, name, log), n;
    // The string "12" gives 12; a value that does not convert, or an absent one, gives the
    // fallback.
    if (V_VT(v.Ptr()) == VT_EMPTY || FAILED(VariantChangeType(n.Ptr(), v.Ptr(), 0, VT_I4))) return fallback;
    return static_cast<T>(V_I4(n.Ptr()));
}

// A number the control's property takes only within [lo, hi]: a value outside, or
// one that is no number, is refused as the property refuses it (380), told to the
// container's error log, and the property keeps its value. False when refused.
template <class T>
bool BagNumberInRange(IPropertyBag* bag, const wchar_t* name, IErrorLog* log, long lo, long hi, T* value) {
    Variant v = BagRead(bag, name, log), n;
    if (V_VT(v.Ptr()) == VT_EMPTY) return true;
    // Compared as a double before narrowing, so 40000 is refused instead of wrapping; a fraction
    // such as 1.5 is truncated to 1.
    if (SUCCEEDED(VariantChangeType(n.Ptr(), v.Ptr(), 0, VT_R8)) && V_R8(n.Ptr()) >= lo && V_R8(n.Ptr()) <= hi) {
        *value = static_cast<T>(V_R8(n.Ptr()));
        return true;
    }
    if (log) {
        EXCEPINFO info = {};
        // The FACILITY_CONTROL HRESULT of the error number, as the log expects.
        info.scode = static_cast<SCODE>(0x800A0000u + kInvalidPropertyValue);
        info.bstrSource = SysAllocString(L"Palisade");
        info.bstrDescription = SysAllocString(LoadText(StringOf(kInvalidPropertyValue)).c_str());
        log->AddError(name, &info);
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
    }
    return false;
}

Bytes BagBytes(IPropertyBag* bag, const wchar_t* name, IErrorLog* log) {
    Variant v = BagRead(bag, name, log);
    // A value that is not a byte array gives no bytes.
    return V_VT(v.Ptr()) == (VT_ARRAY | VT_UI1) ? Persistence::BytesIn(v.Ptr()) : Bytes();
}

// The saved form of an object the bag hands back (a font or a picture).
std::optional<Bytes> BagObject(IPropertyBag* bag, const wchar_t* name, IErrorLog* log, bool picture) {
    Variant v = BagRead(bag, name, log);
    if (V_VT(v.Ptr()) != VT_DISPATCH && V_VT(v.Ptr()) != VT_UNKNOWN) return std::nullopt;
    IUnknown* object = V_VT(v.Ptr()) == VT_DISPATCH ? V_DISPATCH(v.Ptr()) : V_UNKNOWN(v.Ptr());
    if (!object) return std::nullopt;
    // A font is kept as its own stream form; a picture gets the framed form PictureForm makes.
    if (!picture) return SavedForm(object);
    ComPtr<IPictureDisp> disp;
    if (FAILED(object->QueryInterface(IID_IPictureDisp, disp.PutVoid()))) return std::nullopt;
    return PictureForm(disp.Get());
}

HRESULT BagWrite(IPropertyBag* bag, const wchar_t* name, Variant value) {
    return bag->Write(name, value.Ptr());
}

Variant Bool(bool b) { return Variant::FromBool(b); }

} // namespace

HRESULT Control::Load(IPropertyBag* bag, IErrorLog* log) {
    return Guard([&]() -> HRESULT {
        if (!bag) return E_POINTER;
        format::Stream s;
        SIZEL fresh = NewExtent();
        s.extentX = BagNumber<std::int32_t>(bag, L"_ExtentX", log, fresh.cx);
        s.extentY = BagNumber<std::int32_t>(bag, L"_ExtentY", log, fresh.cy);
        // The version defaults to the current one; a newer version is refused before anything
        // changes.
        s.version = BagNumber<std::uint32_t>(bag, L"_Version", log, format::kCurrentVersion);
        if (s.version > format::kCurrentVersion) return E_UNEXPECTED;
        format::ControlBlock& c = s.control;
        c.backColor = BagNumber<std::uint32_t>(bag, L"BackColor", log, c.backColor);
        c.foreColor = BagNumber<std::uint32_t>(bag, L"ForeColor", log, c.foreColor);
        c.maskColor = BagNumber<std::uint32_t>(bag, L"PictureBackgroundMaskColor", log, c.maskColor);
        // Each range check runs before the accumulated result is combined, so both delays are read
        // even when the first is refused.
        bool inRange = BagNumberInRange(bag, L"ToolTipDelay", log, 0, SHRT_MAX, &c.toolTipDelay);
        c.fontSource = BagNumber<std::uint8_t>(bag, L"FontSource", log, c.fontSource);
        c.menuAnimations = BagNumber<std::uint8_t>(bag, L"MenuAnimations", log, c.menuAnimations);
        c.personalizedMenus = BagNumber<std::uint8_t>(bag, L"PersonalizedMenus", log, c.personalizedMenus);
        // Falls back to 0 rather than to the block's own value, as the neighbouring properties do.
        c.pictureBackgroundStyle = BagNumber<std::uint8_t>(bag, L"PictureBackgroundStyle", log, 0);
        c.style = BagNumber<std::uint8_t>(bag, L"Style", log, c.style);
        c.dragFullToolBars = BagNumber<std::uint8_t>(bag, L"DragFullToolBars", log, c.dragFullToolBars);
        inRange = BagNumberInRange(bag, L"FloatingToolbarFadeDelay", log, 0, SHRT_MAX, &c.fadeDelay) && inRange;
        const wchar_t* flags[] = {L"ActiveColors", L"DisplayContextMenu", L"Enabled", L"PictureBackgroundUseMask",
                                  L"ShowShortcutsInToolTips", L"ShowToolTips", L"Visible", L"LargeIcons"};
        for (int bit = 0; bit < 8; ++bit) {
            // The fallback is the bit's current value, -1 standing for True; any nonzero value
            // sets the bit.
            bool on = BagNumber<long>(bag, flags[bit], log, (c.flags >> bit) & 1 ? -1 : 0) != 0;
            c.flags = static_cast<std::uint8_t>((c.flags & ~(1u << bit)) | (on ? 1u << bit : 0u));
        }
        s.font = BagObject(bag, L"Font", log, false);
        s.pictureBackground = BagObject(bag, L"PictureBackground", log, true);
        Variant tag = BagRead(bag, L"TagVariant", log);
        s.tag = TagText(tag);
        HRESULT result = S_OK;
        try {
            // The record counts come from ToolsCount and ToolBarsCount, 0 when missing.
            format::ReadTools(BagBytes(bag, L"Tools", log), s.version, BagNumber<long>(bag, L"ToolsCount", log, 0),
                              s.tools);
            format::ReadToolBars(BagBytes(bag, L"ToolBars", log), s.version,
                                 BagNumber<long>(bag, L"ToolBarsCount", log, 0), s.toolBars);
        } catch (const format::FormatError& e) {
            // A fault keeps what was read; Take applies it and keeps this code.
            result = ResultOf(e.fault());
        }
        // From here on the bag's values take the same path as a stream, including the form check
        // and the range checks of Apply.
        result = Persistence::Take(*this, s, result);
        // The rest is loaded; the caller still learns of the value it gave that was refused.
        if (SUCCEEDED(result) && !inRange) Raise(kInvalidPropertyValue);
        return result;
    });
}

HRESULT Control::Save(IPropertyBag* bag, BOOL clearDirty, BOOL) {
    return Guard([&]() -> HRESULT {
        if (!bag) return E_POINTER;
        format::Stream s = Persistence::ModelOf(*this);
        const format::ControlBlock& c = s.control;
        // The model is written property by property, with the tool and bar records as byte arrays
        // in the stream's layout.
        const std::pair<const wchar_t*, Variant> values[] = {
            {L"_ExtentX", Variant::FromLong(s.extentX)},
            {L"_ExtentY", Variant::FromLong(s.extentY)},
            {L"_Version", Variant::FromLong(static_cast<long>(format::kCurrentVersion))},
            {L"BackColor", Variant::FromLong(static_cast<long>(c.backColor))},
            {L"ForeColor", Variant::FromLong(static_cast<long>(c.foreColor))},
            {L"PictureBackgroundMaskColor", Variant::FromLong(static_cast<long>(c.maskColor))},
            {L"ToolTipDelay", Variant::FromLong(c.toolTipDelay)},
            {L"FontSource", Variant::FromLong(c.fontSource)},
            {L"MenuAnimations", Variant::FromLong(c.menuAnimations)},
            {L"PersonalizedMenus", Variant::FromLong(c.personalizedMenus)},
            {L"PictureBackgroundStyle", Variant::FromLong(c.pictureBackgroundStyle)},
            {L"Style", Variant::FromLong(c.style)},
            {L"DragFullToolBars", Variant::FromLong(c.dragFullToolBars)},
            {L"FloatingToolbarFadeDelay", Variant::FromLong(c.fadeDelay)},
            {L"ActiveColors", Bool(c.flags & 1)},
            {L"DisplayContextMenu", Bool(c.flags & 2)},
            {L"Enabled", Bool(c.flags & 4)},
            {L"PictureBackgroundUseMask", Bool(c.flags & 8)},
            {L"ShowShortcutsInToolTips", Bool(c.flags & 16)},
            {L"ShowToolTips", Bool(c.flags & 32)},
            {L"Visible", Bool(c.flags & 64)},
            {L"LargeIcons", Bool(c.flags & 128)},
            {L"TagVariant", Variant::FromString(Widen(s.tag))},
            {L"ToolsCount", Variant::FromLong(static_cast<long>(s.tools.size()))},
            {L"Tools", Persistence::BytesVariant(format::WriteTools(s.tools, format::kCurrentVersion,
                                                       {Rgb(Translate(props_.backColor))}))},
            {L"ToolBarsCount", Variant::FromLong(static_cast<long>(s.toolBars.size()))},
            {L"ToolBars", Persistence::BytesVariant(format::WriteToolBars(s.toolBars, format::kCurrentVersion))},
        };
        // The first failed write stops the save; later properties stay unwritten and the control
        // stays dirty.
        for (const auto& [name, value] : values) {
            HRESULT hr = BagWrite(bag, name, value);
            if (FAILED(hr)) return hr;
        }
        // ModelOf sets s.font only for a font other than the default, so the default font is not
        // written.
        if (s.font) {
            HRESULT hr = BagWrite(bag, L"Font", Variant::FromDispatch(props_.font.Get()));
            if (FAILED(hr)) return hr;
        }
        if (props_.pictureBackground) {
            HRESULT hr = BagWrite(bag, L"PictureBackground", Variant::FromDispatch(props_.pictureBackground.Get()));
            if (FAILED(hr)) return hr;
        }
        if (clearDirty) dirty_ = false;
        return S_OK;
    });
}

} // namespace palisade
