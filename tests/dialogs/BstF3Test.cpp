// The configurations and options dialog on a real window: the lists it offers, adding and
// deleting configurations, and what "Ok" stores and hands back.
#include "dialogs/BstF3.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Settings.h"
#include "app/Utils.h"
#include "engine/ErrorLog.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UserSteps.h"

namespace {

// Expected title of every message box this dialog raises in these tests; the refusals, the delete
// question and the failure all compare against it.
const wchar_t* const Caption = L"Liste des configurations de sauvegarde";

// Each test reloads settings into program-wide globals, so the fixture copies them at construction
// and puts them back in its destructor; otherwise a test's loaded configuration, options, line
// count or sounds would leak into the next test.
class BstF3Test : public testing::Test {
protected:
    BstF3Test()
        : savedIni_(IniPath), savedName_(CurrentConfigName), savedOptions_(Options), savedMax_(MaxLineIndex),
          savedSounds_{SoundNames[0], SoundNames[1]} {}
    ~BstF3Test() override {
        IniPath = savedIni_;
        CurrentConfigName = savedName_;
        Options = savedOptions_;
        MaxLineIndex = savedMax_;
        // Called after MaxLineIndex is restored, so it runs on the saved value rather than on the
        // value a test left behind.
        SizeLineArrays();
        SoundNames[0] = savedSounds_[0];
        SoundNames[1] = savedSounds_[1];
    }

    // Writes Bastide.ini, loads it as the program does and opens the dialog (hidden).
    void Open(const std::string& ini) {
        WriteBytes(dir / L"Bastide.ini", ini);
        // Name and options are reset so the load below starts from empty values, not from whatever
        // an earlier call of Open or a previous test stored.
        CurrentConfigName.clear();
        Options = GeneralOptions{};
        LoadGeneralSettings(dir.Path(), L"");
        // An ASSERT inside a helper only returns from the helper; the calling test keeps running
        // even if the dialog failed to load.
        ASSERT_TRUE(dialog.Load(nullptr, dir.Path()));
    }
    // The entries of the list box (LB_ messages) or combo box (CB_ messages).
    static std::vector<std::wstring> Entries(HWND control, UINT countMessage, UINT textMessage) {
        std::vector<std::wstring> entries;
        // The count is read once before the loop; each entry is then fetched by index with the
        // matching get-text message.
        for (int i = 0, n = static_cast<int>(SendMessageW(control, countMessage, 0, 0)); i < n; ++i) {
            wchar_t text[256] = {};
            SendMessageW(control, textMessage, i, reinterpret_cast<LPARAM>(text));
            entries.push_back(text);
        }
        return entries;
    }
    // List box and combo box answer different message pairs, so the same reader serves both by
    // taking the count and text messages as parameters.
    std::vector<std::wstring> Items() const { return Entries(dialog.Liste(), LB_GETCOUNT, LB_GETTEXT); }
    static std::vector<std::wstring> ComboItems(HWND combo) { return Entries(combo, CB_GETCOUNT, CB_GETLBTEXT); }
    void SelectItem(int i) { SendMessageW(dialog.Liste(), LB_SETCURSEL, i, 0); }
    static void SetBox(HWND box, bool on) { SendMessageW(box, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
    static bool Checked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }
    std::string IniText() const { return ReadBytes(dir / L"Bastide.ini"); }
    // Log path of a configuration for one mode inside the test folder; the tests use modes 0 to 2.
    std::wstring Log(const std::wstring& config, int mode) const { return ErrorLogPathIn(dir.Path(), config, mode); }

    // Members are destroyed in reverse order, so dialog goes first, then ui, then the temporary
    // folder it read from.
    TempDir dir;
    ScopedUi ui;
    BstF3 dialog;

private:
    std::wstring savedIni_, savedName_;
    GeneralOptions savedOptions_;
    short savedMax_;
    std::wstring savedSounds_[2];
};

TEST_F(BstF3Test, LineCountGoesFromTheLastLineInUseToTwelveAndIsHandedBack) {
    // The highest line in use is Destination3, index 3, so the combo offers 4 to 12. Selecting
    // entry 0 ("4") later hands back 4 - 1 = 3.
    Open("[Position]\r\nConfig=Test\r\n[Test]\r\nSource0=\"C:\\Data\"\r\nDestination3=\"E:\\Copies\"\r\n"
         "[Autre]\r\nModifie=1\r\n");
    // No line count is stored in the file, yet the combo shows 6 before the test changes it.
    EXPECT_EQ((std::vector<std::wstring>{L"4", L"5", L"6", L"7", L"8", L"9", L"10", L"11", L"12"}),
              ComboItems(dialog.RepMaxCb()));
    EXPECT_EQ(L"6", Form::GetText(dialog.RepMaxCb()));
    SendMessageW(dialog.RepMaxCb(), CB_SETCURSEL, 0, 0);
    // A double click on a configuration is an "Ok" that chooses it.
    SelectItem(1);
    // A double click sent with the list's own control id ends the dialog, so Handle becomes null
    // and Choice carries both the name and the pending line index.
    SendMessageW(dialog.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(dialog.Liste()), LBN_DBLCLK),
                 reinterpret_cast<LPARAM>(dialog.Liste()));
    EXPECT_EQ(nullptr, dialog.Handle());
    EXPECT_EQ(3, dialog.Choice().PendingMaxLineIndex);
    EXPECT_EQ(L"Autre", dialog.Choice().ChosenConfigName);
}

TEST_F(BstF3Test, NameThatBeginsAnExistingItemIsRefused) {
    // "Doc" is the start of "Documents", with or without the description shown after it, and of
    // "DOCUMENTS" without regard to case. Each case must be refused with one information box and
    // the list left at two items.
    struct Case { const char* ini; const wchar_t* item; const wchar_t* name; } cases[] = {
        {"[Documents]\r\nSource0=\"C:\\Docs\"\r\n", L"Documents", L"Documents"},
        {"[Documents]\r\nDescription=\"Mes papiers\"\r\n", L"Documents (Mes papiers)", L"Documents"},
        // The file matches sections without regard to case.
        {"[DOCUMENTS]\r\nSource0=\"C:\\Docs\"\r\n", L"DOCUMENTS", L"DOCUMENTS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        // A fresh form and an empty message record for each case, so counts from one case don't
        // carry over.
        ui.messages.clear();
        BstF3 form;
        WriteBytes(dir / L"Bastide.ini", std::string("[Position]\r\nConfig=Test\r\n[Test]\r\nModifie=1\r\n") + c.ini);
        LoadGeneralSettings(dir.Path(), L"");
        ASSERT_TRUE(form.Load(nullptr, dir.Path()));
        std::string before = ReadBytes(dir / L"Bastide.ini");
        form.askNewName = [](HWND) { return std::wstring(L"Doc"); };
        // Command button 2 asks for a name through askNewName, which the test replaces so no real
        // window is shown.
        form.OnCmdClick(2);
        ASSERT_EQ(1u, ui.messages.size());
        EXPECT_EQ(L"Cette configuration existe déjà !", ui.messages[0].text);
        EXPECT_EQ(Caption, ui.messages[0].title);
        EXPECT_EQ(static_cast<UINT>(MB_ICONINFORMATION), ui.messages[0].Icon());
        EXPECT_EQ(2, SendMessageW(form.Liste(), LB_GETCOUNT, 0, 0));

        // A new name is listed and selected, and nothing is written for it.
        form.askNewName = [](HWND) { return std::wstring(L"Maison"); };
        form.OnCmdClick(2);
        EXPECT_EQ(3, SendMessageW(form.Liste(), LB_GETCOUNT, 0, 0));
        // The added name becomes the selection and the third item, while the file bytes stay as
        // they were.
        EXPECT_EQ(L"Maison", form.SelectedConfigName());
        SendMessageW(form.Liste(), LB_SETCURSEL, 1, 0);
        // The item text can carry the description in parentheses, but SelectedConfigName gives the
        // bare section name.
        EXPECT_EQ(c.name, form.SelectedConfigName());
        wchar_t text[64] = {};
        SendMessageW(form.Liste(), LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(std::wstring(c.item), text);
        EXPECT_EQ(before, ReadBytes(dir / L"Bastide.ini"));
        form.Close();
    }
}

// Nothing is stored on the first start: the configuration in use is listed all the same
// and chosen by "&Ok". The buttons answer their letters.
TEST_F(BstF3Test, FirstStartListsTheConfigurationInUseAndTheButtonsAnswerTheirLetters) {
    // With an empty file the list still holds the configuration in use, General, and it starts
    // selected.
    Open("");
    EXPECT_EQ(std::vector<std::wstring>{L"General"}, Items());
    EXPECT_EQ(L"General", dialog.SelectedConfigName());
    int asked = 0;
    dialog.askNewName = [&asked](HWND) {
        ++asked;
        return std::wstring(L"Bureau");
    };
    // Builds a step that posts WM_SYSCHAR to the focused control, or to the dialog when nothing
    // has focus; bit 29 of lParam is the context code that marks the Alt key as held down.
    auto press = [this](wchar_t letter) {
        return [this, letter] {
            HWND target = GetFocus() ? GetFocus() : dialog.Handle();
            PostMessageW(target, WM_SYSCHAR, letter, 1 << 29);
        };
    };
    UserSteps steps;
    // The steps are assigned before Ask so they act on the dialog while it is shown: Alt+T, then
    // Alt+E, then Ok.
    steps = {press(L't'), press(L'e'), [this] { PostMessageW(dialog.Handle(), WM_COMMAND, IDOK, 0); }};
    auto choice = dialog.Ask(nullptr);
    // One name question and one delete question are expected, and the final Ok still hands back
    // General rather than the Bureau that Alt+T offered.
    EXPECT_EQ(1, asked);
    ASSERT_EQ(1u, ui.messages.size());
    EXPECT_EQ(L"Voulez-vous effacer cette configuration ?", ui.messages[0].text);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(L"General", choice->ChosenConfigName);
}

TEST_F(BstF3Test, DeletingRemovesTheSectionAndItsLogsOnlyAndNeverTheCurrentOne) {
    // Test is the configuration in use; Autre and Documents follow, and the expected file after
    // the delete is head followed directly by tail.
    const std::string head = "[Position]\r\nConfig=Test\r\nRecentSeul=-1\r\n[Test]\r\nSource0=\"C:\\Data\"\r\n";
    const std::string tail = "[Documents]\r\nDescription=\"Mes papiers\"\r\n";
    Open(head + "[Autre]\r\nSource0=\"D:\\Photos\"\r\nLastSaveNbErr=2\r\n" + tail);
    // Logs for all three modes are written for both the section to delete and the current one, so
    // the test can tell which logs go and which stay.
    for (int mode = 0; mode < 3; ++mode) {
        ASSERT_TRUE(WriteErrorLog(Log(L"Autre", mode), L"journal\r\n"));
        ASSERT_TRUE(WriteErrorLog(Log(L"Test", mode), L"journal\r\n"));
    }
    // Refused: the configuration in use, and a cancelled question.
    SelectItem(0);
    ui.messageAnswers = {IDOK};
    // Item 0 is Test. Even answered with IDOK, it is only refused after the question, which is why
    // the first recorded message is the question and the second is the refusal.
    dialog.OnCmdClick(3);
    SelectItem(1);
    ui.messageAnswers = {IDCANCEL};
    // Item 1 is Autre. The cancel answer stops the delete, and Autre stays selected for the final
    // delete below.
    dialog.OnCmdClick(3);
    ASSERT_EQ(3u, ui.messages.size());
    EXPECT_EQ(L"Voulez-vous effacer cette configuration ?", ui.messages[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION), ui.messages[0].flags);
    EXPECT_EQ(Caption, ui.messages[0].title);
    EXPECT_EQ(L"Impossible d'effacer la configuration en cours !", ui.messages[1].text);
    EXPECT_EQ(Caption, ui.messages[1].title);
    EXPECT_EQ(3u, Items().size());

    ui.messageAnswers = {IDOK};
    dialog.OnCmdClick(3);
    // The whole Autre section, counters included, is gone; every other byte is kept in place.
    EXPECT_EQ(head + tail, IniText());
    for (int mode = 0; mode < 3; ++mode) {
        EXPECT_FALSE(PathExists(Log(L"Autre", mode)));
        EXPECT_TRUE(PathExists(Log(L"Test", mode)));
    }
    // After the delete the selection moves to Test.
    EXPECT_EQ((std::vector<std::wstring>{L"Test", L"Documents (Mes papiers)"}), Items());
    EXPECT_EQ(L"Test", dialog.SelectedConfigName());
}

// Section names match without regard to case: "MAISON" in the file is the configuration in
// use when the program was started on "Maison", and so is a second spelling of it.
TEST_F(BstF3Test, ConfigurationInUseSpelledInAnotherCaseIsNotDeleted) {
    // MAISON and maison both match the Maison the program started on, so items 0 and 2 must each
    // be refused.
    Open("[Position]\r\nConfig=Maison\r\n[MAISON]\r\nSource0=\"C:\\Data\"\r\n[Autre]\r\nModifie=1\r\n"
         "[maison]\r\nModifie=1\r\n");
    ASSERT_EQ(L"Maison", CurrentConfigName);
    std::string before = IniText();
    for (int item : {0, 2}) {
        SCOPED_TRACE(item);
        ui.messages.clear();
        SelectItem(item);
        ui.messageAnswers = {IDOK};
        // Each attempt gets the question and then the refusal, leaving the file and the three
        // items untouched.
        dialog.OnCmdClick(3);
        ASSERT_EQ(2u, ui.messages.size());
        EXPECT_EQ(L"Impossible d'effacer la configuration en cours !", ui.messages[1].text);
        EXPECT_EQ(before, IniText());
        EXPECT_EQ(3u, Items().size());
    }
}

// Two names that differ only by a character a file name cannot hold share their logs.
TEST_F(BstF3Test, DeletingKeepsTheLogsAnotherConfigurationShares) {
    // Both names map to the same log file name, so the log written under Docs:bureau is the one
    // Log finds for Docs?bureau.
    Open("[Position]\r\nConfig=Test\r\n[Test]\r\nModifie=1\r\n[Docs:bureau]\r\nModifie=1\r\n"
         "[Docs?bureau]\r\nModifie=1\r\n");
    ASSERT_TRUE(WriteErrorLog(Log(L"Docs:bureau", 0), L"journal\r\n"));
    SelectItem(1);
    ui.messageAnswers = {IDOK};
    dialog.OnCmdClick(3);
    EXPECT_EQ((std::vector<std::wstring>{L"Test", L"Docs?bureau"}), Items());
    // Deleting Docs:bureau must keep that log, because Docs?bureau still lists it.
    EXPECT_TRUE(PathExists(Log(L"Docs?bureau", 0)));
}

// A section that cannot be removed keeps its logs and its item: nothing is half deleted.
TEST_F(BstF3Test, DeletionThatCannotBeWrittenKeepsEverything) {
    Open("[Position]\r\nConfig=Test\r\n[Test]\r\nModifie=1\r\n[Autre]\r\nModifie=1\r\n");
    ASSERT_TRUE(WriteErrorLog(Log(L"Autre", 0), L"journal\r\n"));
    std::string before = IniText();
    // A share mode of 0 holds the file exclusively, so the dialog cannot rewrite it while the
    // handle is open.
    HANDLE held = CreateFileW((dir / L"Bastide.ini").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    SelectItem(1);
    ui.messageAnswers = {IDOK};
    dialog.OnCmdClick(3);
    // The handle is released before any ASSERT can leave the test early, so a failure doesn't keep
    // the file locked for the folder's cleanup.
    CloseHandle(held);
    ASSERT_EQ(2u, ui.messages.size());
    // The second message is the failure, shown with an exclamation icon; the section, its log and
    // the selection all stay.
    EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), ui.messages[1].Icon());
    EXPECT_EQ(before, IniText());
    EXPECT_TRUE(PathExists(Log(L"Autre", 0)));
    EXPECT_EQ(L"Autre", dialog.SelectedConfigName());
}

TEST_F(BstF3Test, WithoutASoundDeviceTheSoundControlsAreDisabled) {
    for (unsigned devices : {0u, 1u}) {
        SCOPED_TRACE(devices);
        // ui.waveDevices sets the number of wave devices the dialog finds; 0 and 1 check both
        // sides of the rule.
        ui.waveDevices = devices;
        WriteBytes(dir / L"Bastide.ini", "[Test]\r\nModifie=1\r\n");
        LoadGeneralSettings(dir.Path(), L"");
        BstF3 form;
        ASSERT_TRUE(form.Load(nullptr, dir.Path()));
        for (HWND control : {form.Opt(3), form.FichSonCb(0), form.FichSonCb(1), form.Lbl(1), form.Lbl(2), form.Cmd(4),
                             form.Cmd(5)}) {
            // Each listed control is enabled only when at least one device exists, while Opt(2) is
            // enabled in both cases.
            EXPECT_EQ(devices > 0, IsWindowEnabled(control) != FALSE);
        }
        EXPECT_TRUE(IsWindowEnabled(form.Opt(2)));
        form.Close();
    }
}

TEST_F(BstF3Test, OkStoresChangedOptionsOnlyAndTheSounds) {
    // Sound choices are read from .wav files in the folder; the combos show them without the
    // extension.
    for (const wchar_t* name : {L"Ok.wav", L"OkBis.wav", L"Erreur.wav", L"Erreur2.wav", L"Autre.wav"}) {
        WriteBytes(dir / name, "RIFF");
    }
    // RecentSeul holds a quoted " -1" with a leading space and still ticks Opt(0). okbis matches
    // OkBis without regard to case, and Absent matches nothing.
    Open("[Position]\r\nRecentSeul=\" -1\"\r\nArbreMode=-1\r\nSignalOk=okbis\r\nSignalErreur=Absent\r\n"
         "[General]\r\nModifie=1\r\n");
    EXPECT_TRUE(Checked(dialog.Opt(0)));
    EXPECT_TRUE(Checked(dialog.Opt(2)));
    EXPECT_FALSE(Checked(dialog.Opt(8)));
    EXPECT_EQ((std::vector<std::wstring>{L"Ok", L"OkBis"}), ComboItems(dialog.FichSonCb(0)));
    EXPECT_EQ(L"OkBis", Form::GetText(dialog.FichSonCb(0)));
    EXPECT_EQ(L"Erreur", Form::GetText(dialog.FichSonCb(1)));  // no match: the first

    SetBox(dialog.Opt(2), false);
    SetBox(dialog.Opt(8), true);
    // Ok rewrites only ArbreMode and adds SynchroCopie at the end of Position, while RecentSeul
    // keeps its exact quoted text. The sounds are stored in the spelling the combos show.
    dialog.OnCmdClick(0);
    EXPECT_EQ(0, Options.ArbreMode);
    EXPECT_EQ(-1, Options.SynchroCopie);
    EXPECT_EQ(-1, Options.RecentSeul);
    EXPECT_EQ("[Position]\r\nRecentSeul=\" -1\"\r\nArbreMode=0\r\nSignalOk=OkBis\r\nSignalErreur=Erreur\r\n"
              "SynchroCopie=-1\r\n[General]\r\nModifie=1\r\n",
              IniText());
    EXPECT_EQ(L"OkBis", SoundNames[0]);
    EXPECT_EQ(L"Erreur", SoundNames[1]);
}

// The guard's percentage is program-wide; the days of versions belong to the configuration
// selected, and a ticked box with no days proposes thirty.
TEST_F(BstF3Test, GuardAndVersionsShowAndStoreForTheChosenConfiguration) {
    // No SeuilEffacement key is stored, yet the box shows 50. Doc has no Versions key, so the box
    // is unticked and its days field is disabled.
    Open("[Position]\r\nConfig=Doc\r\n[Doc]\r\nModifie=1\r\n[Photos]\r\nVersions=12\r\n");
    EXPECT_EQ(L"50", Form::GetText(dialog.SeuilTxt()));
    EXPECT_FALSE(Checked(dialog.VersionsChk()));
    EXPECT_FALSE(IsWindowEnabled(dialog.VersionsTxt()));

    // Sends the LBN_SELCHANGE a click would, with the list's id 100, so the days field reloads for
    // the newly selected item.
    auto choose = [&](int item) {  // as a click on the item
        SelectItem(item);
        SendMessageW(dialog.Handle(), WM_COMMAND, MAKEWPARAM(100, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(dialog.Liste()));
    };
    choose(1);
    EXPECT_TRUE(Checked(dialog.VersionsChk()));
    EXPECT_EQ(L"12", Form::GetText(dialog.VersionsTxt()));

    choose(0);
    SetBox(dialog.VersionsChk(), true);
    // Ticking the box with no days stored fills in 30 and enables the field.
    dialog.OnVersionsChkClick();
    EXPECT_EQ(L"30", Form::GetText(dialog.VersionsTxt()));
    EXPECT_TRUE(IsWindowEnabled(dialog.VersionsTxt()));
    Form::SetText(dialog.SeuilTxt(), L"0");
    // The threshold goes to Position, and the days go to the selected Doc section only; Photos
    // keeps its 12.
    dialog.OnCmdClick(0);
    EXPECT_EQ(0, Options.SeuilEffacement);
    EXPECT_EQ(30, Config.Versions);
    EXPECT_EQ("[Position]\r\nConfig=Doc\r\nSeuilEffacement=0\r\n[Doc]\r\nModifie=1\r\nVersions=30\r\n"
              "[Photos]\r\nVersions=12\r\n",
              IniText());
}

// A sound the dialog could not offer (no such file beside the program) stays chosen; a
// list that shows sounds stores the one shown.
TEST_F(BstF3Test, OkKeepsTheSoundsAnEmptyListCouldNotShow) {
    struct Case {
        const char* what;
        std::vector<const wchar_t*> files;
        const char* stored;
        std::wstring ok, erreur;
    } cases[] = {
        {"no sound file", {}, "SignalOk=Cloche\r\nSignalErreur=Sirene\r\n", L"Cloche", L"Sirene"},
        {"error sounds only", {L"Erreur2.wav"}, "SignalOk=Cloche\r\nSignalErreur=Erreur2\r\n", L"Cloche",
         L"Erreur2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder so the sound files of one case are not offered in the
        // next.
        TempDir folder;
        for (const wchar_t* name : c.files) WriteBytes(folder / name, "RIFF");
        WriteBytes(folder / L"Bastide.ini", "[Position]\r\nSignalOk=Cloche\r\nSignalErreur=Sirene\r\n");
        CurrentConfigName.clear();
        LoadGeneralSettings(folder.Path(), L"");
        BstF3 form;
        ASSERT_TRUE(form.Load(nullptr, folder.Path()));
        form.OnCmdClick(0);
        EXPECT_EQ(std::string("[Position]\r\n") + c.stored, ReadBytes(folder / L"Bastide.ini"));
        EXPECT_EQ(c.ok, SoundNames[0]);
        EXPECT_EQ(c.erreur, SoundNames[1]);
        form.Close();
    }
}

}  // namespace
