// The run window driving real runs on temporary trees.
#include "engine/Copie.h"

#include "app/ErrorText.h"
#include "app/Settings.h"
#include "app/Taskbar.h"
#include "common/TempName.h"
#include "engine/FileOps.h"
#include "engine/RunState.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/ScriptedUi.h"

#include <functional>

namespace {

// A run window whose events can play the user's part during a pass.
class WatchedCopie : public Copie {
public:
    using Copie::Copie;
    // Set by a test to act while a pass is running; it is called every time the window processes
    // events.
    std::function<void(WatchedCopie&)> duringRun;
    void ProcessEvents() override {
        // Called before the base class handles events, so whatever it does, such as a click on the
        // command button, is seen in that same round of events.
        if (duringRun) duringRun(*this);
        Copie::ProcessEvents();
    }
};

class CopieTest : public RunTest {
protected:
    CopieTest() {
        MakeDirs(temp / L"src\\docs\\vides");
        MakeDirs(temp / L"dst");
        WriteBytes(temp / L"src\\docs\\a.txt", "alpha");
        WriteBytes(temp / L"src\\docs\\b.txt", "bravo!");
        WriteBytes(temp / L"src\\racine.txt", "r");
        SetLine(0, temp / L"src", temp / L"dst");
    }

    // The scripted UI records every message box and answers it from messageAnswers.
    ScopedUi ui;
};

TEST_F(CopieTest, RunWithoutErrorsCopiesTheTreeAndClosesByItself) {
    WatchedCopie window(host, Request(true));
    ASSERT_TRUE(window.Load(nullptr));
    window.Run(nullptr);
    // Handle() being null after Run means the window closed by itself: a run without errors waits
    // for no click.
    EXPECT_EQ(nullptr, window.Handle());
    EXPECT_EQ("alpha", ReadBytes(temp / L"dst\\src\\docs\\a.txt"));
    EXPECT_EQ("r", ReadBytes(temp / L"dst\\src\\racine.txt"));
    EXPECT_TRUE(Exists(temp / L"dst\\src\\docs\\vides"));
    EXPECT_EQ(0, CurrentRun.ErrorCount);
    EXPECT_TRUE(CurrentRun.WorkStarted);
    EXPECT_FALSE(CurrentRun.Aborted);
    EXPECT_EQ(std::vector<int>{0}, host.done);
    EXPECT_EQ(0u, window.LogText().find(L"Début de la Sauvegarde ...\r\n"));
    // Only the length of the duration text is checked, so the test does not depend on how long the
    // run takes.
    EXPECT_EQ(8u, CurrentRun.DurationText.size());
    EXPECT_EQ(L"0", ReadSetting(L"Position", L"SuiviAnalyse"));
}

TEST_F(CopieTest, RunWithErrorsWaitsForFermerUnlessAutomatic) {
    // Reading b.txt fails with ERROR_ACCESS_DENIED, which is code 5 in the log line checked below.
    FileOps::InjectFault(FileOps::Op::OpenRead, temp / L"src\\docs\\b.txt", ERROR_ACCESS_DENIED);
    request.options.ContinueOnError = -1;
    {
        WatchedCopie window(host, Request(true));
        std::wstring caption;
        bool sawFinished = false;
        ASSERT_TRUE(window.Load(nullptr));
        // Presses "Fermer" once the window waits for it.
        struct Closer { WatchedCopie* w; std::wstring* caption; bool* saw; } closer{&window, &caption, &sawFinished};
        // The timer procedure has to be a plain function pointer, so the lambda cannot capture; it
        // reaches the test's state through this static pointer.
        static Closer* active;
        active = &closer;
        UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
            // The saw flag makes sure the button is clicked only once, even though the timer keeps
            // firing every 50 ms until it is killed.
            if (active->w->Handle() && active->w->Finished() && !*active->saw) {
                *active->saw = true;
                *active->caption = Form::GetText(active->w->Cmd());
                PostMessageW(active->w->Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(active->w->Cmd()), BN_CLICKED),
                             reinterpret_cast<LPARAM>(active->w->Cmd()));
            }
        });
        // Run processes messages while it waits, and that is where the thread timer set above gets
        // to fire.
        window.Run(nullptr);
        KillTimer(nullptr, timer);
        EXPECT_TRUE(sawFinished);
        EXPECT_EQ(L"Fermer", caption);
        EXPECT_EQ(1, CurrentRun.ErrorCount);
        EXPECT_NE(std::wstring::npos, window.LogText().find(L"Erreur: 5 - Fichier: " + (temp / L"src\\docs\\b.txt")));
        EXPECT_NE(std::wstring::npos, window.LogText().find(L"Fin de la Sauvegarde ... 1 erreur(s).\r\n"));
        EXPECT_NE(std::wstring::npos, window.LogText().find(L"Durée de la Sauvegarde ... : "));
    }
    {
        request.unattended = true;
        CurrentRun = RunState{};
        WatchedCopie window(host, Request(false));
        ASSERT_TRUE(window.Load(nullptr));
        window.Run(nullptr);  // returns by itself
        EXPECT_EQ(1, CurrentRun.ErrorCount);
        // In an unattended run, Finished() stays false because the window never waits for
        // "Fermer", and no message box is raised.
        EXPECT_FALSE(window.Finished());
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST_F(CopieTest, TreeOnlyRunCreatesDirectoriesAndCopiesNothing) {
    request.options.ArbreMode = -1;
    WatchedCopie window(host, Request(true));
    ASSERT_TRUE(window.Load(nullptr));
    window.Run(nullptr);
    EXPECT_TRUE(Exists(temp / L"dst\\src\\docs\\vides"));
    EXPECT_FALSE(Exists(temp / L"dst\\src\\docs\\a.txt"));
    EXPECT_FALSE(Exists(temp / L"dst\\src\\racine.txt"));
    EXPECT_FALSE(CurrentRun.WorkStarted);
    // At least three folders are created: dst\src, docs and vides.
    EXPECT_GE(CurrentRun.DirsCreated, 3);
}

TEST_F(CopieTest, InterruptionDuringAnalysisCopiesNothing) {
    WatchedCopie window(host, Request(true));
    // The single answer queued here is the "yes" to the interruption question.
    ui.messageAnswers.push_back(IDYES);
    window.duringRun = [](WatchedCopie& w) {
        // The Aborted check stops a second click once the run has been interrupted; the label text
        // tells that the analysis pass is running.
        if (!CurrentRun.Aborted && Form::GetText(w.Lbl(1)) == L"Analyse de la copie...") w.OnCmdClick();
    };
    ASSERT_TRUE(window.Load(nullptr));
    window.Run(nullptr);
    ASSERT_EQ(1u, ui.messages.size());
    EXPECT_EQ(L"Voulez-vous interrompre la sauvegarde ?", ui.messages[0].text);
    EXPECT_EQ(L"Sauvegarde ...", ui.messages[0].title);
    EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONQUESTION), ui.messages[0].flags);
    EXPECT_TRUE(CurrentRun.Aborted);
    EXPECT_FALSE(CurrentRun.WorkStarted);
    EXPECT_FALSE(Exists(temp / L"dst\\src\\docs\\a.txt"));
    EXPECT_TRUE(Exists(temp / L"dst\\src\\docs"));  // the tree pass had run
}

TEST_F(CopieTest, UnattendedRunReplacesWithoutAsking) {
    request.confirmation = 0;  // ask before replacing
    MakeDirs(temp / L"dst\\src\\docs");
    // The old copy is dated 2001, so it is older than the source. It gets replaced even though
    // confirmation 0 would ask, because the run is unattended.
    WriteFileAt(temp / L"dst\\src\\docs\\a.txt", "old", TimeAt(2001, 1, 1, 0, 0, 0));
    WatchedCopie window(host, Request(false));
    ASSERT_TRUE(window.Load(nullptr));
    window.Run(nullptr);
    EXPECT_EQ("alpha", ReadBytes(temp / L"dst\\src\\docs\\a.txt"));
    EXPECT_EQ(0, CurrentRun.ErrorCount);
}

TEST_F(CopieTest, ComparisonListsDifferencesOrNothing) {
    request.mode = 2;
    {
        WatchedCopie window(host, Request(true));
        ASSERT_TRUE(window.Load(nullptr));
        window.Run(nullptr);
        EXPECT_EQ(1, host.begun);
        EXPECT_EQ(1, host.ended);
        // Five lines: the line's header, one line for each of the three files, and the closing
        // line.
        ASSERT_EQ(5u, host.comparison.size());
        EXPECT_EQ(L"***** Sauvegarde n°1", host.comparison[0]);
        EXPECT_EQ(L"***** Fin de la comparaison", host.comparison.back());
        // In comparison mode, ErrorCount counts the files that differ: 3 here.
        EXPECT_EQ(3, CurrentRun.ErrorCount);
        EXPECT_EQ(0u, host.comparisonLabel.find(L"3 fichier(s) à copier soit "));
        // 12 bytes is the total of a.txt, b.txt and racine.txt.
        EXPECT_NE(std::wstring::npos, host.comparisonLabel.find(L" (12 octets)"));
        // A comparison copies nothing.
        EXPECT_FALSE(Exists(temp / L"dst\\src\\racine.txt"));
    }
    // Once copied, nothing is left to compare.
    request.mode = 0;
    CurrentRun = RunState{};
    {
        WatchedCopie window(host, Request(true));
        ASSERT_TRUE(window.Load(nullptr));
        window.Run(nullptr);
    }
    request.mode = 2;
    CurrentRun = RunState{};
    {
        WatchedCopie window(host, Request(true));
        ASSERT_TRUE(window.Load(nullptr));
        window.Run(nullptr);
        EXPECT_EQ(L"Aucun fichier à sauvegarder", host.comparisonLabel);
        EXPECT_EQ(0, CurrentRun.ErrorCount);
    }
}

TEST_F(CopieTest, ReplaceQuestionAnsweredInTheConfirmationDialog) {
    request.confirmation = 0;
    request.modifie = 0;  // every file is copied, existing copies announced for replacement
    MakeDirs(temp / L"dst\\src\\docs");
    WriteBytes(temp / L"dst\\src\\docs\\a.txt", "old a");
    WriteBytes(temp / L"dst\\src\\docs\\b.txt", "old b");
    WriteBytes(temp / L"dst\\src\\racine.txt", "old r");
    WatchedCopie window(host, Request(true));
    std::vector<std::wstring> asked;
    // Answers the dialog when it is up: "&Tous" to the first question.
    static std::vector<std::wstring>* seen;
    seen = &asked;
    UINT_PTR timer = SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR, DWORD) {
        HWND dialog = FindWindowW(L"BastideFrmConfirm", nullptr);
        if (!dialog || !IsWindowVisible(dialog)) return;
        // Records the dialog's title and the text of control 91, so the test can check which file
        // the question was about.
        seen->push_back(Form::GetText(dialog) + L"|" + Form::GetText(GetDlgItem(dialog, 91)));
        HWND all = GetDlgItem(dialog, 101);
        // Sends a click on control 101, the "&Tous" answer named above, so that no further
        // question is asked.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(101, BN_CLICKED), reinterpret_cast<LPARAM>(all));
    });
    ASSERT_TRUE(window.Load(nullptr));
    window.Run(nullptr);
    KillTimer(nullptr, timer);
    // One question only, about racine.txt, the first existing copy reached; the "&Tous" answer
    // replaced the other two without asking.
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(L"Confirmation du remplacement du fichier|Ce dossier contient déjà un fichier appelé 'racine.txt'",
              asked[0]);
    EXPECT_EQ("alpha", ReadBytes(temp / L"dst\\src\\docs\\a.txt"));
    EXPECT_EQ("bravo!", ReadBytes(temp / L"dst\\src\\docs\\b.txt"));
    EXPECT_EQ("r", ReadBytes(temp / L"dst\\src\\racine.txt"));
}

TEST_F(CopieTest, EmptyFilesAreCopiedAndListed) {
    RemoveTree(temp / L"src");
    MakeDirs(temp / L"src");
    WriteBytes(temp / L"src\\vide.txt", "");
    {
        request.mode = 2;
        WatchedCopie window(host, Request(true));
        ASSERT_TRUE(window.Load(nullptr));
        window.Run(nullptr);
        // The empty file still counts as one file to copy.
        EXPECT_EQ(1, CurrentRun.ErrorCount);
        EXPECT_EQ(0u, host.comparisonLabel.find(L"1 fichier(s) à copier soit "));
    }
    request.mode = 0;
    CurrentRun = RunState{};
    WatchedCopie window(host, Request(true));
    ASSERT_TRUE(window.Load(nullptr));
    window.Run(nullptr);
    // WorkStarted shows that the copy pass ran, even though the only file has zero bytes.
    EXPECT_TRUE(CurrentRun.WorkStarted);
    EXPECT_TRUE(Exists(temp / L"dst\\src\\vide.txt"));
}

TEST_F(CopieTest, ADestinationInsideTheSourceIsNotCopiedIntoItself) {
    SetLine(0, temp / L"src", temp / L"src\\Sauv");
    MakeDirs(temp / L"src\\Sauv");
    // The second run would find the first run's copy inside the source; it must not copy that
    // again into itself.
    for (int run = 0; run < 2; ++run) {
        CurrentRun = RunState{};
        WatchedCopie window(host, Request(true));
        ASSERT_TRUE(window.Load(nullptr));
        window.Run(nullptr);
    }
    EXPECT_EQ("alpha", ReadBytes(temp / L"src\\Sauv\\src\\docs\\a.txt"));
    EXPECT_FALSE(Exists(temp / L"src\\Sauv\\src\\Sauv"));
}

TEST_F(CopieTest, LeftoversOfACutCopyAreRemovedAndLookAlikeUserFilesBackedUp) {
    request.options.SynchroCopie = -1;
    const std::wstring leftover = NewTemporaryName();
    const std::wstring lookAlike = L"~bst00001234.7.tmp";  // a user's file, not one of ours
    // A leftover temporary in the source must not be copied; the one in the destination must be
    // deleted by the run.
    WriteBytes(temp / (L"src\\docs\\" + leftover), "moitié");
    WriteBytes(temp / (L"src\\docs\\" + lookAlike), "à moi");
    MakeDirs(temp / L"dst\\src\\docs");
    WriteBytes(temp / (L"dst\\src\\docs\\" + leftover), "moiti");
    WatchedCopie window(host, Request(true));
    ASSERT_TRUE(window.Load(nullptr));
    window.Run(nullptr);
    EXPECT_EQ("alpha", ReadBytes(temp / L"dst\\src\\docs\\a.txt"));
    EXPECT_FALSE(Exists(temp / (L"dst\\src\\docs\\" + leftover)));
    // The look-alike name does not come from the generator, so it is treated as a user's file and
    // backed up.
    EXPECT_EQ("à moi", ReadBytes(temp / (L"dst\\src\\docs\\" + lookAlike)));
    EXPECT_EQ(0, CurrentRun.ErrorCount);
}

// The taskbar button, recorded: what each change of the run showed.
class RecordedTaskbar {
public:
    using Shown = std::pair<taskbar::State, int>;
    RecordedTaskbar() {
        // Every button created during the run records into shown, so a test sees the calls in the
        // order they were made.
        taskbar::SetFactory([this](HWND) {
            struct Button : taskbar::Button {
                std::vector<Shown>* shown;
                void Show(taskbar::State state, int percent) override { shown->emplace_back(state, percent); }
            };
            auto button = std::make_unique<Button>();
            button->shown = &shown;
            return std::unique_ptr<taskbar::Button>(std::move(button));
        });
    }
    // The default factory is put back when the recorder is destroyed, so later tests do not record
    // into a destroyed object.
    ~RecordedTaskbar() { taskbar::SetFactory({}); }
    // The states one after the other, each once.
    std::vector<taskbar::State> States() const {
        std::vector<taskbar::State> states;
        for (const Shown& s : shown)
            if (states.empty() || states.back() != s.first) states.push_back(s.first);
        return states;
    }
    std::vector<Shown> shown;
};

// A backup whose file b.txt cannot be read, interrupted by the user who then goes on:
// what the run window shows until "Fermer" is pressed.
struct FailedRun {
    std::wstring logBox;  // the log as the window shows it
    std::wstring logText;  // the log as the error file keeps it
};

// The request is taken by value, so the option set here does not change the caller's request.
FailedRun RunWithAFailureAndAQuestion(FakeHost& host, RunRequest request, const std::wstring& root, ScriptedUi& ui) {
    FileOps::InjectFault(FileOps::Op::OpenRead, root + L"\\src\\docs\\b.txt", ERROR_ACCESS_DENIED);
    request.options.ContinueOnError = -1;
    WatchedCopie window(host, request);
    bool asked = false;
    window.duringRun = [&](WatchedCopie& w) {
        // Waits for the copy pass, then clicks once and answers "no", so the run goes on after the
        // question.
        if (asked || !CurrentRun.WorkStarted) return;  // in the copy pass
        asked = true;
        ui.messageAnswers = {IDNO};  // "Voulez-vous interrompre ...": no
        w.OnCmdClick();
    };
    FailedRun run;
    static FailedRun* seen;
    static WatchedCopie* shown;
    seen = &run;
    shown = &window;
    UINT_PTR closer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
        // Takes the log box text once, when the window waits for "Fermer", then clicks that
        // button; the non-empty logBox keeps it from doing this twice.
        if (!shown->Handle() || !shown->Finished() || !seen->logBox.empty()) return;
        seen->logBox = Form::GetText(shown->ECTxt());
        PostMessageW(shown->Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(shown->Cmd()), BN_CLICKED),
                     reinterpret_cast<LPARAM>(shown->Cmd()));
    });
    EXPECT_TRUE(window.Load(nullptr));
    window.Run(nullptr);
    KillTimer(nullptr, closer);
    EXPECT_TRUE(asked);
    // Read after Run returns, so it is the complete log as the window keeps it.
    run.logText = window.LogText();
    return run;
}

TEST_F(CopieTest, TheTaskbarButtonFollowsTheRun) {
    using taskbar::State;
    RecordedTaskbar taskbar;
    WatchedCopie clean(host, Request(true));
    ASSERT_TRUE(clean.Load(nullptr));
    clean.Run(nullptr);
    EXPECT_EQ((std::vector<State>{State::Indeterminate, State::Normal, State::None}), taskbar.States());
    ASSERT_GE(taskbar.shown.size(), 2u);
    // The entry just before the last shows Normal at 100 percent, just before the final None.
    EXPECT_EQ(RecordedTaskbar::Shown(State::Normal, 100), taskbar.shown[taskbar.shown.size() - 2]);

    // Paused while the question waits, the error colour from the first error on, kept
    // while "Fermer" waits.
    taskbar.shown.clear();
    CurrentRun = RunState{};
    // These settings make the second run copy every file again and replace the copies without
    // asking, so the run reaches the copy pass.
    request.modifie = 0;       // every file again
    request.confirmation = 1;  // replaced without asking
    RunWithAFailureAndAQuestion(host, Request(true), temp.Path(), ui);
    EXPECT_EQ((std::vector<State>{State::Indeterminate, State::Normal, State::Paused, State::Normal, State::Error,
                                  State::None}),
              taskbar.States());
}

TEST_F(CopieTest, TheLogBoxGivesTheSystemsWordsForAnErrorTheFileKeepsTheCode) {
    FailedRun run = RunWithAFailureAndAQuestion(host, Request(true), temp.Path(), ui);
    std::wstring line = L"Erreur: 5 - Fichier: " + (temp / L"src\\docs\\b.txt");
    ASSERT_FALSE(SystemErrorText(5).empty());
    // In the window, the system's words for code 5 follow the line in parentheses.
    EXPECT_NE(std::wstring::npos, run.logBox.find(line + L" (" + SystemErrorText(5) + L")\r\n")) << Utf8(run.logBox);
    EXPECT_NE(std::wstring::npos, run.logText.find(line + L"\r\n"));
    // The log text keeps only the code, without the system's words.
    EXPECT_EQ(std::wstring::npos, run.logText.find(SystemErrorText(5)));
}

}  // namespace
