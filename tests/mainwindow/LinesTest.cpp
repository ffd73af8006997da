// The lines of the main window: rows and heights, the display of paths in each mode, the
// selection boxes, and the saving of edited rows.
#include "tests/mainwindow/MainWindowFixture.h"

#include <shlobj.h>

#include "app/PathLabel.h"
#include "app/ToolTips.h"
#include "app/Utils.h"

namespace {

const char* const SixLines =
    "[Position]\r\nConfig=Bureau\r\n"
    "[Bureau]\r\n"
    "Source0=\"C:\\Data\\Docs\"\r\nDestination0=\"E:\\Copies\\\"\r\nSelect0=1\r\n"
    "Source1=\"C:\\\"\r\nDestination1=\"E:\\Copies\\\"\r\nSelect1=0\r\n";

// A drive letter that names no drive of the system.
std::wstring MissingDriveRoot() {
    DWORD drives = GetLogicalDrives();
    for (int letter = 25; letter >= 3; --letter) {
        if (!(drives & (1u << letter))) return std::wstring(1, static_cast<wchar_t>(L'A' + letter)) + L":\\";
    }
    return L"";
}

}  // namespace

TEST_F(MainWindowTest, RowsAndTheWindowGrowWithTheNumberOfLines) {
    Open(SixLines);
    ASSERT_EQ(6, window->RowCount());
    // Cadre(0) is (MaxLineIndex + 1) * 480 + 360 high; the rest of the window follows it.
    EXPECT_EQ(Form::TwipsToPixels(3240), HeightPx(window->Cadre(0)));
    // Cadre(3), the frame shown in comparison mode, gets the same height as the lines.
    EXPECT_EQ(Form::TwipsToPixels(3240), HeightPx(window->Cadre(3)));
    // The tab control is 560 twips taller than the frame of the lines, so it wraps the frame and
    // its own tab strip.
    EXPECT_EQ(Form::TwipsToPixels(3240 + 560), HeightPx(window->Onglet()));
    RECT tabs = TwipsRect(window->Onglet());
    RECT program = TwipsRect(window->Cadre(1));
    RECT bottom = TwipsRect(window->Cadre(2));
    // The program frame starts 120 twips below the tabs; the 15-twip tolerance absorbs the
    // rounding between pixels and twips.
    EXPECT_NEAR(tabs.bottom + 120, program.top, 15);
    EXPECT_NEAR(program.bottom, bottom.top, 15);
    // Row labels count from 1, so row index 5 shows "6.".
    EXPECT_EQ(L"6.", Text(window->Lbl(5)));
    // Measured before the rebuild, so the growth of the whole window can be checked against the
    // growth of the frame.
    int heightBefore = HeightPx(window->Handle());

    // The argument is the highest row index, not a count: 9 gives ten rows, and RepertMax stores
    // the count, 10.
    window->RebuildLines(9);
    ASSERT_EQ(10, window->RowCount());
    EXPECT_EQ(9, MaxLineIndex);
    EXPECT_EQ(L"10", ReadSetting(L"Position", L"RepertMax"));
    EXPECT_EQ(10u, Config.Sources.size());
    EXPECT_EQ(L"", Config.Sources[0]);  // emptied until the configuration is loaded again
    EXPECT_EQ(Form::TwipsToPixels(5160), HeightPx(window->Cadre(0)));
    // Four rows are added at 480 twips each: 4 * 480 = 1920 = 5160 - 3240, so the window grows
    // exactly as much as the frame.
    EXPECT_EQ(Form::TwipsToPixels(1920), HeightPx(window->Handle()) - heightBefore);
    EXPECT_EQ(L"10.", Text(window->Lbl(9)));
    // Row 9 lies 9 rows below row 0, its buttons 120 twips above its labels.
    RECT row0 = TwipsRect(window->LblS(0));
    RECT row9 = TwipsRect(window->LblS(9));
    // Row 9 lies 9 * 480 = 4320 twips below row 0.
    EXPECT_NEAR(9 * 480, row9.top - row0.top, 15);
    EXPECT_NEAR(120, row9.top - TwipsRect(window->CmdS(9)).top, 15);
    // A new row starts with its ok image hidden and its selection box shown.
    EXPECT_FALSE(IsWindowVisible(window->ImgOk(9)));
    EXPECT_TRUE(IsWindowVisible(window->ChkS(9)));

    // The handle of row 7 is kept to prove that shrinking destroys the old controls rather than
    // hiding them.
    HWND oldRow = window->LblS(7);
    window->RebuildLines(2);
    EXPECT_EQ(3, window->RowCount());
    EXPECT_FALSE(IsWindow(oldRow));
    EXPECT_EQ(L"3", ReadSetting(L"Position", L"RepertMax"));
    // Three rows: 3 * 480 + 360 = 1800 twips.
    EXPECT_EQ(Form::TwipsToPixels(3 * 480 + 360), HeightPx(window->Cadre(0)));
}

TEST_F(MainWindowTest, TooManyLinesAreCutToTwelve) {
    Open(SixLines);
    // An index of 40 would mean 41 rows; the count is capped at 12 and the stored RepertMax
    // follows the cap.
    window->RebuildLines(40);
    EXPECT_EQ(12, window->RowCount());
    EXPECT_EQ(L"12", ReadSetting(L"Position", L"RepertMax"));
}

TEST_F(MainWindowTest, PathLabelsKeepTheFullPathInTheirToolTip) {
    Open(SixLines);
    HWND label = window->LblS(0);
    EXPECT_EQ(L"C:\\Data\\Docs", Text(label));
    // A path short enough to show in full gets no tooltip.
    EXPECT_EQ(L"", GetToolTipText(label));

    // Over 80 characters with accents, spaces and an ampersand, too long to fit the label.
    std::wstring longPath = L"C:\\Documents partagés\\" + std::wstring(60, L'x') + L"\\Projets & rapports\\2026";
    SetPathLabel(window->Handle(), label, longPath);
    // The label shows a shortened text with an ellipsis, while the tooltip and the stored path
    // keep the whole string.
    EXPECT_NE(longPath, Text(label));
    EXPECT_NE(std::wstring::npos, Text(label).find(L"..."));
    EXPECT_EQ(longPath, GetToolTipText(label));
    EXPECT_EQ(longPath, GetPathLabel(label));
    // SourcePath returns the stored full path, not the shortened text on screen.
    EXPECT_EQ(longPath, window->SourcePath(0));

    // A drive root shows its volume and keeps the root as the path.
    EXPECT_EQ(VolumeText(L"C:\\", true), Text(window->LblS(1)));
    EXPECT_EQ(L"C:\\", GetPathLabel(window->LblS(1)));

    // A free letter is used so that the label has to report a missing disk.
    std::wstring missing = MissingDriveRoot();
    ASSERT_FALSE(missing.empty());
    SetPathLabel(window->Handle(), label, missing);
    // substr(0, 2) keeps the letter and colon, so "Z:\" shows as "Pas de disque  (Z:)" with two
    // spaces before the bracket.
    EXPECT_EQ(L"Pas de disque  (" + missing.substr(0, 2) + L")", Text(label));
    EXPECT_EQ(missing, GetPathLabel(label));

    // An empty path clears both the shown text and the stored path.
    SetPathLabel(window->Handle(), label, L"");
    EXPECT_EQ(L"", Text(label));
    EXPECT_EQ(L"", GetPathLabel(label));
}

TEST_F(MainWindowTest, RestoreAndReversedComparisonShowEveryLineReversed) {
    Open(SixLines);
    // Tab 1 is restore mode; each line is shown from the copy back to the original.
    ClickTab(1);
    ASSERT_EQ(1, RunMode);
    EXPECT_EQ(L"E:\\Copies\\Docs", window->SourcePath(0));
    EXPECT_EQ(L"C:\\Data\\", window->DestinationPath(0));
    // A drive root: the copy lies in the destination itself, and goes back to the drive.
    EXPECT_EQ(L"E:\\Copies\\", window->SourcePath(1));
    EXPECT_EQ(L"C:\\", window->DestinationPath(1));
    EXPECT_EQ(VolumeText(L"C:\\", true), Text(window->LblD(1)));
    // An empty line stays empty when reversed.
    EXPECT_EQ(L"", window->SourcePath(2));

    // Tab 2 is comparison: the lines frame is hidden, Cadre(3) is shown, and by default the lines
    // read source to destination.
    ClickTab(2);
    EXPECT_EQ(2, RunMode);
    EXPECT_FALSE(IsWindowVisible(window->Cadre(0)));
    EXPECT_TRUE(IsWindowVisible(window->Cadre(3)));
    EXPECT_EQ(L"C:\\Data\\Docs", window->SourcePath(0));
    EXPECT_EQ(L"Comparaison Source -> Destination", Text(window->Cmd(4)));

    // The result list and the count label are filled so the test can check that switching
    // direction clears them.
    SendMessageW(window->TxtCp(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"C:\\Data\\Docs\\a.txt"));
    SetWindowTextW(window->LblComp(), L"1 fichier");
    // Cmd(4) flips CompareReverse; the lines then read reversed as in restore, and the old results
    // are thrown away.
    Click(window->Cmd(4));
    EXPECT_TRUE(CompareReverse);
    EXPECT_EQ(L"Comparaison Destination -> Source", Text(window->Cmd(4)));
    EXPECT_EQ(L"E:\\Copies\\Docs", window->SourcePath(0));
    EXPECT_EQ(0, SendMessageW(window->TxtCp(), LB_GETCOUNT, 0, 0));
    EXPECT_EQ(L"Aucune comparaison effectuée.", Text(window->LblComp()));

    // A second click restores the forward direction and the plain paths.
    Click(window->Cmd(4));
    EXPECT_FALSE(CompareReverse);
    EXPECT_EQ(L"C:\\Data\\Docs", window->SourcePath(0));
}

TEST_F(MainWindowTest, DisplayUnticksAndStoresLinesWithAMissingSide) {
    Open(std::string(SixLines) + "Source3=\"C:\\Seul\"\r\nSelect3=1\r\n");
    // The display unticks and disables the box of a half-filled line and writes Select3=0 back at
    // once.
    EXPECT_FALSE(Checked(window->ChkS(3)));
    EXPECT_FALSE(IsWindowEnabled(window->ChkS(3)));
    EXPECT_EQ(L"0", Setting(L"Select3"));
    EXPECT_EQ(0, Config.Selected[3]);

    EXPECT_TRUE(Checked(window->ChkS(0)));
    EXPECT_TRUE(IsWindowEnabled(window->ChkS(0)));
    // The arrow image follows the selection: FlecheImg(1) for the ticked row 0, FlecheImg(0) for
    // the unticked row 1.
    EXPECT_EQ(BstF1::FlecheImg(1), StaticPicture(window->Img(0)));
    EXPECT_EQ(BstF1::FlecheImg(0), StaticPicture(window->Img(1)));
    // The display itself writes nothing else.
    EXPECT_FALSE(HasKey(L"Confirmation"));
    EXPECT_FALSE(HasKey(L"SelectP"));
}

TEST_F(MainWindowTest, TickingALineNeedsTheUnlockedViewAndIsStoredAtOnce) {
    Open(SixLines);
    Click(window->ChkS(1));  // locked: the frame of the lines is disabled
    EXPECT_FALSE(Checked(window->ChkS(1)));
    EXPECT_EQ(L"0", Setting(L"Select1"));

    // Unlock from the fixture enables the frame of the lines.
    Unlock();
    Click(window->ChkS(1));
    EXPECT_TRUE(Checked(window->ChkS(1)));
    EXPECT_EQ(L"1", Setting(L"Select1"));
    // The box, the stored key and Config.Selected change together on the click.
    EXPECT_EQ(1, Config.Selected[1]);
    EXPECT_EQ(BstF1::FlecheImg(1), StaticPicture(window->Img(1)));
    Click(window->ChkS(1));
    EXPECT_EQ(L"0", Setting(L"Select1"));
    EXPECT_EQ(BstF1::FlecheImg(0), StaticPicture(window->Img(1)));

    // An empty line cannot be ticked.
    Click(window->ChkS(4));
    // Row 4 has neither side, so the click is ignored and no Select4 key is written, not even 0.
    EXPECT_FALSE(Checked(window->ChkS(4)));
    EXPECT_FALSE(HasKey(L"Select4"));
}

TEST_F(MainWindowTest, ClearingASourceUnticksTheLineAndDeletesTheKey) {
    Open(SixLines);
    // The label is emptied first because SaveSource reads the path back from it.
    SetPathLabel(window->Handle(), window->LblS(0), L"");
    window->SaveSource(0);
    // An empty source deletes its key rather than storing an empty value, forces Select0 to 0 and
    // leaves the destination untouched.
    EXPECT_FALSE(HasKey(L"Source0"));
    EXPECT_EQ(L"", Config.Sources[0]);
    EXPECT_EQ(L"0", Setting(L"Select0"));
    EXPECT_FALSE(Checked(window->ChkS(0)));
    EXPECT_FALSE(IsWindowEnabled(window->ChkS(0)));
    EXPECT_EQ(L"E:\\Copies\\", Setting(L"Destination0"));
}

TEST_F(MainWindowTest, BrowseButtonsAskForFoldersAndStoreTheChoiceQuoted) {
    Open(SixLines);
    Unlock();
    // browseAnswers is a queue of replies for the fake folder dialog, used in order; with none
    // left the browse behaves as cancelled.
    ui.browseAnswers.push_back(L"D:\\Photos 2026");
    // A left click on the source button browses folders only.
    Click(window->CmdS(2));
    ASSERT_EQ(1u, ui.browseTitles.size());
    EXPECT_EQ(L"Sélectionnez le répertoire source:", ui.browseTitles[0]);
    EXPECT_EQ(0u, ui.browseFlags[0] & BIF_BROWSEINCLUDEFILES);
    EXPECT_EQ(L"D:\\Photos 2026", window->SourcePath(2));
    EXPECT_EQ(L"D:\\Photos 2026", Config.Sources[2]);
    // The file holds the choice in quotes.
    EXPECT_NE(std::string::npos, IniText().find("Source2=\"D:\\Photos 2026\"\r\n"));

    // The right button also offers files, and opens on the current path.
    ui.browseAnswers.push_back(L"D:\\Photos 2026\\liste.txt");
    // A right click (down then up) opens the same dialog but with files allowed, starting on the
    // current path.
    SendMessageW(window->CmdS(2), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 3));
    SendMessageW(window->CmdS(2), WM_RBUTTONUP, 0, MAKELPARAM(3, 3));
    ASSERT_EQ(2u, ui.browseTitles.size());
    EXPECT_EQ(L"Sélectionnez le répertoire (ou le fichier) source:", ui.browseTitles[1]);
    EXPECT_NE(0u, ui.browseFlags[1] & BIF_BROWSEINCLUDEFILES);
    EXPECT_EQ(L"D:\\Photos 2026", ui.browseStartPaths[1]);
    EXPECT_EQ(L"D:\\Photos 2026\\liste.txt", Setting(L"Source2"));

    ui.browseAnswers.push_back(L"F:\\Sauve");
    Click(window->CmdD(2));
    EXPECT_EQ(L"Sélectionnez le répertoire destination:", ui.browseTitles[2]);
    EXPECT_EQ(0u, ui.browseFlags[2] & BIF_BROWSEINCLUDEFILES);
    EXPECT_EQ(L"F:\\Sauve", Setting(L"Destination2"));
    EXPECT_TRUE(IsWindowEnabled(window->ChkS(2)));

    // A cancelled browse changes nothing.
    Click(window->CmdD(2));
    EXPECT_EQ(L"F:\\Sauve", Setting(L"Destination2"));
    EXPECT_EQ(L"F:\\Sauve", window->DestinationPath(2));
}

TEST_F(MainWindowTest, RestoreModeSavesTheInverseOfTheDisplay) {
    Open(SixLines);
    ClickTab(1);
    Unlock();
    // The row shows E:\Copies\Docs -> C:\Data\; a new place to restore to.
    ui.browseAnswers.push_back(L"D:\\Retour\\");
    Click(window->CmdD(0));
    EXPECT_EQ(L"D:\\Retour\\Docs", Setting(L"Source0"));
    EXPECT_EQ(L"E:\\Copies\\", Setting(L"Destination0"));
    EXPECT_NE(std::string::npos, IniText().find("Source0=\"D:\\Retour\\Docs\"\r\n"));

    // Another place for the copy: the source keeps its name under the shown destination.
    ui.browseAnswers.push_back(L"F:\\Archives\\Docs");
    // CmdS edits where the copy lies: the chosen F:\Archives\Docs is stored as its parent
    // F:\Archives\, since Docs is the source's own name.
    Click(window->CmdS(0));
    EXPECT_EQ(L"D:\\Retour\\Docs", Setting(L"Source0"));
    EXPECT_EQ(L"F:\\Archives\\", Setting(L"Destination0"));
    EXPECT_EQ(L"F:\\Archives\\", Config.Destinations[0]);

    // The line C:\ -> E:\Copies\ shows E:\Copies\ -> C:\: restoring to D:\ keeps the
    // copy's place instead of reading E:\Copies\ as a folder "Copies" of E:\.
    ui.browseAnswers.push_back(L"D:\\");
    Click(window->CmdD(1));
    // The source stays a bare drive root.
    EXPECT_EQ(L"D:\\", Setting(L"Source1"));
    EXPECT_EQ(L"E:\\Copies\\", Setting(L"Destination1"));
    // Moving the copy of a whole drive keeps it a drive line.
    ui.browseAnswers.push_back(L"F:\\Copies\\");
    // For a drive line the chosen folder becomes the destination as it stands.
    Click(window->CmdS(1));
    EXPECT_EQ(L"D:\\", Setting(L"Source1"));
    EXPECT_EQ(L"F:\\Copies\\", Setting(L"Destination1"));

    // Back in backup mode the stored values are shown directly.
    ClickTab(0);
    EXPECT_EQ(L"D:\\Retour\\Docs", window->SourcePath(0));
    EXPECT_EQ(L"F:\\Archives\\", window->DestinationPath(0));
}

TEST_F(MainWindowTest, ResetLineAsksWithTheLineNumberThenEmptiesTheLine) {
    Open(std::string(SixLines) +
         "Source3=\"C:\\Trois\"\r\nDestination3=\"E:\\\"\r\nSelect3=1\r\n"
         "RepExclu3_Mode=2\r\nRepExclu3_Rep1=Temp\r\nRepExclu3_Rep2=Cache\r\n");
    ASSERT_TRUE(Checked(window->ChkS(3)));
    // The first confirmation is answered Cancel, so nothing may change.
    ui.messageAnswers.push_back(IDCANCEL);
    window->ResetLine(3);
    ASSERT_EQ(1u, ui.messages.size());
    // The question numbers lines from 1, so index 3 asks about 4.
    EXPECT_EQ(L"Remise à zéro de la sauvegarde 4 ?", ui.messages[0].text);
    EXPECT_EQ(L"Bastide Version 1.00", ui.messages[0].title);
    EXPECT_EQ(static_cast<UINT>(MB_OKCANCEL), ui.messages[0].Buttons());
    EXPECT_EQ(static_cast<UINT>(MB_ICONQUESTION), ui.messages[0].Icon());
    EXPECT_EQ(L"C:\\Trois", Setting(L"Source3"));

    // With no answer queued the confirmation goes through.
    window->ResetLine(3);
    EXPECT_FALSE(HasKey(L"Source3"));
    EXPECT_FALSE(HasKey(L"Destination3"));
    EXPECT_EQ(L"0", Setting(L"Select3"));
    // The exclusion mode is written as 0 while the folder keys are deleted.
    EXPECT_EQ(L"0", Setting(L"RepExclu3_Mode"));
    EXPECT_FALSE(HasKey(L"RepExclu3_Rep1"));
    EXPECT_FALSE(HasKey(L"RepExclu3_Rep2"));
    EXPECT_EQ(L"", Text(window->LblS(3)));
    EXPECT_FALSE(IsWindowEnabled(window->ChkS(3)));
    // The other lines stay where they are.
    EXPECT_EQ(L"C:\\Data\\Docs", Setting(L"Source0"));

    window->ResetLine(0);
    // The second reset asked messages[1], so this question is messages[2], numbered 1 for index 0.
    EXPECT_EQ(L"Remise à zéro de la sauvegarde 1 ?", ui.messages[2].text);
}

TEST_F(MainWindowTest, ConfigurationNameShowsItsDescription) {
    Open(std::string(SixLines) + "Description=\"Poste du bureau\"\r\n");
    // The name is followed by its description in brackets.
    EXPECT_EQ(L"Bureau (Poste du bureau)", Text(window->ConfigLbl(1)));
    EXPECT_EQ(L"Configuration :", Text(window->ConfigLbl(0)));
    // With the description cleared, ShowConfigName shows the name alone.
    Config.Description.clear();
    window->ShowConfigName();
    EXPECT_EQ(L"Bureau", Text(window->ConfigLbl(1)));
}

TEST_F(MainWindowTest, LastResultPanelShowsTheRunsOfTheModeShown) {
    // The clean backup is later than the failed one, and the comparison with copies is later than
    // the clean comparison.
    Open(std::string(SixLines) +
         "LastSave=07/12/2026 21:00:05\r\nLastDureeSave=00:01:12\r\n"
         "LastSaveErr=07/12/2026 20:00:05\r\nLastSaveNbErr=3\r\n"
         "LastComp=06/12/2026 10:00:00\r\nLastCompErr=07/12/2026 10:30:00\r\nLastCompNbErr=12\r\n");
    std::wstring clean = Text(window->LastSaveLbl(0));
    EXPECT_EQ(0u, clean.find(L"Dernière sauvegarde sans erreur le "));
    EXPECT_NE(std::wstring::npos, clean.find(L"2026 à 21:00"));
    EXPECT_TRUE(IsWindowVisible(window->OkImg()));
    // A clean run after the failed one hides the failure.
    EXPECT_EQ(L"", Text(window->LastSaveLbl(1)));
    EXPECT_EQ(L"", Text(window->LastSaveLbl(2)));
    // Cmd(9) is the button that lists the copies; it is hidden when nothing needs showing.
    EXPECT_FALSE(IsWindowVisible(window->Cmd(9)));
    EXPECT_FALSE(IsWindowVisible(window->ErrImg()));

    ClickTab(2);
    // In comparison mode LastCompNbErr counts copies, not errors.
    EXPECT_EQ(L"12 copie(s)", Text(window->LastSaveLbl(2)));
    EXPECT_EQ(0u, Text(window->LastSaveLbl(1)).find(L"Dernière comparaison avec copie le "));
    EXPECT_TRUE(IsWindowVisible(window->Cmd(9)));
    EXPECT_EQ(L"Voir les copies", Text(window->Cmd(9)));

    // Restore has no stored run, so all three labels are empty and no image or button shows.
    ClickTab(1);  // never run
    EXPECT_EQ(L"", Text(window->LastSaveLbl(0)));
    EXPECT_EQ(L"", Text(window->LastSaveLbl(1)));
    EXPECT_EQ(L"", Text(window->LastSaveLbl(2)));
    EXPECT_FALSE(IsWindowVisible(window->OkImg()));
    EXPECT_FALSE(IsWindowVisible(window->Cmd(9)));
}
