// The control's persisted stream: the main window's stream read back field by
// field, save-load-save giving the same bytes, every older layout, damaged and
// foreign bytes, the one-control-per-form rule, storages, configuration and
// layout files.

#include "PalisadeTest.h"
#include "TestHost.h"

#include "palisade/format/Stream.h"

#include <filesystem>
#include <fstream>
#include <map>

namespace palisade::test {
namespace {

using palisade::format::Bytes;

std::wstring Wide(const char* s) { return std::wstring(s, s + strlen(s)); }

Bytes FileBytes(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    EXPECT_TRUE(in.good()) << std::filesystem::path(path).string();
    // The stream is opened in binary mode so no line-end bytes are changed. The empty second
    // iterator reads to end of file. A missing file gives an empty vector once the EXPECT above
    // has reported it.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes MainStream() {
    // The bytes are read from disk once, on the first call, and kept in a function-local static.
    // Each call returns a copy, so a test can change its copy without touching later tests.
    static const Bytes bytes = FileBytes(Wide(MENU_STREAM_FILE));
    return bytes;
}

ComPtr<IStream> StreamOf(const Bytes& bytes) {
    ComPtr<IStream> stream;
    // A null HGLOBAL makes the stream allocate and grow its own memory. TRUE frees that memory
    // when the stream is released.
    CreateStreamOnHGlobal(nullptr, TRUE, stream.Put());
    ULONG written = 0;
    stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    LARGE_INTEGER zero = {};
    // Write leaves the position at the end of the data. Seeking back to zero lets Load read from
    // the first byte instead of finding nothing left.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    return stream;
}

HRESULT LoadInto(IPlToolBarControlImpl* control, const Bytes& bytes) {
    // The temporary stream from StreamOf lives until the end of the full expression, so it stays
    // alive for the whole Load call.
    return Query<IPersistStreamInit>(control, IID_IPersistStreamInit)->Load(StreamOf(bytes).Get());
}

Bytes SavedBytes(IPlToolBarControlImpl* control) {
    ComPtr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, stream.Put());
    // The second argument, TRUE, asks the control to clear its dirty state after the save. The
    // EXPECT fails the test if Save reports an error.
    EXPECT_EQ(S_OK, Query<IPersistStreamInit>(control, IID_IPersistStreamInit)->Save(stream.Get(), TRUE));
    STATSTG stat = {};
    // STATFLAG_NONAME skips the name, so nothing is allocated that would need freeing. Only cbSize
    // is used, to size the buffer.
    stream->Stat(&stat, STATFLAG_NONAME);
    Bytes bytes(static_cast<size_t>(stat.cbSize.QuadPart));
    LARGE_INTEGER zero = {};
    // Save leaves the position after the last byte written. The stream is rewound so Read copies
    // the whole saved image from the start.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got);
    return bytes;
}

ComPtr<IPlToolBarControlImpl> Loaded(const Bytes& bytes) {
    ComPtr<IPlToolBarControlImpl> control = NewControl();
    EXPECT_EQ(S_OK, LoadInto(control.Get(), bytes));
    return control;
}

long CountOf(IPlToolsCollectionImpl* tools) {
    // The count starts at -1, so a get_Count that fails or writes nothing shows up as -1.
    // ExpectUsableAfter catches this with its check that the count is at least zero.
    LONG n = -1;
    tools->get_Count(&n);
    return n;
}

ComPtr<IPlToolImpl> ToolNamed(IPlToolsCollectionImpl* tools, const wchar_t* id) { return ItemOf(tools, Str(id).Get()); }

ComPtr<IPlToolBarImpl> BarAt(IPlToolBarsCollectionImpl* bars, long index) {
    ComPtr<IPlToolBar> bar;
    // Bars are addressed from 1, as the callers show by passing 1 for the first bar.
    Variant i = Long(index);
    EXPECT_EQ(S_OK, bars->Item(i.Ptr(), bar.Put()));
    return Query<IPlToolBarImpl>(bar.Get(), IID_IPlToolBarImpl);
}

// The getter is passed as a pointer to member, so one helper can check any of the four picture
// kinds. The result is true only when the call succeeds and also returns a non-null picture.
bool HasPicture(IPlToolImpl* tool, HRESULT (STDMETHODCALLTYPE IPlToolImpl::*get)(IPictureDisp**)) {
    ComPtr<IPictureDisp> picture;
    return SUCCEEDED((tool->*get)(picture.Put())) && picture;
}

// ---- The main window's stream ----------------------------------------------------------------

TEST(Stream, TheMainWindowsStreamHoldsItsLineMenu) {
    Bytes bytes = MainStream();
    // The exact size ties the test to the expected reference stream. Any other file fails here
    // before any property is checked.
    EXPECT_EQ(23252u, bytes.size());
    ComPtr<IPlToolBarControlImpl> control = Loaded(bytes);
    OLE_COLOR back = 0, fore = 0, mask = 0;
    short delay = 0;
    Constants_Style style;
    Constants_PersonalizedMenus personalized;
    control->get_BackColor(&back);
    control->get_ForeColor(&fore);
    control->get_PictureBackgroundMaskColor(&mask);
    control->get_ToolTipDelay(&delay);
    control->get_Style(&style);
    control->get_PersonalizedMenus(&personalized);
    EXPECT_EQ(0x8000000Fu, back);
    EXPECT_EQ(0x80000012u, fore);
    EXPECT_EQ(0x00C0C0C0u, mask);
    EXPECT_EQ(500, delay);
    EXPECT_EQ(plStyleXP, style);
    EXPECT_EQ(plPersonalDisplayOnHover, personalized);
    // Flags 0x66: context menu, enabled, tool tips, visible; the rest off.
    const std::pair<const wchar_t*, bool> flags[] = {
        {L"ActiveColors", false}, {L"DisplayContextMenu", true}, {L"Enabled", true},
        {L"PictureBackgroundUseMask", false}, {L"ShowShortcutsInToolTips", false}, {L"ShowToolTips", true},
        {L"Visible", true}, {L"LargeIcons", false}};
    // Each pair names a boolean property and its expected state. The name is converted to a narrow
    // string only for the failure message.
    for (const auto& [name, on] : flags)
        EXPECT_EQ(on ? VARIANT_TRUE : VARIANT_FALSE, V_BOOL(Get(control.Get(), name).value.Ptr()))
            << std::string(name, name + wcslen(name));

    ComPtr<IPlToolsCollectionImpl> pool = ToolsOf(control.Get());
    // The eight pool tools are MenuPop plus the seven distinct button ids in the list below.
    // Separators are placements only and are not in the pool.
    EXPECT_EQ(8, CountOf(pool.Get()));
    ComPtr<IPlToolImpl> menu = ToolNamed(pool.Get(), L"MenuPop");
    ASSERT_TRUE(menu);
    Constants_Type type;
    VARIANT_BOOL visible = VARIANT_TRUE;
    menu->get_Type(&type);
    menu->get_Visible(&visible);
    EXPECT_EQ(plTypeMenu, type);
    EXPECT_EQ(VARIANT_FALSE, visible);

    const std::pair<const wchar_t*, const wchar_t*> items[] = {
        {L"ModifRep", L"&Modifier (Répertoire)"}, {L"ModifRepFich", L"Modifier (Rep && &Fichiers)"},
        {L"separator", L""}, {L"Editer", L"&Editer"}, {L"separator", L""}, {L"Prop", L"&Propriétés"},
        {L"separator", L""}, {L"LigneUp", L"&Remonter la ligne"}, {L"LigneDown", L"&Descendre la ligne"},
        {L"separator", L""}, {L"DeleteLigne", L"&Supprimer la ligne"}};
    ComPtr<IPlToolsCollectionImpl> placements = MenuToolsOf(menu.Get());
    ASSERT_EQ(11, CountOf(placements.Get()));
    // Placements are indexed from 1, so entry i of the table is compared with item i + 1.
    for (long i = 0; i < 11; ++i) {
        ComPtr<IPlToolImpl> item = ItemOf(placements.Get(), Long(i + 1).Get());
        EXPECT_EQ(items[i].first, IdOf(item.Get())) << i;
        EXPECT_EQ(items[i].second, NameOf(item.Get())) << i;
        // A separator has no pool tool behind it, so the checks of type and picture run only for
        // real buttons.
        if (std::wstring(items[i].first) == L"separator") continue;
        ComPtr<IPlToolImpl> button = ToolNamed(pool.Get(), items[i].first);
        ASSERT_TRUE(button);
        button->get_Type(&type);
        EXPECT_EQ(plTypeButton, type);
        ComPtr<IPictureDisp> picture;
        ASSERT_EQ(S_OK, button->get_Picture(picture.Put()));
        ASSERT_TRUE(picture) << i;
        OLE_XSIZE_HIMETRIC w = 0;
        Query<IPicture>(picture.Get(), IID_IPicture)->get_Width(&w);
        // The width is in HIMETRIC units, 2540 to the inch. At 96 pixels per inch, a width of 423
        // gives 423 * 96 / 2540 = 15.99, which MulDiv rounds to 16. The tolerance of 1 absorbs
        // that rounding.
        EXPECT_NEAR(16, MulDiv(w, 96, 2540), 1) << "a 16 x 16 picture";
        EXPECT_FALSE(HasPicture(button.Get(), &IPlToolImpl::get_PictureDown));
    }

    ComPtr<IPlToolBarsCollectionImpl> bars = BarsOf(control.Get());
    LONG barCount = 0;
    bars->get_Count(&barCount);
    ASSERT_EQ(1, barCount);
    ComPtr<IPlToolBarImpl> bar = BarAt(bars.Get(), 1);
    Bstr name;
    Constants_ToolBarStyle barStyle;
    bar->get_Name(name.Put());
    bar->get_Visible(&visible);
    bar->get_Style(&barStyle);
    EXPECT_EQ(L"Menu", name.Str());
    EXPECT_EQ(VARIANT_FALSE, visible);
    EXPECT_EQ(plStandard, barStyle);
    ComPtr<IPlToolsCollectionImpl> onBar = BarToolsOf(bar.Get());
    // The hidden Menu bar holds only the MenuPop tool; the eleven items reach the bar through that
    // one menu.
    ASSERT_EQ(1, CountOf(onBar.Get()));
    EXPECT_EQ(L"MenuPop", IdOf(ItemOf(onBar.Get(), Long(1).Get()).Get()));
}

TEST(Stream, TheMainWindowsStreamIsSavedAgainByteForByte) {
    ComPtr<IPlToolBarControlImpl> control = Loaded(MainStream());
    Bytes saved = SavedBytes(control.Get());
    // The whole re-saved image must equal the file. This is a stronger check than comparing
    // property values, because unknown or unused bytes must also survive.
    EXPECT_TRUE(saved == MainStream()) << saved.size() << " bytes";
    // Its captions are stored in code page 1252 and come back the same.
    const unsigned char caption[] = "&Modifier (R\xE9pertoire)";
    // The caption is searched for as single bytes, with its accented letter as one byte. sizeof
    // caption - 1 leaves out the terminating zero of the literal.
    EXPECT_NE(std::search(saved.begin(), saved.end(), caption, caption + sizeof caption - 1), saved.end());
    ULARGE_INTEGER max = {};
    EXPECT_EQ(S_OK, Query<IPersistStreamInit>(control.Get(), IID_IPersistStreamInit)->GetSizeMax(&max));
    // GetSizeMax must report exactly the number of bytes Save wrote, not just an upper bound.
    EXPECT_EQ(saved.size(), max.QuadPart);
}

// The model is read straight from the format layer, so fields with no property behind them can be
// set to values no control would produce on its own.
TEST(Stream, RuntimeLayoutAndFlagBytesAreWrittenBackAsLoaded) {
    format::Stream model;
    format::Read(MainStream(), model);
    format::ToolBar& bar = model.toolBars[0];
    // The runtime, layout and flag fields are set to arbitrary values. The control must carry them
    // through a load and a save unchanged.
    bar.runtime = {7, 9};
    bar.layout = {3, -4};
    bar.layoutEnd = {5, 6};
    model.tools[0].menu[1].flags = 0x85;
    model.tools[0].look.flags = 0x03;
    Bytes bytes = format::Write(model, {0x00F5F5F5});
    // The bytes written from the edited model are loaded into a control and saved again. Equality
    // shows the control keeps these fields rather than rebuilding them.
    EXPECT_TRUE(SavedBytes(Loaded(bytes).Get()) == bytes);
}

TEST(Stream, TheContainersDataAfterTheStreamIsLeftToIt) {
    Bytes bytes = MainStream();
    const std::uint8_t more[] = {'s', 'u', 'i', 't', 'e'};
    // Five extra bytes are placed after the control's data, standing for whatever the container
    // stores next in the same stream.
    bytes.insert(bytes.end(), more, more + sizeof more);
    ComPtr<IStream> stream = StreamOf(bytes);
    ComPtr<IPlToolBarControlImpl> control = NewControl();
    ASSERT_EQ(S_OK, Query<IPersistStreamInit>(control.Get(), IID_IPersistStreamInit)->Load(stream.Get()));
    LARGE_INTEGER zero = {};
    ULARGE_INTEGER at = {};
    // A zero move from STREAM_SEEK_CUR reports the current position without changing it. The
    // position must fall right after the control's own bytes, 23252, and leave the five extra
    // bytes unread.
    stream->Seek(zero, STREAM_SEEK_CUR, &at);
    EXPECT_EQ(MainStream().size(), at.QuadPart);
}

// ---- Every kind of content ---------------------------------------------------------------------

HBITMAP Bitmap(COLORREF colour) {
    HDC screen = GetDC(nullptr);
    // The bitmap is 16 x 15 and compatible with the screen, so it takes the current display's
    // depth.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 15);
    HDC dc = CreateCompatibleDC(screen);
    // The previous object is kept so it can be selected back before DeleteDC. The bitmap is then
    // free to be handed to the tool.
    HGDIOBJ old = SelectObject(dc, bitmap);
    // A 9 x 6 block in the chosen colour on a white ground makes each of the four picture kinds
    // distinguishable by colour.
    RECT all = {0, 0, 16, 15}, inner = {3, 3, 12, 9};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255)), brush = CreateSolidBrush(colour);
    FillRect(dc, &all, white);
    FillRect(dc, &inner, brush);
    DeleteObject(white);
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

void SetBitmap(IPlToolImpl* tool, HRESULT (STDMETHODCALLTYPE IPlToolImpl::*put)(OLE_HANDLE), COLORREF colour) {
    HBITMAP bitmap = Bitmap(colour);
    // The HBITMAP goes through UINT_PTR to become an OLE_HANDLE, the integer handle type the put
    // methods take.
    EXPECT_EQ(S_OK, (tool->*put)(static_cast<OLE_HANDLE>(reinterpret_cast<UINT_PTR>(bitmap))));
    // The handle is deleted once the call returns, and nothing here uses it afterward.
    DeleteObject(bitmap);
}

// A control with a tool of every type, pictures of all four kinds, a combo box
// with items, an edit box with text, a menu, a stock bar and a menu bar.
ComPtr<IPlToolBarControlImpl> FullControl() {
    ComPtr<IPlToolBarControlImpl> control = NewControl();
    ComPtr<IPlToolsCollectionImpl> pool = ToolsOf(control.Get());
    control->put_BackColor(0x00336699);
    control->put_MenuAnimations(plAnimationFadeIn);
    control->put_FloatingToolbarFadeDelay(1200);
    control->put_TagVariant(Str(L"étiquette").Get());
    const wchar_t* ids[] = {L"Bouton", L"Etat", L"Liste", L"ListeEtat", L"Combo", L"Saisie", L"Texte", L"Menu",
                            L"separator"};
    // The loop index is both the tool type passed to AddTool and the index into ids. Types 0 to 8
    // give nine tools, the last being the separator.
    for (long type = 0; type <= 8; ++type) {
        ComPtr<IPlToolImpl> tool = AddTool(pool.Get(), ids[type], type);
        Bstr caption((L"Légende " + std::to_wstring(type)).c_str()), tip(L"Aide à l'outil");
        tool->put_Name(caption.Get());
        tool->put_ToolTipText(tip.Get());
    }
    ComPtr<IPlToolImpl> button = ToolNamed(pool.Get(), L"Bouton");
    SetBitmap(button.Get(), &IPlToolImpl::put_PictureBmp, RGB(200, 0, 0));
    SetBitmap(button.Get(), &IPlToolImpl::put_PictureDownBmp, RGB(0, 200, 0));
    SetBitmap(button.Get(), &IPlToolImpl::put_PictureDisabledBmp, RGB(0, 0, 200));
    SetBitmap(button.Get(), &IPlToolImpl::put_PictureDownDisabledBmp, RGB(90, 90, 90));
    SetBitmap(ToolNamed(pool.Get(), L"Etat").Get(), &IPlToolImpl::put_PictureDownBmp, RGB(10, 20, 30));
    button->put_Shortcut(plCtrlA);
    Bstr group(L"Groupe"), description(L"Première");
    ComPtr<IPlToolImpl> state = ToolNamed(pool.Get(), L"Etat");
    state->put_Group(group.Get());
    state->put_State(plChecked);
    state->put_Description(description.Get());
    state->put_TagVariant(Str(L"marque").Get());

    ComPtr<IPlComboBox> comboDisp;
    ToolNamed(pool.Get(), L"Combo")->get_ComboBox(comboDisp.Put());
    ComPtr<IPlComboBoxImpl> combo = Query<IPlComboBoxImpl>(comboDisp.Get(), IID_IPlComboBoxImpl);
    for (const wchar_t* item : {L"Un", L"Deux", L"Trois"}) {
        Bstr text(item);
        combo->AddItem(text.Get(), Variant().Ptr());
    }
    Variant data = Long(42);
    // Item indexes start at 0 here: index 1 is "Deux". The round trip later reads index 2 as
    // "Trois".
    combo->put_ItemData(1, data.Get());
    Bstr comboText(L"Deux");
    combo->put_Text(comboText.Get());
    combo->put_Style(plComboDropDownList);
    combo->put_Locked(VARIANT_TRUE);
    ComPtr<IPlEdit> editDisp;
    ToolNamed(pool.Get(), L"Saisie")->get_Edit(editDisp.Put());
    ComPtr<IPlEditImpl> edit = Query<IPlEditImpl>(editDisp.Get(), IID_IPlEditImpl);
    Bstr editText(L"Texte saisi é"), password(L"*");
    edit->put_MaxLength(40);
    edit->put_Text(editText.Get());
    edit->put_PasswordChar(password.Get());

    ComPtr<IPlToolsCollectionImpl> menu = MenuToolsOf(ToolNamed(pool.Get(), L"Menu").Get());
    // Menu entries are added by id and refer to pool tools. They include a separator and a combo,
    // not only buttons.
    AddTool(menu.Get(), L"Bouton");
    AddTool(menu.Get(), L"separator");
    AddTool(menu.Get(), L"Combo");

    ComPtr<IPlToolBarsCollectionImpl> bars = BarsOf(control.Get());
    ComPtr<IPlToolBarImpl> stock = AddBar(bars.Get(), L"Outils");
    stock->put_Stock(VARIANT_TRUE);
    stock->put_DockedStatus(plFloating);
    stock->put_FloatingLeft(40);
    // Docked row 2 is read back after the round trip to show that the stock bar's placement is
    // persisted.
    stock->put_DockedRow(2);
    ComPtr<IPlToolsCollectionImpl> onStock = BarToolsOf(stock.Get());
    AddTool(onStock.Get(), L"Bouton");
    AddTool(onStock.Get(), L"Saisie");
    Variant menuBarStyle = Long(plMenuBar), barName = Str(L"Barre");
    ComPtr<IPlToolBar> menuBar;
    // The menu bar is created through the collection's own Add. Its name and style go in VARIANTs,
    // not through the AddBar helper.
    EXPECT_EQ(S_OK, bars->Add(barName.Ptr(), menuBarStyle.Ptr(), menuBar.Put()));
    AddTool(BarToolsOf(Query<IPlToolBarImpl>(menuBar.Get(), IID_IPlToolBarImpl).Get()).Get(), L"Menu");
    return control;
}

TEST(Stream, EveryKindOfContentIsSavedAgainByteForByte) {
    // The first save comes from a control built by properties and the second from one loaded from
    // bytes. Equal bytes show that loading loses nothing that saving writes.
    Bytes first = SavedBytes(FullControl().Get());
    ComPtr<IPlToolBarControlImpl> control = Loaded(first);
    Bytes second = SavedBytes(control.Get());
    EXPECT_TRUE(first == second) << first.size() << " then " << second.size() << " bytes";

    ComPtr<IPlToolsCollectionImpl> pool = ToolsOf(control.Get());
    EXPECT_EQ(9, CountOf(pool.Get()));
    ComPtr<IPlToolImpl> button = ToolNamed(pool.Get(), L"Bouton");
    EXPECT_TRUE(HasPicture(button.Get(), &IPlToolImpl::get_Picture));
    EXPECT_TRUE(HasPicture(button.Get(), &IPlToolImpl::get_PictureDown));
    EXPECT_TRUE(HasPicture(button.Get(), &IPlToolImpl::get_PictureDisabled));
    EXPECT_TRUE(HasPicture(button.Get(), &IPlToolImpl::get_PictureDownDisabled));
    EXPECT_EQ(L"Légende 0", NameOf(button.Get()));
    ComPtr<IPlComboBox> comboDisp;
    ToolNamed(pool.Get(), L"Combo")->get_ComboBox(comboDisp.Put());
    ComPtr<IPlComboBoxImpl> combo = Query<IPlComboBoxImpl>(comboDisp.Get(), IID_IPlComboBoxImpl);
    short count = 0;
    Bstr item, text;
    Variant data;
    combo->get_ListCount(&count);
    combo->get_List(2, item.Put());
    combo->get_Text(text.Put());
    combo->get_ItemData(1, data.Ptr());
    EXPECT_EQ(3, count);
    EXPECT_EQ(L"Trois", item.Str());
    EXPECT_EQ(L"Deux", text.Str());
    // ItemData was set as a long 42 but is expected back as the string "42". Any other variant
    // type is turned into "?" so the comparison fails visibly.
    EXPECT_EQ(L"42", std::wstring(V_VT(data.Ptr()) == VT_BSTR ? V_BSTR(data.Ptr()) : L"?"));
    ComPtr<IPlEdit> editDisp;
    ToolNamed(pool.Get(), L"Saisie")->get_Edit(editDisp.Put());
    ComPtr<IPlEditImpl> edit = Query<IPlEditImpl>(editDisp.Get(), IID_IPlEditImpl);
    Bstr editText, password;
    short maxLength = 0;
    edit->get_Text(editText.Put());
    edit->get_PasswordChar(password.Put());
    edit->get_MaxLength(&maxLength);
    EXPECT_EQ(L"Texte saisi é", editText.Str());
    EXPECT_EQ(L"*", password.Str());
    EXPECT_EQ(40, maxLength);

    // The stock bar shows the more-tools button after its tools, and Reset
    // brings back the tools it was loaded with.
    ComPtr<IPlToolBarImpl> stock = BarAt(BarsOf(control.Get()).Get(), 1);
    ComPtr<IPlToolsCollectionImpl> onStock = BarToolsOf(stock.Get());
    // Two tools were placed on the stock bar. The third entry is the more-tools button that the
    // bar adds after them.
    ASSERT_EQ(3, CountOf(onStock.Get()));
    EXPECT_EQ(L"moretools", IdOf(ItemOf(onStock.Get(), Long(3).Get()).Get()));
    short row = 0;
    stock->get_DockedRow(&row);
    EXPECT_EQ(2, row);
    // After the first tool is removed, Reset must restore the two loaded tools. The count goes
    // back to 2 without the more-tools entry.
    onStock->Remove(Long(1).Ptr());
    ASSERT_EQ(S_OK, stock->Reset(VARIANT_FALSE));
    ASSERT_EQ(2, CountOf(onStock.Get()));
    EXPECT_EQ(L"Bouton", IdOf(ItemOf(onStock.Get(), Long(1).Get()).Get()));
}

// ---- What is written, and what is not --------------------------------------------------------------

TEST(Stream, AnEmptyControlWritesNoStrips) {
    Bytes bytes = SavedBytes(NewControl().Get());
    // Header, version, control block, empty tag: nothing else.
    EXPECT_EQ(16u + 4 + 28 + 2, bytes.size());
}

TEST(Stream, APictureKindNoToolUsesWritesNoLength) {
    format::Stream s;
    s.tools.resize(1);
    s.tools[0].look.id = "Seul";
    // This is the baseline size for one tool with no pictures at all, used to measure what one
    // picture adds.
    const size_t without = format::Write(s).size();
    s.tools[0].pictureWidth = s.tools[0].pictureHeight = 4;
    // Only the down picture is set: 4 x 4 pixels, all with the same value.
    s.tools[0].pictures[format::kPictureDown] = format::Pixels{4, 4, std::vector<std::uint32_t>(16, 0x123456)};
    Bytes with = format::Write(s);
    // One length word and one 32 x 33 strip at 24 bits; the three other kinds add nothing.
    EXPECT_EQ(without + 4 + 40 + 96 * 33, with.size());
    format::Stream back;
    format::Read(with, back);
    // Reading back must return the pixels of the down kind and leave the other three kinds empty.
    EXPECT_EQ(s.tools[0].pictures, back.tools[0].pictures);
}

// ---- Foreign, newer and damaged bytes ------------------------------------------------------------

TEST(Stream, BytesOfAnotherKindAreRefusedAndChangeNothing) {
    Bytes wrongSignature = MainStream(), wrongSize = MainStream(), newer = MainStream();
    wrongSignature[0] ^= 1;
    // The byte at offset 4 is overwritten with 12.
    wrongSize[4] = 12;
    newer[18] = 6;  // version 0x00060000
    // The five inputs are three altered copies of the real stream, three foreign bytes and an
    // empty stream. Each must be refused with E_UNEXPECTED.
    for (const Bytes& bytes : {wrongSignature, wrongSize, newer, Bytes{0x21, 0x43, 0x34}, Bytes{}}) {
        ComPtr<IPlToolBarControlImpl> control = NewControl();
        // The tool added first proves a refused load leaves existing content untouched. The pool
        // must still hold exactly this one tool.
        AddTool(ToolsOf(control.Get()).Get(), L"Avant");
        EXPECT_EQ(E_UNEXPECTED, LoadInto(control.Get(), bytes)) << bytes.size();
        EXPECT_EQ(1, CountOf(ToolsOf(control.Get()).Get())) << "nothing loaded, nothing lost";
    }
}

// A stream cut anywhere, or any file of the regression corpus, fails with an
// error and leaves a control that works with what could be read.
void ExpectUsableAfter(const Bytes& bytes, const std::string& what) {
    ComPtr<IPlToolBarControlImpl> control = NewControl();
    HRESULT hr = LoadInto(control.Get(), bytes);
    ComPtr<IPlToolsCollectionImpl> pool = ToolsOf(control.Get());
    // The count after a failed or partial load must be a real count, zero or more, not the -1 that
    // CountOf returns on failure.
    long before = CountOf(pool.Get());
    EXPECT_LE(0, before) << what;
    // Adding a tool after the load checks that the collection still accepts changes.
    AddTool(pool.Get(), L"Ajout après chargement");
    EXPECT_EQ(before + 1, CountOf(pool.Get())) << what;
    Bytes saved = SavedBytes(control.Get());
    format::Stream model;
    // Whatever the partial load left, the control's next save must be a stream the format layer
    // can read without throwing.
    EXPECT_NO_THROW(format::Read(saved, model)) << what << " saves a stream it can read";
    (void)hr;
}

TEST(Stream, ACutStreamFailsAndKeepsWhatWasRead) {
    Bytes whole = MainStream();
    // The cuts fall at various points through the 23252-byte stream. The last, 23237, is 15 bytes
    // short of the end.
    for (size_t length : {21u, 47u, 60u, 400u, 900u, 1010u, 5000u, 23000u, 23237u}) {
        Bytes cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length));
        ComPtr<IPlToolBarControlImpl> control = NewControl();
        HRESULT hr = LoadInto(control.Get(), cut);
        // Every cut must end in ERROR_HANDLE_EOF, not in success or in another error.
        EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_HANDLE_EOF), hr) << length;
        ExpectUsableAfter(cut, "cut at " + std::to_string(length));
    }
    // Cut inside the strip: every tool is there, without pictures.
    ComPtr<IPlToolBarControlImpl> control = NewControl();
    // A 5000-byte prefix stops inside the picture strip. All eight tools have been read by then,
    // so the pool is complete.
    LoadInto(control.Get(), Bytes(whole.begin(), whole.begin() + 5000));
    EXPECT_EQ(8, CountOf(ToolsOf(control.Get()).Get()));
}

TEST(Stream, TheRegressionCorpusLoadsWithoutHarm) {
    int files = 0;
    // Every file in the corpus directory is used, whatever its name. The count checked at the end
    // makes sure the directory was not empty.
    for (const auto& entry : std::filesystem::directory_iterator(Wide(STREAM_CORPUS_DIR))) {
        Bytes bytes = FileBytes(entry.path().wstring());
        format::Stream model;
        try {
            // The format layer may reject a corpus file by throwing FormatError, which is ignored.
            // The check that matters is the control's behaviour below.
            format::Read(bytes, model);
        } catch (const format::FormatError&) {
        }
        ExpectUsableAfter(bytes, entry.path().filename().string());
        ++files;
    }
    EXPECT_LT(0, files);
}

// ---- Strips of other screen depths ------------------------------------------------------------------

Bytes CorpusFile(const char* name) { return FileBytes(Wide(STREAM_CORPUS_DIR) + L"/" + Wide(name)); }

std::vector<format::Pixels> PicturesOf(const Bytes& bytes) {
    format::Stream model;
    format::Read(bytes, model);
    std::vector<format::Pixels> pictures;
    for (const format::Tool& t : model.tools)
        if (t.pictures[format::kPicture]) pictures.push_back(*t.pictures[format::kPicture]);
    return pictures;
}

TEST(Stream, StripsWrittenAtOtherScreenDepthsGiveTheSamePictures) {
    const std::vector<format::Pixels> expected = PicturesOf(MainStream());
    // Seven pictures, one for each button in the reference menu; the menu tool has none.
    ASSERT_EQ(7u, expected.size());
    // These four encodings hold the same colours exactly, so the decoded pixels must match bit for
    // bit.
    for (const char* exact : {"strip-8bit-palette.bin", "strip-4bit-palette.bin", "strip-32bit-top-down.bin",
                              "strip-32bit-v5-masks.bin"})
        EXPECT_TRUE(PicturesOf(CorpusFile(exact)) == expected) << exact;
    // The 16-bit encodings keep only 5 or 6 bits per channel. Each channel may differ by up to 8,
    // since the low bits are lost.
    for (const char* close : {"strip-16bit-555.bin", "strip-16bit-565-masks.bin"}) {
        std::vector<format::Pixels> got = PicturesOf(CorpusFile(close));
        ASSERT_EQ(expected.size(), got.size()) << close;
        for (size_t i = 0; i < got.size(); ++i)
            for (size_t p = 0; p < got[i].rgb.size(); ++p)
                for (int shift : {0, 8, 16})
                    EXPECT_NEAR((expected[i].rgb[p] >> shift) & 255, (got[i].rgb[p] >> shift) & 255, 8) << close;
    }
    // A 1-bit strip cannot reproduce the colours. Only the number of decoded pictures is checked.
    EXPECT_EQ(7u, PicturesOf(CorpusFile("strip-1bit.bin")).size());
}

TEST(Stream, ADamagedStripFailsAndTheToolsStayWithoutPictures) {
    for (const char* damaged : {"strip-table-too-large.bin", "strip-mask-with-gap.bin", "strip-too-narrow.bin"}) {
        ComPtr<IPlToolBarControlImpl> control = NewControl();
        // A damaged strip must give ERROR_INVALID_DATA, unlike a cut stream, which gives
        // ERROR_HANDLE_EOF.
        EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_DATA), LoadInto(control.Get(), CorpusFile(damaged))) << damaged;
        ComPtr<IPlToolsCollectionImpl> pool = ToolsOf(control.Get());
        EXPECT_EQ(8, CountOf(pool.Get())) << damaged;
        // Prop is one of the buttons that has a picture in the intact stream; here it must have
        // none.
        EXPECT_FALSE(HasPicture(ToolNamed(pool.Get(), L"Prop").Get(), &IPlToolImpl::get_Picture)) << damaged;
    }
}

// ---- Older layouts ---------------------------------------------------------------------------------

TEST(Stream, EveryOlderLayoutLoadsTheSameMenu) {
    int layouts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Wide(OLDER_STREAMS_DIR))) {
        Bytes bytes = FileBytes(entry.path().wstring());
        std::string name = entry.path().filename().string();
        // The version is read as a little-endian 32-bit word from bytes 16 to 19, the same bytes
        // altered to make the newer stream refused above.
        std::uint32_t version = bytes[16] | bytes[17] << 8 | bytes[18] << 16 | bytes[19] << 24;
        ComPtr<IPlToolBarControlImpl> control = Loaded(bytes);
        ComPtr<IPlToolsCollectionImpl> pool = ToolsOf(control.Get());
        EXPECT_EQ(8, CountOf(pool.Get())) << name;
        EXPECT_EQ(11, CountOf(MenuToolsOf(ToolNamed(pool.Get(), L"MenuPop").Get()).Get())) << name;
        EXPECT_TRUE(HasPicture(ToolNamed(pool.Get(), L"Prop").Get(), &IPlToolImpl::get_Picture)) << name;
        // Saved again it is the current stream; the oldest blocks have no Style.
        if (version < 0x00020002) control->put_Style(plStyleXP);
        EXPECT_TRUE(SavedBytes(control.Get()) == MainStream()) << name;
        ++layouts;
    }
    // Exactly eight older layouts are expected. A missing or extra file in the directory fails the
    // test.
    EXPECT_EQ(8, layouts);
}

// ---- One control per form ----------------------------------------------------------------------------

TEST(Stream, ASecondControlOnOneFormIsRefused) {
    HWND form = CreateWindowExW(0, L"STATIC", L"fiche", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
    // The panel is a child of the form, so a control sited on the panel still belongs to the same
    // form as the first one.
    HWND panel = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 100, 100, form, nullptr, nullptr, nullptr);
    ComPtr<Site> onForm = bastide::com::MakeObject<Site>(form), onPanel = bastide::com::MakeObject<Site>(panel);
    ComPtr<IPlToolBarControlImpl> first = NewControl(), second = NewControl();
    Query<IOleObject>(first.Get(), IID_IOleObject)->SetClientSite(onForm.Get());
    Query<IOleObject>(second.Get(), IID_IOleObject)->SetClientSite(onPanel.Get());
    // The first control on the form loads normally. The refusal applies only to the second.
    ASSERT_EQ(S_OK, LoadInto(first.Get(), MainStream()));
    {
        // The DialogAnswer object lives only for this block. The checks inside read the caption
        // and text it recorded.
        DialogAnswer answer(IDOK);
        EXPECT_EQ(OLE_E_BLANK, LoadInto(second.Get(), MainStream()));
        EXPECT_EQ(L"Palisade Plus Error", answer.caption);
        EXPECT_EQ(L"Only one control allowed per form, if an error is displayed after this just press OK to continue.",
                  answer.text);
    }
    // The refused control must not keep any of the stream's tools.
    EXPECT_EQ(0, CountOf(ToolsOf(second.Get()).Get()));
    // Releasing the first control ends its hold on the form. The same load on the second control
    // then succeeds.
    first = nullptr;  // the form is free again
    EXPECT_EQ(S_OK, LoadInto(second.Get(), MainStream()));
    // The client site is cleared before the window is destroyed, so the control does not keep a
    // site whose host window is gone.
    Query<IOleObject>(second.Get(), IID_IOleObject)->SetClientSite(nullptr);
    DestroyWindow(form);
}

// ---- Storages and files ------------------------------------------------------------------------------

TEST(Stream, AStorageKeepsTheStreamAsContents) {
    ComPtr<ILockBytes> memory;
    ComPtr<IStorage> storage;
    ASSERT_EQ(S_OK, CreateILockBytesOnHGlobal(nullptr, TRUE, memory.Put()));
    // The compound file lives in memory over ILockBytes, so no file is created on disk.
    ASSERT_EQ(S_OK, StgCreateDocfileOnILockBytes(memory.Get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                                 0, storage.Put()));
    ComPtr<IPlToolBarControlImpl> saved = Loaded(MainStream());
    ASSERT_EQ(S_OK, Query<IPersistStorage>(saved.Get(), IID_IPersistStorage)->Save(storage.Get(), FALSE));
    ComPtr<IStream> contents;
    // Save must have put the control's data in a stream named Contents.
    EXPECT_EQ(S_OK, storage->OpenStream(L"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, contents.Put()));
    // Opened with exclusive sharing, the Contents stream is released here so the control's own
    // Load can open it.
    contents = nullptr;
    ComPtr<IPlToolBarControlImpl> loaded = NewControl();
    ASSERT_EQ(S_OK, Query<IPersistStorage>(loaded.Get(), IID_IPersistStorage)->Load(storage.Get()));
    EXPECT_TRUE(SavedBytes(loaded.Get()) == MainStream());
}

// A property bag as a container keeps one: values by name.
class Bag : public bastide::com::ComObject<Bag, IPropertyBag> {
public:
    static const bastide::com::QiEntry* Interfaces() {
        static const bastide::com::QiEntry table[] = {bastide::com::QiEntry::Of<Bag, IPropertyBag>(IID_IPropertyBag),
                                                      {}};
        return table;
    }
    STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
        auto it = values.find(name);
        // A missing name returns E_INVALIDARG. The sparse bag below depends on this to leave every
        // absent property at its default.
        if (it == values.end()) return E_INVALIDARG;
        return VariantCopy(value, it->second.Ptr());
    }
    STDMETHODIMP Write(LPCOLESTR name, VARIANT* value) override {
        // The value is copied into the map, so the caller keeps ownership of its VARIANT.
        values[name] = Variant(*value);
        return S_OK;
    }
    std::map<std::wstring, Variant> values;
};

TEST(Stream, APropertyBagKeepsTheWholeControl) {
    ComPtr<Bag> bag = bastide::com::MakeObject<Bag>();
    ComPtr<IPlToolBarControlImpl> source = FullControl();
    ASSERT_EQ(S_OK, Query<IPersistPropertyBag>(source.Get(), IID_IPersistPropertyBag)->Save(bag.Get(), TRUE, TRUE));
    EXPECT_EQ(VT_I4, bag->values[L"_ExtentX"].Type());
    // The version written to the bag is 0x00050000, the same version word used in streams.
    EXPECT_EQ(0x00050000, V_I4(bag->values[L"_Version"].Ptr()));
    EXPECT_EQ(9, V_I4(bag->values[L"ToolsCount"].Ptr()));
    EXPECT_EQ(plAnimationFadeIn, V_I4(bag->values[L"MenuAnimations"].Ptr()));
    ComPtr<IPlToolBarControlImpl> target = NewControl();
    ASSERT_EQ(S_OK, Query<IPersistPropertyBag>(target.Get(), IID_IPersistPropertyBag)->Load(bag.Get(), nullptr));
    // After a load from the bag, the target's stream bytes must equal the source's, so the bag
    // carries everything a stream does.
    EXPECT_TRUE(SavedBytes(target.Get()) == SavedBytes(source.Get()));

    // A bag without extent or version gives a new control's size and the current layout.
    ComPtr<Bag> sparse = bastide::com::MakeObject<Bag>();
    // Only one property is present; every other read from this bag fails.
    sparse->values[L"ToolTipDelay"] = Long(900);
    ComPtr<IPlToolBarControlImpl> fresh = NewControl();
    ASSERT_EQ(S_OK, Query<IPersistPropertyBag>(fresh.Get(), IID_IPersistPropertyBag)->Load(sparse.Get(), nullptr));
    short delay = 0;
    fresh->get_ToolTipDelay(&delay);
    EXPECT_EQ(900, delay);
    SIZEL extent = {};
    Query<IOleObject>(fresh.Get(), IID_IOleObject)->GetExtent(DVASPECT_CONTENT, &extent);
    HDC screen = GetDC(nullptr);
    // The extent is in HIMETRIC and is turned into pixels at the screen's DPI. At 96 DPI, 2646
    // gives 2646 * 96 / 2540 = 100.
    EXPECT_NEAR(100, MulDiv(extent.cx, GetDeviceCaps(screen, LOGPIXELSX), 2540), 1);
    EXPECT_NEAR(50, MulDiv(extent.cy, GetDeviceCaps(screen, LOGPIXELSY), 2540), 1);
    ReleaseDC(nullptr, screen);
}

// Records what a property bag's reader reports.
class ErrorLog : public bastide::com::ComObject<ErrorLog, IErrorLog> {
public:
    static const bastide::com::QiEntry* Interfaces() {
        static const bastide::com::QiEntry table[] = {bastide::com::QiEntry::Of<ErrorLog, IErrorLog>(IID_IErrorLog), {}};
        return table;
    }
    STDMETHODIMP AddError(LPCOLESTR name, EXCEPINFO* info) override {
        // Subtracting 0x800A0000 leaves the small error number, so an scode of 0x800A0000 + 380 is
        // recorded as the property name followed by " 380".
        reported.push_back(std::wstring(name) + L" " + std::to_wstring(info->scode - static_cast<SCODE>(0x800A0000)));
        return S_OK;
    }
    std::vector<std::wstring> reported;
};

TEST(Stream, APropertyBagRefusesDelaysOutOfRangeAsThePropertiesDo) {
    struct Row {
        const wchar_t* name;
        Variant value;
        HRESULT hr;
        short delay;  // the property afterwards
    };
    // Values from 0 to 32767 fit a short and are kept. -1, 32768, 70000 and a string are refused,
    // leaving the default 500. The fade delay refuses -5 and keeps 0.
    Row rows[] = {
        {L"ToolTipDelay", Long(0), S_OK, 0},
        {L"ToolTipDelay", Long(32767), S_OK, 32767},
        {L"ToolTipDelay", Long(-1), ErrorOf(380), 500},
        {L"ToolTipDelay", Long(32768), ErrorOf(380), 500},
        {L"ToolTipDelay", Long(70000), ErrorOf(380), 500},
        {L"ToolTipDelay", Str(L"lent"), ErrorOf(380), 500},
        {L"FloatingToolbarFadeDelay", Long(-5), ErrorOf(380), 0},
        {L"FloatingToolbarFadeDelay", Long(2000), S_OK, 2000},
    };
    for (Row& row : rows) {
        std::string what(row.name, row.name + wcslen(row.name));
        ComPtr<Bag> bag = bastide::com::MakeObject<Bag>();
        bag->values[row.name] = row.value;
        // MenuAnimations is added to each bag to show that loading goes on past a refused value.
        bag->values[L"MenuAnimations"] = Long(plAnimationSlide);
        ComPtr<ErrorLog> log = bastide::com::MakeObject<ErrorLog>();
        ComPtr<IPlToolBarControlImpl> control = NewControl();
        // The row's value type is printed with failures, so a rejected string stands apart from a
        // rejected number.
        EXPECT_EQ(row.hr, Query<IPersistPropertyBag>(control.Get(), IID_IPersistPropertyBag)->Load(bag.Get(), log.Get()))
            << what << " " << V_VT(row.value.Ptr());
        short delay = -1;
        if (std::wstring(row.name) == L"ToolTipDelay") control->get_ToolTipDelay(&delay);
        else control->get_FloatingToolbarFadeDelay(&delay);
        EXPECT_EQ(row.delay, delay) << what;
        Constants_MenuAnimations animations{};
        control->get_MenuAnimations(&animations);
        EXPECT_EQ(plAnimationSlide, animations) << what << ": the rest of the bag is loaded";
        std::vector<std::wstring> expected;
        // A refused row must log exactly one entry, its name with 380. A row that loads must log
        // nothing.
        if (FAILED(row.hr)) expected.push_back(std::wstring(row.name) + L" 380");
        EXPECT_EQ(expected, log->reported) << what;
    }
}

std::wstring TempFile(const wchar_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    // GetTempPathW returns the directory with a trailing backslash, so the name can be appended
    // directly.
    return std::wstring(dir) + name;
}

TEST(Stream, ConfigurationFilesHoldTheWholeControl) {
    std::wstring path = TempFile(L"palisade-configuration.bin");
    Bstr file(path.c_str());
    ComPtr<IPlToolBarControlImpl> source = FullControl();
    ASSERT_EQ(S_OK, source->SaveConfiguration(file.Get()));
    ComPtr<IPlToolBarControlImpl> target = NewControl();
    // The tool added first must disappear, since loading a configuration replaces the whole pool,
    // not merges into it.
    AddTool(ToolsOf(target.Get()).Get(), L"Remplacé");
    ASSERT_EQ(S_OK, target->LoadConfiguration(file.Get()));
    EXPECT_TRUE(SavedBytes(target.Get()) == SavedBytes(source.Get()));
    EXPECT_FALSE(ToolNamed(ToolsOf(target.Get()).Get(), L"Remplacé"));

    // A file that is no configuration is refused and the control keeps its tools.
    std::ofstream(std::filesystem::path(path), std::ios::binary) << "pas une configuration";
    EXPECT_EQ(ErrorOf(40006), target->LoadConfiguration(file.Get()));
    // Nine tools are the ones from the successful load above, still there after the refused one.
    EXPECT_EQ(9, CountOf(ToolsOf(target.Get()).Get()));
    DeleteFileW(path.c_str());
}

TEST(Stream, LayoutFilesBringTheToolBarsBack) {
    std::wstring path = TempFile(L"palisade-layout.bin");
    Bstr file(path.c_str());
    ComPtr<IPlToolBarControlImpl> control = FullControl();
    ASSERT_EQ(S_OK, control->SaveLayout(file.Get()));
    ComPtr<IPlToolBarsCollectionImpl> bars = BarsOf(control.Get());
    // Clearing the bars and adding a different one shows that LoadLayout replaces the bars, not
    // adds to them. Two bars come back, not three.
    bars->Clear();
    AddBar(bars.Get(), L"Autre");
    ASSERT_EQ(S_OK, control->LoadLayout(file.Get()));
    LONG count = 0;
    bars->get_Count(&count);
    ASSERT_EQ(2, count);
    ComPtr<IPlToolBarImpl> stock = BarAt(bars.Get(), 1);
    Bstr name;
    Constants_DockedStatus docked;
    LONG left = 0;
    stock->get_Name(name.Put());
    stock->get_DockedStatus(&docked);
    stock->get_FloatingLeft(&left);
    EXPECT_EQ(L"Outils", name.Str());
    EXPECT_EQ(plFloating, docked);
    EXPECT_EQ(40, left);
    ComPtr<IPlToolsCollectionImpl> onStock = BarToolsOf(stock.Get());
    EXPECT_EQ(L"Saisie", IdOf(ItemOf(onStock.Get(), Long(2).Get()).Get()));
    // The pool still holds the nine tools from FullControl, since loading a layout restores only
    // bars and their placements.
    EXPECT_EQ(9, CountOf(ToolsOf(control.Get()).Get())) << "the pool is not part of a layout";
    DeleteFileW(path.c_str());
}

} // namespace
} // namespace palisade::test
