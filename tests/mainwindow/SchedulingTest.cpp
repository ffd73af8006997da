// The scheduling group of the main window: the time box, the automatic backup and its
// timer, and the Task Scheduler button.
#include "tests/mainwindow/MainWindowFixture.h"

#include "app/Schedule.h"
#include "app/Utils.h"
#include "engine/RunState.h"

namespace {

using moments::At;

class SchedulingTest : public MainWindowTest {
protected:
    // The clock is fixed at 19:00 on 9/12/2026, an hour before the scheduled 20:00.
    SchedulingTest() {
        AutoLaunch = false;
        CurrentRun = RunState{};
        Options = GeneralOptions{};
        moments::SetClock(At(2026, 12, 9, 19, 0));
        MakeDirs(dir / L"src");
        MakeDirs(dir / L"dst");
        WriteBytes(dir / L"src\\a.txt", "a");
    }
    // The timer interval and the clock are shared globals, so they are restored for the next test.
    ~SchedulingTest() override {
        CloseWindow();
        moments::SetClock(std::nullopt);
        BstF1::Timer1Interval = 10000;
        AutoLaunch = false;
    }

    // A configuration "Test" backing src up into dst every day at 20:00.
    void OpenScheduled(const std::string& extra = "") {
        Open("[Position]\r\nConfig=Test\r\n[Test]\r\nSource0=\"" + Utf8(dir / L"src") + "\"\r\nDestination0=\"" +
             Utf8(dir / L"dst") + "\"\r\nSelect0=1\r\nAutoSave=1\r\nAutoTime=20:00\r\n" + extra);
    }
    // True once a run has copied the source file into dst.
    bool Copied() const { return FileExists(dir / L"dst\\src\\a.txt"); }
    // Sends the window's timer message directly, so the scheduled check runs at once instead of
    // after the interval.
    void Tick() { SendMessageW(window->Handle(), WM_TIMER, BstF1::Timer1Id, 0); }

    // Keys typed into the time box from a caret position: '>' and '<' are the arrows, '~'
    // the Delete key, '\b' Backspace; every other character is typed as it is.
    void Type(int caret, const std::wstring& keys) {
        HWND box = window->AutoHr();
        SetFocus(box);
        // Equal start and end put the caret at that position with nothing selected.
        SendMessageW(box, EM_SETSEL, caret, caret);
        for (wchar_t key : keys) {
            UINT virtualKey = key == L'>' ? VK_RIGHT : key == L'<' ? VK_LEFT : key == L'~' ? VK_DELETE : 0;
            if (virtualKey) {
                SendMessageW(box, WM_KEYDOWN, virtualKey, 0);
            } else {
                // Backspace sends both the key-down and its character, as a real keystroke does;
                // arrows and Delete send only the key-down.
                if (key == L'\b') SendMessageW(box, WM_KEYDOWN, VK_BACK, 0);
                SendMessageW(box, WM_CHAR, key, 0);
            }
        }
    }
    int Caret() const {
        DWORD start = 0;
        // Only the start of the selection is read, which is the caret when nothing is selected.
        SendMessageW(window->AutoHr(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
        return static_cast<int>(start);
    }
    // The focus moves on to the tabs, and the box checks its time.
    void LeaveBox() {
        SetFocus(window->Onglet());
        // Messages are pumped so the box handles losing the focus before the test checks it.
        PumpMessagesFor(30);
    }
};

TEST_F(SchedulingTest, TimeBoxIsTypedOverAndStepsOverTheColon) {
    // Digits are typed over and the caret steps over the colon ("18" gives "18:00" with the caret
    // at 3). Non-digits, Delete, Backspace and typing at the end change nothing. A digit typed on
    // the colon replaces it: "12534", caret at 3.
    struct Case { const wchar_t* start; int caret; const wchar_t* keys; const wchar_t* text; int caretAfter; } cases[] = {
        {L"00:00", 0, L"1830", L"18:30", 5},
        {L"00:00", 0, L"18", L"18:00", 3},
        {L"00:00", 1, L">", L"00:00", 3},
        {L"00:00", 3, L"<", L"00:00", 1},
        {L"12:34", 0, L"~\bx-", L"12:34", 0},
        {L"12:34", 5, L"9", L"12:34", 5},
        // Over the colon: put back when the box is left.
        {L"12:34", 2, L"5", L"12534", 3},
    };
    OpenScheduled();
    // One window serves every case, and each case sets its own starting text.
    for (const auto& c : cases) {
        SetWindowTextW(window->AutoHr(), c.start);
        Type(c.caret, c.keys);
        EXPECT_EQ(c.text, Text(window->AutoHr())) << Utf8(c.keys);
        EXPECT_EQ(c.caretAfter, Caret()) << Utf8(c.keys);
    }
}

TEST_F(SchedulingTest, LeavingTheBoxStoresAValidTimeOrRestoresThePreviousOne) {
    // Typing over 20:00: "7" gives 70:00, and "24" and "1260" give 24:00 and 12:60, all refused.
    // At 19:00, 23:59 still runs today and 12:30 runs tomorrow. A digit on the colon (20100) is
    // put back to 20:00 and accepted.
    struct Case { int caret; const wchar_t* keys; const wchar_t* shown; const wchar_t* nextRun; } cases[] = {
        {0, L"7", L"20:00", nullptr},
        {0, L"24", L"20:00", nullptr},
        {0, L"1260", L"20:00", nullptr},
        {0, L"2359", L"23:59", L"09/12/2026"},
        {0, L"1230", L"12:30", L"10/12/2026"},
        {2, L"1", L"20:00", L"09/12/2026"},
        {0, L"2", L"20:00", L"09/12/2026"},
    };
    // Each case opens a fresh window, so it starts from 20:00 with the timer running.
    for (const auto& c : cases) {
        OpenScheduled();
        ASSERT_TRUE(window->Timer1Enabled());
        ui.messages.clear();
        Type(c.caret, c.keys);
        LeaveBox();
        bool accepted = c.nextRun != nullptr;
        EXPECT_EQ(c.shown, Text(window->AutoHr())) << Utf8(c.keys);
        // A refused time leaves the stored 20:00 unchanged.
        EXPECT_EQ(accepted ? c.shown : L"20:00", Setting(L"AutoTime")) << Utf8(c.keys);
        if (accepted) {
            EXPECT_EQ(c.nextRun, NextRunDate) << Utf8(c.keys);
            EXPECT_TRUE(ui.messages.empty()) << Utf8(c.keys);
        } else {
            ASSERT_EQ(1u, ui.messages.size()) << Utf8(c.keys);
            EXPECT_EQ(L"L'heure de sauvegarde saisie est incorrecte !", ui.messages[0].text);
            EXPECT_EQ(L"Bastide Version 1.00", ui.messages[0].title);
            EXPECT_EQ(static_cast<UINT>(MB_ICONINFORMATION), ui.messages[0].Icon());
            // After a refusal the focus goes back to the box.
            EXPECT_EQ(window->AutoHr(), GetFocus()) << Utf8(c.keys);
        }
        // Any digit typed switches the automatic backup off until it is ticked again.
        EXPECT_FALSE(Checked(window->Opt(2))) << Utf8(c.keys);
        EXPECT_EQ(L"0", Setting(L"AutoSave")) << Utf8(c.keys);
        EXPECT_FALSE(window->Timer1Enabled()) << Utf8(c.keys);
        CloseWindow();
    }
}

TEST_F(SchedulingTest, PassingThroughTheBoxOrTickingTheBoxKeepsTheBackupOn) {
    // Only focus moves here, with no digit typed, so the automatic backup stays ticked.
    OpenScheduled();
    SetFocus(window->AutoHr());
    LeaveBox();
    EXPECT_TRUE(Checked(window->Opt(2)));
    EXPECT_TRUE(ui.messages.empty());
    // Unticking stores 0 and stops the timer; ticking again stores 1 and restarts it.
    Click(window->Opt(2));
    EXPECT_EQ(L"0", Setting(L"AutoSave"));
    EXPECT_FALSE(window->Timer1Enabled());
    Click(window->Opt(2));
    EXPECT_EQ(L"1", Setting(L"AutoSave"));
    EXPECT_TRUE(window->Timer1Enabled());
}

// A time stored by hand: shown as "hh:nn" when it reads as a time, as it is otherwise, and
// then told once; passing through the box never refuses and stores nothing.
TEST_F(SchedulingTest, StoredTimeIsShownInItsFormAndAnUnreadableOneIsToldOnce) {
    const std::wstring told =
        L"L'heure de sauvegarde enregistrée (25:00) est incorrecte : la sauvegarde automatique ne partira pas "
        L"avant qu'une heure correcte soit saisie.";
    struct Case {
        const char* stored;
        const wchar_t* shown;
        bool tell;
    } cases[] = {
        {"8:30", L"08:30", false},
        {"20:5", L"20:05", false},
        {"25:00", L"25:00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ui.messages.clear();
        Open(std::string("[Position]\r\nConfig=Test\r\n[Test]\r\nAutoSave=1\r\nAutoTime=") + c.stored + "\r\n");
        // Messages are pumped so the work posted at opening, including the single warning, takes
        // place.
        PumpMessagesFor(30);
        EXPECT_EQ(c.shown, Text(window->AutoHr()));
        // Through the box twice, then to another tab and back.
        for (int pass = 0; pass < 2; ++pass) {
            SetFocus(window->AutoHr());
            LeaveBox();
        }
        ClickTab(1);
        ClickTab(0);
        PumpMessagesFor(30);
        EXPECT_EQ(c.shown, Text(window->AutoHr()));
        // Two passes through the box and a tab change still give at most one warning.
        ASSERT_EQ(c.tell ? 1u : 0u, ui.messages.size());
        if (c.tell) {
            EXPECT_EQ(told, ui.messages[0].text);
            EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), ui.messages[0].Icon());
        }
        // The padded display is never written back: the stored text stays as typed by hand.
        EXPECT_EQ(std::string(c.stored), Utf8(Setting(L"AutoTime")));
        EXPECT_TRUE(Checked(window->Opt(2)));
        CloseWindow();
    }
}

TEST_F(SchedulingTest, TheCheckWaitsForTheBackupTabAndNeverRunsInAnAutoInstance) {
    OpenScheduled();
    // 20:00:05 is past the scheduled moment. The automatic instance does not run at this tick, and
    // neither does the restore tab.
    moments::SetClock(At(2026, 12, 9, 20, 0, 5));
    AutoLaunch = true;
    Tick();
    AutoLaunch = false;
    ClickTab(1);
    Tick();
    EXPECT_FALSE(Copied());
    // Nothing ran, so the next run date is still today.
    EXPECT_EQ(L"09/12/2026", NextRunDate);

    ClickTab(0);
    Tick();
    EXPECT_TRUE(Copied());
    // The run records the fixed clock's moment and moves the next run to the next day, without any
    // message.
    EXPECT_EQ(L"09/12/2026 20:00:05", Setting(L"LastSave"));
    EXPECT_EQ(L"10/12/2026", NextRunDate);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(window->Timer1Enabled());
}

TEST_F(SchedulingTest, TheWindowTimerStartsTheBackupOnceTheMomentHasPassed) {
    // A short interval lets the real window timer fire; it is set before the window opens.
    BstF1::Timer1Interval = 50;
    moments::SetClock(At(2026, 12, 9, 19, 59, 59));
    OpenScheduled();
    // The clock moves past 20:00 only after opening. The loop below waits at most 100 × 50 ms for
    // LastSave to appear.
    moments::SetClock(At(2026, 12, 9, 20, 0, 1));
    for (int i = 0; i < 100 && Setting(L"LastSave").empty(); ++i) PumpMessagesFor(50);
    EXPECT_EQ("a", ReadBytes(dir / L"dst\\src\\a.txt"));
    EXPECT_EQ(L"09/12/2026 20:00:01", Setting(L"LastSave"));
    EXPECT_EQ(L"10/12/2026", NextRunDate);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SchedulingTest, TaskSchedulerButtonExplainsThenOpensTheConsole) {
    OpenScheduled();
    ui.shellResult = 2;  // no console, as under Wine
    // The explanation comes first, then the console is opened from the Windows directory with no
    // parameters, even though the launch reports a failure.
    Click(window->Cmd(8));
    ASSERT_EQ(1u, ui.messages.size());
    EXPECT_EQ(L"Pour créer une nouvelle planification de Sauvegarde, cliquez sur créer une tâche de base et "
              L"inscrivez les paramétres de planification.\r\n\r\nPour modifier une planification existante, "
              L"cliquez sur son nom, sélectionnez Propriétés, et inscrivez vos modifications.",
              ui.messages[0].text);
    EXPECT_EQ(L"Planificateur de Tâches", ui.messages[0].title);
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONINFORMATION), ui.messages[0].flags);
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    ASSERT_EQ(1u, ui.launches.size());
    EXPECT_EQ(L"open", ui.launches[0].verb);
    EXPECT_EQ(std::wstring(windows) + L"\\system32\\taskschd.msc", ui.launches[0].file);
    EXPECT_EQ(L"", ui.launches[0].parameters);
    // The focus ends on the tabs.
    EXPECT_EQ(window->Onglet(), GetFocus());
}

TEST_F(SchedulingTest, ALabelSaysWhenTheDailyBackupNextStarts) {
    OpenScheduled();  // Wednesday 9 December, 19:00
    HWND label = window->NextRunLbl();
    EXPECT_TRUE(IsWindowVisible(label));
    EXPECT_EQ(L"Prochaine sauvegarde : mercredi 9 décembre à 20:00", Text(label));
    // Unticking the automatic backup hides the label, and ticking it shows the label again.
    Click(window->Opt(2));
    EXPECT_FALSE(IsWindowVisible(label));
    Click(window->Opt(2));
    EXPECT_TRUE(IsWindowVisible(label));

    // After the run of the timer, the next day.
    moments::SetClock(At(2026, 12, 9, 20, 0, 5));
    Tick();
    ASSERT_TRUE(Copied());
    EXPECT_EQ(L"Prochaine sauvegarde : jeudi 10 décembre à 20:00", Text(label));

    // A new time is not planned before the box is ticked again.
    Type(0, L"0730");
    LeaveBox();
    EXPECT_FALSE(IsWindowVisible(label));
    Click(window->Opt(2));
    // 07:30 is earlier than the current 20:00:05, so the new time is first planned for the next
    // day.
    EXPECT_EQ(L"Prochaine sauvegarde : jeudi 10 décembre à 07:30", Text(label));
}

}  // namespace
