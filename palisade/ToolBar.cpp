// Toolbars and their collection. A toolbar shows placements of pool tools; its
// state as created is kept so Reset can bring it back.

#include "palisade/Access.h"
#include "palisade/Control.h"

#include "common/com/EnumVariant.h"

namespace palisade {

namespace {

// Style value Add treats as a menu bar: Add accepts styles from 0 up to this value only, and
// refuses a new menu bar while any bar in the list already has this style.
constexpr long kMenuBar = 1;
// 127 has the low seven bits set, so put_DockFlags takes any combination of those seven flags; 128
// or a negative value falls outside the bounds given to CheckRange, and 0 makes put_DockedStatus
// refuse every area.
constexpr long kAllDockFlags = 127;  // plDFTop .. plPositionLocked

// True only for the single-bit values 1, 2, 4, 8 and 16, so a status naming two areas at once,
// such as 3, is refused even when both of its bits are set in the dock flags.
bool IsDockArea(long v) { return v == 1 || v == 2 || v == 4 || v == 8 || v == 16; }

} // namespace

// The tools collection is built with this control as owner before the body runs; name and style go
// into state_ first and only then is state_ copied into created_, so a later Reset to the created
// state brings back this style with the other defaults of ToolBarState.
ToolBar::ToolBar(Control* owner, std::wstring name, long style)
    : TreeNode(owner), tools_(bastide::com::MakeObject<ToolsCollection>(owner, false)) {
    SetTypeInfo(TypeInfoOf(IID_IPlToolBarImpl), TypeInfoOf(DIID_IPlToolBar));
    state_.name = std::move(name);
    state_.style = style;
    created_ = state_;
}

// Four interface IDs, the self ID among them, resolve to the same IPlToolBarImpl face;
// ISupportErrorInfo is the only other interface, and the empty entry closes the table. The table
// is static, so it is built once and shared by every bar.
const QiEntry* ToolBar::Interfaces() {
    static const QiEntry table[] = {QiEntry::Of<ToolBar, IPlToolBarImpl>(IID_IPlToolBarImpl),
                                    QiEntry::Of<ToolBar, IPlToolBarImpl>(DIID_IPlToolBar),
                                    QiEntry::Of<ToolBar, IPlToolBarImpl>(IID_IDispatch),
                                    QiEntry::Of<ToolBar, IPlToolBarImpl>(IID_PalisadeSelfToolBar),
                                    QiEntry::Of<ToolBar, ISupportErrorInfo>(IID_ISupportErrorInfo),
                                    {}};
    return table;
}

// Placements are detached first, then the tag is cleared, and owner_ is cleared last; the
// collection calls this from its Detach, Clear and Remove once the bar leaves its list.
void ToolBar::Detach() {
    tools_->Detach();
    tag_.Clear();
    owner_ = nullptr;
}

// Shared setter for fields that need no check: the member pointer picks the field of state_ and
// Assign stores the value under the given DISPID, all inside Put. put_Visible, for one, passes
// &ToolBarState::visible and v != 0.
template <class T, class V>
HRESULT ToolBar::Set(T ToolBarState::*field, V value, DISPID id) {
    return Put(*this, [&] { Assign(*this, state_.*field, value, id); });
}

HRESULT ToolBar::get_AllowCustomize(VARIANT_BOOL* v) { return Get(*this, v, [&] { return VBool(state_.allowCustomize); }); }
// Any nonzero VARIANT_BOOL counts as true, so a host passing 1 stores the same as VARIANT_TRUE
// (-1).
HRESULT ToolBar::put_AllowCustomize(VARIANT_BOOL v) { return Set(&ToolBarState::allowCustomize, v != 0, DISPID_PL_ALLOWCUSTOMIZE); }
HRESULT ToolBar::get_AllowHiding(VARIANT_BOOL* v) { return Get(*this, v, [&] { return VBool(state_.allowHiding); }); }
HRESULT ToolBar::put_AllowHiding(VARIANT_BOOL v) { return Set(&ToolBarState::allowHiding, v != 0, DISPID_PL_ALLOWHIDING); }

HRESULT ToolBar::get_CaptionAlignment(Constants_CaptionAlignment* v) {
    return Get(*this, v, [&] { return static_cast<Constants_CaptionAlignment>(state_.captionAlignment); });
}
HRESULT ToolBar::put_CaptionAlignment(Constants_CaptionAlignment v) {
    // Bounds 0 and 3 go to CheckRange, and its result, not the raw argument, is what Assign
    // stores.
    return Put(*this, [&] { Assign(*this, state_.captionAlignment, CheckRange(v, 0, 3), DISPID_PL_CAPTIONALIGNMENT); });
}

HRESULT ToolBar::get_DisplayGrabHandles(VARIANT_BOOL* v) {
    return Get(*this, v, [&] { return VBool(state_.displayGrabHandles); });
}
HRESULT ToolBar::put_DisplayGrabHandles(VARIANT_BOOL v) { return Set(&ToolBarState::displayGrabHandles, v != 0, DISPID_PL_DISPLAYGRABHANDLES); }
HRESULT ToolBar::get_DisplayMoreToolsButton(VARIANT_BOOL* v) {
    return Get(*this, v, [&] { return VBool(state_.displayMoreToolsButton); });
}
HRESULT ToolBar::put_DisplayMoreToolsButton(VARIANT_BOOL v) {
    return Set(&ToolBarState::displayMoreToolsButton, v != 0, DISPID_PL_DISPLAYMORETOOLSBUTTON);
}

HRESULT ToolBar::get_DockedColumn(short* v) { return Get(*this, v, [&] { return state_.dockedColumn; }); }
HRESULT ToolBar::put_DockedColumn(short v) {
    // With SHRT_MAX as the upper bound, only negative values fall outside the range CheckRange is
    // given; DockedRow below uses the same bounds.
    return Put(*this, [&] { Assign(*this, state_.dockedColumn, CheckRange(v, 0, SHRT_MAX), DISPID_PL_DOCKEDCOLUMN); });
}
HRESULT ToolBar::get_DockedRow(short* v) { return Get(*this, v, [&] { return state_.dockedRow; }); }
HRESULT ToolBar::put_DockedRow(short v) {
    return Put(*this, [&] { Assign(*this, state_.dockedRow, CheckRange(v, 0, SHRT_MAX), DISPID_PL_DOCKEDROW); });
}

HRESULT ToolBar::get_DockedStatus(Constants_DockedStatus* v) {
    return Get(*this, v, [&] { return static_cast<Constants_DockedStatus>(state_.dockedStatus); });
}
HRESULT ToolBar::put_DockedStatus(Constants_DockedStatus v) {
    // Two checks in order: v must name exactly one dock area, then that area's bit must be set in
    // dockFlags. With dockFlags 5 (bits 1 and 4), v = 4 passes, v = 2 fails the second check and v
    // = 3 already fails IsDockArea; both failures raise kInvalidDockArea.
    return Put(*this, [&] {
        if (!IsDockArea(v)) Raise(kInvalidDockArea);
        // A bar goes only where its dock flags let it (plDFTop = plDockedTop, ...).
        if (!(state_.dockFlags & v)) Raise(kInvalidDockArea);
        Assign(*this, state_.dockedStatus, static_cast<long>(v), DISPID_PL_DOCKEDSTATUS);
    });
}

HRESULT ToolBar::get_DockFlags(LONG* v) { return Get(*this, v, [&] { return static_cast<LONG>(state_.dockFlags); }); }
HRESULT ToolBar::put_DockFlags(LONG v) {
    return Put(*this, [&] { Assign(*this, state_.dockFlags, CheckRange(v, 0, kAllDockFlags), DISPID_PL_DOCKFLAGS); });
}

HRESULT ToolBar::get_FloatingHeight(LONG* v) { return Get(*this, v, [&] { return static_cast<LONG>(state_.floatingHeight); }); }
HRESULT ToolBar::put_FloatingHeight(LONG v) {
    // Height and width are bounded below by 0, while FloatingLeft and FloatingTop go through Set
    // with no bounds, so negative positions are stored as given.
    return Put(*this, [&] { Assign(*this, state_.floatingHeight, CheckRange(v, 0, LONG_MAX), DISPID_PL_FLOATINGHEIGHT); });
}
HRESULT ToolBar::get_FloatingLeft(LONG* v) { return Get(*this, v, [&] { return static_cast<LONG>(state_.floatingLeft); }); }
HRESULT ToolBar::put_FloatingLeft(LONG v) { return Set(&ToolBarState::floatingLeft, v, DISPID_PL_FLOATINGLEFT); }
HRESULT ToolBar::get_FloatingTop(LONG* v) { return Get(*this, v, [&] { return static_cast<LONG>(state_.floatingTop); }); }
HRESULT ToolBar::put_FloatingTop(LONG v) { return Set(&ToolBarState::floatingTop, v, DISPID_PL_FLOATINGTOP); }
HRESULT ToolBar::get_FloatingWidth(LONG* v) { return Get(*this, v, [&] { return static_cast<LONG>(state_.floatingWidth); }); }
HRESULT ToolBar::put_FloatingWidth(LONG v) {
    return Put(*this, [&] { Assign(*this, state_.floatingWidth, CheckRange(v, 0, LONG_MAX), DISPID_PL_FLOATINGWIDTH); });
}

HRESULT ToolBar::get_Font3D(Constants_Font3D* v) {
    return Get(*this, v, [&] { return static_cast<Constants_Font3D>(state_.font3D); });
}
HRESULT ToolBar::put_Font3D(Constants_Font3D v) {
    return Put(*this, [&] { Assign(*this, state_.font3D, CheckRange(v, 0, 5), DISPID_PL_FONT3D); });
}

HRESULT ToolBar::get_Name(BSTR* v) { return Get(*this, v, [&] { return AllocBstr(state_.name); }); }
HRESULT ToolBar::put_Name(BSTR v) {
    return Put(*this, [&] {
        // Find skips this bar, so setting a bar's current name again passes. The compare is exact
        // and case-sensitive: with bars "Menu" and "Edit", renaming Edit to "Menu" raises
        // kInvalidName, while "menu" is accepted.
        std::wstring name(BstrView(v));
        // Hosts find bars by name: a blank name or one another bar has is refused.
        if (name.empty() || Owner().Bars().Find(name, this)) Raise(kInvalidName);
        Assign(*this, state_.name, name, DISPID_PL_NAME);
    });
}

HRESULT ToolBar::get_Stock(VARIANT_BOOL* v) { return Get(*this, v, [&] { return VBool(state_.stock); }); }
HRESULT ToolBar::put_Stock(VARIANT_BOOL v) { return Set(&ToolBarState::stock, v != 0, DISPID_PL_STOCK); }

// Style has no setter; it is set by the constructor and changed afterwards only by Reset, which
// copies the whole target state over state_.
HRESULT ToolBar::get_Style(Constants_ToolBarStyle* v) {
    return Get(*this, v, [&] { return static_cast<Constants_ToolBarStyle>(state_.style); });
}

// The same collection object is handed out on every call, so a host that edits it edits this bar's
// placements.
HRESULT ToolBar::get_Tools(IPlToolsCollection** v) {
    return Get(*this, v, [&] { return Hand<IPlToolsCollection>(tools_.Get()); });
}

HRESULT ToolBar::get_Visible(VARIANT_BOOL* v) { return Get(*this, v, [&] { return VBool(state_.visible); }); }
HRESULT ToolBar::put_Visible(VARIANT_BOOL v) { return Set(&ToolBarState::visible, v != 0, DISPID_PL_VISIBLE); }

// Brings the bar back to the state it was created with, or to the state it was
// last loaded in (a bar never loaded has no other state than its first).
HRESULT ToolBar::Reset(VARIANT_BOOL lastLoaded) {
    return Put(*this, [&] {
        Control& control = Owner();
        // lastLoaded_ is chosen only when the argument is nonzero and a state was loaded;
        // Reset(True) on a bar that was never loaded falls back to created_.
        const ToolBarState& target = lastLoaded && loaded_ ? lastLoaded_ : created_;
        std::wstring name = state_.name;
        state_ = target;
        state_.name = name;  // the name stays: hosts find bars by it
        // Placements are rebuilt from the target: each id is looked up in the control's pool, ids
        // missing from the pool are skipped, and every tool found gets a new placement object made
        // from it.
        tools_->Clear();
        for (size_t i = 0; i < target.toolIds.size(); ++i) {
            Tool* pool = control.Pool().Find(target.toolIds[i]);
            if (!pool) continue;
            ComPtr<Tool> placement = bastide::com::MakeObject<Tool>(&control, pool);
            // Looks pair with ids by the target index i, not by how many placements were inserted,
            // so a skipped id does not shift them: with ids {A, B, C}, looks {a, b, c} and B gone
            // from the pool, A gets a and C gets c. A placement whose index lies past the end of
            // looks keeps the look it was made with.
            if (i < target.looks.size()) placement->Look() = target.looks[i];
            tools_->Insert(placement, SIZE_MAX);
        }
        // One notification with DISPID_UNKNOWN stands for every property the copy may have
        // changed, instead of one per field.
        Changed(DISPID_UNKNOWN);
    });
}

// Owner() is called with its result unused before the copy, the same first step Item and
// get__NewEnum take.
HRESULT ToolBar::get_TagVariant(VARIANT* v) {
    return GuardOut(v, [&] {
        Owner();
        tag_.CopyTo(v);
    });
}
// The incoming VARIANT is wrapped in a Variant before it is stored, and the change is announced
// under the tag's own DISPID.
HRESULT ToolBar::put_TagVariant(VARIANT v) {
    return Put(*this, [&] {
        tag_ = Variant(v);
        Changed(DISPID_PL_TAGVARIANT);
    });
}
// putref goes through put_TagVariant, so assigning an object reference and assigning a value store
// the tag the same way.
HRESULT ToolBar::putref_TagVariant(VARIANT v) { return put_TagVariant(v); }

// ---- Collection -----------------------------------------------------------------

ToolBarsCollection::ToolBarsCollection(Control* owner) : TreeNode(owner) {
    SetTypeInfo(TypeInfoOf(IID_IPlToolBarsCollectionImpl), TypeInfoOf(DIID_IPlToolBarsCollection));
}

// Same pattern as ToolBar's table but without a self ID, so only the four interfaces listed
// resolve.
const QiEntry* ToolBarsCollection::Interfaces() {
    static const QiEntry table[] = {
        QiEntry::Of<ToolBarsCollection, IPlToolBarsCollectionImpl>(IID_IPlToolBarsCollectionImpl),
        QiEntry::Of<ToolBarsCollection, IPlToolBarsCollectionImpl>(DIID_IPlToolBarsCollection),
        QiEntry::Of<ToolBarsCollection, IPlToolBarsCollectionImpl>(IID_IDispatch),
        QiEntry::Of<ToolBarsCollection, ISupportErrorInfo>(IID_ISupportErrorInfo),
        {}};
    return table;
}

// Linear search returning the first bar whose name equals name exactly, with case counting,
// passing over except; null when nothing matches. put_Name passes the bar being renamed as except,
// Add passes none.
ToolBar* ToolBarsCollection::Find(std::wstring_view name, const ToolBar* except) const {
    for (const ComPtr<ToolBar>& b : items_)
        if (b.Get() != except && b->State().name == name) return b.Get();
    return nullptr;
}

ToolBar* ToolBarsCollection::Resolve(const VARIANT* index) const {
    // After Deref the index is tried as a name (a BSTR or a BSTR by reference), then as one of
    // this collection's bars, then as a 1-based number. A null BSTR reference, a bar of another
    // collection, any other object, or a number outside 1..Count all give null. With three bars, 1
    // gives items_[0] and 3 gives items_[2]; 0 and 4 give null.
    const VARIANT* v = bastide::com::Deref(index);
    if (!v) return nullptr;
    if (V_VT(v) == VT_BSTR) return Find(BstrView(V_BSTR(v)));
    if (V_VT(v) == (VT_BSTR | VT_BYREF)) return V_BSTRREF(v) ? Find(BstrView(*V_BSTRREF(v))) : nullptr;
    if (ToolBar* bar = ToolBarOf(v)) {
        for (const ComPtr<ToolBar>& b : items_)
            if (b.Get() == bar) return bar;
        return nullptr;
    }
    // Objects that are not bars stop here, so IndexNumber is never asked to turn them into a
    // number.
    if (V_VT(v) == VT_DISPATCH || V_VT(v) == VT_UNKNOWN) return nullptr;
    long n = 0;
    if (!IndexNumber(v, &n) || n < 1 || n > static_cast<long>(items_.size())) return nullptr;
    return items_[n - 1].Get();
}

void ToolBarsCollection::Detach() {
    // Each bar is detached while the list still holds it, and only then are the references
    // dropped.
    for (const ComPtr<ToolBar>& b : items_) b->Detach();
    items_.clear();
    owner_ = nullptr;
}

HRESULT ToolBarsCollection::get__NewEnum(IUnknown** out) {
    // The enumerator gets its own vector built now, so an Add or Remove after this call does not
    // change what it walks.
    return GuardOut(out, [&]() -> HRESULT {
        Owner();
        std::vector<Variant> snapshot;
        for (const ComPtr<ToolBar>& b : items_) snapshot.push_back(Variant::FromDispatch(b->Dispatch()));
        return bastide::com::MakeEnumVariant(std::move(snapshot), out);
    });
}

HRESULT ToolBarsCollection::Add(VARIANT* nameArg, VARIANT* styleArg, IPlToolBar** out) {
    return GuardOut(out, [&] {
        Control& control = Owner();
        // name starts empty so the search below runs at least once; n starts at Count + 1 and
        // rises until Find sees no bar with that name. With bars "A" and "ToolBar3", the first try
        // is "ToolBar3", which is taken, so "ToolBar4" is chosen.
        std::wstring name;
        if (bastide::com::IsMissing(bastide::com::Deref(nameArg))) {
            // An unnamed bar gets the first free "ToolBarN".
            for (int n = static_cast<int>(items_.size()) + 1; name.empty() || Find(name); ++n)
                name = L"ToolBar" + std::to_wstring(n);
        } else {
            name = BstrView(V_BSTR(Coerce(nameArg, VT_BSTR).Ptr()));
        }
        // A generated name is already free here, so this refuses only an empty or duplicate name
        // the caller gave.
        if (name.empty() || Find(name)) Raise(kInvalidName);
        // A missing style gives 0; a given one is coerced to VT_I4 and bounded by 0 and kMenuBar.
        long style = bastide::com::IsMissing(bastide::com::Deref(styleArg))
                         ? 0
                         : CheckRange(V_I4(Coerce(styleArg, VT_I4).Ptr()), 0, kMenuBar);
        if (style == kMenuBar) {
            for (const ComPtr<ToolBar>& b : items_)
                if (b->State().style == kMenuBar) Raise(kOnlyOneMenuBar);
        }
        // The new bar's state, and so its created_ copy, holds this name and style; the control is
        // notified only once the bar is in the list.
        ComPtr<ToolBar> bar = bastide::com::MakeObject<ToolBar>(&control, name, style);
        items_.push_back(bar);
        control.PropertyChanged(DISPID_UNKNOWN);
        *out = Hand<IPlToolBar>(bar.Get());
    });
}

HRESULT ToolBarsCollection::get_Count(LONG* out) {
    return Get(*this, out, [&] { return static_cast<LONG>(items_.size()); });
}

HRESULT ToolBarsCollection::Clear() {
    // Like Detach, but owner_ stays set and the control is told that the list changed.
    return Put(*this, [&] {
        for (const ComPtr<ToolBar>& b : items_) b->Detach();
        items_.clear();
        Owner().PropertyChanged(DISPID_UNKNOWN);
    });
}

HRESULT ToolBarsCollection::Item(VARIANT* index, IPlToolBar** out) {
    return GuardOut(out, [&] {
        Owner();
        ToolBar* bar = Resolve(index);
        if (!bar) Raise(kInvalidIndex);
        *out = Hand<IPlToolBar>(bar);
    });
}

HRESULT ToolBarsCollection::Remove(VARIANT* index) {
    return Put(*this, [&] {
        // Resolve only returns bars taken from items_, so the loop below always finds this one.
        ToolBar* bar = Resolve(index);
        if (!bar) Raise(kInvalidIndex);
        for (size_t i = 0; i < items_.size(); ++i) {
            if (items_[i].Get() != bar) continue;
            // The copy holds its own reference across erase, which drops the vector's, so the bar
            // is still alive when Detach runs on it.
            ComPtr<ToolBar> removed = items_[i];
            items_.erase(items_.begin() + static_cast<ptrdiff_t>(i));
            removed->Detach();
            break;
        }
        Owner().PropertyChanged(DISPID_UNKNOWN);
    });
}

} // namespace palisade
