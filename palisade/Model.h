/*
 * Declares the COM objects a host sees for one control and the plain structs that hold their data.
 * A pool tool owns its ToolDefinition through def_, and each placement points back to its pool
 * tool through pool_ and reads that same definition through Def(). Each placement keeps its own
 * ToolLook, so a definition change shows in every placement but a look change shows in one only. A
 * ToolsCollection holds tools by ComPtr, either as the control's pool or as the placements of a
 * ToolBar or Menu. Each tree class derives from TreeNode, whose owner_ pointer Detach breaks; the
 * Return* and DataObject classes carry no owner.
 */
#pragma once
// The control's object tree: the pool of tools, toolbars with their placements,
// menus, combo-box and edit parts, and the small auxiliary objects. Every object
// of a tree belongs to one control and lives on its thread; when the control
// goes away the tree is detached and any later call raises 42805 ("This object
// is no longer active").

#include "palisade/DispIds.h"
#include "palisade/Errors.h"
#include "palisade/Module.h"
#include "palisade/format/Model.h"

#include "common/com/Bstr.h"
#include "common/com/ComObject.h"
#include "common/com/Dispatch.h"

#include <ocidl.h>

#include "Palisade_h.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace palisade {

using bastide::com::Bstr;
using bastide::com::ComObject;
using bastide::com::ComPtr;
using bastide::com::QiEntry;
using bastide::com::SupportsErrorInfo;
using bastide::com::TypeInfoDispatch;
using bastide::com::Variant;

// Forward declarations let these classes hold ComPtr members of one another before their
// definitions appear; Persistence is named so several classes below can grant it access to their
// private data.
class Control;
class Tool;
class ToolsCollection;
class Menu;
class ComboBox;
class Edit;
class Persistence;

// Converts a C++ bool to the COM VARIANT_BOOL that the boolean getters hand out. VARIANT_TRUE is
// -1, not 1, so a plain cast of true would give a value that a host may not read as True.
inline VARIANT_BOOL VBool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

// OLE_COLOR values of the system colours the control starts with.
constexpr OLE_COLOR kButtonFace = 0x8000000F;
// The set high bit marks an OLE_COLOR as a system colour index rather than an RGB value, so the
// colour follows the system's settings when it is translated.
constexpr OLE_COLOR kButtonText = 0x80000012;

// Base of every object of a control's tree.
class TreeNode {
public:
    // The control this object belongs to; raises 42805 once it is gone.
    Control& Owner() const;
    // Lets code test whether the tree is still live without raising, unlike Owner().
    bool Attached() const { return owner_ != nullptr; }
    // Tells the control a property changed (dirty flag, container, repaint).
    void Changed(DISPID id) const;

protected:
    // The constructor and destructor are protected, so a TreeNode exists only as the base of a
    // tree object. The destructor is not virtual, so deleting through a TreeNode pointer cannot
    // compile outside the derived classes.
    explicit TreeNode(Control* owner) : owner_(owner) {}
    ~TreeNode() = default;
    // Null once the object is detached, which is what Attached tests.
    Control* owner_;
};

// What each placement of a tool keeps for itself (the pool tool has its own too).
struct ToolLook {
    std::wstring name;
    OLE_COLOR foreColor = kButtonText;
    // Stored as a long; get_ForeColorSource and put_ForeColorSource expose it as
    // Constants_ForeColorSource.
    long foreColorSource = 0;
    long displayStyle = 0;
    // Every new look starts 75 wide; CheckCtlWidth exists to vet a width before it is used.
    short ctlWidth = 75;
    BYTE flags = 0;
};

// What a pool tool shares with all its placements.
struct ToolDefinition {
    // The key of the tool in the pool collection, the string ToolsCollection::Find matches.
    std::wstring id;
    long type = 0;
    // A new tool is filed under "General" until a host gives it another category.
    std::wstring category = L"General", description, group, toolTipText;
    short pictureSize = 16;
    long state = 0, shortcut = 0, menuVisibility = 0;
    bool enabled = true, visible = true, groupAllowAllUp = true, useMaskColor = true, customizable = true;
    bool autoWrap = false, recentlyUsed = false;
    // Shared by every placement through Def(), so a picture set on one placement shows on all
    // placements of the same pool tool.
    ComPtr<IPictureDisp> picture, pictureDisabled, pictureDown, pictureDownDisabled;
    Variant tag;
    // The sub-objects that get_Menu, get_ComboBox and get_Edit hand out; like every other field
    // here, placements share them.
    ComPtr<Menu> menu;
    ComPtr<ComboBox> comboBox;
    ComPtr<Edit> edit;
};

// A Tool is either a pool tool, which owns a ToolDefinition, or a placement, which refers to its
// pool tool and forwards Def() there. Both kinds keep their own ToolLook.
class Tool : public ComObject<Tool, TypeInfoDispatch<IPlToolImpl>, SupportsErrorInfo<>>, public TreeNode {
public:
    // A new pool tool with the defaults of its type.
    Tool(Control* owner, std::wstring id, long type);
    // A new placement of a pool tool; it starts with the pool tool's look.
    Tool(Control* owner, Tool* pool);

    // The table of interfaces that the ComObject base answers QueryInterface from.
    static const QiEntry* Interfaces();

    // A pool tool has no pool_, so a placement is recognised by having one.
    bool IsPlacement() const { return pool_ != nullptr; }
    // Returns the tool itself for a pool tool, so callers can ask any tool for its pool tool
    // without first checking which kind it is.
    Tool& PoolTool() { return pool_ ? *pool_ : *this; }
    // For a placement, this reads the pool tool's def_ and never its own.
    ToolDefinition& Def() { return pool_ ? *pool_->def_ : *def_; }
    const ToolDefinition& Def() const { return pool_ ? *pool_->def_ : *def_; }
    // Never follows pool_, unlike Def(): each tool changes only its own look here.
    ToolLook& Look() { return look_; }
    // A non-owning back pointer. The collection already holds the tool by ComPtr, so an owning
    // pointer here would form a reference cycle.
    void SetCollection(ToolsCollection* c) { collection_ = c; }
    ToolsCollection* Collection() const { return collection_; }
    // The cast names IPlToolImpl as the path to IDispatch, so the pointer handed out is the one
    // that dispatches the tool's properties.
    IDispatch* Dispatch() { return static_cast<IPlToolImpl*>(this); }
    // Breaks the links to the tree (the control is going away).
    void Detach();

    STDMETHODIMP get_AutoWrap(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_AutoWrap(VARIANT_BOOL Value) override;
    STDMETHODIMP get_Category(BSTR *Value) override;
    STDMETHODIMP put_Category(BSTR Value) override;
    STDMETHODIMP get_ComboBox(IPlComboBox **Value) override;
    STDMETHODIMP get_CtlWidth(short *Value) override;
    STDMETHODIMP put_CtlWidth(short Value) override;
    STDMETHODIMP get_Customizable(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_Customizable(VARIANT_BOOL Value) override;
    STDMETHODIMP get_Description(BSTR *Value) override;
    STDMETHODIMP put_Description(BSTR Value) override;
    STDMETHODIMP get_Edit(IPlEdit **Value) override;
    STDMETHODIMP get_Enabled(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_Enabled(VARIANT_BOOL Value) override;
    STDMETHODIMP get_ForeColor(OLE_COLOR *Value) override;
    STDMETHODIMP put_ForeColor(OLE_COLOR Value) override;
    STDMETHODIMP get_ForeColorSource(Constants_ForeColorSource *Value) override;
    STDMETHODIMP put_ForeColorSource(Constants_ForeColorSource Value) override;
    STDMETHODIMP get_Group(BSTR *Value) override;
    STDMETHODIMP put_Group(BSTR Value) override;
    STDMETHODIMP get_GroupAllowAllUp(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_GroupAllowAllUp(VARIANT_BOOL Value) override;
    // Height, Index, Left, Top and Width have getters only, so a host cannot set them.
    STDMETHODIMP get_Height(short *Value) override;
    STDMETHODIMP get_Index(short *Value) override;
    STDMETHODIMP get_ID(BSTR *Value) override;
    STDMETHODIMP put_ID(BSTR Value) override;
    STDMETHODIMP get_Left(short *Value) override;
    STDMETHODIMP get_Menu(IPlMenu **Value) override;
    STDMETHODIMP get_MenuVisibility(Constants_MenuVisibility *Value) override;
    STDMETHODIMP put_MenuVisibility(Constants_MenuVisibility Value) override;
    STDMETHODIMP get_Name(BSTR *Value) override;
    STDMETHODIMP put_Name(BSTR Value) override;
    STDMETHODIMP get_PictureSize(short *Value) override;
    STDMETHODIMP put_PictureSize(short Value) override;
    STDMETHODIMP get_UseMaskColor(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_UseMaskColor(VARIANT_BOOL Value) override;
    STDMETHODIMP get_Picture(IPictureDisp **Value) override;
    STDMETHODIMP put_Picture(IPictureDisp *Value) override;
    // Each picture property accepts both value assignment and Set, and a Bmp variant takes a
    // bitmap handle instead of a picture object.
    STDMETHODIMP putref_Picture(IPictureDisp *Value) override;
    STDMETHODIMP put_PictureBmp(OLE_HANDLE Value) override;
    STDMETHODIMP get_PictureDisabled(IPictureDisp **Value) override;
    STDMETHODIMP put_PictureDisabled(IPictureDisp *Value) override;
    STDMETHODIMP putref_PictureDisabled(IPictureDisp *Value) override;
    STDMETHODIMP put_PictureDisabledBmp(OLE_HANDLE Value) override;
    STDMETHODIMP get_PictureDown(IPictureDisp **Value) override;
    STDMETHODIMP put_PictureDown(IPictureDisp *Value) override;
    STDMETHODIMP putref_PictureDown(IPictureDisp *Value) override;
    STDMETHODIMP put_PictureDownBmp(OLE_HANDLE Value) override;
    STDMETHODIMP get_PictureDownDisabled(IPictureDisp **Value) override;
    STDMETHODIMP put_PictureDownDisabled(IPictureDisp *Value) override;
    STDMETHODIMP putref_PictureDownDisabled(IPictureDisp *Value) override;
    STDMETHODIMP put_PictureDownDisabledBmp(OLE_HANDLE Value) override;
    STDMETHODIMP get_RecentlyUsed(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_RecentlyUsed(VARIANT_BOOL Value) override;
    STDMETHODIMP get_Shortcut(Constants_ShortcutKeys *Value) override;
    STDMETHODIMP put_Shortcut(Constants_ShortcutKeys Value) override;
    STDMETHODIMP get_State(Constants_State *Value) override;
    STDMETHODIMP put_State(Constants_State Value) override;
    STDMETHODIMP get_DisplayStyle(Constants_DisplayStyle *Value) override;
    STDMETHODIMP put_DisplayStyle(Constants_DisplayStyle Value) override;
    STDMETHODIMP get_TagVariant(VARIANT *Value) override;
    STDMETHODIMP put_TagVariant(VARIANT Value) override;
    // The tag accepts both value assignment and Set, like the picture properties.
    STDMETHODIMP putref_TagVariant(VARIANT Value) override;
    STDMETHODIMP get_ToolTipText(BSTR *Value) override;
    STDMETHODIMP put_ToolTipText(BSTR Value) override;
    STDMETHODIMP get_Top(short *Value) override;
    STDMETHODIMP get_Type(Constants_Type *Value) override;
    STDMETHODIMP put_Type(Constants_Type Value) override;
    STDMETHODIMP get_Visible(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_Visible(VARIANT_BOOL Value) override;
    STDMETHODIMP get_Width(short *Value) override;
    STDMETHODIMP SetFocus() override;
    STDMETHODIMP ChangeAll(Constants_ChangeAll Property, VARIANT *NewValue) override;
private:
    // Applies change to a ToolLook and reports the property id. Taking a callable lets every look
    // setter share one body.
    void SetLook(const std::function<void(ToolLook&)>& change, DISPID id);
    // The member pointer picks one of the four picture fields of ToolDefinition, so one body
    // serves the picture, disabled, down and down-disabled properties alike.
    HRESULT GetPicture(ComPtr<IPictureDisp> ToolDefinition::*which, IPictureDisp** out);
    HRESULT PutPicture(ComPtr<IPictureDisp> ToolDefinition::*which, IPictureDisp* value, DISPID id);
    HRESULT PutBitmap(ComPtr<IPictureDisp> ToolDefinition::*which, OLE_HANDLE bitmap, DISPID id);
    void CheckPictureSize(ComPtr<IPictureDisp> ToolDefinition::*which, IPictureDisp* value);
    void CheckCtlWidth(short width) const;

    // Holds a reference on the pool tool. A placement therefore keeps the pool tool, and with it
    // the definition it reads, alive even after the pool tool leaves the pool collection.
    ComPtr<Tool> pool_;
    // Accessed by Def() only when pool_ is null; for a placement this pointer is never read.
    std::unique_ptr<ToolDefinition> def_;
    ToolLook look_;
    ToolsCollection* collection_ = nullptr;
};

// A list of tools: the control's pool (keyed by ID) or the placements shown by a
// toolbar or a menu.
class ToolsCollection : public ComObject<ToolsCollection, TypeInfoDispatch<IPlToolsCollectionImpl>, SupportsErrorInfo<>>,
                        public TreeNode {
public:
    // isPool decides whether the collection is the control's pool or a list of placements, and
    // IsPool reports it later.
    ToolsCollection(Control* owner, bool isPool);
    static const QiEntry* Interfaces();

    bool IsPool() const { return isPool_; }
    const std::vector<ComPtr<Tool>>& Items() const { return items_; }
    // Looks a tool up by its definition's ID string.
    Tool* Find(std::wstring_view id) const;
    // The tool an Item/Remove argument names (ID, object or 1-based number), or null.
    Tool* Resolve(const VARIANT* index) const;
    long PositionOf(const Tool* tool) const;
    // Inserts at a 0-based position (clamped to the end).
    void Insert(ComPtr<Tool> tool, size_t position);
    // Removes every placement of the pool tool (the pool tool is being removed).
    void RemovePlacementsOf(const Tool* pool);
    // Breaks this collection's links to the tree when the control goes away.
    void Detach();

    STDMETHODIMP get__NewEnum(IUnknown **Enum) override;
    // Type and Index arrive as VARIANT pointers, while ID is a required string.
    STDMETHODIMP Add(BSTR ID, VARIANT *Type, VARIANT *Index, IPlTool **Tool) override;
    STDMETHODIMP get_Count(LONG *Value) override;
    STDMETHODIMP Clear() override;
    STDMETHODIMP Item(VARIANT *Index, IPlTool **Tool) override;
    STDMETHODIMP Remove(VARIANT *Index) override;
private:
    // The shared removal step behind the public ways of taking a tool out, working on a 0-based
    // position.
    void RemoveAt(size_t position);
    bool isPool_;
    // Holds each tool by ComPtr, so a listed tool stays alive even after the host releases its own
    // reference.
    std::vector<ComPtr<Tool>> items_;
};

class Menu : public ComObject<Menu, TypeInfoDispatch<IPlMenuImpl>, SupportsErrorInfo<>>, public TreeNode {
public:
    explicit Menu(Control* owner);
    static const QiEntry* Interfaces();
    // Dereferences tools_ without a check, so it relies on the constructor having set it.
    ToolsCollection& Tools() { return *tools_; }
    void Detach();

    STDMETHODIMP get_Tools(IPlToolsCollection **Value) override;
private:
    // The menu's own list of tools, held by reference count.
    ComPtr<ToolsCollection> tools_;
};

class ComboBox : public ComObject<ComboBox, TypeInfoDispatch<IPlComboBoxImpl>, SupportsErrorInfo<>>, public TreeNode {
public:
    explicit ComboBox(Control* owner);
    static const QiEntry* Interfaces();
    // Only clears owner_, because a combo box holds no tree objects of its own to detach.
    void Detach() { owner_ = nullptr; }

    // ItemData is an indexed property with get, put and putref, like TagVariant but keyed by list
    // position.
    STDMETHODIMP get_ItemData(short Index, VARIANT *Value) override;
    STDMETHODIMP put_ItemData(short Index, VARIANT Value) override;
    STDMETHODIMP putref_ItemData(short Index, VARIANT Value) override;
    STDMETHODIMP get_List(short Index, BSTR *Value) override;
    STDMETHODIMP put_List(short Index, BSTR Value) override;
    STDMETHODIMP get_ListCount(short *Value) override;
    STDMETHODIMP get_ListIndex(short *Value) override;
    STDMETHODIMP put_ListIndex(short Value) override;
    STDMETHODIMP get_Locked(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_Locked(VARIANT_BOOL Value) override;
    STDMETHODIMP get_NewIndex(short *Value) override;
    STDMETHODIMP get_Sorted(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_Sorted(VARIANT_BOOL Value) override;
    STDMETHODIMP get_Style(Constants_ComboBoxStyle *Value) override;
    STDMETHODIMP put_Style(Constants_ComboBoxStyle Value) override;
    STDMETHODIMP get_Text(BSTR *Value) override;
    STDMETHODIMP put_Text(BSTR Value) override;
    // Index is optional in the same way as in ToolsCollection::Add.
    STDMETHODIMP AddItem(BSTR Item, VARIANT *Index) override;
    STDMETHODIMP Clear() override;
    STDMETHODIMP RemoveItem(short Index) override;
private:
    // Persistence reads and writes the list and the settings directly, without going through the
    // COM setters.
    friend class Persistence;
    // Keeps each list text and its item data in one entry, so an insertion or removal moves both
    // together.
    struct Entry {
        std::wstring text;
        Variant data;
    };
    // Turns a host's short index into a vector position; returning size_t lets callers index list_
    // with the result directly.
    size_t CheckIndex(short index) const;
    std::vector<Entry> list_;
    // -1 means that no item is selected and none has been added yet, the state of a fresh list.
    short listIndex_ = -1, newIndex_ = -1;
    bool locked_ = false, sorted_ = false;
    long style_ = 0;
    // The combo box keeps its text apart from list_, so it can hold a string that is not one of
    // the entries.
    std::wstring text_;
};

class Edit : public ComObject<Edit, TypeInfoDispatch<IPlEditImpl>, SupportsErrorInfo<>>, public TreeNode {
public:
    explicit Edit(Control* owner);
    static const QiEntry* Interfaces();
    // Only clears owner_, as ComboBox::Detach does.
    void Detach() { owner_ = nullptr; }

    STDMETHODIMP get_Locked(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_Locked(VARIANT_BOOL Value) override;
    STDMETHODIMP get_MaxLength(short *Value) override;
    STDMETHODIMP put_MaxLength(short Value) override;
    STDMETHODIMP get_Text(BSTR *Value) override;
    STDMETHODIMP put_Text(BSTR Value) override;
    STDMETHODIMP get_PasswordChar(BSTR *Value) override;
    STDMETHODIMP put_PasswordChar(BSTR Value) override;
private:
    friend class Persistence;
    bool locked_ = false;
    short maxLength_ = 0;
    // The password character is kept as a string and exposed as a BSTR.
    std::wstring text_, passwordChar_;
};

// Everything a toolbar keeps, so Reset can bring a toolbar back to a saved state.
struct ToolBarState {
    bool allowCustomize = true, allowHiding = true, displayGrabHandles = true, displayMoreToolsButton = true;
    // stock and visible are saved with the rest, so Reset restores them too.
    bool stock = false, visible = true;
    long captionAlignment = 0, dockedStatus = 1, dockFlags = 31, font3D = 0, style = 0;
    short dockedColumn = 0, dockedRow = 0;
    long floatingHeight = 0, floatingLeft = 0, floatingTop = 0, floatingWidth = 0;
    std::wstring name;
    // Holds tool IDs, not tool objects, so a saved state keeps no tool alive.
    std::vector<std::wstring> toolIds;
    std::vector<ToolLook> looks;  // of each placement in toolIds, when known
};

class ToolBar : public ComObject<ToolBar, TypeInfoDispatch<IPlToolBarImpl>, SupportsErrorInfo<>>, public TreeNode {
public:
    // The style is fixed here, since Style has no setter.
    ToolBar(Control* owner, std::wstring name, long style);
    static const QiEntry* Interfaces();
    // A read-only view of the current state; changes go through the COM setters.
    const ToolBarState& State() const { return state_; }
    ToolsCollection& Tools() { return *tools_; }
    // The same cast as Tool::Dispatch, picking the IPlToolBarImpl base as the IDispatch handed
    // out.
    IDispatch* Dispatch() { return static_cast<IPlToolBarImpl*>(this); }
    void Detach();

    STDMETHODIMP get_AllowCustomize(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_AllowCustomize(VARIANT_BOOL Value) override;
    STDMETHODIMP get_AllowHiding(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_AllowHiding(VARIANT_BOOL Value) override;
    STDMETHODIMP get_CaptionAlignment(Constants_CaptionAlignment *Value) override;
    STDMETHODIMP put_CaptionAlignment(Constants_CaptionAlignment Value) override;
    STDMETHODIMP get_DisplayGrabHandles(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_DisplayGrabHandles(VARIANT_BOOL Value) override;
    STDMETHODIMP get_DisplayMoreToolsButton(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_DisplayMoreToolsButton(VARIANT_BOOL Value) override;
    STDMETHODIMP get_DockedColumn(short *Value) override;
    STDMETHODIMP put_DockedColumn(short Value) override;
    STDMETHODIMP get_DockedRow(short *Value) override;
    STDMETHODIMP put_DockedRow(short Value) override;
    STDMETHODIMP get_DockedStatus(Constants_DockedStatus *Value) override;
    STDMETHODIMP put_DockedStatus(Constants_DockedStatus Value) override;
    STDMETHODIMP get_DockFlags(LONG *Value) override;
    STDMETHODIMP put_DockFlags(LONG Value) override;
    STDMETHODIMP get_FloatingHeight(LONG *Value) override;
    STDMETHODIMP put_FloatingHeight(LONG Value) override;
    STDMETHODIMP get_FloatingLeft(LONG *Value) override;
    STDMETHODIMP put_FloatingLeft(LONG Value) override;
    STDMETHODIMP get_FloatingTop(LONG *Value) override;
    STDMETHODIMP put_FloatingTop(LONG Value) override;
    STDMETHODIMP get_FloatingWidth(LONG *Value) override;
    STDMETHODIMP put_FloatingWidth(LONG Value) override;
    STDMETHODIMP get_Font3D(Constants_Font3D *Value) override;
    STDMETHODIMP put_Font3D(Constants_Font3D Value) override;
    STDMETHODIMP get_Name(BSTR *Value) override;
    STDMETHODIMP put_Name(BSTR Value) override;
    STDMETHODIMP get_Stock(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_Stock(VARIANT_BOOL Value) override;
    STDMETHODIMP get_Style(Constants_ToolBarStyle *Value) override;
    // Only a getter, because the bar's style comes from its constructor.
    STDMETHODIMP get_Tools(IPlToolsCollection **Value) override;
    STDMETHODIMP get_Visible(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_Visible(VARIANT_BOOL Value) override;
    // LastLoaded picks which saved state the bar returns to.
    STDMETHODIMP Reset(VARIANT_BOOL LastLoaded) override;
    STDMETHODIMP get_TagVariant(VARIANT *Value) override;
    STDMETHODIMP put_TagVariant(VARIANT Value) override;
    STDMETHODIMP putref_TagVariant(VARIANT Value) override;
private:
    friend class Persistence;
    // One body for each setter that writes a ToolBarState field: field picks the member of state_
    // that gets value, and id names the property reported as changed.
    template <class T, class V>
    HRESULT Set(T ToolBarState::*field, V value, DISPID id);
    // The current, live state that the getters read.
    ToolBarState state_;
    // The state the bar was constructed with, kept apart from state_ so later changes do not
    // overwrite it.
    ToolBarState created_;
    // The record this bar was last loaded from: its runtime and layout bytes are
    // written back as loaded, and Reset(True) comes back to it.
    format::ToolBar record_;
    ToolBarState lastLoaded_;
    // Tells whether record_ and lastLoaded_ describe a load that actually happened.
    bool loaded_ = false;
    // Kept outside ToolBarState, so the tag is not among the saved states.
    Variant tag_;
    // The bar's placements; Tools() dereferences it without a check.
    ComPtr<ToolsCollection> tools_;
};

class ToolBarsCollection
    : public ComObject<ToolBarsCollection, TypeInfoDispatch<IPlToolBarsCollectionImpl>, SupportsErrorInfo<>>,
      public TreeNode {
public:
    explicit ToolBarsCollection(Control* owner);
    static const QiEntry* Interfaces();
    const std::vector<ComPtr<ToolBar>>& Items() const { return items_; }
    // except skips one bar, so a search for a name can leave out the bar that already carries it.
    ToolBar* Find(std::wstring_view name, const ToolBar* except = nullptr) const;
    ToolBar* Resolve(const VARIANT* index) const;
    void Detach();

    STDMETHODIMP get__NewEnum(IUnknown **Enum) override;
    // Name and Style arrive as VARIANTs rather than typed arguments.
    STDMETHODIMP Add(VARIANT *Name, VARIANT *Style, IPlToolBar **ToolBar) override;
    STDMETHODIMP get_Count(LONG *Value) override;
    STDMETHODIMP Clear() override;
    STDMETHODIMP Item(VARIANT *Index, IPlToolBar **ToolBar) override;
    STDMETHODIMP Remove(VARIANT *Index) override;
private:
    friend class Persistence;
    // Persistence is a friend and can fill this list directly.
    std::vector<ComPtr<ToolBar>> items_;
};

// Values an event handler can hand back.
class ReturnLong : public ComObject<ReturnLong, TypeInfoDispatch<IPlReturnLongImpl>, SupportsErrorInfo<>> {
public:
    // Each of these objects wraps one value that a handler can read and overwrite before the event
    // returns.
    explicit ReturnLong(long value = 0);
    static const QiEntry* Interfaces();
    STDMETHODIMP get_Value(LONG *Value) override;
    STDMETHODIMP put_Value(LONG Value) override;
    // Public, so the code that raises an event can read what a handler set through put_Value.
    long value;
};

class ReturnShort : public ComObject<ReturnShort, TypeInfoDispatch<IPlReturnShortImpl>, SupportsErrorInfo<>> {
public:
    explicit ReturnShort(short value = 0);
    static const QiEntry* Interfaces();
    STDMETHODIMP get_Value(short *Value) override;
    STDMETHODIMP put_Value(short Value) override;
    // Public for the same reason as ReturnLong::value.
    short value;
};

class ReturnBoolean
    : public ComObject<ReturnBoolean, TypeInfoDispatch<IPlReturnBooleanImpl>, SupportsErrorInfo<>> {
public:
    explicit ReturnBoolean(bool value = false);
    static const QiEntry* Interfaces();
    STDMETHODIMP get_Value(VARIANT_BOOL *Value) override;
    STDMETHODIMP put_Value(VARIANT_BOOL Value) override;
    // Public for the same reason as ReturnLong::value.
    bool value;
};

// The file list of a drag-and-drop data object (0-based, as the system's list).
class DataObjectFiles
    : public ComObject<DataObjectFiles, TypeInfoDispatch<IPlDataObjectFilesImpl>, SupportsErrorInfo<>> {
public:
    DataObjectFiles();
    static const QiEntry* Interfaces();
    // A count for C++ callers, without the LONG conversion that get_Count makes.
    size_t Size() const { return files_.size(); }
    // lIndex counts from 0, following the system's list.
    STDMETHODIMP get_Item(LONG lIndex, BSTR *Value) override;
    STDMETHODIMP get_Count(LONG *Value) override;
    STDMETHODIMP Add(BSTR bstrFilename, VARIANT vIndex) override;
    STDMETHODIMP Clear() override;
    STDMETHODIMP Remove(VARIANT vIndex) override;
    STDMETHODIMP get__NewEnum(IUnknown **Enum) override;
private:
    // allowEnd admits an index equal to the count, the one extra position that suits inserting at
    // the end but not reading.
    size_t CheckIndex(const VARIANT* index, bool allowEnd) const;
    std::vector<std::wstring> files_;
};

// Data carried by a drag and drop, by clipboard format.
class DataObject : public ComObject<DataObject, TypeInfoDispatch<IPlDataObjectImpl>, SupportsErrorInfo<>> {
public:
    DataObject();
    static const QiEntry* Interfaces();
    STDMETHODIMP Clear() override;
    STDMETHODIMP GetData(short sFormat, VARIANT *Data) override;
    STDMETHODIMP GetFormat(short sFormat, VARIANT_BOOL *Present) override;
    STDMETHODIMP SetData(VARIANT vValue, VARIANT vFormat) override;
    STDMETHODIMP get_Files(IPlDataObjectFiles **Value) override;
private:
    // One entry per clipboard format, each pairing the format number with its data.
    std::vector<std::pair<short, Variant>> formats_;
    // The file list lives in its own object held by ComPtr, so it stays alive as long as the data
    // object does.
    ComPtr<DataObjectFiles> files_;
};

} // namespace palisade
