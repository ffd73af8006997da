// Runs started from the main window: the questions, the end messages, the recorded result.
#include "tests/mainwindow/MainWindowFixture.h"

#include "app/Utils.h"
#include "engine/Copie.h"
#include "engine/FileOps.h"
#include "engine/RunState.h"
#include "app/ToolTips.h"

namespace {

// Presses "Fermer" of a run window that waits for it, as the user would.
void CALLBACK PressFermer(HWND, UINT, UINT_PTR, DWORD) {
    // Returns at once when no run window is open, so the 40 ms timer set by the fixture can keep
    // firing between runs without effect.
    HWND run = FindWindowW(L"BastideCopie", nullptr);
    if (!run) return;
    HWND button = FindWindowExW(run, nullptr, L"Button", L"Fermer");
    // The click is posted rather than sent, and only to an enabled button, so it is handled by the
    // run window's own message loop once that window is ready to close.
    if (button && IsWindowEnabled(button)) PostMessageW(button, BM_CLICK, 0, 0);
}

class RunStartTest : public MainWindowTest {
protected:
    // The fault table, the current run, the general options and AutoLaunch are shared globals, so
    // each test resets them first. The source tree holds three files of 1, 2 and 3 bytes: a full
    // backup copies 3 files and 6 bytes, and later tests check those totals.
    RunStartTest() {
        FileOps::ClearFaults();
        CurrentRun = RunState{};
        Options = GeneralOptions{};
        AutoLaunch = false;
        MakeDirs(dir / L"src\\sous");
        MakeDirs(dir / L"dst");
        WriteBytes(dir / L"src\\a.txt", "a");
        WriteBytes(dir / L"src\\b.txt", "bb");
        WriteBytes(dir / L"src\\sous\\c.txt", "ccc");
        // A thread timer with no window fires only while this thread pumps messages, for example
        // inside a run window's loop. It closes every run window that waits for "Fermer", so runs
        // started by the tests return.
        fermer = SetTimer(nullptr, 0, 40, PressFermer);
    }
    // Faults are cleared here too, so a fault injected by one test cannot reach the next one.
    ~RunStartTest() override {
        KillTimer(nullptr, fermer);
        FileOps::ClearFaults();
        Options = GeneralOptions{};
        AutoLaunch = false;
    }

    // A configuration "Test" whose line 0 backs src up into dst.
    void OpenWithLine(const std::string& extra = "", const std::string& position = "") {
        // The position text goes into the [Position] section, before [Test]. The extra text goes
        // at the end of [Test], so each test can add keys to either section.
        std::string src = Utf8(dir / L"src"), dst = Utf8(dir / L"dst");
        Open("[Position]\r\nConfig=Test\r\n" + position + "[Test]\r\nSource0=\"" + src + "\"\r\nDestination0=\"" +
             dst + "\"\r\nSelect0=1\r\nModifie=1\r\nConfirmation=1\r\n" + extra);
    }
    // When no message was shown, the test fails but still gets a reference to a static empty
    // message, so callers can read its text safely.
    const ShownMessage& LastMessage() {
        EXPECT_FALSE(ui.messages.empty());
        static ShownMessage none;
        return ui.messages.empty() ? none : ui.messages.back();
    }

    UINT_PTR fermer = 0;
};

// A run is asked once, when it starts, for the lines as the window then shows them: a
// restore reads the copy and writes back where the backup came from.
TEST_F(RunStartTest, TheRequestHoldsTheLinesAsShownWithTheirExclusions) {
    OpenWithLine("RepExclu0_Mode=2\r\nRepExclu0_Rep1=sous\r\nSource1=\"C:\\Autre\"\r\nDestination1=\"" +
                 Utf8(dir / L"dst") + "\"\r\nSelect1=0\r\n");
    // Set before the request is built, to check that the request carries its own copy of the
    // general options.
    Options.SynchroCopie = -1;
    struct Case {
        int tab;
        std::wstring source, destination;
    } cases[] = {{0, dir / L"src", dir / L"dst"}, {1, dir / L"dst\\src", dir.Path() + L"\\"}};
    for (const Case& c : cases) {
        ClickTab(c.tab);
        // Only the backup tab builds a manual request here; the manual flag follows the argument
        // and the mode follows the tab.
        RunRequest request = window->BuildRunRequest(c.tab == 0);
        EXPECT_EQ(c.tab, request.mode);
        EXPECT_EQ(c.tab == 0, request.manual);
        EXPECT_EQ(-1, request.options.SynchroCopie);
        // The request carries six lines even though the configuration defines only two.
        ASSERT_EQ(6u, request.lines.size());
        const RunRequest::Line& line = request.lines[0];
        EXPECT_TRUE(line.selected);
        EXPECT_EQ(c.source, line.source);
        EXPECT_EQ(c.destination, line.destination);
        EXPECT_EQ(dir / L"src", line.savedSource);
        EXPECT_EQ(2, line.exclusions.Mode);
        ASSERT_EQ(1, line.exclusions.Count);
        // The exclusion list counts from 1: with Count 1, the single entry sits at index 1.
        EXPECT_EQ(L"sous", line.exclusions.List[1]);
        EXPECT_FALSE(request.lines[1].selected);
    }
}

TEST_F(RunStartTest, CleanBackupEndsWithItsMessageAndRecordsTheResult) {
    // SelectP with ProgToRun and PrmToRun makes the window launch a program, with its parameters,
    // after the backup.
    OpenWithLine("SelectP=1\r\nProgToRun=C:\\outils\\rapport.bat\r\nPrmToRun=-v\r\n");
    // Starts a run on the current tab, the backup. The fixture's timer presses "Fermer" so the
    // click returns.
    Click(window->Cmd(1));
    EXPECT_EQ("ccc", ReadBytes(dir / L"dst\\src\\sous\\c.txt"));
    const ShownMessage& end = LastMessage();
    EXPECT_EQ(0u, end.text.find(L"Sauvegarde terminée sans erreur.\r\n\r\nDurée : "));
    EXPECT_EQ(L"Bastide Version 1.00", end.title);
    EXPECT_EQ(static_cast<UINT>(MB_ICONINFORMATION), end.Icon());
    // "dd/mm/yyyy hh:nn:ss" takes 10 + 1 + 8 = 19 characters, and the duration "hh:nn:ss" takes 8.
    EXPECT_EQ(19u, Setting(L"LastSave").size());
    EXPECT_EQ(8u, Setting(L"LastDureeSave").size());
    EXPECT_FALSE(HasKey(L"LastSaveErr"));
    EXPECT_EQ(0u, Text(window->LastSaveLbl(0)).find(L"Dernière sauvegarde sans erreur le "));
    // The fixture records launches instead of running them, so the batch file need not exist.
    ASSERT_EQ(1u, ui.launches.size());
    EXPECT_EQ(L"C:\\outils\\rapport.bat", ui.launches[0].file);
    EXPECT_EQ(L"-v", ui.launches[0].parameters);
    // After the run the start button is enabled again.
    EXPECT_TRUE(IsWindowEnabled(window->Cmd(1)));
    EXPECT_FALSE(IsWindowVisible(window->ImgOk(0)));
}

TEST_F(RunStartTest, NothingSelectedSaysSoAndStillLaunchesTheProgram) {
    OpenWithLine("SelectP=1\r\nProgToRun=C:\\outils\\rapport.bat\r\n");
    Unlock();
    Click(window->ChkS(0));  // untick the only line
    Click(window->Cmd(1));
    // An empty selection gives this single warning, with no end message after it.
    ASSERT_EQ(1u, ui.messages.size());
    EXPECT_EQ(L"Rien à sauvegarder !", ui.messages[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), ui.messages[0].Icon());
    // The program runs even though nothing was copied; with no PrmToRun, its parameters are empty.
    EXPECT_EQ(1u, ui.launches.size());
    EXPECT_TRUE(ui.launches[0].parameters.empty());
}

TEST_F(RunStartTest, TreeOnlyQuestionCancelledRestoresTheWindowAcceptedCountsDirectories) {
    // ArbreMode in [Position] makes the run copy only the directory tree. AutoSave turns the daily
    // timer on, so the test can check that the timer is back after the question.
    OpenWithLine("AutoSave=1\r\n", "ArbreMode=-1\r\n");
    // Answers are used in order, one for each message box shown.
    ui.messageAnswers = {IDCANCEL};
    window->StartRun(1);
    ASSERT_EQ(1u, ui.messages.size());
    EXPECT_EQ(L"Seule l'arborescence des répertoires sera copiée sur le disque destination.\nConfirmez-vous la copie ?",
              ui.messages[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION), ui.messages[0].flags);
    // Cancelling the question creates nothing in the destination, and the window is ready again
    // with its timer running.
    EXPECT_FALSE(PathExists(dir / L"dst\\src"));
    EXPECT_TRUE(IsWindowEnabled(window->Cmd(1)));
    EXPECT_TRUE(window->Timer1Enabled());

    ui.messageAnswers = {IDOK};
    window->StartRun(1);
    // The accepted run creates the directories (src and sous) but copies no file.
    EXPECT_TRUE(PathExists(dir / L"dst\\src\\sous"));
    EXPECT_FALSE(PathExists(dir / L"dst\\src\\a.txt"));
    EXPECT_EQ(0u, LastMessage().text.find(L"Copie de l'arborescence terminée !\n\n"));
    EXPECT_NE(std::wstring::npos, LastMessage().text.find(L" répertoire(s) créé(s)."));
}

TEST_F(RunStartTest, InterruptedRunsNameTheCauseForABackupOnly) {
    OpenWithLine();
    // Every write fails with a disk-full error. That error has its own text in the end message,
    // and an interrupted backup records neither LastSave nor LastSaveErr.
    FileOps::InjectFault(FileOps::Op::Write, L"", ERROR_DISK_FULL);
    window->StartRun(1);
    EXPECT_EQ(L"Sauvegarde interrompue !\n\nLe disque destination est plein.", LastMessage().text);
    EXPECT_FALSE(HasKey(L"LastSave"));
    EXPECT_FALSE(HasKey(L"LastSaveErr"));

    FileOps::ClearFaults();
    // A code without its own text is shown by its number after "Erreur".
    FileOps::InjectFault(FileOps::Op::Write, L"", 1117);
    window->StartRun(1);
    EXPECT_EQ(L"Sauvegarde interrompue !\n\nErreur 1117", LastMessage().text);

    FileOps::ClearFaults();
    // A clean backup first, so the restore has a copy to read; a.txt is then changed so a restore
    // would overwrite it.
    window->StartRun(1);  // a backup to restore from
    WriteBytes(dir / L"src\\a.txt", "changed");
    ClickTab(1);
    // Messages are cleared so the indices below count from the restore's first question.
    ui.messages.clear();
    FileOps::InjectFault(FileOps::Op::Write, L"", ERROR_DISK_FULL);
    Click(window->Cmd(1));  // two questions, both answered OK
    // A restore asks two questions. Its interruption message names no cause, unlike a backup's.
    ASSERT_EQ(3u, ui.messages.size());
    EXPECT_EQ(L"Confirmez-vous la restauration des fichiers ?", ui.messages[0].text);
    EXPECT_EQ(L"Vous êtes bien sûr de vous ?\n(Restauration des fichiers)", ui.messages[1].text);
    EXPECT_EQ(L"Restauration interrompue !", ui.messages[2].text);
}

TEST_F(RunStartTest, RestoreDeclinedAtTheSecondQuestionDoesNothing) {
    OpenWithLine();
    window->StartRun(1);  // a backup to restore from
    WriteBytes(dir / L"src\\a.txt", "changed");
    ClickTab(1);
    ui.messages.clear();
    // OK to the first question and Cancel to the second: a.txt keeps "changed", so nothing was
    // restored.
    ui.messageAnswers = {IDOK, IDCANCEL};
    Click(window->Cmd(1));
    EXPECT_EQ(2u, ui.messages.size());
    EXPECT_EQ("changed", ReadBytes(dir / L"src\\a.txt"));
}

TEST_F(RunStartTest, CompletedRunWithErrorsCountsThemAndShowsTheFailure) {
    // ContinueOnError lets the run go on past failures, so it completes and counts them instead of
    // being interrupted.
    OpenWithLine("", "ContinueOnError=-1\r\n");
    // Opening any file under src fails, so all three files fail: 3 errors. The log line carries
    // code 5, ERROR_ACCESS_DENIED.
    FileOps::InjectFault(FileOps::Op::OpenRead, dir / L"src\\*", ERROR_ACCESS_DENIED);
    window->StartRun(1);
    const ShownMessage& end = LastMessage();
    EXPECT_EQ(0u, end.text.find(L"Sauvegarde terminée, nombre d'erreur(s): 3\r\n\r\nDurée : "));
    EXPECT_EQ(L"3", Setting(L"LastSaveNbErr"));
    EXPECT_EQ(L"3 erreur(s)", Text(window->LastSaveLbl(2)));
    // A run with errors shows the button that opens its error list.
    EXPECT_TRUE(IsWindowVisible(window->Cmd(9)));
    EXPECT_EQ(L"Voir les erreurs", Text(window->Cmd(9)));
    // The error log of the run sits beside the settings file.
    EXPECT_NE(std::string::npos, ReadBytes(dir / L"S_Test.err").find("Erreur: 5 - Fichier: "));
}

// Nothing was left to copy, but a surplus file stayed: the run had an error all the same.
TEST_F(RunStartTest, FailedDeletionsAloneMakeARunWithErrors) {
    // SynchroCopie deletes destination files that the source no longer has. The first run copies
    // everything, so the second one has nothing to copy.
    OpenWithLine("", "SynchroCopie=-1\r\nContinueOnError=-1\r\n");
    window->StartRun(1);
    WriteBytes(dir / L"dst\\src\\en_trop.txt", "x");
    // Only the deletion of the surplus file fails, which gives the second run its single error.
    FileOps::InjectFault(FileOps::Op::Delete, dir / L"dst\\src\\en_trop.txt", ERROR_ACCESS_DENIED);
    window->StartRun(1);
    EXPECT_EQ(0u, LastMessage().text.find(L"Sauvegarde terminée, nombre d'erreur(s): 1"));
    EXPECT_EQ(L"1", Setting(L"LastSaveNbErr"));
    EXPECT_TRUE(IsWindowVisible(window->Cmd(9)));
}

TEST_F(RunStartTest, UnattendedRunShowsNoBoxAndPlaysNoSound) {
    // SignalSonore asks for a sound and Ok.wav exists, so the empty sound list at the end shows
    // that no sound was played.
    OpenWithLine("AutoSave=1\r\n", "SignalSonore=-1\r\nContinueOnError=-1\r\n");
    WriteBytes(dir / L"Ok.wav", "RIFF");
    // The first run, from the daily timer, completes with one error: a.txt cannot be read.
    FileOps::InjectFault(FileOps::Op::OpenRead, dir / L"src\\a.txt", ERROR_ACCESS_DENIED);
    window->StartRun(0);  // the daily timer: the run window still waits for "Fermer"
    // The main window's first activation is over before "Auto" is set, as in the program.
    PumpMessagesFor(100);
    ASSERT_TRUE(window->WindowActivated());
    FileOps::ClearFaults();
    FileOps::InjectFault(FileOps::Op::Write, L"", ERROR_DISK_FULL);
    AutoLaunch = true;
    // The second run, in an automatic instance, is interrupted by a full disk. The count stays at
    // 1 from the first run, and no box or sound came from either run.
    window->StartRun(0);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.sounds.empty());
    // After the unattended runs, the daily timer is running again.
    EXPECT_TRUE(window->Timer1Enabled());
    EXPECT_EQ(L"1", Setting(L"LastSaveNbErr"));
}

TEST_F(RunStartTest, ComparisonListsItsDifferencesAndRecordsThem) {
    // Nine extra files plus the three of the fixture give 12 files to copy.
    for (int i = 0; i < 9; ++i) WriteBytes(dir / (L"src\\f" + std::to_wstring(i) + L".txt"), "x");
    OpenWithLine();
    ClickTab(2);
    // A comparison shows no message box and copies nothing; it only lists and counts.
    Click(window->Cmd(1));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(L"12", Setting(L"LastCompNbErr"));
    EXPECT_EQ(L"12 copie(s)", Text(window->LastSaveLbl(2)));
    EXPECT_EQ(L"Voir les copies", Text(window->Cmd(9)));
    EXPECT_EQ(L"", Text(window->LastSaveLbl(0)));  // never a comparison without copies
    // 14 entries: the header, the 12 files and the closing line.
    EXPECT_EQ(14, SendMessageW(window->TxtCp(), LB_GETCOUNT, 0, 0));  // header, 12 files, end
    EXPECT_EQ(0u, Text(window->LblComp()).find(L"12 fichier(s) à copier soit "));
    EXPECT_FALSE(PathExists(dir / L"dst\\src\\a.txt"));
}

// The ticked first line names the last comparison that found nothing to copy ("LastComp"),
// never the one with copies that the crossed second line shows.
TEST_F(RunStartTest, ComparisonCaptionNamesTheLastComparisonWithoutCopies) {
    // The clock is fixed at 9/12/2026 10:02, so a clean comparison made now is named "09/12/2026
    // 10:02:00".
    moments::SetClock(moments::At(2026, 12, 9, 10, 2));
    struct Case {
        const char* what;
        std::string stored;
        bool backUpFirst;
        const wchar_t* clean;  // the moment the first line names; none: the line is empty
        bool cross;
    } cases[] = {
        {"copies, after a clean one", "LastComp=06/12/2026 09:00:00\r\n", false, L"06/12/2026 09:00:00", true},
        {"copies, never a clean one", "", false, nullptr, true},
        {"nothing to copy", "LastComp=06/12/2026 09:00:00\r\nLastCompErr=08/12/2026 09:00:00\r\n", true,
         L"09/12/2026 10:02:00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenWithLine(c.stored);
        // Backing up first leaves nothing to copy, so the comparison is clean and its own moment
        // replaces the stored LastComp.
        if (c.backUpFirst) Click(window->Cmd(1));
        ClickTab(2);
        Click(window->Cmd(1));
        // With copies, the first line keeps the stored clean moment, or stays empty if none was
        // stored, and the cross shows instead.
        EXPECT_EQ(c.clean ? L"Dernière comparaison le " + FormatMoment(c.clean) : L"", Text(window->LastSaveLbl(0)));
        EXPECT_EQ(c.clean != nullptr, IsWindowVisible(window->OkImg()) != FALSE);
        EXPECT_EQ(c.cross, IsWindowVisible(window->ErrImg()) != FALSE);
        // The window is closed so each case opens its own stored settings afresh.
        CloseWindow();
    }
    // The real clock is restored for the tests that follow.
    moments::SetClock(std::nullopt);
}

TEST_F(RunStartTest, InterruptedComparisonRecordsNothing) {
    OpenWithLine();
    ClickTab(2);
    // The user interrupts as soon as the first file is listed.
    HHOOK hook = SetWindowsHookExW(
        WH_CALLWNDPROC,
        [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
            // A WH_CALLWNDPROC hook sees each message sent in this thread before the window
            // procedure does. The first count set in a caption triggers a Cancel sent to that
            // control's top-level window.
            auto* call = reinterpret_cast<CWPSTRUCT*>(lParam);
            if (code == HC_ACTION && call->message == WM_SETTEXT && call->lParam &&
                std::wstring(reinterpret_cast<const wchar_t*>(call->lParam)) == L"1 fichier(s) à copier ") {
                SendMessageW(GetAncestor(call->hwnd, GA_ROOT), WM_COMMAND, IDCANCEL, 0);
            }
            return CallNextHookEx(nullptr, code, wParam, lParam);
        },
        nullptr, GetCurrentThreadId());
    // The first question asked after the Cancel is answered Yes.
    ui.messageAnswers = {IDYES};
    // Reset so the assertion below reflects this comparison only.
    CurrentRun.Aborted = false;
    std::wstring before = Text(window->LastSaveLbl(0));
    Click(window->Cmd(1));
    // Unhooked as soon as the run returns, so later captions cannot trigger another Cancel.
    UnhookWindowsHookEx(hook);
    ASSERT_TRUE(CurrentRun.Aborted);
    EXPECT_FALSE(HasKey(L"LastComp"));
    EXPECT_FALSE(HasKey(L"LastCompErr"));
    EXPECT_EQ(before, Text(window->LastSaveLbl(0)));
    EXPECT_EQ(L"***** Comparaison interrompue",
              [&] {
                  // Reads the last list entry into a 256-character buffer, which must be large
                  // enough for the closing line.
                  int last = static_cast<int>(SendMessageW(window->TxtCp(), LB_GETCOUNT, 0, 0)) - 1;
                  wchar_t text[256] = {};
                  SendMessageW(window->TxtCp(), LB_GETTEXT, last, reinterpret_cast<LPARAM>(text));
                  return std::wstring(text);
              }());
}

TEST_F(RunStartTest, ClosingTheMainWindowDuringARunWaitsForItsEnd) {
    // Static, because the timer callback is a lambda without captures and can reach only static
    // storage.
    static HWND main;
    // Every 10 ms, while a run window is open, the main window is asked to close.
    UINT_PTR closer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
        if (FindWindowW(L"BastideCopie", nullptr)) PostMessageW(main, WM_CLOSE, 0, 0);
    });
    OpenWithLine("SelectP=1\r\nProgToRun=C:\\outils\\rapport.bat\r\n");
    main = window->Handle();
    ui.pumpWhileShown = true;
    Click(window->Cmd(1));
    // The close requests stop once the run has ended and Click has returned.
    KillTimer(nullptr, closer);
    EXPECT_EQ("ccc", ReadBytes(dir / L"dst\\src\\sous\\c.txt"));
    // The end message was shown and the program after the backup launched first.
    EXPECT_EQ(0u, LastMessage().text.find(L"Sauvegarde terminée"));
    EXPECT_EQ(1u, ui.launches.size());
    // The pending close is honoured after the run: the main window is gone and its state was
    // saved.
    PumpMessagesFor(100);
    EXPECT_FALSE(IsWindow(main));
    EXPECT_NE(std::string::npos, IniText().find("WindowState=0"));
}

TEST_F(RunStartTest, AHundredThousandLineComparisonKeepsEveryLine) {
    OpenWithLine();
    // The run window is built directly from a backup request and loaded with the main window as
    // owner, without starting a run.
    Copie runWindow(*window, window->BuildRunRequest(true));
    ASSERT_TRUE(runWindow.Load(window->Handle()));
    // Shown without taking the activation from the main window.
    ShowWindow(runWindow.Handle(), SW_SHOWNOACTIVATE);
    const int lines = 100000;
    DWORD start = GetTickCount();
    window->BeginComparisonList();
    for (int i = 0; i < lines; ++i) {
        // i / 100 puts 100 files in each folder: i = 12345 gives "dossier 123\fichier 12345.txt".
        std::wstring line = L"E:\\Sauv\\Docs\\dossier " + std::to_wstring(i / 100) + L"\\fichier " +
                            std::to_wstring(i) + L".txt n'existe pas";
        runWindow.AddComparisonLine(line);
        runWindow.AppendLog(line);
        // Events are processed on every line, as during a real comparison, so the timing includes
        // repainting.
        runWindow.ProcessEvents();
    }
    window->EndComparisonList();
    // The log is flushed before counting, so no buffered text is missed.
    runWindow.FlushLog();
    DWORD elapsed = GetTickCount() - start;
    // The timing goes into the test report and is printed; no check depends on it.
    RecordProperty("milliseconds", static_cast<int>(elapsed));
    printf("100000 comparison lines shown in %lu ms\n", static_cast<unsigned long>(elapsed));
    EXPECT_EQ(lines, SendMessageW(window->TxtCp(), LB_GETCOUNT, 0, 0));
    int logLines = static_cast<int>(SendMessageW(runWindow.ECTxt(), EM_GETLINECOUNT, 0, 0));
    EXPECT_EQ(lines + 2, logLines);  // the first line of the run, and the empty line after the last
    // The text held by the run window and the edit control are the same length, so no text was cut
    // off.
    EXPECT_EQ(static_cast<int>(runWindow.LogText().size()), GetWindowTextLengthW(runWindow.ECTxt()));
}

TEST_F(RunStartTest, WhatARunDidIsRecordedWithItsOutcomeAndToldInThePanelsTips) {
    // Settings of an older version have no numbers: the tips give the duration alone.
    OpenWithLine("LastSave=01/12/2026 20:00:00\r\nLastDureeSave=00:00:07\r\n", "ContinueOnError=-1\r\n");
    EXPECT_EQ(L"Durée de la sauvegarde: 00:00:07", GetToolTipText(window->OkImg()));

    // b.txt cannot be read: a (1 byte) and c (3 bytes) are copied, which gives 2 files and 4
    // bytes, and nothing is deleted. These counts are recorded under the Err keys.
    FileOps::InjectFault(FileOps::Op::OpenRead, dir / L"src\\b.txt", ERROR_ACCESS_DENIED);
    window->StartRun(1);
    EXPECT_EQ(L"2", Setting(L"LastSaveErrNbCopies"));
    EXPECT_EQ(L"4", Setting(L"LastSaveErrOctets"));
    EXPECT_EQ(L"0", Setting(L"LastSaveErrNbEffaces"));
    EXPECT_EQ(L"Durée de la sauvegarde: " + Setting(L"LastDureeSaveErr") +
                  L"\r\n2 fichier(s) copié(s) soit 4 octets, 0 fichier(s) effacé(s)",
              GetToolTipText(window->ErrImg()));
    // The label and the cross share one tip.
    EXPECT_EQ(GetToolTipText(window->ErrImg()), GetToolTipText(window->LastSaveLbl(1)));

    FileOps::ClearFaults();
    Unlock();
    WriteBytes(dir / L"dst\\src\\en_trop.txt", "x");
    Click(window->Opt(1));  // every file again
    // The option is both written to the settings and set in the live options, so both agree during
    // the run.
    WriteSetting(PositionSection, L"SynchroCopie", L"-1");
    Options.SynchroCopie = -1;
    // A full run with deletion copies 3 files and 1 + 2 + 3 = 6 bytes, and deletes en_trop.txt.
    window->StartRun(1);
    EXPECT_EQ(L"3", Setting(L"LastSaveNbCopies"));
    EXPECT_EQ(L"6", Setting(L"LastSaveOctets"));
    EXPECT_EQ(L"1", Setting(L"LastSaveNbEffaces"));
    EXPECT_EQ(L"2", Setting(L"LastSaveErrNbCopies"));  // the failed run's stay
    EXPECT_EQ(L"Durée de la sauvegarde: " + Setting(L"LastDureeSave") +
                  L"\r\n3 fichier(s) copié(s) soit 6 octets, 1 fichier(s) effacé(s)",
              GetToolTipText(window->LastSaveLbl(0)));
}

}  // namespace
