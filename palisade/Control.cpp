// PalisadeCtl: the control's own properties and methods, its pool of tools and
// toolbars, and the firing of its events.

#include "palisade/Control.h"

#include "palisade/Access.h"
#include "palisade/BarWindows.h"
#include "palisade/Graphics.h"
#include "palisade/Module.h"
#include "palisade/PopupMenu.h"
#include "palisade/Persist.h"
#include "palisade/resource.h"

#include "palisade/Ui.h"

#include <mmsystem.h>

#include <algorithm>
#include <iterator>

namespace palisade {

namespace {

// Tool type code of a menu tool, as stored in a tool's definition; WhereIs reports such tools as
// menus.
constexpr long kMenuType = 7;
// Customization strings are numbered from 0, so there are IDS_CUSTOMIZATION_COUNT of them, loaded
// from consecutive resource ids starting at IDS_CUSTOMIZATION_FIRST.
constexpr long kLastCustomizationString = IDS_CUSTOMIZATION_COUNT - 1;

// Pixel size of the control when it is created (the container may change it).
constexpr LONG kDefaultWidth = 100, kDefaultHeight = 50;

// HIMETRIC is hundredths of a millimetre, 2540 to the inch. MulDiv rounds, so 100 pixels at 96 dpi
// give 2646 and 50 pixels give 1323.
LONG PixelsToHimetric(LONG pixels, int dpi) { return MulDiv(pixels, 2540, dpi); }

// What GetXPItemColor answers: the system colour each element is drawn with.
constexpr int kXPItemColors[] = {
    COLOR_BTNFACE,        // toolbar
    COLOR_MENUBAR,        // menu bar
    COLOR_HIGHLIGHT,      // active highlight border
    COLOR_MENUHILIGHT,    // highlight under the mouse
    COLOR_HIGHLIGHT,      // highlight while pressed
    COLOR_BTNSHADOW,      // border of a dropped menu
    COLOR_BTNFACE,        // icon area of a menu
    COLOR_3DLIGHT,        // icon area of an expanded menu
    COLOR_MENU,           // background of a dropped menu
    COLOR_BTNSHADOW,      // floating toolbar border
    COLOR_ACTIVECAPTION,  // floating toolbar caption
    COLOR_GRAYTEXT,       // shadow of a disabled tool
    COLOR_BTNSHADOW,      // separator
    COLOR_3DLIGHT,        // pressed state button
};

} // namespace

// 8-point MS Sans Serif, the font of a new control.
ComPtr<IFontDisp> DefaultFont() {
    FONTDESC desc = {sizeof(desc)};
    desc.lpstrName = const_cast<LPOLESTR>(L"MS Sans Serif");
    desc.cySize.int64 = 80000;  // 8 points, in units of 1/10000 point
    desc.sWeight = FW_NORMAL;
    desc.sCharset = DEFAULT_CHARSET;
    // Asks directly for IFontDisp, the interface the Font property hands out.
    ComPtr<IFontDisp> font;
    OleCreateFontIndirect(&desc, IID_IFontDisp, font.PutVoid());
    return font;
}

// Each member gets this control, either as a back pointer or as a reference. The popup host and
// the bar windows hold it by reference, and the destructor below takes them down in order.
Control::Control()
    : tools_(bastide::com::MakeObject<ToolsCollection>(this, true)),
      toolBars_(bastide::com::MakeObject<ToolBarsCollection>(this)),
      events_(this, DIID_DPlToolBarsEvents),
      propertyNotify_(this, IID_IPropertyNotifySink),
      popup_(std::make_unique<PopupHost>(*this)),
      bars_(std::make_unique<BarWindows>(*this)) {
    // Gives the dispatch support the type information of both the implementation interface and the
    // dispinterface.
    SetTypeInfo(TypeInfoOf(IID_IPlToolBarControlImpl), TypeInfoOf(DIID_IPlToolBarControl));
    props_.font = DefaultFont();
    // The loop bound is inclusive, so every string gets its default text.
    for (long i = 0; i <= kLastCustomizationString; ++i)
        props_.customizationStrings[i] = LoadText(IDS_CUSTOMIZATION_FIRST + i);
    // The extent is kept in HIMETRIC, each axis with the screen dpi for that direction: 100 by 50
    // pixels at 96 dpi become 2646 by 1323.
    extent_ = {PixelsToHimetric(kDefaultWidth, ScreenDpi(LOGPIXELSX)),
               PixelsToHimetric(kDefaultHeight, ScreenDpi(LOGPIXELSY))};
    RegisterControlClass(&Control::WindowProc);
}

Control::~Control() {
    // Order matters: the popup host stops first, then persistence forgets the control, and the bar
    // windows detach while the control's window still exists, so their properties and floating
    // windows go before that window is destroyed.
    popup_->Deactivate();
    Persistence::Forget(*this);
    bars_->Detach();
    if (window_) DestroyWindow(window_);
    // The tree may still be held by callers: cut it loose so it can free itself.
    tools_->Detach();
    toolBars_->Detach();
    // Drops every event sink and property-notify sink the control still holds.
    events_.Clear();
    propertyNotify_.Clear();
}

const QiEntry* Control::Interfaces() {
    using C = Control;
    // Maps each interface id to the base class that answers it; several ids share one base, as
    // IDispatch and both interface ids of the control go to IPlToolBarControlImpl. The empty entry
    // ends the table.
    static const QiEntry table[] = {
        QiEntry::Of<C, IPlToolBarControlImpl>(IID_IPlToolBarControlImpl),
        QiEntry::Of<C, IPlToolBarControlImpl>(DIID_IPlToolBarControl),
        QiEntry::Of<C, IPlToolBarControlImpl>(IID_IDispatch),
        QiEntry::Of<C, ISupportErrorInfo>(IID_ISupportErrorInfo),
        QiEntry::Of<C, IConnectionPointContainer>(IID_IConnectionPointContainer),
        QiEntry::Of<C, IProvideClassInfo2>(IID_IProvideClassInfo),
        QiEntry::Of<C, IProvideClassInfo2>(IID_IProvideClassInfo2),
        QiEntry::Of<C, IOleObject>(IID_IOleObject),
        QiEntry::Of<C, IOleInPlaceObject>(IID_IOleWindow),
        QiEntry::Of<C, IOleInPlaceObject>(IID_IOleInPlaceObject),
        QiEntry::Of<C, IOleInPlaceActiveObject>(IID_IOleInPlaceActiveObject),
        QiEntry::Of<C, IViewObject2>(IID_IViewObject),
        QiEntry::Of<C, IViewObject2>(IID_IViewObject2),
        QiEntry::Of<C, IOleControl>(IID_IOleControl),
        QiEntry::Of<C, IPersistStreamInit>(IID_IPersist),
        QiEntry::Of<C, IPersistStreamInit>(IID_IPersistStreamInit),
        QiEntry::Of<C, IPersistStorage>(IID_IPersistStorage),
        QiEntry::Of<C, IPersistPropertyBag>(IID_IPersistPropertyBag),
        QiEntry::Of<C, IPointerInactive>(IID_IPointerInactive),
        {}};
    return table;
}

HRESULT Control::Create(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Guard turns an exception from construction into an HRESULT, and *out is then still null. The
    // local reference goes on return, so the interface handed out is what keeps the control alive.
    return bastide::com::Guard([&] {
        ComPtr<Control> control = bastide::com::MakeObject<Control>();
        return control->QueryInterface(iid, out);
    });
}

// ---- Tree services ----------------------------------------------------------------------

std::vector<ToolsCollection*> Control::PlacementLists() {
    // Every list tools are placed in: the tool list of each toolbar, then the menu tool list of
    // each pool tool that has a menu.
    std::vector<ToolsCollection*> lists;
    for (const ComPtr<ToolBar>& bar : toolBars_->Items()) lists.push_back(&bar->Tools());
    for (const ComPtr<Tool>& tool : tools_->Items())
        if (tool->Def().menu) lists.push_back(&tool->Def().menu->Tools());
    return lists;
}

Tool& Control::PoolToolFor(std::wstring_view id, long type) {
    // Type 8 is the separator code: every separator shares the one pool tool keyed "separator",
    // whatever id it was given. An empty id that finds no tool raises kInvalidName.
    std::wstring key = type == 8 ? L"separator" : std::wstring(id);
    if (Tool* existing = tools_->Find(key)) return *existing;
    if (key.empty()) Raise(kInvalidName);
    // A new tool is made on first use and inserted into the pool with SIZE_MAX as its position.
    ComPtr<Tool> tool = bastide::com::MakeObject<Tool>(this, key, type);
    tools_->Insert(tool, SIZE_MAX);
    return *tool;
}

Tool* Control::ToolWithShortcut(long shortcut, const Tool* except) const {
    // The first pool tool other than except with the same shortcut, or null.
    for (const ComPtr<Tool>& tool : tools_->Items())
        if (tool.Get() != except && tool->Def().shortcut == shortcut) return tool.Get();
    return nullptr;
}

void Control::PropertyChanged(DISPID id) {
    // Every property change ends here. It marks the control dirty and tells property sinks, except
    // for DISPID_UNKNOWN. It then repaints when Redraw is on, brings the bar windows and tips in
    // step, tells the container the view changed, and lets the popup host follow the tree.
    dirty_ = true;
    if (id != DISPID_UNKNOWN) {
        for (const ComPtr<IUnknown>& sink : propertyNotify_.Sinks()) {
            ComPtr<IPropertyNotifySink> notify;
            // Sinks that do not give IPropertyNotifySink are skipped.
            if (SUCCEEDED(sink.As(IID_IPropertyNotifySink, notify))) notify->OnChanged(id);
        }
    }
    if (window_ && props_.redraw) InvalidateRect(window_, nullptr, TRUE);
    if (bars_) bars_->Sync();
    SendViewChange();
    if (popup_) popup_->TreeChanged();
}

void Control::Fire(Event event, std::vector<Variant> args) {
    const EventEntry& entry = EntryOf(event);
    // The arguments are checked against the event's entry before anything else, so a wrong call
    // throws even while events are frozen or nobody listens.
    if (args.size() != entry.argCount) throw bastide::com::ComError(E_INVALIDARG);
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i].Type() != entry.args[i]) throw bastide::com::ComError(DISP_E_TYPEMISMATCH);
    // Frozen events, or no sinks, fire nothing and leave eventDepth_ alone.
    if (frozenEvents_ > 0 || !events_.HasSinks()) return;
    ComPtr<Control> keepAlive(this);  // a handler may release the host's last reference
    // eventDepth_ counts firings in progress, nested ones from handlers included.
    ++eventDepth_;
    events_.Fire(entry.dispid, args);
    --eventDepth_;
}

template <class T, class V>
HRESULT Control::Set(T ControlProperties::*field, V value, DISPID id) {
    return bastide::com::Guard([&] {
        // The value is compared after conversion to the field's type; an equal value returns
        // without marking the control dirty or notifying anyone.
        if (props_.*field == static_cast<T>(value)) return;
        props_.*field = static_cast<T>(value);
        PropertyChanged(id);
    });
}

// ---- Properties ---------------------------------------------------------------------------

namespace {
template <class T, class F>
HRESULT Read(T* out, F&& value) {
    // GuardOut checks the out pointer and turns exceptions into an HRESULT; the lambda gives the
    // value to store.
    return GuardOut(out, [&] { *out = value(); });
}
} // namespace

HRESULT Control::get_ActiveColors(VARIANT_BOOL* v) { return Read(v, [&] { return VBool(props_.activeColors); }); }
HRESULT Control::put_ActiveColors(VARIANT_BOOL v) { return Set(&ControlProperties::activeColors, v != 0, DISPID_PL_ACTIVECOLORS); }
HRESULT Control::get_BackColor(OLE_COLOR* v) { return Read(v, [&] { return props_.backColor; }); }
HRESULT Control::put_BackColor(OLE_COLOR v) { return Set(&ControlProperties::backColor, v, DISPID_BACKCOLOR); }

HRESULT Control::get_CustomizationStrings(Constants_CustomizationStrings index, BSTR* v) {
    // The index is range-checked against 0 to kLastCustomizationString before the array is
    // touched, for reading and writing alike.
    return Read(v, [&] { return AllocBstr(props_.customizationStrings[CheckRange(index, 0, kLastCustomizationString)]); });
}
HRESULT Control::put_CustomizationStrings(Constants_CustomizationStrings index, BSTR v) {
    return Guard([&] {
        std::wstring& text = props_.customizationStrings[CheckRange(index, 0, kLastCustomizationString)];
        // The same text reports no change.
        if (text == BstrView(v)) return;
        text = BstrView(v);
        PropertyChanged(DISPID_PL_CUSTOMIZATIONSTRINGS);
    });
}

HRESULT Control::get_DisplayContextMenu(VARIANT_BOOL* v) { return Read(v, [&] { return VBool(props_.displayContextMenu); }); }
HRESULT Control::put_DisplayContextMenu(VARIANT_BOOL v) { return Set(&ControlProperties::displayContextMenu, v != 0, DISPID_PL_DISPLAYCONTEXTMENU); }
HRESULT Control::get_Enabled(VARIANT_BOOL* v) { return Read(v, [&] { return VBool(props_.enabled); }); }
HRESULT Control::put_Enabled(VARIANT_BOOL v) {
    HRESULT hr = Set(&ControlProperties::enabled, v != 0, DISPID_ENABLED);
    // The window is enabled or disabled only after the property was stored, and only when the
    // control has a window.
    if (SUCCEEDED(hr) && window_) EnableWindow(window_, v != 0);
    return hr;
}

HRESULT Control::get_Font(IFontDisp** v) {
    return Read(v, [&] {
        IFontDisp* f = nullptr;
        props_.font.CopyTo(&f);
        return f;
    });
}
// Assigning a font by value gives the control its own copy, so later changes of
// the caller's font object do not reach the control.
HRESULT Control::put_Font(IFontDisp* v) {
    return Guard([&] {
        // A null font, or one without IFont, raises kInvalidPropertyValue. A failing Clone, or a
        // clone without IFontDisp, throws its own error. In every such case the old font stays.
        if (!v) Raise(kInvalidPropertyValue);
        ComPtr<IFont> font, copy;
        if (FAILED(v->QueryInterface(IID_IFont, font.PutVoid()))) Raise(kInvalidPropertyValue);
        bastide::com::ThrowIfFailed(font->Clone(copy.Put()));
        ComPtr<IFontDisp> disp;
        bastide::com::ThrowIfFailed(copy.As(IID_IFontDisp, disp));
        props_.font = disp;
        PropertyChanged(DISPID_FONT);
    });
}
// By reference: the control shares the caller's font object, so the caller's later changes do
// reach it; null is refused as in put_Font.
HRESULT Control::putref_Font(IFontDisp* v) {
    return Guard([&] {
        if (!v) Raise(kInvalidPropertyValue);
        props_.font = ComPtr<IFontDisp>(v);
        PropertyChanged(DISPID_FONT);
    });
}

HRESULT Control::get_FontSource(Constants_FontSource* v) {
    return Read(v, [&] { return static_cast<Constants_FontSource>(props_.fontSource); });
}
HRESULT Control::put_FontSource(Constants_FontSource v) {
    // CheckRange raises before Set runs, so an out-of-range value leaves the property as it was.
    // The other enumerated properties below follow the same pattern, each with its own range.
    return Guard([&] { return Set(&ControlProperties::fontSource, CheckRange(v, 0, 1), DISPID_PL_FONTSOURCE); });
}
HRESULT Control::get_ForeColor(OLE_COLOR* v) { return Read(v, [&] { return props_.foreColor; }); }
HRESULT Control::put_ForeColor(OLE_COLOR v) { return Set(&ControlProperties::foreColor, v, DISPID_FORECOLOR); }

HRESULT Control::get_Style(Constants_Style* v) { return Read(v, [&] { return static_cast<Constants_Style>(props_.style); }); }
HRESULT Control::put_Style(Constants_Style v) {
    return Guard([&] { return Set(&ControlProperties::style, CheckRange(v, 0, 2), DISPID_PL_STYLE); });
}
HRESULT Control::get_MenuAnimations(Constants_MenuAnimations* v) {
    return Read(v, [&] { return static_cast<Constants_MenuAnimations>(props_.menuAnimations); });
}
HRESULT Control::put_MenuAnimations(Constants_MenuAnimations v) {
    return Guard([&] { return Set(&ControlProperties::menuAnimations, CheckRange(v, 0, 5), DISPID_PL_MENUANIMATIONS); });
}
HRESULT Control::get_PersonalizedMenus(Constants_PersonalizedMenus* v) {
    return Read(v, [&] { return static_cast<Constants_PersonalizedMenus>(props_.personalizedMenus); });
}
HRESULT Control::put_PersonalizedMenus(Constants_PersonalizedMenus v) {
    return Guard([&] { return Set(&ControlProperties::personalizedMenus, CheckRange(v, 0, 2), DISPID_PL_PERSONALIZEDMENUS); });
}

HRESULT Control::get_PictureBackground(IPictureDisp** v) {
    return Read(v, [&] {
        IPictureDisp* p = nullptr;
        props_.pictureBackground.CopyTo(&p);
        return p;
    });
}
// Unlike Font, a picture assigned by value is shared with the caller, just as with putref.
HRESULT Control::put_PictureBackground(IPictureDisp* v) { return putref_PictureBackground(v); }
HRESULT Control::putref_PictureBackground(IPictureDisp* v) {
    return Guard([&] {
        // The same object reports no change.
        if (props_.pictureBackground.Get() == v) return;
        props_.pictureBackground = ComPtr<IPictureDisp>(v);
        PropertyChanged(DISPID_PL_PICTUREBACKGROUND);
    });
}

HRESULT Control::get_PictureBackgroundMaskColor(OLE_COLOR* v) {
    return Read(v, [&] { return props_.pictureBackgroundMaskColor; });
}
HRESULT Control::put_PictureBackgroundMaskColor(OLE_COLOR v) {
    return Set(&ControlProperties::pictureBackgroundMaskColor, v, DISPID_PL_PICTUREBACKGROUNDMASKCOLOR);
}
HRESULT Control::get_PictureBackgroundStyle(Constants_PictureBackgroundStyle* v) {
    return Read(v, [&] { return static_cast<Constants_PictureBackgroundStyle>(props_.pictureBackgroundStyle); });
}
HRESULT Control::put_PictureBackgroundStyle(Constants_PictureBackgroundStyle v) {
    return Guard([&] { return Set(&ControlProperties::pictureBackgroundStyle, CheckRange(v, 0, 2), DISPID_PL_PICTUREBACKGROUNDSTYLE); });
}
HRESULT Control::get_PictureBackgroundUseMask(VARIANT_BOOL* v) {
    return Read(v, [&] { return VBool(props_.pictureBackgroundUseMask); });
}
HRESULT Control::put_PictureBackgroundUseMask(VARIANT_BOOL v) {
    return Set(&ControlProperties::pictureBackgroundUseMask, v != 0, DISPID_PL_PICTUREBACKGROUNDUSEMASK);
}
HRESULT Control::get_Redraw(VARIANT_BOOL* v) { return Read(v, [&] { return VBool(props_.redraw); }); }
HRESULT Control::put_Redraw(VARIANT_BOOL v) { return Set(&ControlProperties::redraw, v != 0, DISPID_PL_REDRAW); }
HRESULT Control::get_ShowShortcutsInToolTips(VARIANT_BOOL* v) {
    return Read(v, [&] { return VBool(props_.showShortcutsInToolTips); });
}
HRESULT Control::put_ShowShortcutsInToolTips(VARIANT_BOOL v) {
    return Set(&ControlProperties::showShortcutsInToolTips, v != 0, DISPID_PL_SHOWSHORTCUTSINTOOLTIPS);
}
HRESULT Control::get_ShowToolTips(VARIANT_BOOL* v) { return Read(v, [&] { return VBool(props_.showToolTips); }); }
HRESULT Control::put_ShowToolTips(VARIANT_BOOL v) { return Set(&ControlProperties::showToolTips, v != 0, DISPID_PL_SHOWTOOLTIPS); }
HRESULT Control::get_LargeIcons(VARIANT_BOOL* v) { return Read(v, [&] { return VBool(props_.largeIcons); }); }
HRESULT Control::put_LargeIcons(VARIANT_BOOL v) {
    return Guard([&] {
        bool before = props_.largeIcons;
        Set(&ControlProperties::largeIcons, v != 0, DISPID_PL_LARGEICONS);
        // IconSizeChanged fires only when the value really changed, after Set has already run
        // PropertyChanged.
        if (before != props_.largeIcons) Fire(Event::IconSizeChanged, {});
    });
}

HRESULT Control::get_TagVariant(VARIANT* v) { return GuardOut(v, [&] { props_.tag.CopyTo(v); }); }
HRESULT Control::put_TagVariant(VARIANT v) {
    return Guard([&] {
        // Always reports a change, even when the new tag equals the old one.
        props_.tag = Variant(v);
        PropertyChanged(DISPID_PL_TAGVARIANT);
    });
}
HRESULT Control::putref_TagVariant(VARIANT v) { return put_TagVariant(v); }

HRESULT Control::get_ToolBars(IPlToolBarsCollection** v) {
    return Read(v, [&] { return Hand<IPlToolBarsCollection>(toolBars_.Get()); });
}
HRESULT Control::get_Tools(IPlToolsCollection** v) {
    return Read(v, [&] { return Hand<IPlToolsCollection>(tools_.Get()); });
}

HRESULT Control::get_ToolTipDelay(short* v) { return Read(v, [&] { return props_.toolTipDelay; }); }
HRESULT Control::put_ToolTipDelay(short v) {
    // 0 through SHRT_MAX; RefreshTips passes it to the tooltip as the initial delay in
    // milliseconds.
    return Guard([&] { return Set(&ControlProperties::toolTipDelay, CheckRange(v, 0, SHRT_MAX), DISPID_PL_TOOLTIPDELAY); });
}
HRESULT Control::get_Visible(VARIANT_BOOL* v) { return Read(v, [&] { return VBool(props_.visible); }); }
HRESULT Control::put_Visible(VARIANT_BOOL v) {
    HRESULT hr = Set(&ControlProperties::visible, v != 0, DISPID_PL_VISIBLE);
    // SW_SHOWNA shows the window without activating it.
    if (SUCCEEDED(hr) && window_) ShowWindow(window_, v ? SW_SHOWNA : SW_HIDE);
    return hr;
}
HRESULT Control::get_DragFullToolBars(Constants_DragFullToolBars* v) {
    return Read(v, [&] { return static_cast<Constants_DragFullToolBars>(props_.dragFullToolBars); });
}
HRESULT Control::put_DragFullToolBars(Constants_DragFullToolBars v) {
    return Guard([&] { return Set(&ControlProperties::dragFullToolBars, CheckRange(v, 0, 2), DISPID_PL_DRAGFULLTOOLBARS); });
}
HRESULT Control::get_FloatingToolbarFadeDelay(short* v) { return Read(v, [&] { return props_.floatingToolbarFadeDelay; }); }
HRESULT Control::put_FloatingToolbarFadeDelay(short v) {
    return Guard([&] { return Set(&ControlProperties::floatingToolbarFadeDelay, CheckRange(v, 0, SHRT_MAX), DISPID_PL_FLOATINGTOOLBARFADEDELAY); });
}

// ---- Methods -----------------------------------------------------------------------------

HRESULT Control::AboutBox() {
    return Guard([&] {
        std::wstring text = L"Palisade Plus control\nVersion 5.0\n\n" + bastide::com::ModulePath(Module());
        // The box is owned by the control's top-level window, or by the active window when the
        // control has none.
        MessageBoxW(window_ ? GetAncestor(window_, GA_ROOT) : GetActiveWindow(), text.c_str(),
                    L"About Palisade", MB_OK | MB_ICONINFORMATION);
    });
}

HRESULT Control::Customize(VARIANT reserved) {
    return Guard([&] {
        // A handler can set the ReturnBoolean to cancel, and then neither the dialog nor
        // AfterCustomize runs. AfterCustomize also needs the dialog to return without throwing.
        ComPtr<ReturnBoolean> cancel = bastide::com::MakeObject<ReturnBoolean>(false);
        Fire(Event::OnCustomize, {Variant::FromDispatch(static_cast<IPlReturnBooleanImpl*>(cancel.Get()))});
        if (cancel->value) return;
        RunCustomizeDialog(*this, window_ ? GetAncestor(window_, GA_ROOT) : GetActiveWindow());
        Fire(Event::AfterCustomize, {});
    });
}

void Control::CheckFileName(BSTR file, bool mustExist) const {
    std::wstring name(BstrView(file));
    // An empty name, or one holding *, ?, a double quote, <, > or |, raises kBadFileName. Loads
    // also require an existing file (kFileNotFound), while saves may create one.
    if (name.empty() || name.find_first_of(L"*?\"<>|") != std::wstring::npos) Raise(kBadFileName);
    if (mustExist && GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) Raise(kFileNotFound);
}

// Configurations (the whole control) and layouts (its toolbars) are files in the
// control's persisted format.
HRESULT Control::LoadConfigurationEx(VARIANT* configuration) {
    return Guard([&] {
        // Loading while an event is being fired raises kLoadInsideEvent; the save methods have no
        // such check.
        if (InsideEvent()) Raise(kLoadInsideEvent);
        Persistence::LoadConfiguration(*this, Persistence::BytesIn(configuration));
    });
}
HRESULT Control::LoadConfiguration(BSTR file) {
    return Guard([&] {
        if (InsideEvent()) Raise(kLoadInsideEvent);
        CheckFileName(file, true);
        Persistence::LoadConfigurationFile(*this, std::wstring(BstrView(file)));
    });
}
HRESULT Control::LoadLayout(BSTR file) {
    return Guard([&] {
        if (InsideEvent()) Raise(kLoadInsideEvent);
        CheckFileName(file, true);
        Persistence::LoadLayout(*this, std::wstring(BstrView(file)));
    });
}
HRESULT Control::SaveConfiguration(BSTR file) {
    return Guard([&] {
        CheckFileName(file, false);
        Persistence::SaveConfiguration(*this, std::wstring(BstrView(file)));
    });
}
HRESULT Control::SaveConfigurationEx(VARIANT* config) {
    return GuardOut(config, [&] { Persistence::BytesVariant(Persistence::Save(*this)).CopyTo(config); });
}
HRESULT Control::SaveLayout(BSTR file) {
    return Guard([&] {
        CheckFileName(file, false);
        Persistence::SaveLayout(*this, std::wstring(BstrView(file)));
    });
}

// Plays a wave file (or, with plPlaySystemSound, a system sound by name) through
// the system. plWaitAndPlay waits for the end; plPlayDefault falls back to the
// default sound. An empty name stops what is playing.
HRESULT Control::PlaySoundFile(BSTR sound, VARIANT flagsArg) {
    return Guard([&] {
        // A missing flags argument means 0, an asynchronous file sound with no default fallback; a
        // given one is coerced to a long.
        long flags = bastide::com::IsMissing(&flagsArg) ? 0 : V_I4(Coerce(&flagsArg, VT_I4).Ptr());
        std::wstring name(BstrView(sound));
        if (name.empty()) {
            PlaySoundW(nullptr, nullptr, 0);
            return;
        }
        // Bit 32 plays a system sound alias instead of a file, bit 1 waits for the end, and bit 4
        // lets the system's default sound play when the named one is not found. So flags 5 play a
        // file synchronously with the default as fallback.
        DWORD how = (flags & 32) ? SND_ALIAS : SND_FILENAME;
        how |= (flags & 1) ? SND_SYNC : SND_ASYNC;
        if (!(flags & 4)) how |= SND_NODEFAULT;
        PlaySoundW(name.c_str(), nullptr, how);
    });
}

HRESULT Control::PopupMenu(VARIANT* toolArg, VARIANT* flags, VARIANT* x, VARIANT* y) {
    // The popup host reads and checks all the arguments.
    return Guard([&] { popup_->Popup(toolArg, flags, x, y); });
}

HRESULT Control::Refresh() {
    return Guard([&] {
        // Repaints at once instead of at the next WM_PAINT, and tells the container the view
        // changed even without a window.
        if (window_) RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        SendViewChange();
    });
}

// ---- Geometry of the dock areas (the layout itself is in Layout.cpp) ------------------------

HRESULT Control::GetDockHeight(Constants_DockedStatus dock, short* out) {
    return Read(out, [&] {
        // Dock codes as WhereIs maps them: 1 top, 2 bottom, 4 left, 8 right; any other value
        // raises kInvalidDockArea.
        if (dock != 1 && dock != 2 && dock != 4 && dock != 8) Raise(kInvalidDockArea);
        // Top and bottom docks are as high as their thickness. Left and right docks fill what is
        // left between them, never below 0: a client 300 high with top 40 and bottom 20 gives 240.
        if (dock == 1 || dock == 2) return DockThickness(dock);
        SIZE size = ClientSize();
        return static_cast<short>(std::max<LONG>(0, size.cy - DockThickness(1) - DockThickness(2)));
    });
}

HRESULT Control::GetDockWidth(Constants_DockedStatus dock, short* out) {
    return Read(out, [&] {
        if (dock != 1 && dock != 2 && dock != 4 && dock != 8) Raise(kInvalidDockArea);
        // Left and right docks are as wide as their thickness; top and bottom docks span the whole
        // client width.
        if (dock == 4 || dock == 8) return DockThickness(dock);
        return static_cast<short>(ClientSize().cx);
    });
}

HRESULT Control::WhereIs(float x, float y, Constants_WhereIs* out) {
    return Read(out, [&] {
        // The coordinates are truncated to whole numbers. A tool wins over its toolbar, and a
        // toolbar over the dock it lies in. Menu tools are reported apart from other tools.
        LONG px = static_cast<LONG>(x), py = static_cast<LONG>(y);
        if (Tool* tool = ToolAt(px, py)) return tool->Def().type == kMenuType ? plWhereIsMenu : plWhereIsTool;
        if (ToolBarAt(px, py)) return plWhereIsToolBar;
        long dock = DockAt(px, py);
        switch (dock) {
        case 1: return plWhereIsTopDock;
        case 2: return plWhereIsBottomDock;
        case 4: return plWhereIsLeftDock;
        case 8: return plWhereIsRightDock;
        default: return plWhereIsNone;
        }
    });
}

HRESULT Control::ToolBarFromPosition(float x, float y, IPlToolBar** out) {
    return Read(out, [&] { return Hand<IPlToolBar>(ToolBarAt(static_cast<LONG>(x), static_cast<LONG>(y))); });
}

HRESULT Control::ToolFromPosition(float x, float y, IPlTool** out) {
    return Read(out, [&] { return Hand<IPlTool>(ToolAt(static_cast<LONG>(x), static_cast<LONG>(y))); });
}

HRESULT Control::AttachWindow(OLE_HANDLE handle) {
    return Guard([&] {
        HWND hwnd = reinterpret_cast<HWND>(static_cast<UINT_PTR>(handle));
        // A null handle clears the attached window. A handle that is not a window raises
        // kInvalidPropertyValue and keeps the old one.
        if (hwnd && !IsWindow(hwnd)) Raise(kInvalidPropertyValue);
        attachedWindow_ = hwnd;
        if (hwnd) popup_->Activate();  // a control given its form is live: its shortcuts work there
    });
}

HRESULT Control::ResetUsage() {
    return Guard([&] {
        for (const ComPtr<Tool>& tool : tools_->Items()) tool->Def().recentlyUsed = false;
        // With DISPID_UNKNOWN the control is marked dirty, repainted and synced, but no property
        // sink is told, because no single property changed.
        PropertyChanged(DISPID_UNKNOWN);
    });
}

HRESULT Control::GetXPItemColor(Constants_XPItemColor color, OLE_COLOR* out) {
    return Read(out, [&] {
        // There are 14 entries, so indices run from 0 through 13; any other index raises.
        long i = CheckRange(color, 0, static_cast<long>(std::size(kXPItemColors)) - 1);
        // The high bit makes an OLE_COLOR name a system colour index; for index 1, COLOR_MENUBAR
        // (30) gives 0x8000001E.
        return static_cast<OLE_COLOR>(0x80000000u | static_cast<unsigned>(kXPItemColors[i]));
    });
}

} // namespace palisade
