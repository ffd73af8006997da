// A tool of the pool, or a placement of one on a toolbar or a menu. A placement
// keeps its own caption, colour, display style, control width and flags; every
// other property belongs to the pool tool and is shared by all its placements.

#include "palisade/Access.h"
#include "palisade/Control.h"
#include "palisade/Graphics.h"

namespace palisade {

namespace {

// The stored Type numbers. kSeparator is last, so put_Type's CheckRange(kButton, kSeparator)
// admits all nine kinds.
enum ToolType : long {
    kButton = 0, kStateButton, kDropDown, kDropDownState, kComboBox, kEdit, kLabel, kMenu, kSeparator
};
// The highest Shortcut value put_Shortcut accepts; 0 means no shortcut.
constexpr long kLastShortcut = 80;

} // namespace

// Builds a pool tool, which owns a fresh definition holding every shared property.
Tool::Tool(Control* owner, std::wstring id, long type) : TreeNode(owner), def_(std::make_unique<ToolDefinition>()) {
    SetTypeInfo(TypeInfoOf(IID_IPlToolImpl), TypeInfoOf(DIID_IPlTool));
    def_->type = type;
    // A separator's given id is discarded in favour of "separator", which put_ID then keeps fixed.
    def_->id = type == kSeparator ? L"separator" : std::move(id);
    if (type == kSeparator) {
        def_->autoWrap = true;
        def_->menuVisibility = 1;  // plVisibleIfRecent
    } else if (type == kMenu) {
        def_->autoWrap = true;
    }
}

// Builds a placement. It gets no definition of its own, since def_ stays empty, and pool_ points
// at the pool tool. The look is copied from the pool tool at this moment, so later changes to the
// pool tool's look do not reach this placement.
Tool::Tool(Control* owner, Tool* pool) : TreeNode(owner), pool_(pool), look_(pool->look_) {
    SetTypeInfo(TypeInfoOf(IID_IPlToolImpl), TypeInfoOf(DIID_IPlTool));
}

const QiEntry* Tool::Interfaces() {
    // One implementation answers for four interface IDs, dispatch included; the empty entry ends
    // the table.
    static const QiEntry table[] = {
        QiEntry::Of<Tool, IPlToolImpl>(IID_IPlToolImpl),
        QiEntry::Of<Tool, IPlToolImpl>(DIID_IPlTool),
        QiEntry::Of<Tool, IPlToolImpl>(IID_IDispatch),
        QiEntry::Of<Tool, IPlToolImpl>(IID_PalisadeSelfTool),
        QiEntry::Of<Tool, ISupportErrorInfo>(IID_ISupportErrorInfo),
        {}};
    return table;
}

// Drops the links to the control and the collection. For a pool tool it also detaches and releases
// the lazily made menu, combo box and edit. A placement, which has no def_, only drops its
// pointers.
void Tool::Detach() {
    owner_ = nullptr;
    collection_ = nullptr;
    if (def_) {
        // Menus hold placements that may point back at this tool: break the cycle.
        if (def_->menu) def_->menu->Detach();
        if (def_->comboBox) def_->comboBox->Detach();
        if (def_->edit) def_->edit->Detach();
        def_->menu = nullptr;
        def_->comboBox = nullptr;
        def_->edit = nullptr;
        // The tag is cleared here, so anything it holds is let go on detach rather than when the
        // last reference to the tool goes.
        def_->tag.Clear();
    }
    pool_ = nullptr;
}

// Applies change to look_ and calls Changed(id) only when one of the six compared fields differs,
// so setting ForeColor to its current value fires nothing. A field added to ToolLook must also be
// added to this comparison, or its changes go unannounced.
void Tool::SetLook(const std::function<void(ToolLook&)>& change, DISPID id) {
    ToolLook before = look_;
    change(look_);
    if (before.name != look_.name || before.foreColor != look_.foreColor ||
        before.foreColorSource != look_.foreColorSource || before.displayStyle != look_.displayStyle ||
        before.ctlWidth != look_.ctlWidth || before.flags != look_.flags)
        Changed(id);
}

void Tool::CheckCtlWidth(short width) const {
    // The type check runs first, so other tools get kNotAvailableForTool whatever the width. With
    // a 17-pixel scroll bar and a 1920-pixel screen, 16 and 1921 are refused while 17 and 1920 are
    // accepted.
    if (Def().type != kComboBox && Def().type != kEdit) Raise(kNotAvailableForTool);
    // Narrower than a scroll bar leaves no room for text; wider than the screen is never seen.
    if (width < GetSystemMetrics(SM_CXVSCROLL) || width > GetSystemMetrics(SM_CXSCREEN)) Raise(kInvalidPropertyValue);
}

// ---- Properties shared with the placements ----------------------------------

HRESULT Tool::get_AutoWrap(VARIANT_BOOL* v) { return Get(*this, v, [&] { return VBool(Def().autoWrap); }); }
HRESULT Tool::put_AutoWrap(VARIANT_BOOL v) { return Put(*this, [&] { Assign(*this, Def().autoWrap, v != 0, DISPID_PL_AUTOWRAP); }); }

HRESULT Tool::get_Category(BSTR* v) { return Get(*this, v, [&] { return AllocBstr(Def().category); }); }
HRESULT Tool::put_Category(BSTR v) {
    return Put(*this, [&] { Assign(*this, Def().category, std::wstring(BstrView(v)), DISPID_PL_CATEGORY); });
}

HRESULT Tool::get_ComboBox(IPlComboBox** v) {
    return Get(*this, v, [&] {
        if (Def().type != kComboBox) Raise(kNotAvailableForTool);
        // The combo box is made on first read and kept in the shared definition, so every
        // placement of the tool returns the same object.
        if (!Def().comboBox) Def().comboBox = bastide::com::MakeObject<ComboBox>(owner_);
        return Hand<IPlComboBox>(Def().comboBox.Get());
    });
}

HRESULT Tool::get_Customizable(VARIANT_BOOL* v) { return Get(*this, v, [&] { return VBool(Def().customizable); }); }
HRESULT Tool::put_Customizable(VARIANT_BOOL v) {
    return Put(*this, [&] { Assign(*this, Def().customizable, v != 0, DISPID_PL_CUSTOMIZABLE); });
}

HRESULT Tool::get_Description(BSTR* v) { return Get(*this, v, [&] { return AllocBstr(Def().description); }); }
HRESULT Tool::put_Description(BSTR v) {
    return Put(*this, [&] { Assign(*this, Def().description, std::wstring(BstrView(v)), DISPID_PL_DESCRIPTION); });
}

HRESULT Tool::get_Edit(IPlEdit** v) {
    return Get(*this, v, [&] {
        if (Def().type != kEdit) Raise(kNotAvailableForTool);
        // The edit is made lazily in the same way and is shared by all placements.
        if (!Def().edit) Def().edit = bastide::com::MakeObject<Edit>(owner_);
        return Hand<IPlEdit>(Def().edit.Get());
    });
}

HRESULT Tool::get_Enabled(VARIANT_BOOL* v) { return Get(*this, v, [&] { return VBool(Def().enabled); }); }
HRESULT Tool::put_Enabled(VARIANT_BOOL v) { return Put(*this, [&] { Assign(*this, Def().enabled, v != 0, DISPID_ENABLED); }); }

HRESULT Tool::get_Group(BSTR* v) { return Get(*this, v, [&] { return AllocBstr(Def().group); }); }
HRESULT Tool::put_Group(BSTR v) {
    return Put(*this, [&] { Assign(*this, Def().group, std::wstring(BstrView(v)), DISPID_PL_GROUP); });
}

HRESULT Tool::get_GroupAllowAllUp(VARIANT_BOOL* v) {
    return Get(*this, v, [&] { return VBool(Def().groupAllowAllUp); });
}
HRESULT Tool::put_GroupAllowAllUp(VARIANT_BOOL v) {
    return Put(*this, [&] { Assign(*this, Def().groupAllowAllUp, v != 0, DISPID_PL_GROUPALLOWALLUP); });
}

// A placement on a bar has the position the bar layout gives it, in the client
// coordinates of the control's window (a floating bar's tools too, wherever its
// window lies); pool tools, tools in menus and hidden tools read 0.
HRESULT Tool::get_Height(short* v) {
    return Get(*this, v, [&] {
        RECT r = Owner().ToolRect(this);
        // Bar coordinates are narrowed to short for the automation type.
        return static_cast<short>(r.bottom - r.top);
    });
}
HRESULT Tool::get_Left(short* v) { return Get(*this, v, [&] { return static_cast<short>(Owner().ToolRect(this).left); }); }
HRESULT Tool::get_Top(short* v) { return Get(*this, v, [&] { return static_cast<short>(Owner().ToolRect(this).top); }); }
HRESULT Tool::get_Width(short* v) {
    return Get(*this, v, [&] {
        RECT r = Owner().ToolRect(this);
        return static_cast<short>(r.right - r.left);
    });
}

HRESULT Tool::get_Index(short* v) {
    // A tool outside any collection, such as a detached one, reads index 0.
    return Get(*this, v, [&] { return static_cast<short>(collection_ ? collection_->PositionOf(this) : 0); });
}

HRESULT Tool::get_ID(BSTR* v) { return Get(*this, v, [&] { return AllocBstr(Def().id); }); }
HRESULT Tool::put_ID(BSTR v) {
    return Put(*this, [&] {
        std::wstring id(BstrView(v));
        // Setting the current id returns before any check, so assigning "separator" to the
        // separator does nothing and raises no error.
        if (id == Def().id) return;
        // "separator" names the separator line and nothing else.
        if (id.empty() || id == L"separator" || Def().type == kSeparator) Raise(kInvalidName);
        // Any existing pool tool with the new id refuses the change, so ids stay unique across the
        // pool.
        if (Owner().Pool().Find(id)) Raise(kToolIdExists);
        Assign(*this, Def().id, id, DISPID_PL_ID);
    });
}

HRESULT Tool::get_Menu(IPlMenu** v) {
    return Get(*this, v, [&] {
        if (Def().type != kMenu) Raise(kNotAMenu);
        // The menu is made lazily and kept in the shared definition; Detach later breaks it loose.
        if (!Def().menu) Def().menu = bastide::com::MakeObject<Menu>(owner_);
        return Hand<IPlMenu>(Def().menu.Get());
    });
}

HRESULT Tool::get_MenuVisibility(Constants_MenuVisibility* v) {
    return Get(*this, v, [&] { return static_cast<Constants_MenuVisibility>(Def().menuVisibility); });
}
HRESULT Tool::put_MenuVisibility(Constants_MenuVisibility v) {
    // Only 0 and 1 are accepted; anything else raises before the value is stored.
    return Put(*this, [&] { Assign(*this, Def().menuVisibility, CheckRange(v, 0, 1), DISPID_PL_MENUVISIBILITY); });
}

HRESULT Tool::get_PictureSize(short* v) { return Get(*this, v, [&] { return Def().pictureSize; }); }
HRESULT Tool::put_PictureSize(short v) {
    // A picture is at least one pixel and at most a large icon of 256 pixels.
    return Put(*this, [&] { Assign(*this, Def().pictureSize, CheckRange(v, 1, 256), DISPID_PL_PICTURESIZE); });
}

HRESULT Tool::get_UseMaskColor(VARIANT_BOOL* v) { return Get(*this, v, [&] { return VBool(Def().useMaskColor); }); }
HRESULT Tool::put_UseMaskColor(VARIANT_BOOL v) {
    return Put(*this, [&] { Assign(*this, Def().useMaskColor, v != 0, DISPID_PL_USEMASKCOLOR); });
}

HRESULT Tool::GetPicture(ComPtr<IPictureDisp> ToolDefinition::*which, IPictureDisp** out) {
    return Get(*this, out, [&] {
        IPictureDisp* p = nullptr;
        (Def().*which).CopyTo(&p);
        return p;
    });
}

// The persisted stream keeps one picture size per tool, so every picture of a tool
// has the size of its others: a picture of another size is refused (380) rather
// than cut when the control is saved.
void Tool::CheckPictureSize(ComPtr<IPictureDisp> ToolDefinition::*which, IPictureDisp* value) {
    if (!value) return;
    SIZE size = PictureSize(value);
    for (auto field : {&ToolDefinition::picture, &ToolDefinition::pictureDown, &ToolDefinition::pictureDisabled,
                       &ToolDefinition::pictureDownDisabled}) {
        // The slot being set and empty slots are skipped. Example: with a 16x16 Picture, a 32x32
        // PictureDown is refused, and a 16x16 one is accepted.
        if (field == which || !(Def().*field)) continue;
        SIZE other = PictureSize((Def().*field).Get());
        if (other.cx != size.cx || other.cy != size.cy) Raise(kInvalidPropertyValue);
    }
}

HRESULT Tool::PutPicture(ComPtr<IPictureDisp> ToolDefinition::*which, IPictureDisp* value, DISPID id) {
    return Put(*this, [&] {
        // The same pointer is a no-op. The size check runs before the assignment, so a refused
        // picture leaves the old one in place. A null value passes CheckPictureSize and clears the
        // slot.
        if ((Def().*which).Get() == value) return;
        CheckPictureSize(which, value);
        Def().*which = ComPtr<IPictureDisp>(value);
        Changed(id);
    });
}

// A picture made from a bitmap handle; the tool keeps its own copy of the bitmap.
HRESULT Tool::PutBitmap(ComPtr<IPictureDisp> ToolDefinition::*which, OLE_HANDLE handle, DISPID id) {
    return Put(*this, [&] {
        HBITMAP bitmap = reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle));
        // A zero handle clears the slot rather than failing.
        if (!bitmap) {
            Def().*which = nullptr;
            Changed(id);
            return;
        }
        if (GetObjectType(bitmap) != OBJ_BITMAP) Raise(kInvalidPropertyValue);
        // With zero sizes and flags, CopyImage copies at the same size, so the caller keeps
        // ownership of the handle it passed.
        HBITMAP copy = static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, 0, 0, 0));
        if (!copy) Raise(kInvalidPropertyValue);
        PICTDESC desc = {sizeof(desc), PICTYPE_BITMAP};
        desc.bmp.hbitmap = copy;
        ComPtr<IPictureDisp> picture;
        // With fOwn TRUE the picture owns the copy and deletes it when released, including when
        // CheckPictureSize refuses it below. The copy must be deleted here only when no picture
        // was made.
        HRESULT hr = OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE, picture.PutVoid());
        if (FAILED(hr)) {
            DeleteObject(copy);
            bastide::com::ThrowIfFailed(hr);
        }
        CheckPictureSize(which, picture.Get());
        Def().*which = picture;
        Changed(id);
    });
}

HRESULT Tool::get_Picture(IPictureDisp** v) { return GetPicture(&ToolDefinition::picture, v); }
// put and putref behave alike for every picture slot: both store the given object.
HRESULT Tool::put_Picture(IPictureDisp* v) { return PutPicture(&ToolDefinition::picture, v, DISPID_PICTURE); }
HRESULT Tool::putref_Picture(IPictureDisp* v) { return PutPicture(&ToolDefinition::picture, v, DISPID_PICTURE); }
HRESULT Tool::put_PictureBmp(OLE_HANDLE v) { return PutBitmap(&ToolDefinition::picture, v, DISPID_PICTURE); }
HRESULT Tool::get_PictureDisabled(IPictureDisp** v) { return GetPicture(&ToolDefinition::pictureDisabled, v); }
HRESULT Tool::put_PictureDisabled(IPictureDisp* v) { return PutPicture(&ToolDefinition::pictureDisabled, v, DISPID_PL_PICTUREDISABLED); }
HRESULT Tool::putref_PictureDisabled(IPictureDisp* v) {
    return PutPicture(&ToolDefinition::pictureDisabled, v, DISPID_PL_PICTUREDISABLED);
}
HRESULT Tool::put_PictureDisabledBmp(OLE_HANDLE v) { return PutBitmap(&ToolDefinition::pictureDisabled, v, DISPID_PL_PICTUREDISABLED); }
HRESULT Tool::get_PictureDown(IPictureDisp** v) { return GetPicture(&ToolDefinition::pictureDown, v); }
HRESULT Tool::put_PictureDown(IPictureDisp* v) { return PutPicture(&ToolDefinition::pictureDown, v, DISPID_PL_PICTUREDOWN); }
HRESULT Tool::putref_PictureDown(IPictureDisp* v) { return PutPicture(&ToolDefinition::pictureDown, v, DISPID_PL_PICTUREDOWN); }
HRESULT Tool::put_PictureDownBmp(OLE_HANDLE v) { return PutBitmap(&ToolDefinition::pictureDown, v, DISPID_PL_PICTUREDOWN); }
HRESULT Tool::get_PictureDownDisabled(IPictureDisp** v) {
    return GetPicture(&ToolDefinition::pictureDownDisabled, v);
}
HRESULT Tool::put_PictureDownDisabled(IPictureDisp* v) {
    return PutPicture(&ToolDefinition::pictureDownDisabled, v, DISPID_PL_PICTUREDOWNDISABLED);
}
HRESULT Tool::putref_PictureDownDisabled(IPictureDisp* v) {
    return PutPicture(&ToolDefinition::pictureDownDisabled, v, DISPID_PL_PICTUREDOWNDISABLED);
}
HRESULT Tool::put_PictureDownDisabledBmp(OLE_HANDLE v) {
    return PutBitmap(&ToolDefinition::pictureDownDisabled, v, DISPID_PL_PICTUREDOWNDISABLED);
}

HRESULT Tool::get_RecentlyUsed(VARIANT_BOOL* v) { return Get(*this, v, [&] { return VBool(Def().recentlyUsed); }); }
HRESULT Tool::put_RecentlyUsed(VARIANT_BOOL v) {
    return Put(*this, [&] { Assign(*this, Def().recentlyUsed, v != 0, DISPID_PL_RECENTLYUSED); });
}

HRESULT Tool::get_Shortcut(Constants_ShortcutKeys* v) {
    return Get(*this, v, [&] { return static_cast<Constants_ShortcutKeys>(Def().shortcut); });
}
HRESULT Tool::put_Shortcut(Constants_ShortcutKeys v) {
    return Put(*this, [&] {
        long key = CheckRange(v, 0, kLastShortcut);
        // Zero clears the shortcut and skips the lookup; a nonzero key is refused when the control
        // reports a tool already holding it.
        if (key != 0 && Owner().ToolWithShortcut(key, &PoolTool())) Raise(kShortcutInUse);
        Assign(*this, Def().shortcut, key, DISPID_PL_SHORTCUT);
    });
}

HRESULT Tool::get_State(Constants_State* v) {
    return Get(*this, v, [&] { return static_cast<Constants_State>(Def().state); });
}
HRESULT Tool::put_State(Constants_State v) {
    // State accepts only 0 and 1.
    return Put(*this, [&] { Assign(*this, Def().state, CheckRange(v, 0, 1), DISPID_PL_STATE); });
}

HRESULT Tool::get_TagVariant(VARIANT* v) {
    return GuardOut(v, [&] {
        // Owner() is called only for what it does; its result is unused.
        Owner();
        Def().tag.CopyTo(v);
    });
}
HRESULT Tool::put_TagVariant(VARIANT v) {
    return Put(*this, [&] {
        Def().tag = Variant(v);
        Changed(DISPID_PL_TAGVARIANT);
    });
}
// Assigning by reference and by value store the same copy.
HRESULT Tool::putref_TagVariant(VARIANT v) { return put_TagVariant(v); }

HRESULT Tool::get_ToolTipText(BSTR* v) { return Get(*this, v, [&] { return AllocBstr(Def().toolTipText); }); }
HRESULT Tool::put_ToolTipText(BSTR v) {
    return Put(*this, [&] { Assign(*this, Def().toolTipText, std::wstring(BstrView(v)), DISPID_PL_TOOLTIPTEXT); });
}

HRESULT Tool::get_Type(Constants_Type* v) {
    return Get(*this, v, [&] { return static_cast<Constants_Type>(Def().type); });
}
HRESULT Tool::put_Type(Constants_Type v) {
    return Put(*this, [&] {
        long type = CheckRange(v, kButton, kSeparator);
        // Only the tool "separator" is a separator line, and it stays one.
        if (type != Def().type && (type == kSeparator || Def().type == kSeparator)) Raise(kInvalidPropertyValue);
        Assign(*this, Def().type, type, DISPID_PL_TYPE);
    });
}

HRESULT Tool::get_Visible(VARIANT_BOOL* v) { return Get(*this, v, [&] { return VBool(Def().visible); }); }
HRESULT Tool::put_Visible(VARIANT_BOOL v) { return Put(*this, [&] { Assign(*this, Def().visible, v != 0, DISPID_PL_VISIBLE); }); }

// ---- Properties each placement holds for itself -----------------------------

HRESULT Tool::get_CtlWidth(short* v) { return Get(*this, v, [&] { return look_.ctlWidth; }); }
HRESULT Tool::put_CtlWidth(short v) {
    return Put(*this, [&] {
        CheckCtlWidth(v);
        // CheckCtlWidth runs first, so only combo-box and edit placements with an in-range width
        // reach SetLook; everything else raises and leaves the look unchanged.
        SetLook([&](ToolLook& l) { l.ctlWidth = v; }, 1116);
    });
}

HRESULT Tool::get_ForeColor(OLE_COLOR* v) { return Get(*this, v, [&] { return look_.foreColor; }); }
HRESULT Tool::put_ForeColor(OLE_COLOR v) {
    return Put(*this, [&] { SetLook([&](ToolLook& l) { l.foreColor = v; }, -513); });
}

HRESULT Tool::get_ForeColorSource(Constants_ForeColorSource* v) {
    return Get(*this, v, [&] { return static_cast<Constants_ForeColorSource>(look_.foreColorSource); });
}
HRESULT Tool::put_ForeColorSource(Constants_ForeColorSource v) {
    return Put(*this, [&] {
        long source = CheckRange(v, 0, 1);
        // The source is checked to 0 or 1 before this placement's look changes.
        SetLook([&](ToolLook& l) { l.foreColorSource = source; }, 1001);
    });
}

HRESULT Tool::get_Name(BSTR* v) { return Get(*this, v, [&] { return AllocBstr(look_.name); }); }
HRESULT Tool::put_Name(BSTR v) {
    // The caption belongs to this placement; the pool tool and other placements keep their own.
    return Put(*this, [&] { SetLook([&](ToolLook& l) { l.name = BstrView(v); }, 1018); });
}

HRESULT Tool::get_DisplayStyle(Constants_DisplayStyle* v) {
    return Get(*this, v, [&] { return static_cast<Constants_DisplayStyle>(look_.displayStyle); });
}
HRESULT Tool::put_DisplayStyle(Constants_DisplayStyle v) {
    return Put(*this, [&] {
        // Display style accepts 0 to 3 and is stored only on this placement.
        long style = CheckRange(v, 0, 3);
        SetLook([&](ToolLook& l) { l.displayStyle = style; }, 1090);
    });
}

// ---- Methods ------------------------------------------------------------------

// Only edit and combo-box tools take the focus, and only while they are shown.
HRESULT Tool::SetFocus() {
    return Put(*this, [&] {
        if (Def().type != kComboBox && Def().type != kEdit) Raise(kNotAvailableForTool);
        Raise(kCannotPerform);
    });
}

// Gathers the pool tool plus every placement, in every placement list, that shares this tool's
// pool tool. A tool on two bars and one menu yields four targets. Values are coerced and checked
// once before the loop, so a bad value changes no target. Each SetLook fires Changed only on the
// targets whose look really changes.
HRESULT Tool::ChangeAll(Constants_ChangeAll property, VARIANT* newValue) {
    return Put(*this, [&] {
        Control& control = Owner();
        Tool& pool = PoolTool();
        std::vector<Tool*> targets{&pool};
        for (ToolsCollection* list : control.PlacementLists())
            for (const ComPtr<Tool>& t : list->Items())
                if (&t->PoolTool() == &pool) targets.push_back(t.Get());

        // A property outside 0 to 5 raises before newValue is coerced.
        switch (CheckRange(property, 0, 5)) {
        case 0: {  // plChangeAllCtlWidth
            short width = V_I2(Coerce(newValue, VT_I2).Ptr());
            // The width is checked against this tool's type, which every target shares through the
            // pool definition.
            CheckCtlWidth(width);
            for (Tool* t : targets) t->SetLook([&](ToolLook& l) { l.ctlWidth = width; }, 1116);
            break;
        }
        case 1: {  // plChangeAllDisplayStyle
            long style = CheckRange(V_I4(Coerce(newValue, VT_I4).Ptr()), 0, 3);
            for (Tool* t : targets) t->SetLook([&](ToolLook& l) { l.displayStyle = style; }, 1090);
            break;
        }
        case 2: {  // plChangeAllForeColor
            OLE_COLOR color = static_cast<OLE_COLOR>(V_I4(Coerce(newValue, VT_I4).Ptr()));
            for (Tool* t : targets) t->SetLook([&](ToolLook& l) { l.foreColor = color; }, -513);
            break;
        }
        case 3: {  // plChangeAllForeColorSource
            long source = CheckRange(V_I4(Coerce(newValue, VT_I4).Ptr()), 0, 1);
            for (Tool* t : targets) t->SetLook([&](ToolLook& l) { l.foreColorSource = source; }, 1001);
            break;
        }
        case 4: {  // plChangeAllName
            std::wstring name(BstrView(V_BSTR(Coerce(newValue, VT_BSTR).Ptr())));
            for (Tool* t : targets) t->SetLook([&](ToolLook& l) { l.name = name; }, 1018);
            break;
        }
        case 5:  // plChangeAllVisible: visibility is the pool tool's, seen by every placement
            // Visible is one shared field, so a single Assign reaches the pool tool and all
            // placements, and the target list is not needed.
            Assign(*this, Def().visible, V_BOOL(Coerce(newValue, VT_BOOL).Ptr()) != 0, DISPID_PL_VISIBLE);
            break;
        }
    });
}

} // namespace palisade
