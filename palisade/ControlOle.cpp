// What a container needs to site the control: OLE object, in-place activation,
// view, control, connection points, class information and the persistence
// entry points.

#include "palisade/Control.h"

#include "palisade/Access.h"
#include "palisade/BarWindows.h"
#include "palisade/Layout.h"
#include "palisade/Module.h"
#include "palisade/PopupMenu.h"

#include <algorithm>

namespace palisade {

namespace {

// Reported by GetMiscStatus for DVASPECT_CONTENT; every other aspect gets 0.
constexpr DWORD kMiscStatus = 140689;  // 0x22591, as registered
// The fallback name of GetUserType, copied with its terminator, and the name given to the frame
// and document in SetActiveObject on UI activation.
const wchar_t kUserType[] = L"Palisade Control 5.0";

// The Button argument of the stock mouse events: the button pressed or released
// for MouseDown and MouseUp (the release no longer shows in the key state), the
// buttons held for MouseMove. 1 left, 2 right, 4 middle.
short MouseButton(UINT msg, WPARAM wp) {
    // Press and release messages name one fixed button. Any other message, in practice
    // WM_MOUSEMOVE, combines the MK_ flags of wParam, so a move with left and middle held gives 1
    // | 4 = 5.
    switch (msg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: return 1;
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: return 2;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: return 4;
    default: return static_cast<short>((wp & MK_LBUTTON ? 1 : 0) | (wp & MK_RBUTTON ? 2 : 0) | (wp & MK_MBUTTON ? 4 : 0));
    }
}

} // namespace

// ---- Drawing and window ------------------------------------------------------------------

// Drawn for a container without a window of the control (printing, design views).
void Control::Paint(HDC dc, const RECT& bounds) const {
    // Bounds {10, 20, 110, 60} give a 100 by 40 size, while an empty or inverted rectangle draws
    // nothing. The viewport origin moves to the bounds' corner so the bars, laid out from 0,0,
    // land at 10,20. It is then restored so the caller's DC is left as it came.
    SIZE size = {bounds.right - bounds.left, bounds.bottom - bounds.top};
    if (size.cx <= 0 || size.cy <= 0) return;
    int dpi = BarDpi(window_);
    POINT old;
    SetViewportOrgEx(dc, bounds.left, bounds.top, &old);
    PaintBars(dc, *this, LayOut(*this, size, dpi), RECT{0, 0, size.cx, size.cy}, BarPaintState{}, window_, dpi);
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

void Control::SendViewChange() {
    // Notifies only a sink registered through SetAdvise that asked for the content aspect; lindex
    // -1 means the whole content.
    if (viewSink_ && (viewAspects_ & DVASPECT_CONTENT)) viewSink_->OnViewChange(DVASPECT_CONTENT, -1);
}

LRESULT CALLBACK Control::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The Control pointer lives in GWLP_USERDATA, stored on WM_NCCREATE from the this that
    // ActivateInPlace passes to CreateWindowExW. Messages sent before that find none and get
    // default handling.
    auto* self = reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NCCREATE) {
        self = static_cast<Control*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    // Coordinates go through short so positions left of or above the window, seen while the mouse
    // is captured, come out negative before widening to long. Shift is 1 for Shift, 2 for Ctrl and
    // 4 for Alt; Alt is read from GetKeyState because wParam carries no flag for it.
    auto mouse = [&](Event e) {
        short button = MouseButton(msg, wp);
        short shift = (wp & MK_SHIFT ? 1 : 0) | (wp & MK_CONTROL ? 2 : 0) | (GetKeyState(VK_MENU) < 0 ? 4 : 0);
        Variant b, s;
        V_VT(b.Ptr()) = VT_I2;
        V_I2(b.Ptr()) = button;
        V_VT(s.Ptr()) = VT_I2;
        V_I2(s.Ptr()) = shift;
        self->Fire(e, {b, s, Variant::FromLong(static_cast<short>(LOWORD(lp))),
                       Variant::FromLong(static_cast<short>(HIWORD(lp)))});
    };
    try {
        // The bars draw themselves and answer the mouse after the host has heard of it.
        const bool mouseMessage = msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST;
        LRESULT result = 0;
        // A non-mouse message the bars handle returns their result and fires nothing; mouse
        // messages wait for the second call below.
        if (!mouseMessage && self->bars_->Handle(hwnd, msg, wp, lp, &result)) return result;
        switch (msg) {
        case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN: mouse(Event::MouseDown); break;
        case WM_MOUSEMOVE: mouse(Event::MouseMove); break;
        case WM_LBUTTONUP:
            mouse(Event::MouseUp);
            // Click fires after MouseUp only when ToolAt finds no tool at the release point.
            if (!self->ToolAt(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))))
                self->Fire(Event::Click, {});  // a dock area clicked
            break;
        case WM_RBUTTONUP: case WM_MBUTTONUP: mouse(Event::MouseUp); break;
        case WM_LBUTTONDBLCLK: self->Fire(Event::DblClick, {}); break;
        // The bars let go of the window while it still exists. On WM_NCDESTROY, the last message,
        // window_ is cleared so GetWindow and SetObjectRects see no window.
        case WM_DESTROY: self->bars_->Detach(); break;
        case WM_NCDESTROY: self->window_ = nullptr; break;
        default: break;
        }
        // A mouse message the bars handle returns their result and skips DefWindowProcW; one they
        // do not handle falls through to it.
        if (mouseMessage && self->bars_->Handle(hwnd, msg, wp, lp, &result)) return result;
    } catch (...) {
        // Nothing leaves a window procedure.
    }
    // Also reached after an exception, so the message still gets default handling.
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Within its group only one state button stays down. Separators, labels and
// disabled tools do nothing.
void Control::ClickTool(Tool& tool) {
    // Example in one group without groupAllowAllUp: with A down, clicking B gives down = true, so
    // A goes to 0 and B to 1. Clicking B again gives down = false, which the group rule turns back
    // to true, so B stays down. With groupAllowAllUp set, B would rise and leave none down; a tool
    // with no group just toggles.
    ToolDefinition& def = tool.Def();
    if (!def.enabled || def.type == 8 || def.type == 6) return;
    if (def.type == 1 || def.type == 3) {  // state buttons
        bool down = def.state == 0;
        if (!down && !def.group.empty() && !def.groupAllowAllUp) down = true;  // the group keeps one down
        if (down && !def.group.empty()) {
            // Every tool in tools_ with the same group name is reset, except the clicked tool's
            // own entry, which is found by PoolTool rather than by &tool.
            for (const ComPtr<Tool>& other : tools_->Items())
                if (other.Get() != &tool.PoolTool() && other->Def().group == def.group) other->Def().state = 0;
        }
        def.state = down ? 1 : 0;
        // One PropertyChanged with DISPID_PL_STATE, however many group members were reset.
        PropertyChanged(DISPID_PL_STATE);
    }
    def.recentlyUsed = true;
    // Holds a reference across Fire so the tool outlives a handler that removes it.
    ComPtr<Tool> keep(&tool);
    Fire(Event::ToolClick, {Variant::FromDispatch(tool.Dispatch())});
}

// ---- IConnectionPointContainer and IProvideClassInfo2 -------------------------------------

HRESULT Control::EnumConnectionPoints(IEnumConnectionPoints** out) {
    return bastide::com::MakeConnectionPointEnum({&events_, &propertyNotify_}, out);
}

HRESULT Control::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Only the event dispinterface and IPropertyNotifySink are served. The point is AddRef'd
    // because the caller owns *out, which stays null on failure.
    bastide::com::ConnectionPoint* point = iid == DIID_DPlToolBarsEvents      ? &events_
                                           : iid == IID_IPropertyNotifySink ? &propertyNotify_
                                                                             : nullptr;
    if (!point) return CONNECT_E_NOCONNECTION;
    point->AddRef();
    *out = point;
    return S_OK;
}

HRESULT Control::GetClassInfo(ITypeInfo** out) {
    return GuardOut(out, [&] {
        ITypeInfo* info = TypeInfoOf(CLSID_PalisadeCtl);
        info->AddRef();
        *out = info;
    });
}

HRESULT Control::GetGUID(DWORD kind, GUID* out) {
    if (!out) return E_POINTER;
    // Only the default source dispinterface kind is answered; any other kind gets GUID_NULL and
    // E_INVALIDARG.
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
        *out = GUID_NULL;
        return E_INVALIDARG;
    }
    *out = DIID_DPlToolBarsEvents;
    return S_OK;
}

// ---- IOleObject -------------------------------------------------------------------------------

HRESULT Control::SetClientSite(IOleClientSite* site) {
    clientSite_ = ComPtr<IOleClientSite>(site);
    return S_OK;
}

HRESULT Control::GetClientSite(IOleClientSite** out) {
    if (!out) return E_POINTER;
    clientSite_.CopyTo(out);
    return S_OK;
}

HRESULT Control::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }

HRESULT Control::Close(DWORD) {
    // The save option is ignored. In-place state is torn down first, then advise sinks hear of the
    // close, if any sink was ever registered.
    InPlaceDeactivate();
    if (adviseHolder_) adviseHolder_->SendOnClose();
    return S_OK;
}

HRESULT Control::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }

HRESULT Control::GetMoniker(DWORD assign, DWORD which, IMoniker** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The moniker is the container's, so without a client site there is none to ask.
    if (!clientSite_) return E_UNEXPECTED;
    return clientSite_->GetMoniker(assign, which, out);
}

HRESULT Control::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }

HRESULT Control::GetClipboardData(DWORD, IDataObject** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

HRESULT Control::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT rect) {
    // ActivateInPlace reports failure by throwing, so the switch runs inside Guard. Verbs not
    // listed, custom positive ones included, still UI-activate but return OLEOBJ_S_INVALIDVERB.
    return Guard([&]() -> HRESULT {
        switch (verb) {
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_UIACTIVATE:
            ActivateInPlace(true, site, parent, rect);
            return S_OK;
        case OLEIVERB_INPLACEACTIVATE:
            ActivateInPlace(false, site, parent, rect);
            return S_OK;
        case OLEIVERB_HIDE:
            // Hiding leaves the control in-place active, with its window kept but hidden.
            UIDeactivate();
            if (window_) ShowWindow(window_, SW_HIDE);
            return S_OK;
        case OLEIVERB_OPEN:
        case OLEIVERB_PROPERTIES:
            return E_NOTIMPL;  // the control has no window of its own to open, nor property pages
        default:
            ActivateInPlace(true, site, parent, rect);
            return OLEOBJ_S_INVALIDVERB;
        }
    });
}

void Control::ActivateInPlace(bool uiActivate, IOleClientSite* site, HWND parent, LPCRECT rect) {
    // The site passed in wins over the stored one; with neither, activation fails with
    // E_UNEXPECTED.
    IOleClientSite* from = site ? site : clientSite_.Get();
    if (!from) throw bastide::com::ComError(E_UNEXPECTED);
    // The in-place site is asked once and reused. CanInPlaceActivate must return exactly S_OK, so
    // S_FALSE also refuses. inPlaceSite_ is set only after OnInPlaceActivate succeeds, so a
    // failure leaves the control inactive.
    if (!inPlaceSite_) {
        ComPtr<IOleInPlaceSite> inPlace;
        if (FAILED(from->QueryInterface(IID_IOleInPlaceSite, inPlace.PutVoid())))
            throw bastide::com::ComError(E_NOINTERFACE);
        if (inPlace->CanInPlaceActivate() != S_OK) throw bastide::com::ComError(E_FAIL);
        bastide::com::ThrowIfFailed(inPlace->OnInPlaceActivate());
        inPlaceSite_ = inPlace;
    }
    if (!window_) {
        HWND host = nullptr;
        bastide::com::ThrowIfFailed(inPlaceSite_->GetWindow(&host));
        ComPtr<IOleInPlaceFrame> frame;
        ComPtr<IOleInPlaceUIWindow> doc;
        // With no rect passed, pos starts empty; GetWindowContext may overwrite pos and clip with
        // the container's rectangles.
        RECT pos = rect ? *rect : RECT{0, 0, 0, 0}, clip = pos;
        OLEINPLACEFRAMEINFO info = {sizeof(info)};
        inPlaceSite_->GetWindowContext(frame.Put(), doc.Put(), &pos, &clip, &info);
        // Parented to the site's window, or to the parent argument when the site gives none; this
        // becomes lpCreateParams, which WindowProc stores on WM_NCCREATE. Visibility comes from
        // props_.visible, and enablement is applied just after.
        window_ = CreateWindowExW(0, kControlClass, L"",
                                  WS_CHILD | WS_CLIPSIBLINGS | (props_.visible ? WS_VISIBLE : 0), pos.left, pos.top,
                                  pos.right - pos.left, pos.bottom - pos.top, host ? host : parent, nullptr, Module(),
                                  this);
        if (!window_) bastide::com::ThrowIfFailed(HRESULT_FROM_WIN32(GetLastError()));
        EnableWindow(window_, props_.enabled);
        // InPlaceDeactivate undoes these two steps before it destroys the window.
        bars_->Attach(window_);
        popup_->Activate();
    } else if (props_.visible) {
        ShowWindow(window_, SW_SHOWNA);
    }
    // uiActive_ guards against repeat activation. The window context is fetched again only to
    // reach the frame and document; if that call fails, the control stays UI-active without being
    // registered as active object.
    if (uiActivate && !uiActive_) {
        uiActive_ = true;
        inPlaceSite_->OnUIActivate();
        ComPtr<IOleInPlaceFrame> frame;
        ComPtr<IOleInPlaceUIWindow> doc;
        RECT pos, clip;
        OLEINPLACEFRAMEINFO info = {sizeof(info)};
        if (SUCCEEDED(inPlaceSite_->GetWindowContext(frame.Put(), doc.Put(), &pos, &clip, &info))) {
            if (frame) frame->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), kUserType);
            if (doc) doc->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), kUserType);
        }
    }
}

HRESULT Control::EnumVerbs(IEnumOLEVERB** out) { return OleRegEnumVerbs(CLSID_PalisadeCtl, out); }
HRESULT Control::Update() { return S_OK; }
HRESULT Control::IsUpToDate() { return S_OK; }

HRESULT Control::GetUserClassID(CLSID* out) {
    if (!out) return E_POINTER;
    *out = CLSID_PalisadeCtl;
    return S_OK;
}

HRESULT Control::GetUserType(DWORD form, LPOLESTR* out) {
    if (!out) return E_POINTER;
    if (SUCCEEDED(OleRegGetUserType(CLSID_PalisadeCtl, form, out))) return S_OK;
    // sizeof counts the terminator: 20 characters plus one make 21 wchar_t, or 42 bytes.
    // CoTaskMemAlloc is used because the caller frees the string with CoTaskMemFree.
    size_t bytes = sizeof(kUserType);
    *out = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (!*out) return E_OUTOFMEMORY;
    memcpy(*out, kUserType, bytes);
    return S_OK;
}

HRESULT Control::SetExtent(DWORD aspect, SIZEL* size) {
    if (!size) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    // Only the content aspect has an extent; negative sizes are refused and zero is accepted. The
    // window is not resized here, since SetObjectRects does that.
    if (size->cx < 0 || size->cy < 0) return E_INVALIDARG;
    extent_ = *size;
    SendViewChange();
    return S_OK;
}

HRESULT Control::GetExtent(DWORD aspect, SIZEL* size) {
    if (!size) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    *size = extent_;
    return S_OK;
}

HRESULT Control::Advise(IAdviseSink* sink, DWORD* cookie) {
    // The holder is created on the first Advise. Before that, Unadvise returns OLE_E_NOCONNECTION
    // and EnumAdvise succeeds with a null enumerator.
    if (!adviseHolder_) {
        HRESULT hr = CreateOleAdviseHolder(adviseHolder_.Put());
        if (FAILED(hr)) return hr;
    }
    return adviseHolder_->Advise(sink, cookie);
}

HRESULT Control::Unadvise(DWORD cookie) {
    return adviseHolder_ ? adviseHolder_->Unadvise(cookie) : OLE_E_NOCONNECTION;
}

HRESULT Control::EnumAdvise(IEnumSTATDATA** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return adviseHolder_ ? adviseHolder_->EnumAdvise(out) : S_OK;
}

HRESULT Control::GetMiscStatus(DWORD aspect, DWORD* status) {
    if (!status) return E_POINTER;
    *status = aspect == DVASPECT_CONTENT ? kMiscStatus : 0;
    return S_OK;
}

HRESULT Control::SetColorScheme(LOGPALETTE*) { return E_NOTIMPL; }

// ---- IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject ---------------------------------

HRESULT Control::GetWindow(HWND* out) {
    if (!out) return E_POINTER;
    *out = window_;
    return window_ ? S_OK : E_FAIL;
}

HRESULT Control::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

HRESULT Control::InPlaceDeactivate() {
    // UI deactivation comes first because it needs inPlaceSite_, and the popup and bars let go
    // before the window is destroyed. The site pointer is cleared before OnInPlaceDeactivate so a
    // reentrant call finds no site, while the local copy keeps the site alive for the call.
    UIDeactivate();
    popup_->Deactivate();
    bars_->Detach();
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
    if (inPlaceSite_) {
        ComPtr<IOleInPlaceSite> site = inPlaceSite_;
        inPlaceSite_ = nullptr;
        site->OnInPlaceDeactivate();
    }
    return S_OK;
}

HRESULT Control::UIDeactivate() {
    // uiActive_ makes repeat calls do nothing. Active objects are cleared from the document and
    // then the frame, the reverse of activation order, and OnUIDeactivate(FALSE) tells the site
    // there is no undo state.
    if (!uiActive_) return S_OK;
    uiActive_ = false;
    if (inPlaceSite_) {
        ComPtr<IOleInPlaceFrame> frame;
        ComPtr<IOleInPlaceUIWindow> doc;
        RECT pos, clip;
        OLEINPLACEFRAMEINFO info = {sizeof(info)};
        if (SUCCEEDED(inPlaceSite_->GetWindowContext(frame.Put(), doc.Put(), &pos, &clip, &info))) {
            if (doc) doc->SetActiveObject(nullptr, nullptr);
            if (frame) frame->SetActiveObject(nullptr, nullptr);
        }
        inPlaceSite_->OnUIDeactivate(FALSE);
    }
    return S_OK;
}

HRESULT Control::SetObjectRects(LPCRECT position, LPCRECT) {
    // Only the position is used; the clip rectangle is ignored, and with no window the call still
    // succeeds.
    if (!position) return E_POINTER;
    if (window_)
        MoveWindow(window_, position->left, position->top, position->right - position->left,
                   position->bottom - position->top, TRUE);
    return S_OK;
}

HRESULT Control::ReactivateAndUndo() { return INPLACE_E_NOTUNDOABLE; }
// S_FALSE means the message is not taken, so the container processes it.
HRESULT Control::TranslateAccelerator(LPMSG) { return S_FALSE; }
HRESULT Control::OnFrameWindowActivate(BOOL) { return S_OK; }
HRESULT Control::OnDocWindowActivate(BOOL) { return S_OK; }
HRESULT Control::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return S_OK; }
HRESULT Control::EnableModeless(BOOL) { return S_OK; }

// ---- IViewObject2 -----------------------------------------------------------------------------------

HRESULT Control::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                      BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    // Converted from RECTL to RECT for Paint, which draws nothing for an empty rectangle, yet the
    // call still returns S_OK.
    if (!dc || !bounds) return E_INVALIDARG;
    RECT r = {bounds->left, bounds->top, bounds->right, bounds->bottom};
    Paint(dc, r);
    return S_OK;
}

HRESULT Control::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** out) {
    if (out) *out = nullptr;
    return S_FALSE;  // no particular palette
}

HRESULT Control::Freeze(DWORD, LONG, void*, DWORD* cookie) {
    if (cookie) *cookie = 0;
    return E_NOTIMPL;
}

HRESULT Control::Unfreeze(DWORD) { return E_NOTIMPL; }

HRESULT Control::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
    // Replaces the earlier advise; a null sink stops view notifications because SendViewChange
    // checks viewSink_. The flags are stored and reported back by GetAdvise.
    viewAspects_ = aspects;
    viewAdviseFlags_ = flags;
    viewSink_ = ComPtr<IAdviseSink>(sink);
    return S_OK;
}

HRESULT Control::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** out) {
    if (aspects) *aspects = viewAspects_;
    if (flags) *flags = viewAdviseFlags_;
    if (out) viewSink_.CopyTo(out);
    return S_OK;
}

// The IViewObject2 extent ignores lindex and target device and equals the IOleObject one.
HRESULT Control::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) { return GetExtent(aspect, size); }

// ---- IOleControl ------------------------------------------------------------------------------------

HRESULT Control::GetControlInfo(CONTROLINFO* info) {
    if (!info) return E_POINTER;
    if (info->cb < sizeof(CONTROLINFO)) return E_INVALIDARG;
    info->hAccel = nullptr;  // tool shortcuts are handled by the popup menus, not by the container
    info->cAccel = 0;
    info->dwFlags = 0;
    return S_OK;
}

HRESULT Control::OnMnemonic(MSG*) { return E_NOTIMPL; }
HRESULT Control::OnAmbientPropertyChange(DISPID) { return S_OK; }

HRESULT Control::FreezeEvents(BOOL freeze) {
    // A nested count: TRUE, TRUE, FALSE leaves 1, and an unfreeze at 0 keeps 0 rather than going
    // negative.
    frozenEvents_ += freeze ? 1 : (frozenEvents_ > 0 ? -1 : 0);
    return S_OK;
}

// ---- IPointerInactive ------------------------------------------------------------------------------

// The control needs no activation for the mouse to pass over it.
HRESULT Control::GetActivationPolicy(DWORD* policy) {
    if (!policy) return E_POINTER;
    *policy = 0;
    return S_OK;
}

HRESULT Control::OnInactiveMouseMove(LPCRECT, LONG, LONG, DWORD) { return S_OK; }

HRESULT Control::OnInactiveSetCursor(LPCRECT, LONG, LONG, DWORD, BOOL) {
    // Sets ControlCursor(0) over the inactive control; S_OK tells the container the cursor has
    // been set.
    SetCursor(ControlCursor(0));
    return S_OK;
}

// ---- Persistence: Persist.cpp -------------------------------------------------------------------

} // namespace palisade
