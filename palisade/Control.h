/*
 * Declares the control object that a container embeds: a single COM class combining the toolbar
 * automation interface with the OLE embedding, in-place, view, control, event and persistence
 * interfaces. The tool pool and the toolbars are reference-counted collections, and the placement
 * lists are reached through them. The property values live together in a ControlProperties value,
 * and the private Set template writes one of its fields and reports its DISPID. Siting state, the
 * advise sinks and the control's window are kept as plain members. PopupHost and Persistence reach
 * the private state through friendship. The popup and bar window helpers are owned through
 * unique_ptr, and their declaration order fixes the order in which they are destroyed.
 */
#pragma once
// The control: PalisadeCtl. Holds the pool of tools, the toolbars, the control's
// own properties, its events (a connection point for DPlToolBarsEvents and one
// for property change notifications) and what a container needs to site it.

#include "palisade/Events.h"
#include "palisade/Model.h"

#include "common/com/ConnectionPoint.h"

#include <olectl.h>

#include <array>
#include <memory>

namespace palisade {

// Only forward-declared here, because the control holds these solely through std::unique_ptr
// members.
class PopupHost;
class BarWindows;

// Properties of the control itself, with their defaults.
struct ControlProperties {
    // Each field is initialised in place, so a default-constructed ControlProperties already holds
    // the values a new control starts with.
    bool activeColors = true, displayContextMenu = true, enabled = true, pictureBackgroundUseMask = false;
    bool redraw = true, showShortcutsInToolTips = false, showToolTips = true, largeIcons = false, visible = true;
    // An OLE_COLOR whose high byte is zero, as the mask colour default is, is read as a literal
    // RGB value rather than a system colour index.
    OLE_COLOR backColor = kButtonFace, foreColor = kButtonText, pictureBackgroundMaskColor = 0x00C0C0C0;
    long fontSource = 0, style = 0, menuAnimations = 0, personalizedMenus = 0, pictureBackgroundStyle = 0;
    long dragFullToolBars = 0;
    // short fields, so values set through put_ToolTipDelay or put_FloatingToolbarFadeDelay are
    // limited to the short range.
    short toolTipDelay = 500, floatingToolbarFadeDelay = 0;
    // Starts empty. DefaultFont is declared below to make the font a new control begins with.
    ComPtr<IFontDisp> font;
    ComPtr<IPictureDisp> pictureBackground;
    Variant tag;
    // One slot for each index the CustomizationStrings accessors can address. An index of 62 or
    // more has no slot in this fixed-size array.
    std::array<std::wstring, 62> customizationStrings;
};

// A new font object of the font a new control starts with.
ComPtr<IFontDisp> DefaultFont();

// The interface list is passed to the ComObject base as template arguments, and Interfaces
// supplies the QueryInterface table for it.
class Control : public ComObject<Control, TypeInfoDispatch<IPlToolBarControlImpl>, SupportsErrorInfo<>,
                                 IConnectionPointContainer, IProvideClassInfo2, IOleObject, IOleInPlaceObject,
                                 IOleInPlaceActiveObject, IViewObject2, IOleControl, IPersistStreamInit,
                                 IPersistStorage, IPersistPropertyBag, IPointerInactive> {
public:
    Control();
    // Declared here and defined out of line so that the unique_ptr members can be destroyed where
    // PopupHost and BarWindows are complete types.
    ~Control() override;
    static const QiEntry* Interfaces();
    // Creation function of the class factory.
    static HRESULT Create(REFIID iid, void** out);

    // Dereferences tools_ with no check, so it must only be called while tools_ holds a
    // collection. The same applies to Bars with toolBars_.
    ToolsCollection& Pool() { return *tools_; }
    ToolBarsCollection& Bars() { return *toolBars_; }
    // Read-only view. Changes go through the put_ methods, so each one reaches PropertyChanged
    // with its DISPID.
    const ControlProperties& Properties() const { return props_; }
    // Every placement list: each toolbar's tools and each menu tool's tools.
    std::vector<ToolsCollection*> PlacementLists();
    // Marks the control dirty, tells the container and repaints.
    void PropertyChanged(DISPID id);
    // The pool tool a placement of id stands for, made when the pool has none.
    Tool& PoolToolFor(std::wstring_view id, long type);
    // The pool tool that already uses a shortcut, other than except.
    Tool* ToolWithShortcut(long shortcut, const Tool* except) const;
    // Fires an event of the event table; arguments in the table's order.
    void Fire(Event event, std::vector<Variant> args);
    // Reads a depth counter rather than a flag. An event fired from inside another event's handler
    // therefore leaves InsideEvent true when the inner one returns.
    bool InsideEvent() const { return eventDepth_ > 0; }
    // Geometry of the bars (Layout.cpp): the client size in pixels and the tool at
    // a point, floating bars first, as they lie above the control.
    SIZE ClientSize() const;
    Tool* ToolAt(LONG x, LONG y) const;
    // Where a placement sits on its bar; empty when it is not shown.
    RECT ToolRect(const Tool* tool) const;
    // Stays null until window_ is assigned, so callers must handle a control that has no window
    // yet.
    HWND Window() const { return window_; }
    // Dereferences popup_, so it requires that popup_ has been created.
    PopupHost& Popups() { return *popup_; }
    // A click on a tool of a bar: a state button changes state, then the host hears ToolClick.
    void ClickTool(Tool& tool);
    // Keys for the menu bar, from the keyboard hook; true when taken.
    bool BarKey(UINT vk, LPARAM flags);
    void LeaveBarKeyboardMode();

    // IPlToolBarControlImpl
    STDMETHODIMP get_ActiveColors(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_ActiveColors(VARIANT_BOOL Value) override;
    STDMETHODIMP get_BackColor(OLE_COLOR *Value) override;
    STDMETHODIMP put_BackColor(OLE_COLOR Value) override;
    STDMETHODIMP get_CustomizationStrings(Constants_CustomizationStrings Index, BSTR *Value) override;
    STDMETHODIMP put_CustomizationStrings(Constants_CustomizationStrings Index, BSTR Value) override;
    STDMETHODIMP get_DisplayContextMenu(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_DisplayContextMenu(VARIANT_BOOL Value) override;
    STDMETHODIMP get_Enabled(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_Enabled(VARIANT_BOOL Value) override;
    STDMETHODIMP get_Font(IFontDisp **Value) override;
    // Automation callers can assign an object by value or by reference, so Font, PictureBackground
    // and TagVariant each have both a put_ and a putref_ entry.
    STDMETHODIMP put_Font(IFontDisp *Value) override;
    STDMETHODIMP putref_Font(IFontDisp *Value) override;
    STDMETHODIMP get_FontSource(Constants_FontSource *Value) override;
    STDMETHODIMP put_FontSource(Constants_FontSource Value) override;
    STDMETHODIMP get_ForeColor(OLE_COLOR *Value) override;
    STDMETHODIMP put_ForeColor(OLE_COLOR Value) override;
    STDMETHODIMP get_Style(Constants_Style *Value) override;
    STDMETHODIMP put_Style(Constants_Style Value) override;
    STDMETHODIMP get_MenuAnimations(Constants_MenuAnimations *Value) override;
    STDMETHODIMP put_MenuAnimations(Constants_MenuAnimations Value) override;
    STDMETHODIMP get_PersonalizedMenus(Constants_PersonalizedMenus *Value) override;
    STDMETHODIMP put_PersonalizedMenus(Constants_PersonalizedMenus Value) override;
    STDMETHODIMP get_PictureBackground(IPictureDisp **Value) override;
    STDMETHODIMP put_PictureBackground(IPictureDisp *Value) override;
    STDMETHODIMP putref_PictureBackground(IPictureDisp *Value) override;
    STDMETHODIMP get_PictureBackgroundMaskColor(OLE_COLOR *Value) override;
    STDMETHODIMP put_PictureBackgroundMaskColor(OLE_COLOR Value) override;
    STDMETHODIMP get_PictureBackgroundStyle(Constants_PictureBackgroundStyle *Value) override;
    STDMETHODIMP put_PictureBackgroundStyle(Constants_PictureBackgroundStyle Value) override;
    STDMETHODIMP get_PictureBackgroundUseMask(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_PictureBackgroundUseMask(VARIANT_BOOL Value) override;
    STDMETHODIMP get_Redraw(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_Redraw(VARIANT_BOOL Value) override;
    STDMETHODIMP get_ShowShortcutsInToolTips(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_ShowShortcutsInToolTips(VARIANT_BOOL Value) override;
    STDMETHODIMP get_ShowToolTips(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_ShowToolTips(VARIANT_BOOL Value) override;
    STDMETHODIMP get_LargeIcons(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_LargeIcons(VARIANT_BOOL Value) override;
    STDMETHODIMP get_TagVariant(VARIANT *Value) override;
    STDMETHODIMP put_TagVariant(VARIANT Value) override;
    STDMETHODIMP putref_TagVariant(VARIANT Value) override;
    STDMETHODIMP get_ToolBars(IPlToolBarsCollection **Value) override;
    STDMETHODIMP get_Tools(IPlToolsCollection **Value) override;
    STDMETHODIMP get_ToolTipDelay(short *Value) override;
    STDMETHODIMP put_ToolTipDelay(short Value) override;
    STDMETHODIMP get_Visible(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_Visible(VARIANT_BOOL Value) override;
    STDMETHODIMP AboutBox() override;
    STDMETHODIMP Customize(VARIANT Reserved) override;
    STDMETHODIMP LoadConfigurationEx(VARIANT *Configuration) override;
    STDMETHODIMP LoadConfiguration(BSTR ConfigFile) override;
    STDMETHODIMP LoadLayout(BSTR LayoutFile) override;
    STDMETHODIMP PlaySoundFile(BSTR Sound, VARIANT SoundFlags) override;
    STDMETHODIMP PopupMenu(VARIANT *Tool, VARIANT *Flags, VARIANT *X, VARIANT *Y) override;
    STDMETHODIMP Refresh() override;
    STDMETHODIMP SaveConfiguration(BSTR ConfigFile) override;
    STDMETHODIMP SaveConfigurationEx(VARIANT *Config) override;
    STDMETHODIMP SaveLayout(BSTR ConfigFile) override;
    // X and Y arrive as float, while the geometry helpers ToolAt, ToolBarAt and DockAt take LONG.
    STDMETHODIMP ToolBarFromPosition(float X, float Y, IPlToolBar **ToolBar) override;
    STDMETHODIMP ToolFromPosition(float X, float Y, IPlTool **Tool) override;
    STDMETHODIMP WhereIs(float X, float Y, Constants_WhereIs *Where) override;
    STDMETHODIMP GetDockHeight(Constants_DockedStatus Dock, short *Height) override;
    STDMETHODIMP GetDockWidth(Constants_DockedStatus Dock, short *Width) override;
    STDMETHODIMP AttachWindow(OLE_HANDLE hWnd) override;
    STDMETHODIMP ResetUsage() override;
    STDMETHODIMP get_DragFullToolBars(Constants_DragFullToolBars *Value) override;
    STDMETHODIMP put_DragFullToolBars(Constants_DragFullToolBars Value) override;
    STDMETHODIMP get_FloatingToolbarFadeDelay(short *Value) override;
    STDMETHODIMP put_FloatingToolbarFadeDelay(short Value) override;
    STDMETHODIMP GetXPItemColor(Constants_XPItemColor Color, OLE_COLOR *Value) override;

    // IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override;
    // The control has two connection points, events_ and propertyNotify_, so these two methods
    // have only those to enumerate or find.
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;
    // IProvideClassInfo2
    STDMETHODIMP GetClassInfo(ITypeInfo** out) override;
    // IProvideClassInfo2 defines GUIDKIND_DEFAULT_SOURCE_DISP_IID as the kind it answers, which is
    // the IID of the outgoing event interface.
    STDMETHODIMP GetGUID(DWORD kind, GUID* out) override;
    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override;
    STDMETHODIMP GetClientSite(IOleClientSite** out) override;
    STDMETHODIMP SetHostNames(LPCOLESTR app, LPCOLESTR object) override;
    STDMETHODIMP Close(DWORD saveOption) override;
    STDMETHODIMP SetMoniker(DWORD which, IMoniker* moniker) override;
    STDMETHODIMP GetMoniker(DWORD assign, DWORD which, IMoniker** out) override;
    STDMETHODIMP InitFromData(IDataObject* data, BOOL creation, DWORD reserved) override;
    STDMETHODIMP GetClipboardData(DWORD reserved, IDataObject** out) override;
    STDMETHODIMP DoVerb(LONG verb, LPMSG msg, IOleClientSite* site, LONG index, HWND parent, LPCRECT rect) override;
    STDMETHODIMP EnumVerbs(IEnumOLEVERB** out) override;
    STDMETHODIMP Update() override;
    STDMETHODIMP IsUpToDate() override;
    STDMETHODIMP GetUserClassID(CLSID* out) override;
    STDMETHODIMP GetUserType(DWORD form, LPOLESTR* out) override;
    // extent_ stores the size in HIMETRIC, the unit OLE uses for object extents.
    STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override;
    STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override;
    // These three work through adviseHolder_, which keeps the compound-document advise sinks apart
    // from the single view sink held in viewSink_.
    STDMETHODIMP Advise(IAdviseSink* sink, DWORD* cookie) override;
    STDMETHODIMP Unadvise(DWORD cookie) override;
    STDMETHODIMP EnumAdvise(IEnumSTATDATA** out) override;
    STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override;
    STDMETHODIMP SetColorScheme(LOGPALETTE* palette) override;
    // IOleWindow (of IOleInPlaceObject and IOleInPlaceActiveObject)
    STDMETHODIMP GetWindow(HWND* out) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL enter) override;
    // IOleInPlaceObject
    STDMETHODIMP InPlaceDeactivate() override;
    STDMETHODIMP UIDeactivate() override;
    STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) override;
    STDMETHODIMP ReactivateAndUndo() override;
    // IOleInPlaceActiveObject
    STDMETHODIMP TranslateAccelerator(LPMSG msg) override;
    STDMETHODIMP OnFrameWindowActivate(BOOL activate) override;
    STDMETHODIMP OnDocWindowActivate(BOOL activate) override;
    STDMETHODIMP ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frame) override;
    STDMETHODIMP EnableModeless(BOOL enable) override;
    // IViewObject2
    STDMETHODIMP Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device, HDC targetDc, HDC dc,
                      LPCRECTL bounds, LPCRECTL wBounds, BOOL(STDMETHODCALLTYPE* cont)(ULONG_PTR),
                      ULONG_PTR contArg) override;
    STDMETHODIMP GetColorSet(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device, HDC targetDc,
                             LOGPALETTE** out) override;
    STDMETHODIMP Freeze(DWORD aspect, LONG index, void* aspectInfo, DWORD* cookie) override;
    STDMETHODIMP Unfreeze(DWORD cookie) override;
    // Only one sink can be held, because viewSink_, viewAspects_ and viewAdviseFlags_ are single
    // members. A later SetAdvise therefore has only that slot to write into.
    STDMETHODIMP SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
    STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** out) override;
    // Shares its name with IOleObject::GetExtent. The two overloads are told apart only by their
    // parameter lists.
    STDMETHODIMP GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, LPSIZEL size) override;
    // IOleControl
    STDMETHODIMP GetControlInfo(CONTROLINFO* info) override;
    STDMETHODIMP OnMnemonic(MSG* msg) override;
    STDMETHODIMP OnAmbientPropertyChange(DISPID id) override;
    // The counter in frozenEvents_ lets freeze calls nest. Events stay frozen until each freeze
    // has been matched by an unfreeze.
    STDMETHODIMP FreezeEvents(BOOL freeze) override;
    // IPointerInactive: the mouse over the control before it is activated
    STDMETHODIMP GetActivationPolicy(DWORD* policy) override;
    STDMETHODIMP OnInactiveMouseMove(LPCRECT bounds, LONG x, LONG y, DWORD keys) override;
    STDMETHODIMP OnInactiveSetCursor(LPCRECT bounds, LONG x, LONG y, DWORD mouseMsg, BOOL setAlways) override;
    // IPersist, IPersistStreamInit, IPersistStorage, IPersistPropertyBag
    STDMETHODIMP GetClassID(CLSID* out) override;
    STDMETHODIMP IsDirty() override;
    // Three Load overloads, for a stream, a storage and a property bag, each satisfying a
    // different persistence interface. InitNew and Save are overloaded in the same way.
    STDMETHODIMP Load(IStream* stream) override;
    STDMETHODIMP Save(IStream* stream, BOOL clearDirty) override;
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;
    STDMETHODIMP InitNew() override;
    STDMETHODIMP InitNew(IStorage* storage) override;
    STDMETHODIMP Load(IStorage* storage) override;
    STDMETHODIMP Save(IStorage* storage, BOOL sameAsLoad) override;
    STDMETHODIMP SaveCompleted(IStorage* storage) override;
    STDMETHODIMP HandsOffStorage() override;
    STDMETHODIMP Load(IPropertyBag* bag, IErrorLog* log) override;
    STDMETHODIMP Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override;

private:
    friend class PopupHost;  // the popup menus read the siting and fire ToolClick
    friend class Persistence;  // the persisted stream (Persist.cpp)
    // Taking a member pointer lets one template serve fields of every type. For example,
    // Set(&ControlProperties::redraw, false, id) writes props_.redraw and passes id on.
    template <class T, class V>
    HRESULT Set(T ControlProperties::*field, V value, DISPID id);
    // Receives the parent window and rectangle that DoVerb is given, and uiActivate tells it
    // whether to go on to UI activation.
    void ActivateInPlace(bool uiActivate, IOleClientSite* site, HWND parent, LPCRECT rect);
    void Paint(HDC dc, const RECT& bounds) const;
    void SendViewChange();
    // Static because a Win32 window procedure cannot be a non-static member. The Control instance
    // has to be recovered from the hwnd.
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    // long dock in, short out, matching the short that GetDockHeight and GetDockWidth return.
    short DockThickness(long dock) const;
    long DockAt(LONG x, LONG y) const;
    ToolBar* ToolBarAt(LONG x, LONG y) const;
    // These take a POINT, while the docked-bar lookups above take separate LONG coordinates.
    ToolBar* FloatingBarAt(POINT p) const;
    Tool* FloatingToolAt(POINT p) const;
    bool FloatingToolRect(const Tool* tool, RECT* r) const;
    void CheckFileName(BSTR file, bool mustExist) const;

    // Owning references. The collections stay alive while the control or any outside caller still
    // holds them.
    ComPtr<ToolsCollection> tools_;
    ComPtr<ToolBarsCollection> toolBars_;
    ControlProperties props_;
    // events_ delivers the control's own events, and propertyNotify_ serves the property change
    // notifications.
    bastide::com::ConnectionPoint events_, propertyNotify_;
    // Counts nesting rather than a yes/no state, as the InsideEvent comment explains.
    int eventDepth_ = 0;
    int frozenEvents_ = 0;
    // Starts clean. It is set through PropertyChanged and is what IsDirty can report.
    bool dirty_ = false;
    // Separate from window_, so a window passed to AttachWindow does not replace the control's own
    // window.
    HWND attachedWindow_ = nullptr;

    // Container siting.
    ComPtr<IOleClientSite> clientSite_;
    // Kept alongside clientSite_ for the in-place calls made once the control is activated inside
    // the container.
    ComPtr<IOleInPlaceSite> inPlaceSite_;
    ComPtr<IOleAdviseHolder> adviseHolder_;
    ComPtr<IAdviseSink> viewSink_;
    DWORD viewAspects_ = 0, viewAdviseFlags_ = 0;
    SIZEL extent_;  // HIMETRIC
    HWND window_ = nullptr;
    // Separate from window_ being non-null, since a control can be active in place without being
    // UI active.
    bool uiActive_ = false;
    // Members are destroyed in reverse declaration order, so bars_ is destroyed before popup_ and
    // can still reach the popups while it goes.
    std::unique_ptr<PopupHost> popup_;
    std::unique_ptr<BarWindows> bars_;  // after popup_: its menus go through the popups
};

} // namespace palisade
