// Tools of the pool and their placements, early bound through the vtable twins
// of the dispinterfaces.

#include "PalisadeTest.h"

namespace palisade::test {
namespace {

class Tools : public testing::Test {
protected:
    ComPtr<IPlToolBarControlImpl> control = NewControl();
    ComPtr<IPlToolsCollectionImpl> pool = ToolsOf(control.Get());
};

// Starts from 2, which is neither VARIANT_TRUE nor VARIANT_FALSE, so a getter that returns S_OK
// without writing its output still fails whichever comparison the caller makes.
VARIANT_BOOL BoolOf(HRESULT (STDMETHODCALLTYPE IPlToolImpl::*get)(VARIANT_BOOL*), IPlToolImpl* t) {
    VARIANT_BOOL v = 2;
    EXPECT_EQ(S_OK, (t->*get)(&v));
    return v;
}

template <class T>
T ValueOf(HRESULT (STDMETHODCALLTYPE IPlToolImpl::*get)(T*), IPlToolImpl* t) {
    // Zero-initialised rather than given a sentinel, so a getter that writes nothing reads back as
    // 0 or an empty value and fails only where the expected value is not zero.
    T v{};
    EXPECT_EQ(S_OK, (t->*get)(&v));
    return v;
}

// Reads a string property through the given getter and hands it back as a std::wstring, so callers
// can compare it directly with a wide literal.
std::wstring TextOf(HRESULT (STDMETHODCALLTYPE IPlToolImpl::*get)(BSTR*), IPlToolImpl* t) {
    Bstr v;
    EXPECT_EQ(S_OK, (t->*get)(v.Put()));
    return v.Str();
}

// Defaults of a new tool; separators and menus differ in three values.
struct DefaultsRow {
    long type;
    const wchar_t* id;           // as read back
    VARIANT_BOOL autoWrap;
    long menuVisibility;
};

// Each row adds a tool to the pool under the ID "Tool" followed by its type number. Every type
// reads that ID back unchanged except the separator, which reads back "separator" whatever ID it
// was asked for.
TEST_F(Tools, NewToolsStartWithTheDefaultsOfTheirType) {
    const DefaultsRow rows[] = {
        {plTypeButton, L"Tool0", VARIANT_FALSE, plVisibleAlways},
        {plTypeStateButton, L"Tool1", VARIANT_FALSE, plVisibleAlways},
        {plTypeComboBox, L"Tool4", VARIANT_FALSE, plVisibleAlways},
        {plTypeEdit, L"Tool5", VARIANT_FALSE, plVisibleAlways},
        {plTypeLabel, L"Tool6", VARIANT_FALSE, plVisibleAlways},
        {plTypeMenu, L"Tool7", VARIANT_TRUE, plVisibleAlways},
        {plTypeSeparator, L"separator", VARIANT_TRUE, plVisibleIfRecent},
    };
    for (const DefaultsRow& row : rows) {
        std::wstring asked = L"Tool" + std::to_wstring(row.type);
        // Each row adds one more tool to the same pool, so the IDs must differ from row to row.
        // They do, because each contains its own type number.
        ComPtr<IPlToolImpl> t = AddTool(pool.Get(), asked.c_str(), row.type);
        ASSERT_TRUE(t);
        // Placed after the ASSERT, so the type is attached only to failures from the checks that
        // follow.
        SCOPED_TRACE(row.type);
        EXPECT_EQ(row.id, IdOf(t.Get()));
        EXPECT_EQ(row.type, ValueOf(&IPlToolImpl::get_Type, t.Get()));
        EXPECT_EQ(row.autoWrap, BoolOf(&IPlToolImpl::get_AutoWrap, t.Get()));
        EXPECT_EQ(row.menuVisibility, ValueOf(&IPlToolImpl::get_MenuVisibility, t.Get()));
        EXPECT_EQ(L"General", TextOf(&IPlToolImpl::get_Category, t.Get()));
        EXPECT_EQ(16, ValueOf(&IPlToolImpl::get_PictureSize, t.Get()));
        EXPECT_EQ(75, ValueOf(&IPlToolImpl::get_CtlWidth, t.Get()));
        EXPECT_EQ(plUnchecked, ValueOf(&IPlToolImpl::get_State, t.Get()));
        EXPECT_EQ(plShortcutNone, ValueOf(&IPlToolImpl::get_Shortcut, t.Get()));
        // The five getters share one signature, so the braced list deduces a single member-pointer
        // type that BoolOf accepts.
        for (auto get : {&IPlToolImpl::get_Enabled, &IPlToolImpl::get_Visible, &IPlToolImpl::get_GroupAllowAllUp,
                         &IPlToolImpl::get_UseMaskColor, &IPlToolImpl::get_Customizable})
            EXPECT_EQ(VARIANT_TRUE, BoolOf(get, t.Get()));
        EXPECT_EQ(VARIANT_FALSE, BoolOf(&IPlToolImpl::get_RecentlyUsed, t.Get()));
        for (auto get : {&IPlToolImpl::get_Description, &IPlToolImpl::get_Group, &IPlToolImpl::get_ToolTipText,
                         &IPlToolImpl::get_Name})
            EXPECT_EQ(L"", TextOf(get, t.Get()));
        ComPtr<IPictureDisp> picture;
        EXPECT_EQ(S_OK, t->get_Picture(picture.Put()));
        EXPECT_FALSE(picture);
        Variant tag;
        EXPECT_EQ(S_OK, t->get_TagVariant(tag.Ptr()));
        EXPECT_EQ(VT_EMPTY, tag.Type());
    }
}

TEST_F(Tools, AnExistingIdIsRefusedAndTheCollectionStaysAsItWas) {
    AddTool(pool.Get(), L"ModifRep");
    Bstr id(L"ModifRep");
    Variant type = Long(0);
    // VT_ERROR carrying DISP_E_PARAMNOTFOUND is how automation marks an omitted optional argument,
    // here the position.
    VARIANT missing;
    V_VT(&missing) = VT_ERROR;
    V_ERROR(&missing) = DISP_E_PARAMNOTFOUND;
    ComPtr<IPlTool> tool;
    // The refused Add must leave the pool unchanged. The count of 2 at the end is the original
    // tool plus the differently cased one, so this call added nothing.
    EXPECT_EQ(ErrorOf(40009), pool->Add(id.Get(), type.Ptr(), &missing, tool.Put()));
    EXPECT_EQ(L"Tool ID already exists", LastErrorText());
    Bstr other(L"modifrep");  // IDs are case-sensitive
    EXPECT_EQ(S_OK, pool->Add(other.Get(), type.Ptr(), &missing, tool.Put()));
    LONG count = 0;
    pool->get_Count(&count);
    EXPECT_EQ(2, count);
}

TEST_F(Tools, AddChecksTheIdTypeAndPosition) {
    VARIANT missing;
    V_VT(&missing) = VT_ERROR;
    V_ERROR(&missing) = DISP_E_PARAMNOTFOUND;
    ComPtr<IPlTool> tool;
    Bstr empty(L""), id(L"X");
    // Type 9 lies outside the tool types. Position 3 is past the end of a pool that is still empty
    // when it is tried.
    Variant button = Long(0), badType = Long(9), position = Long(3);
    // The empty ID, the bad type and the bad position are each tried alone against an empty pool,
    // so each error belongs to one argument.
    EXPECT_EQ(ErrorOf(40011), pool->Add(empty.Get(), button.Ptr(), &missing, tool.Put()));
    EXPECT_EQ(ErrorOf(380), pool->Add(id.Get(), badType.Ptr(), &missing, tool.Put()));
    EXPECT_EQ(ErrorOf(40002), pool->Add(id.Get(), button.Ptr(), position.Ptr(), tool.Put()));
    AddTool(pool.Get(), L"A");
    AddTool(pool.Get(), L"B");
    Variant first = Long(1);
    // Position 1 inserts in front. The pool A, B becomes X, A, B, so B moves from 2 to 3, as the
    // next two lines check.
    ASSERT_EQ(S_OK, pool->Add(id.Get(), button.Ptr(), first.Ptr(), tool.Put()));
    EXPECT_EQ(L"X", IdOf(ItemOf(pool.Get(), Long(1).Get()).Get()));
    EXPECT_EQ(L"B", IdOf(ItemOf(pool.Get(), Long(3).Get()).Get()));
}

// Tool references: an ID, a tool object, or a 1-based number (converted to single
// precision and truncated).
TEST_F(Tools, ItemResolvesIdsObjectsAndNumbers) {
    AddTool(pool.Get(), L"A");
    ComPtr<IPlToolImpl> b = AddTool(pool.Get(), L"B");
    Bstr byRefText(L"B");
    VARIANT byRef;
    V_VT(&byRef) = VT_BSTR | VT_BYREF;
    V_BSTRREF(&byRef) = byRefText.Put();
    *V_BSTRREF(&byRef) = SysAllocString(L"B");
    // Each row gives a description for failure messages, an index in one of the accepted forms,
    // and the ID it should resolve to.
    struct Row {
        const char* what;
        Variant index;
        const wchar_t* expected;  // null: fails with 40002
    } rows[] = {
        {"id", Str(L"A"), L"A"},
        {"id by reference", Variant(byRef), L"B"},
        {"object", Variant::FromDispatch(b.Get()), L"B"},
        {"number", Long(2), L"B"},
        {"number as text", Str(L"2"), nullptr},
        {"fraction truncated", Double(1.9), L"A"},
        {"zero", Long(0), nullptr},
        {"past the end", Long(3), nullptr},
        {"negative", Long(-1), nullptr},
        {"unknown id", Str(L"C"), nullptr},
        {"id in another case", Str(L"a"), nullptr},
        {"huge number", Double(1e9), nullptr},
    };
    for (Row& row : rows) {
        HRESULT hr = S_OK;
        // The HRESULT is returned through hr, so failing rows can be checked for the exact error
        // code and its text.
        ComPtr<IPlToolImpl> t = ItemOf(pool.Get(), row.index.Get(), &hr);
        if (row.expected) {
            EXPECT_EQ(S_OK, hr) << row.what;
            if (t) {
                EXPECT_EQ(row.expected, IdOf(t.Get())) << row.what;
            }
        } else {
            EXPECT_EQ(ErrorOf(40002), hr) << row.what;
            EXPECT_EQ(L"Invalid Index value was passed in", LastErrorText()) << row.what;
        }
    }
}

// Comparing raw pointers shows the collection hands back one object per tool rather than building
// a new wrapper on each call.
TEST_F(Tools, ItemReturnsTheSameObjectEachTime) {
    AddTool(pool.Get(), L"A");
    ComPtr<IPlToolImpl> one = ItemOf(pool.Get(), Long(1).Get()), two = ItemOf(pool.Get(), Long(1).Get());
    EXPECT_EQ(one.Get(), two.Get());
}

// Each out-of-range value is refused with the same error 380. The text check below reads only the
// error left by the last call, the zero picture size.
TEST_F(Tools, PropertiesRefuseValuesOutOfRange) {
    ComPtr<IPlToolImpl> t = AddTool(pool.Get(), L"T");
    EXPECT_EQ(ErrorOf(380), t->put_Type(static_cast<Constants_Type>(9)));
    EXPECT_EQ(ErrorOf(380), t->put_State(static_cast<Constants_State>(2)));
    EXPECT_EQ(ErrorOf(380), t->put_DisplayStyle(static_cast<Constants_DisplayStyle>(4)));
    EXPECT_EQ(ErrorOf(380), t->put_MenuVisibility(static_cast<Constants_MenuVisibility>(-1)));
    EXPECT_EQ(ErrorOf(380), t->put_ForeColorSource(static_cast<Constants_ForeColorSource>(2)));
    EXPECT_EQ(ErrorOf(380), t->put_Shortcut(static_cast<Constants_ShortcutKeys>(81)));
    EXPECT_EQ(ErrorOf(380), t->put_PictureSize(0));
    EXPECT_EQ(L"Invalid property value", LastErrorText());
    EXPECT_EQ(plTypeButton, ValueOf(&IPlToolImpl::get_Type, t.Get())) << "a refused value leaves the old one";
    // A valid value is still taken after a run of refused ones, so a refusal leaves no state
    // behind.
    EXPECT_EQ(S_OK, t->put_State(plChecked));
    EXPECT_EQ(plChecked, ValueOf(&IPlToolImpl::get_State, t.Get()));
}

// Only edit and combo tools take a width, and the width must be at least the vertical scroll bar
// width and at most the screen width.
TEST_F(Tools, CtlWidthIsForEditAndComboToolsWithinScrollBarAndScreenWidths) {
    ComPtr<IPlToolImpl> button = AddTool(pool.Get(), L"B"), edit = AddTool(pool.Get(), L"E", plTypeEdit),
                        combo = AddTool(pool.Get(), L"C", plTypeComboBox);
    EXPECT_EQ(ErrorOf(40016), button->put_CtlWidth(100));
    EXPECT_EQ(L"Property is not available, either its not a control tool level property or  the tool type does "
              L"not support it.",
              LastErrorText());
    // Taken from the running system, so the bounds follow its metrics. If the scroll bar is 17
    // pixels wide, 16 is refused and 17 accepted.
    short narrow = static_cast<short>(GetSystemMetrics(SM_CXVSCROLL) - 1);
    short wide = static_cast<short>(GetSystemMetrics(SM_CXSCREEN) + 1);
    EXPECT_EQ(ErrorOf(380), edit->put_CtlWidth(narrow));
    EXPECT_EQ(ErrorOf(380), combo->put_CtlWidth(wide));
    EXPECT_EQ(S_OK, edit->put_CtlWidth(static_cast<short>(narrow + 1)));
    EXPECT_EQ(S_OK, combo->put_CtlWidth(120));
    EXPECT_EQ(120, ValueOf(&IPlToolImpl::get_CtlWidth, combo.Get()));
}

// Each tool type exposes only its own part object. A missing menu is reported with 40007, while a
// missing edit or combo part gets the generic 40016.
TEST_F(Tools, PartsExistOnlyForTheirToolType) {
    ComPtr<IPlToolImpl> button = AddTool(pool.Get(), L"B"), menu = AddTool(pool.Get(), L"M", plTypeMenu),
                        edit = AddTool(pool.Get(), L"E", plTypeEdit), combo = AddTool(pool.Get(), L"C", plTypeComboBox);
    ComPtr<IPlMenu> m;
    ComPtr<IPlEdit> e;
    ComPtr<IPlComboBox> c;
    EXPECT_EQ(ErrorOf(40007), button->get_Menu(m.Put()));
    EXPECT_EQ(L"The tool is not a valid menu", LastErrorText());
    EXPECT_EQ(ErrorOf(40016), button->get_Edit(e.Put()));
    EXPECT_EQ(ErrorOf(40016), button->get_ComboBox(c.Put()));
    EXPECT_EQ(S_OK, menu->get_Menu(m.Put()));
    EXPECT_EQ(S_OK, edit->get_Edit(e.Put()));
    EXPECT_EQ(S_OK, combo->get_ComboBox(c.Put()));
}

// Setting a shortcut already held by another tool fails with 40010. Setting it again on the tool
// that holds it succeeds, and plShortcutNone is never counted as in use.
TEST_F(Tools, AShortcutBelongsToOneToolOnly) {
    ComPtr<IPlToolImpl> a = AddTool(pool.Get(), L"A"), b = AddTool(pool.Get(), L"B");
    ASSERT_EQ(S_OK, a->put_Shortcut(plCtrlC));
    EXPECT_EQ(S_OK, a->put_Shortcut(plCtrlC)) << "its own shortcut again";
    EXPECT_EQ(ErrorOf(40010), b->put_Shortcut(plCtrlC));
    EXPECT_EQ(L"Shortcut already in use", LastErrorText());
    EXPECT_EQ(S_OK, b->put_Shortcut(plShortcutNone)) << "no shortcut is never in use";
    EXPECT_EQ(S_OK, a->put_Shortcut(plShortcutNone));
    // After A drops its shortcut, B can take it, so the check looks at the current holders and not
    // at any earlier assignment.
    EXPECT_EQ(S_OK, b->put_Shortcut(plCtrlC)) << "freed by A";
}

// A new ID must be unused and not empty. The name "separator" and the separator type are both
// reserved for the one separator tool.
TEST_F(Tools, RenamingChecksTheNewId) {
    ComPtr<IPlToolImpl> a = AddTool(pool.Get(), L"A");
    AddTool(pool.Get(), L"B");
    ComPtr<IPlToolImpl> separator = AddTool(pool.Get(), L"separator");
    Bstr b(L"B"), empty(L""), c(L"C"), sep(L"separator");
    EXPECT_EQ(ErrorOf(40009), a->put_ID(b.Get()));
    EXPECT_EQ(ErrorOf(40011), a->put_ID(empty.Get()));
    EXPECT_EQ(ErrorOf(40011), a->put_ID(sep.Get())) << "only the separator is called separator";
    // The separator keeps its ID: any rename of it is refused with the same 40011 as an empty ID.
    EXPECT_EQ(ErrorOf(40011), separator->put_ID(c.Get()));
    // Type changes into or out of the separator type are refused with 380, so a tool's separator
    // status is fixed when it is made.
    EXPECT_EQ(ErrorOf(380), a->put_Type(plTypeSeparator));
    EXPECT_EQ(ErrorOf(380), separator->put_Type(plTypeButton));
    // The rename is visible through the pool: looking up the new ID "C" finds the renamed tool.
    EXPECT_EQ(S_OK, a->put_ID(c.Get()));
    EXPECT_EQ(L"C", IdOf(ItemOf(pool.Get(), Str(L"C").Get()).Get()));
}

// ---- Placements ----------------------------------------------------------------------------

TEST_F(Tools, APlacementReadsThePoolToolsIdNotItsCaption) {
    // A menu tool owns a list of placements. Adding an ID that already exists in the pool places
    // that pool tool there and creates no new one.
    ComPtr<IPlToolImpl> menu = AddTool(pool.Get(), L"MenuPop", plTypeMenu);
    ComPtr<IPlToolImpl> modif = AddTool(pool.Get(), L"ModifRep");
    Bstr caption(L"Modifier le répertoire");
    modif->put_Name(caption.Get());
    // The menu's tools collection holds placements, and AddTool on it places pool tools by ID.
    ComPtr<IPlToolsCollectionImpl> items = MenuToolsOf(menu.Get());
    ComPtr<IPlToolImpl> placed = AddTool(items.Get(), L"ModifRep");
    ASSERT_TRUE(placed);
    EXPECT_EQ(L"ModifRep", IdOf(placed.Get()));
    EXPECT_EQ(L"Modifier le répertoire", NameOf(placed.Get())) << "a placement starts with the pool tool's caption";
    LONG count = 0;
    pool->get_Count(&count);
    // The pool holds only MenuPop and ModifRep.
    EXPECT_EQ(2, count) << "placing an existing tool adds none to the pool";
}

// Enabled is one value per pool tool. It is set through the pool here, then through a bar
// placement, and every placement reads the same value back.
TEST_F(Tools, EnabledSetThroughThePoolReachesEveryPlacement) {
    ComPtr<IPlToolImpl> menu = AddTool(pool.Get(), L"MenuPop", plTypeMenu);
    AddTool(pool.Get(), L"Editer");
    ComPtr<IPlToolImpl> inMenu = AddTool(MenuToolsOf(menu.Get()).Get(), L"Editer");
    // The bar is added to the control's bars, and its tools collection places the pool tool
    // "Editer".
    ComPtr<IPlToolImpl> onBar = AddTool(BarToolsOf(AddBar(BarsOf(control.Get()).Get(), L"Bar").Get()).Get(), L"Editer");
    ASSERT_EQ(S_OK, ItemOf(pool.Get(), Str(L"Editer").Get())->put_Enabled(VARIANT_FALSE));
    EXPECT_EQ(VARIANT_FALSE, BoolOf(&IPlToolImpl::get_Enabled, inMenu.Get()));
    EXPECT_EQ(VARIANT_FALSE, BoolOf(&IPlToolImpl::get_Enabled, onBar.Get()));
    ASSERT_EQ(S_OK, onBar->put_Enabled(VARIANT_TRUE));
    EXPECT_EQ(VARIANT_TRUE, BoolOf(&IPlToolImpl::get_Enabled, inMenu.Get())) << "shared by all placements";
}

// The caption, foreground colour, display style and width are kept per placement. Changing them on
// the first placement leaves the second and the pool tool at their defaults.
TEST_F(Tools, EachPlacementKeepsItsOwnCaptionColourStyleAndWidth) {
    AddTool(pool.Get(), L"E", plTypeEdit);
    ComPtr<IPlToolBarImpl> bar = AddBar(BarsOf(control.Get()).Get(), L"Bar");
    ComPtr<IPlToolImpl> first = AddTool(BarToolsOf(bar.Get()).Get(), L"E");
    ComPtr<IPlToolImpl> second = AddTool(BarToolsOf(bar.Get()).Get(), L"E");
    Bstr name(L"Premier");
    first->put_Name(name.Get());
    first->put_ForeColor(0x0000FF);
    first->put_DisplayStyle(plDisplayImageAndText);
    first->put_CtlWidth(150);
    EXPECT_EQ(L"", NameOf(second.Get()));
    // The default colour value a placement starts with, as read back from an untouched placement.
    EXPECT_EQ(0x80000012u, ValueOf(&IPlToolImpl::get_ForeColor, second.Get()));
    EXPECT_EQ(plDisplayDefaultStyle, ValueOf(&IPlToolImpl::get_DisplayStyle, second.Get()));
    EXPECT_EQ(75, ValueOf(&IPlToolImpl::get_CtlWidth, second.Get()));
    EXPECT_EQ(L"", NameOf(ItemOf(pool.Get(), Str(L"E").Get()).Get()));
}

// Placing an ID the pool does not have creates the pool tool with the requested type.
TEST_F(Tools, PlacingAnUnknownIdMakesThePoolTool) {
    ComPtr<IPlToolBarImpl> bar = AddBar(BarsOf(control.Get()).Get(), L"Bar");
    AddTool(BarToolsOf(bar.Get()).Get(), L"New", plTypeStateButton);
    ComPtr<IPlToolImpl> made = ItemOf(pool.Get(), Str(L"New").Get());
    ASSERT_TRUE(made);
    EXPECT_EQ(plTypeStateButton, ValueOf(&IPlToolImpl::get_Type, made.Get()));
}

// Every separator placement refers to the single pool tool "separator", whatever ID or type it was
// placed with.
TEST_F(Tools, SeparatorsShareOnePoolToolWithNoCaption) {
    ComPtr<IPlToolImpl> menu = AddTool(pool.Get(), L"M", plTypeMenu);
    ComPtr<IPlToolsCollectionImpl> items = MenuToolsOf(menu.Get());
    ComPtr<IPlToolImpl> one = AddTool(items.Get(), L"separator");
    // Any ID placed with the separator type becomes "separator".
    ComPtr<IPlToolImpl> two = AddTool(items.Get(), L"anything", plTypeSeparator);
    EXPECT_EQ(L"separator", IdOf(two.Get()));
    EXPECT_EQ(L"", NameOf(one.Get()));
    EXPECT_EQ(plTypeSeparator, ValueOf(&IPlToolImpl::get_Type, one.Get())) << "the ID alone makes a separator";
    LONG placed = 0, pooled = 0;
    items->get_Count(&placed);
    pool->get_Count(&pooled);
    EXPECT_EQ(2, placed);
    EXPECT_EQ(2, pooled) << "the menu and one separator";
}

// Index is counted within the collection that returned the object. A is second in the menu (B, A)
// and also second in the pool (M, A, B).
TEST_F(Tools, IndexIsThePositionInItsOwnCollection) {
    ComPtr<IPlToolImpl> menu = AddTool(pool.Get(), L"M", plTypeMenu);
    AddTool(pool.Get(), L"A");
    AddTool(pool.Get(), L"B");
    ComPtr<IPlToolsCollectionImpl> items = MenuToolsOf(menu.Get());
    AddTool(items.Get(), L"B");
    ComPtr<IPlToolImpl> a = AddTool(items.Get(), L"A");
    EXPECT_EQ(2, ValueOf(&IPlToolImpl::get_Index, a.Get()));
    EXPECT_EQ(2, ValueOf(&IPlToolImpl::get_Index, ItemOf(pool.Get(), Str(L"A").Get()).Get()));
    // In a placement list an ID finds the placement of that tool.
    EXPECT_EQ(a.Get(), ItemOf(items.Get(), Str(L"A").Get()).Get());
}

// Removing a pool tool takes its placements out of every list. Placement objects still held by
// callers then fail with 42805 on any call.
TEST_F(Tools, RemovingAPoolToolRemovesItsPlacementsAndDetachesThem) {
    ComPtr<IPlToolImpl> menu = AddTool(pool.Get(), L"M", plTypeMenu);
    AddTool(pool.Get(), L"A");
    ComPtr<IPlToolsCollectionImpl> items = MenuToolsOf(menu.Get());
    ComPtr<IPlToolImpl> placed = AddTool(items.Get(), L"A");
    AddTool(items.Get(), L"separator");
    Variant a = Str(L"A");
    ASSERT_EQ(S_OK, pool->Remove(a.Ptr()));
    LONG count = 0;
    items->get_Count(&count);
    // The menu held A and a separator, so only the separator is left.
    EXPECT_EQ(1, count);
    Bstr id;
    EXPECT_EQ(ErrorOf(42805), placed->get_ID(id.Put()));
    EXPECT_EQ(L"This object is no longer active", LastErrorText());
    // A second Remove of the same ID finds nothing and fails with the index error 40002.
    EXPECT_EQ(ErrorOf(40002), pool->Remove(a.Ptr())) << "already gone";
}

// Removing a placement from a menu list takes only that placement. The pool tool that the
// placement created stays.
TEST_F(Tools, RemovingAPlacementKeepsThePoolTool) {
    ComPtr<IPlToolImpl> menu = AddTool(pool.Get(), L"M", plTypeMenu);
    ComPtr<IPlToolsCollectionImpl> items = MenuToolsOf(menu.Get());
    AddTool(items.Get(), L"A");
    Variant first = Long(1);
    ASSERT_EQ(S_OK, items->Remove(first.Ptr()));
    EXPECT_TRUE(ItemOf(pool.Get(), Str(L"A").Get()));
}

// Clear removes every pool tool, so bar lists are emptied through their placements. The menu
// tool's own object is detached and answers 42805.
TEST_F(Tools, ClearingThePoolEmptiesMenusAndBars) {
    ComPtr<IPlToolImpl> menu = AddTool(pool.Get(), L"M", plTypeMenu);
    ComPtr<IPlToolBarImpl> bar = AddBar(BarsOf(control.Get()).Get(), L"Bar");
    AddTool(BarToolsOf(bar.Get()).Get(), L"A");
    ASSERT_EQ(S_OK, pool->Clear());
    LONG onBar = -1;
    BarToolsOf(bar.Get())->get_Count(&onBar);
    EXPECT_EQ(0, onBar);
    Bstr id;
    EXPECT_EQ(ErrorOf(42805), menu->get_ID(id.Put()));
}

// ChangeAll called on one placement writes the value to every placement of the same pool tool and
// to the pool tool itself.
TEST_F(Tools, ChangeAllSetsAPropertyOnEveryPlacement) {
    AddTool(pool.Get(), L"C", plTypeComboBox);
    ComPtr<IPlToolBarImpl> bar = AddBar(BarsOf(control.Get()).Get(), L"Bar");
    ComPtr<IPlToolImpl> one = AddTool(BarToolsOf(bar.Get()).Get(), L"C");
    ComPtr<IPlToolImpl> two = AddTool(BarToolsOf(bar.Get()).Get(), L"C");
    // The values come as VARIANTs. Visible takes a number here, and 0 hides the tool.
    Variant name = Str(L"Choix"), width = Long(140), style = Long(plDisplayTextOnlyAlways), hidden = Long(0);
    ASSERT_EQ(S_OK, one->ChangeAll(plChangeAllName, name.Ptr()));
    ASSERT_EQ(S_OK, one->ChangeAll(plChangeAllCtlWidth, width.Ptr()));
    ASSERT_EQ(S_OK, one->ChangeAll(plChangeAllDisplayStyle, style.Ptr()));
    ASSERT_EQ(S_OK, one->ChangeAll(plChangeAllVisible, hidden.Ptr()));
    for (IPlToolImpl* t : {one.Get(), two.Get(), ItemOf(pool.Get(), Str(L"C").Get()).Get()}) {
        EXPECT_EQ(L"Choix", NameOf(t));
        EXPECT_EQ(140, ValueOf(&IPlToolImpl::get_CtlWidth, t));
        EXPECT_EQ(plDisplayTextOnlyAlways, ValueOf(&IPlToolImpl::get_DisplayStyle, t));
        EXPECT_EQ(VARIANT_FALSE, BoolOf(&IPlToolImpl::get_Visible, t));
    }
    Variant bad = Long(99);
    // ChangeAll checks both the property selector and the value: selector 6 is out of range, style
    // 99 is refused, and a non-numeric width is refused.
    EXPECT_EQ(ErrorOf(380), one->ChangeAll(static_cast<Constants_ChangeAll>(6), name.Ptr()));
    EXPECT_EQ(ErrorOf(380), one->ChangeAll(plChangeAllDisplayStyle, bad.Ptr()));
    Variant notANumber = Str(L"large");
    EXPECT_EQ(ErrorOf(380), one->ChangeAll(plChangeAllCtlWidth, notANumber.Ptr()));
}

// ResetUsage on the control clears RecentlyUsed on every pool tool, not only the ones shown.
TEST_F(Tools, ResetUsageClearsRecentlyUsedOnEveryTool) {
    ComPtr<IPlToolImpl> a = AddTool(pool.Get(), L"A"), b = AddTool(pool.Get(), L"B");
    a->put_RecentlyUsed(VARIANT_TRUE);
    b->put_RecentlyUsed(VARIANT_TRUE);
    ASSERT_EQ(S_OK, control->ResetUsage());
    EXPECT_EQ(VARIANT_FALSE, BoolOf(&IPlToolImpl::get_RecentlyUsed, a.Get()));
    EXPECT_EQ(VARIANT_FALSE, BoolOf(&IPlToolImpl::get_RecentlyUsed, b.Get()));
}

// put_PictureBmp takes a raw GDI bitmap handle. The tool must copy it, because the caller's bitmap
// is deleted before the picture is read back.
TEST_F(Tools, ABitmapHandleBecomesAPictureOfItsOwn) {
    ComPtr<IPlToolImpl> t = AddTool(pool.Get(), L"P");
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(S_OK, t->put_PictureBmp(static_cast<OLE_HANDLE>(reinterpret_cast<UINT_PTR>(bitmap))));
    DeleteObject(bitmap);  // the tool keeps a copy
    ComPtr<IPictureDisp> picture;
    ASSERT_EQ(S_OK, t->get_Picture(picture.Put()));
    ASSERT_TRUE(picture);
    ComPtr<IPicture> pic = Query<IPicture>(picture.Get(), IID_IPicture);
    OLE_HANDLE handle = 0;
    pic->get_Handle(&handle);
    // The handle inside the returned picture is still a live bitmap after the original was
    // deleted, which shows the tool made its own copy.
    EXPECT_EQ(static_cast<DWORD>(OBJ_BITMAP), GetObjectType(reinterpret_cast<HGDIOBJ>(static_cast<UINT_PTR>(handle))));
    // 0x1234 is no GDI bitmap handle, so the assignment is refused with 380.
    EXPECT_EQ(ErrorOf(380), t->put_PictureDownBmp(0x1234)) << "not a bitmap";
}

// Creates a blank bitmap of the given size wrapped in an OLE picture. The TRUE argument hands
// ownership of the bitmap to the picture, which frees it on release.
ComPtr<IPictureDisp> BitmapPicture(int width, int height) {
    HDC screen = GetDC(nullptr);
    PICTDESC desc = {sizeof(desc), PICTYPE_BITMAP};
    desc.bmp.hbitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    ComPtr<IPictureDisp> picture;
    OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE, picture.PutVoid());
    return picture;
}

// Reads a picture's bitmap dimensions. If the query or the handle read fails, the zeroed BITMAP
// yields a size of 0 by 0.
SIZE BitmapSize(IPictureDisp* picture) {
    OLE_HANDLE handle = 0;
    BITMAP bitmap = {};
    if (ComPtr<IPicture> p = Query<IPicture>(picture, IID_IPicture); p && SUCCEEDED(p->get_Handle(&handle)))
        GetObjectW(reinterpret_cast<HGDIOBJ>(static_cast<UINT_PTR>(handle)), sizeof bitmap, &bitmap);
    return {bitmap.bmWidth, bitmap.bmHeight};
}

// The persisted stream keeps one picture size per tool: a picture of another size
// than the tool's others is refused when assigned, so none is ever cut by a save.
TEST_F(Tools, PicturesOfOneToolShareOneSize) {
    // Each row runs its steps on a fresh tool, and each step assigns one picture slot and expects
    // a given HRESULT.
    enum Kind { kPicture, kDown, kDisabled, kDownDisabled, kDownBmp };
    struct Step {
        Kind kind;
        int width, height;  // 0: Nothing
        HRESULT hr;
    };
    struct Row {
        const char* what;
        std::vector<Step> steps;
    };
    // The first picture fixes the tool's size, and later pictures of another size are refused.
    // Replacing the only picture, or assigning after the others are cleared, is free. A 20 by 16
    // size refuses 16 by 16, so both dimensions must match.
    const Row rows[] = {
        {"down picture larger", {{kPicture, 16, 16, S_OK}, {kDown, 24, 24, ErrorOf(380)}}},
        {"disabled picture of the same size", {{kPicture, 16, 16, S_OK}, {kDisabled, 16, 16, S_OK}}},
        {"down-disabled picture narrower", {{kDisabled, 20, 16, S_OK}, {kDownDisabled, 16, 16, ErrorOf(380)}}},
        {"main picture after a down picture", {{kDown, 24, 24, S_OK}, {kPicture, 16, 16, ErrorOf(380)}}},
        {"down bitmap handle of another size", {{kPicture, 16, 16, S_OK}, {kDownBmp, 24, 24, ErrorOf(380)}}},
        {"replacing the only picture", {{kPicture, 16, 16, S_OK}, {kPicture, 24, 24, S_OK}}},
        {"another size once the other is gone",
         {{kPicture, 16, 16, S_OK}, {kPicture, 0, 0, S_OK}, {kDown, 24, 24, S_OK}}},
    };
    int n = 0;
    for (const Row& row : rows) {
        // Each row uses a new tool named P1, P2 and so on, so sizes fixed in one row never carry
        // into the next.
        ComPtr<IPlToolImpl> t = AddTool(pool.Get(), (L"P" + std::to_wstring(++n)).c_str());
        for (const Step& step : row.steps) {
            // A width of 0 passes a null picture, which clears that slot. That is how the last row
            // frees the size for a 24 by 24 down picture.
            ComPtr<IPictureDisp> picture = step.width ? BitmapPicture(step.width, step.height) : nullptr;
            HRESULT hr = E_FAIL;
            switch (step.kind) {
            case kPicture: hr = t->putref_Picture(picture.Get()); break;
            case kDown: hr = t->putref_PictureDown(picture.Get()); break;
            case kDisabled: hr = t->putref_PictureDisabled(picture.Get()); break;
            case kDownDisabled: hr = t->putref_PictureDownDisabled(picture.Get()); break;
            // The raw-handle setter is held to the same size rule as putref_PictureDown. The
            // bitmap is deleted right after the call, since the tool copies it.
            case kDownBmp: {
                HDC screen = GetDC(nullptr);
                HBITMAP bitmap = CreateCompatibleBitmap(screen, step.width, step.height);
                ReleaseDC(nullptr, screen);
                hr = t->put_PictureDownBmp(static_cast<OLE_HANDLE>(reinterpret_cast<UINT_PTR>(bitmap)));
                DeleteObject(bitmap);
                break;
            }
            }
            EXPECT_EQ(step.hr, hr) << row.what;
            // The error text is checked only for steps expected to fail.
            if (FAILED(step.hr)) {
                EXPECT_EQ(L"Invalid property value", LastErrorText()) << row.what;
            }
        }
    }
    // Pictures of one size come back whole after a save and a load.
    ComPtr<IPlToolImpl> t = AddTool(pool.Get(), L"Entier");
    ASSERT_EQ(S_OK, t->putref_Picture(BitmapPicture(20, 20).Get()));
    ASSERT_EQ(S_OK, t->putref_PictureDown(BitmapPicture(20, 20).Get()));
    Variant saved;
    // The configuration is saved into a VARIANT and loaded into a separate control, so the down
    // picture read back has gone through the persisted form.
    ASSERT_EQ(S_OK, control->SaveConfigurationEx(saved.Ptr()));
    ComPtr<IPlToolBarControlImpl> copy = NewControl();
    ASSERT_EQ(S_OK, copy->LoadConfigurationEx(saved.Ptr()));
    ComPtr<IPictureDisp> down;
    ASSERT_EQ(S_OK, ItemOf(ToolsOf(copy.Get()).Get(), Str(L"Entier").Get())->get_PictureDown(down.Put()));
    SIZE size = BitmapSize(down.Get());
    EXPECT_EQ(20, size.cx);
    EXPECT_EQ(20, size.cy);
}

// The test drops its references to the pool and the control. The tool and the pool pointer it
// still holds then fail with 42805 rather than reaching the gone control.
TEST_F(Tools, ObjectsOfAGoneControlAnswerNoLongerActive) {
    ComPtr<IPlToolImpl> t = AddTool(pool.Get(), L"A");
    ComPtr<IPlToolsCollectionImpl> keptPool = pool;
    pool = nullptr;
    control = nullptr;
    Bstr id;
    EXPECT_EQ(ErrorOf(42805), t->get_ID(id.Put()));
    LONG count = 0;
    EXPECT_EQ(ErrorOf(42805), keptPool->get_Count(&count));
}

} // namespace
} // namespace palisade::test
