// "Modif Tous": moving every destination of the configuration to another drive through
// the drive list.
#include "tests/mainwindow/MainWindowFixture.h"

#include <functional>

#include "app/PathLabel.h"
#include "tests/support/FakeDrives.h"

namespace {

// One binary terabyte (1024^4 bytes), the size unit for the fake drives below; F: gets twice this
// in its first field.
constexpr unsigned long long To = 1024ull * 1024 * 1024 * 1024;

// Three selected lines: two on drive E, the second written with a lowercase letter, and one on a
// network share. The first test expects both E lines to move to the chosen drive and the share to
// stay as it is.
const char* const Lines =
    "[Position]\r\nConfig=Test\r\n"
    "[Test]\r\n"
    "Source0=\"C:\\Docs\"\r\nDestination0=\"E:\\Sauve\\Docs\"\r\nSelect0=1\r\n"
    "Source1=\"C:\\Photos\"\r\nDestination1=\"e:\\Sauve\\Photos\"\r\nSelect1=1\r\n"
    "Source2=\"C:\\Musique\"\r\nDestination2=\"\\\\serveur\\partage\\Musique\"\r\nSelect2=1\r\n";

// What the user does in the drive list once it shows; the list seen, row by row, with the
// rows selected when it opened.
std::function<void(HWND dialog, HWND list)> g_inList;
// Set on the first tick that finds the list visible, so the watcher reads and acts on one showing
// only; each case resets it.
bool g_listShown = false;
std::vector<std::wstring> g_preselected;

// Returns the first column of a row through a 16-character buffer, which is enough for a drive
// root such as "F:\"; longer text comes back cut.
std::wstring RowText(HWND list, int row) {
    wchar_t text[16] = {};
    LVITEMW cell{};
    cell.pszText = text;
    cell.cchTextMax = 16;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&cell));
    return text;
}

// Thread timer callback, every 30 ms while a test runs. It records the selection before any script
// touches it. Without a script it closes the dialog by its frame, which the "list closed by its
// frame" case relies on.
void CALLBACK WatchDriveList(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = FindWindowW(L"BastideDriveListFrm", nullptr);
    if (!dialog || !IsWindowVisible(dialog) || g_listShown) return;
    g_listShown = true;
    HWND list = FindWindowExW(dialog, nullptr, WC_LISTVIEWW, nullptr);
    // Starting from -1, LVM_GETNEXTITEM returns the first selected row, then each one after `row`,
    // and -1 when none is left, which ends the loop.
    for (int row = -1; (row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, row, LVNI_SELECTED))) >= 0;) {
        g_preselected.push_back(RowText(list, row));
    }
    if (g_inList)
        g_inList(dialog, list);
    else
        PostMessageW(dialog, WM_CLOSE, 0, 0);
}

// Selects and focuses every row whose text equals `root`. OK is still clicked when no row matches,
// leaving the preselection. The click is posted, so the dialog handles it in its own loop after
// this callback returns.
void ChooseRow(HWND dialog, HWND list, const std::wstring& root) {
    for (int row = 0; row < SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); ++row) {
        if (RowText(list, row) != root) continue;
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
    }
    PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
}

// Four fake drives; G: has no sizes at all.
class AllDestinationsTest : public MainWindowTest {
protected:
    AllDestinationsTest()
        : drives({{L"C:\\", L"Système", {To, To}},
                  {L"E:\\", L"Sauvegardes", {To, To}},
                  {L"F:\\", L"Nouveau", {2 * To, To}},
                  {L"G:\\", L"Pas de disque", {}}}) {
        // These globals are file statics shared by every test here, so each test starts from a
        // cleared state.
        g_inList = nullptr;
        g_listShown = false;
        g_preselected.clear();
        // With a null window, SetTimer returns a new id that only the destructor kills; a timer
        // left running would keep firing the callback in later tests.
        watch_ = SetTimer(nullptr, 0, 30, WatchDriveList);
    }
    ~AllDestinationsTest() override {
        KillTimer(nullptr, watch_);
        // The script may point at a test's locals, so it must not outlive the test.
        g_inList = nullptr;
    }

    ScopedDrives drives;
    UINT_PTR watch_ = 0;
};

TEST_F(AllDestinationsTest, EveryDriveDestinationMovesToTheChosenDriveAndIsStored) {
    Open(Lines);
    Unlock();
    g_inList = [](HWND dialog, HWND list) { ChooseRow(dialog, list, L"F:\\"); };
    Click(window->Cmd(7));

    ASSERT_TRUE(g_listShown);
    // Only E: is preselected: "E:" and "e:" count as one drive, and the share counts as none.
    EXPECT_EQ(std::vector<std::wstring>{L"E:\\"}, g_preselected);
    const wchar_t* expected[] = {L"F:\\Sauve\\Docs", L"F:\\Sauve\\Photos", L"\\\\serveur\\partage\\Musique"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i], GetPathLabel(window->LblD(i)));
        EXPECT_EQ(expected[i], Config.Destinations[i]);
    }
    std::string ini = IniText();
    EXPECT_NE(std::string::npos, ini.find("Destination0=\"F:\\Sauve\\Docs\"")) << ini;
    EXPECT_NE(std::string::npos, ini.find("Destination1=\"F:\\Sauve\\Photos\"")) << ini;
    EXPECT_NE(std::string::npos, ini.find("Destination2=\"\\\\serveur\\partage\\Musique\"")) << ini;
    EXPECT_TRUE(ui.messages.empty());
}

// The first case uses two drives, so a message shows and no list opens. The second has only a
// share, so nothing shows. In the third the list opens and is closed, and the file stays the same.
TEST_F(AllDestinationsTest, NothingChangesWhenDrivesDifferNoneIsNamedOrTheListIsLeft) {
    struct Case {
        const char* what;
        std::string destinations;
        bool listShown;
        const wchar_t* message;
    } cases[] = {
        {"E: and G:", "Destination0=\"E:\\Sauve\\Docs\"\r\nDestination1=\"G:\\Photos\"\r\n", false,
         L"Toutes les sauvegardes doivent être sur la même unité disque !"},
        {"network only", "Destination0=\"\\\\serveur\\partage\"\r\n", false, nullptr},
        {"list closed by its frame", "Destination0=\"E:\\Sauve\\Docs\"\r\n", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_listShown = false;
        ui.messages.clear();
        // Adding a `const char*` to `c.destinations` yields a `std::string`, so each case gets its
        // own text.
        Open("[Position]\r\nConfig=Test\r\n[Test]\r\nSource0=\"C:\\Docs\"\r\nSource1=\"C:\\Photos\"\r\n" +
             c.destinations);
        Unlock();
        std::string before = IniText();
        Click(window->Cmd(7));
        EXPECT_EQ(c.listShown, g_listShown);
        EXPECT_EQ(before, IniText());
        if (c.message) {
            ASSERT_EQ(1u, ui.messages.size());
            EXPECT_EQ(c.message, ui.messages[0].text);
            EXPECT_EQ(L"Modification de toutes les destinations", ui.messages[0].title);
            EXPECT_EQ(static_cast<UINT>(MB_ICONINFORMATION), ui.messages[0].Icon());
        } else {
            EXPECT_TRUE(ui.messages.empty());
        }
        // Each case opens its own window, so the one before must be closed first.
        CloseWindow();
    }
}

}  // namespace

// Whatever the tab shows, the stored destinations move and the labels follow; lines whose
// copy would land on the disk of their own source are named in a question first.
TEST_F(AllDestinationsTest, StoredDestinationsMoveInEveryModeAndACopyOntoItsSourceDiskIsAskedFirst) {
    const char* ini =
        "[Position]\r\nConfig=Test\r\n[Test]\r\n"
        "Source0=\"C:\\Docs\"\r\nDestination0=\"E:\\Sauve\\Docs\"\r\n"
        "Source1=\"F:\\\"\r\nDestination1=\"E:\\Sauve\\F\"\r\n";
    // "n°2" is the second line (index 1), the one whose source is F:.
    const wchar_t* question =
        L"La sauvegarde n°2 serait copiée sur le disque de sa propre source (F:).\r\n\r\n"
        L"Modifier quand même toutes les destinations ?";
    struct Case {
        const char* what;
        int tab;
        bool reverse;
        const wchar_t* drive;
        int answer;  // 0: no question expected
        bool moved;
    } cases[] = {
        {"restore tab", 1, false, L"G:\\", 0, true},
        {"reversed comparison, onto the source disk, cancelled", 2, true, L"F:\\", IDCANCEL, false},
        {"backup tab, onto the source disk, confirmed", 0, false, L"F:\\", IDOK, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        ui.messageAnswers.clear();
        // An answer is queued only when a question is expected.
        if (c.answer) ui.messageAnswers.push_back(c.answer);
        g_listShown = false;
        // The script lambda has no capture, but it can still name a static local, so the case's
        // drive reaches it this way.
        static std::wstring drive;
        drive = c.drive;
        g_inList = [](HWND dialog, HWND list) { ChooseRow(dialog, list, drive); };
        Open(ini);
        // Tab 1 is restore. Cmd(4) turns the comparison on tab 2 the other way.
        if (c.tab) ClickTab(c.tab);
        if (c.reverse) Click(window->Cmd(4));
        Unlock();
        std::string before = IniText();
        Click(window->Cmd(7));

        ASSERT_TRUE(g_listShown);
        if (c.answer) {
            ASSERT_EQ(1u, ui.messages.size());
            EXPECT_EQ(question, ui.messages[0].text);
            EXPECT_EQ(static_cast<UINT>(MB_OKCANCEL), ui.messages[0].Buttons());
            EXPECT_EQ(static_cast<UINT>(MB_ICONQUESTION), ui.messages[0].Icon());
        } else {
            EXPECT_TRUE(ui.messages.empty());
        }
        // `std::wstring(c.drive, 2)` keeps "F:" or "G:" from the root. A cancelled move leaves
        // "E:".
        std::wstring letter = c.moved ? std::wstring(c.drive, 2) : L"E:";
        const std::wstring destinations[] = {letter + L"\\Sauve\\Docs", letter + L"\\Sauve\\F"};
        const wchar_t* sources[] = {L"C:\\Docs", L"F:\\"};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(destinations[i], Config.Destinations[i]);
            EXPECT_EQ(sources[i], Config.Sources[i]);
            EXPECT_EQ(destinations[i], Setting(L"Destination" + std::to_wstring(i)));
            EXPECT_EQ(sources[i], Setting(L"Source" + std::to_wstring(i)));
            // The right-hand labels show the sources in a restore or a reversed comparison.
            HWND shown = c.tab == 1 || c.reverse ? window->LblS(i) : window->LblD(i);
            std::wstring expected = destinations[i] + (c.tab == 1 || c.reverse ? (i == 0 ? L"\\Docs" : L"") : L"");
            EXPECT_EQ(expected, GetPathLabel(shown));
        }
        // A moved case rewrites the file, so only a cancelled one can be compared whole.
        if (!c.moved) {
            EXPECT_EQ(before, IniText());
        }
        CloseWindow();
    }
}
