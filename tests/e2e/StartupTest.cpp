// Bastide.exe started as a process in a scratch folder with its own Bastide.ini.
#include <gtest/gtest.h>

#include "common/TempName.h"
#include "tests/support/TestSupport.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const wchar_t* const Title = L"Bastide Version 1.00";

class Program {
public:
    // Builds the command line with the executable path in quotes so a folder containing spaces
    // still parses, adding the arguments after one space only when there are any.
    Program(const std::wstring& folder, const std::wstring& arguments) {
        std::wstring exe = folder + L"\\Bastide.exe";
        std::wstring commandLine = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
        // CreateProcessW may write into its command-line argument, so the text is copied into a
        // writable, null-terminated buffer instead of passing the string's own storage.
        std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
        buffer.push_back(L'\0');
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // The working directory is the scratch folder, so the program finds the Bastide.ini
        // written beside it there. Started() reports whether this call succeeded; every other
        // member relies on info_ holding valid handles only in that case.
        started_ = CreateProcessW(exe.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                                  &startup, &info_) != FALSE;
    }
    // A zero wait checks whether the process is still alive without blocking: a test that failed
    // before closing the program does not leave it running, and one that already exited is not
    // terminated again.
    ~Program() {
        if (!started_) return;
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 1);
        CloseHandle(info_.hThread);
        CloseHandle(info_.hProcess);
    }
    bool Started() const { return started_; }
    DWORD Id() const { return info_.dwProcessId; }
    // Exit code, or -1 when the process still runs after timeoutMs.
    int WaitExit(DWORD timeoutMs) {
        // Any result other than WAIT_OBJECT_0 gives -1, whether the wait timed out or failed.
        if (WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        GetExitCodeProcess(info_.hProcess, &code);
        return static_cast<int>(code);
    }
    // A visible top-level window of this process with the given class ("" = any).
    HWND FindWindowOf(const std::wstring& className, DWORD timeoutMs) {
        // Polls every 50 ms until the timeout. A do-while always makes at least one lookup, so a
        // timeout of 0 is a single immediate check. The unsigned subtraction stays correct across
        // a wrap of the tick counter.
        DWORD start = GetTickCount();
        do {
            HWND found = Lookup(className);
            if (found) return found;
            Sleep(50);
        } while (GetTickCount() - start < timeoutMs);
        return nullptr;
    }

private:
    HWND Lookup(const std::wstring& className) {
        // The search state goes to the callback through LPARAM because EnumWindows takes a plain
        // function pointer, which a lambda can be converted to only when it captures nothing.
        struct Search { DWORD pid; std::wstring cls; HWND found; } search{Id(), className, nullptr};
        EnumWindows(
            [](HWND hwnd, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                DWORD pid = 0;
                GetWindowThreadProcessId(hwnd, &pid);
                // Returning TRUE keeps the enumeration going; windows of other processes and
                // hidden ones are skipped.
                if (pid != s->pid || !IsWindowVisible(hwnd)) return TRUE;
                wchar_t cls[64] = {};
                // Class names longer than 63 characters are cut by the buffer and so never match a
                // requested class.
                GetClassNameW(hwnd, cls, 64);
                if (!s->cls.empty() && s->cls != cls) return TRUE;
                s->found = hwnd;
                // Returning FALSE stops EnumWindows at the first match, so found holds the first
                // window that qualifies in enumeration order.
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    PROCESS_INFORMATION info_{};
    bool started_ = false;
};

std::wstring WindowText(HWND hwnd) {
    wchar_t text[512] = {};
    // Text beyond 511 characters is cut off; the titles and lines compared in these tests are
    // shorter than that.
    GetWindowTextW(hwnd, text, 512);
    return text;
}

// The text of a message box's static control.
std::wstring MessageBoxText(HWND box) {
    std::wstring text;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM data) -> BOOL {
            wchar_t cls[32] = {};
            GetClassNameW(child, cls, 32);
            // Only a Static child with non-empty text is taken, so a Static control without text
            // is passed over. The first one found ends the enumeration.
            if (lstrcmpiW(cls, L"Static") == 0 && GetWindowTextLengthW(child) > 0) {
                *reinterpret_cast<std::wstring*>(data) = WindowText(child);
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&text));
    return text;
}

std::wstring MainWindowClass() { return L"BastideBstF1"; }

// Every file under root, by its path relative to root, with its last-write time.
void ListFiles(const std::wstring& root, const std::wstring& relative, std::map<std::wstring, FILETIME>& files) {
    WIN32_FIND_DATAW data;
    // relative is empty or ends with a backslash, so with relative "sous\\" the pattern is
    // root\sous\*.
    HANDLE find = FindFirstFileW((root + L"\\" + relative + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = data.cFileName;
        // In a do-while, continue jumps to the loop condition, so FindNextFileW still advances
        // past "." and "..".
        if (name == L"." || name == L"..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Recurses with the subfolder's relative path, so the map keys are relative paths such
            // as "sous\\Noël.txt" and folders themselves get no entry.
            ListFiles(root, relative + name + L"\\", files);
        } else {
            files[relative + name] = data.ftLastWriteTime;
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

class StartupTest : public testing::Test {
protected:
    void SetUp() override {
        // Each test runs a fresh copy of the executable inside its own TempDir; FALSE lets the
        // copy overwrite an existing file.
        ASSERT_TRUE(CopyFileW((ExeDirectory() + L"\\Bastide.exe").c_str(), (dir / L"Bastide.exe").c_str(), FALSE));
    }
    std::wstring Ini() { return dir / L"Bastide.ini"; }
    void Close(HWND window, Program& program) {
        // WM_CLOSE is posted rather than sent, so the test does not block on the program's
        // handler; an exit code of 0 within 15 s is expected from a normal close.
        PostMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(0, program.WaitExit(15000));
    }
    TempDir dir;
};

TEST_F(StartupTest, SecondInstanceByHandShowsBoxAndTouchesNothingAutomaticOneLeavesSilently) {
    // The first line is a comment containing a non-ASCII letter, so the final checks also show
    // that the program keeps lines it does not manage when it rewrites the file.
    const std::string settings = "; réglages\r\n[Position]\r\nLeft=1500\r\nTop=900\r\nConfig=Bureau\r\n";
    WriteBytes(Ini(), settings);
    Program first(dir.Path(), L"");
    ASSERT_TRUE(first.Started());
    HWND main = first.FindWindowOf(MainWindowClass(), 20000);
    ASSERT_NE(nullptr, main);
    EXPECT_EQ(Title, WindowText(main));

    {
        Program second(dir.Path(), L"/Bureau");
        ASSERT_TRUE(second.Started());
        // "#32770" is the window class of standard dialogs, which is the class a message box uses.
        HWND box = second.FindWindowOf(L"#32770", 20000);
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(Title, WindowText(box));
        EXPECT_EQ(L"LE PROGRAMME EST DEJA EN MEMOIRE !\r\n     (Regardez la barre des taches)", MessageBoxText(box));
        // A timeout of 0 makes a single lookup: the refused instance must not have created a main
        // window of its own.
        EXPECT_EQ(nullptr, second.FindWindowOf(MainWindowClass(), 0));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(0, second.WaitExit(15000));
    }
    {
        // A scheduled run must never wait on a box nobody will answer, and tells the
        // scheduler that it did not back up.
        Program automatic(dir.Path(), L"/Bureau /Auto");
        ASSERT_TRUE(automatic.Started());
        // The automatic run must finish by itself with exit code 2, without any window being
        // answered.
        EXPECT_EQ(2, automatic.WaitExit(15000));
    }
    // Neither refused instance wrote anything: the file is still identical, byte for byte, to what
    // the test wrote.
    EXPECT_EQ(settings, ReadBytes(Ini()));

    Close(main, first);
    // Only the first instance writes, and it does so when it closes: the configuration it was
    // started with, WindowState=0 for a normal window, and the comment line kept.
    std::string stored = ReadBytes(Ini());
    EXPECT_NE(std::string::npos, stored.find("Config=Bureau")) << stored;
    EXPECT_NE(std::string::npos, stored.find("WindowState=0")) << stored;
    EXPECT_NE(std::string::npos, stored.find("; réglages")) << stored;
}

// A settings file that is no text in its own encoding: a person starting the program is
// told which file it is before the window shows; nothing is ever written to it.
TEST_F(StartupTest, UnreadableSettingsFileIsNamedAtAManualStartAndNeverWritten) {
    const std::string damaged[] = {
        "\xEF\xBB\xBF[Position]\r\nConfig=No\xEBl\r\n",                   // not UTF-8 after a UTF-8 mark
        std::string("\xFF\xFE[\0P\0]\0\r\0\n\0x", 13),                      // UTF-16 of odd length
    };
    for (const std::string& bytes : damaged) {
        WriteBytes(Ini(), bytes);
        {
            Program program(dir.Path(), L"");
            ASSERT_TRUE(program.Started());
            HWND box = program.FindWindowOf(L"#32770", 20000);
            ASSERT_NE(nullptr, box);
            EXPECT_EQ(Title, WindowText(box));
            EXPECT_EQ(L"Le fichier de réglages ne peut pas être lu :\r\n" + Ini() +
                          L"\r\n\r\nRien ne sera écrit dans ce fichier : les réglages de cette session ne seront "
                          L"pas enregistrés.",
                      MessageBoxText(box));
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            // The main window is expected only after the box has been answered, which shows that
            // the warning comes before the window.
            HWND main = program.FindWindowOf(MainWindowClass(), 20000);
            ASSERT_NE(nullptr, main);
            Close(main, program);
        }
        {
            Program automatic(dir.Path(), L"/Auto");
            ASSERT_TRUE(automatic.Started());
            EXPECT_EQ(2, automatic.WaitExit(15000));
        }
        // Checked after both the closed manual session and the automatic run, so neither of them
        // may have rewritten the unreadable file.
        EXPECT_EQ(bytes, ReadBytes(Ini()));
    }
}

// Leftovers of writes cut short go at start; files that only look alike stay, and so does
// the temporary of a running instance when a second one is refused.
TEST_F(StartupTest, StrayTemporariesAreRemovedAtStartAndNothingElse) {
    // A name made by the same generator the program uses, so the program recognises it as one of
    // its own unfinished writes.
    std::wstring stray = NewTemporaryName();
    std::wstring forged = stray;
    // Switching this character between '0' and '1' always changes it, whatever it held before.
    forged[4] = forged[4] == L'0' ? L'1' : L'0';  // the check value no longer matches
    const std::wstring kept[] = {L"bst1A2B.tmp", L"~bstnotes.tmp", L"~err1234.1.tmp", forged};
    for (const std::wstring& name : kept) WriteBytes(dir / name, "à moi");
    WriteBytes(dir / stray, "[Position]\r\n");
    Program first(dir.Path(), L"");
    ASSERT_TRUE(first.Started());
    HWND main = first.FindWindowOf(MainWindowClass(), 20000);
    ASSERT_NE(nullptr, main);
    // INVALID_FILE_ATTRIBUTES means the file no longer exists: the stray temporary was deleted by
    // the time the window appeared.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((dir / stray).c_str()));
    for (const std::wstring& name : kept) EXPECT_EQ("à moi", ReadBytes(dir / name)) << Utf8(name);

    std::wstring running = NewTemporaryName();
    // Created while the first instance runs, so it stands for a temporary that the running
    // instance might be writing.
    WriteBytes(dir / running, "en cours");
    {
        Program refused(dir.Path(), L"/Auto");
        ASSERT_TRUE(refused.Started());
        EXPECT_EQ(2, refused.WaitExit(15000));
    }
    // The refused /Auto instance left with code 2 and did not touch the temporary that belongs to
    // the running instance.
    EXPECT_EQ("en cours", ReadBytes(dir / running));
    Close(main, first);
}

TEST_F(StartupTest, PlacementIsRestoredAndStoredInTwips) {
    WriteBytes(Ini(), "[Position]\r\nLeft=1500\r\nTop=1200\r\n");
    // The configuration name is given without a slash and in lower case; the stored value is
    // checked below as "Maison".
    Program program(dir.Path(), L"maison");
    ASSERT_TRUE(program.Started());
    HWND main = program.FindWindowOf(MainWindowClass(), 20000);
    ASSERT_NE(nullptr, main);
    RECT rect{};
    GetWindowRect(main, &rect);
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    // Positions in the file are twips, 1440 per inch, converted with the screen's horizontal DPI.
    // At 96 DPI, Left=1500 gives 1500*96/1440 = 100 pixels and Top=1200 gives 80.
    EXPECT_EQ(MulDiv(1500, dpi, 1440), rect.left);
    EXPECT_EQ(MulDiv(1200, dpi, 1440), rect.top);

    // Moves the window to 3000 and 450 twips converted to pixels (200 and 30 at 96 DPI), which the
    // program must convert back when it stores the placement at close.
    SetWindowPos(main, nullptr, MulDiv(3000, dpi, 1440), MulDiv(450, dpi, 1440), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Close(main, program);
    std::string stored = ReadBytes(Ini());
    EXPECT_NE(std::string::npos, stored.find("Left=3000")) << stored;
    EXPECT_NE(std::string::npos, stored.find("Top=450")) << stored;
    EXPECT_NE(std::string::npos, stored.find("Config=Maison")) << stored;
}

TEST_F(StartupTest, EndOfTheWindowsSessionStoresPlacementAndConfiguration) {
    WriteBytes(Ini(), "[Position]\r\nLeft=1500\r\nTop=1200\r\n");
    Program program(dir.Path(), L"/Bureau");
    ASSERT_TRUE(program.Started());
    HWND main = program.FindWindowOf(MainWindowClass(), 20000);
    ASSERT_NE(nullptr, main);
    // The session ends: the program is stopped without being closed.
    SendMessageW(main, WM_QUERYENDSESSION, 0, 0);
    SendMessageW(main, WM_ENDSESSION, TRUE, 0);
    std::string stored = ReadBytes(Ini());
    EXPECT_NE(std::string::npos, stored.find("Config=Bureau")) << stored;
    EXPECT_NE(std::string::npos, stored.find("WindowState=0")) << stored;
    // The program is still running after WM_ENDSESSION in this test, so it is closed normally as
    // well.
    Close(main, program);
}

TEST_F(StartupTest, ClosingWhileMinimisedKeepsThePreviousPlace) {
    // WindowState=1 is stored for a minimised window, so the program starts iconic, which IsIconic
    // checks below.
    WriteBytes(Ini(), "[Position]\r\nLeft=1500\r\nTop=1200\r\nWindowState=1\r\n");
    Program program(dir.Path(), L"");
    ASSERT_TRUE(program.Started());
    HWND main = program.FindWindowOf(MainWindowClass(), 20000);
    ASSERT_NE(nullptr, main);
    EXPECT_TRUE(IsIconic(main));
    Close(main, program);
    std::string stored = ReadBytes(Ini());
    // The trailing "\r\n" makes the match exact, so a changed value such as Left=15000 would not
    // pass. The place read at start is stored again instead of the minimised window's position.
    EXPECT_NE(std::string::npos, stored.find("Left=1500\r\n")) << stored;
    EXPECT_NE(std::string::npos, stored.find("Top=1200\r\n")) << stored;
    EXPECT_NE(std::string::npos, stored.find("WindowState=1\r\n")) << stored;
    // With no configuration argument, the stored configuration is General.
    EXPECT_NE(std::string::npos, stored.find("Config=General")) << stored;
}

TEST_F(StartupTest, AutoSwitchBacksUpAndQuitsWithoutABox) {
    MakeDirs(dir / L"Docs\\sous");
    MakeDirs(dir / L"Sauv");
    WriteBytes(dir / L"Docs\\lettre.txt", "cher ami");
    WriteBytes(dir / L"Docs\\sous\\Noël.txt", "joyeux");
    std::string source = Utf8(dir / L"Docs"), destination = Utf8(dir / L"Sauv");
    // Line 1 names a destination on a drive that is not there: the run stops, silently.
    std::string missing = std::string(1, static_cast<char>('A' + 25)) + ":\\Sauv";
    for (char letter = 'Z'; letter > 'D'; --letter) {
        std::wstring root = std::wstring(1, static_cast<wchar_t>(letter)) + L":\\";
        // DRIVE_NO_ROOT_DIR means no volume exists at that root, so a destination on it cannot be
        // reached.
        if (GetDriveTypeW(root.c_str()) == DRIVE_NO_ROOT_DIR) {
            missing = std::string(1, letter) + ":\\Sauv";
            break;
        }
    }
    WriteBytes(Ini(), "[Bureau]\r\nSource0=\"" + source + "\"\r\nDestination0=\"" + destination +
                          "\"\r\nSelect0=1\r\nModifie=1\r\n[Ailleurs]\r\nSource0=\"" + source +
                          "\"\r\nDestination0=\"" + missing + "\"\r\nSelect0=1\r\n");
    {
        // The switches are written in lower case and still select the [Bureau] section and
        // automatic mode.
        Program program(dir.Path(), L"/bureau /auto");
        ASSERT_TRUE(program.Started());
        EXPECT_EQ(0, program.WaitExit(30000));
    }
    // The copy goes under the destination in a folder named after the last part of the source,
    // here Sauv\Docs.
    EXPECT_EQ("cher ami", ReadBytes(dir / L"Sauv\\Docs\\lettre.txt"));
    EXPECT_EQ("joyeux", ReadBytes(dir / L"Sauv\\Docs\\sous\\Noël.txt"));
    std::string stored = ReadBytes(Ini());
    EXPECT_NE(std::string::npos, stored.find("LastSave=")) << stored;
    EXPECT_NE(std::string::npos, stored.find("Config=Bureau")) << stored;

    {
        // The two switches are written with no space between them. No message box may appear
        // within 3 s, and the run ends with code 2.
        Program program(dir.Path(), L"/Ailleurs/Auto");
        ASSERT_TRUE(program.Started());
        EXPECT_EQ(nullptr, program.FindWindowOf(L"#32770", 3000));
        EXPECT_EQ(2, program.WaitExit(30000));
    }
    stored = ReadBytes(Ini());
    size_t section = stored.find("[Ailleurs]");
    ASSERT_NE(std::string::npos, section);
    // Searching from the section's start to the end of the file also covers any later section.
    // Because "LastSave" is a prefix of "LastSaveErr", neither key may appear there.
    EXPECT_EQ(std::string::npos, stored.find("LastSave", section)) << stored;
}

TEST_F(StartupTest, MirroredAutoRunLeavesExactlyTheSourceFiles) {
    MakeDirs(dir / L"Docs\\sous");
    MakeDirs(dir / L"Docs\\exclu");
    MakeDirs(dir / L"Sauv\\Docs\\sous");
    MakeDirs(dir / L"Sauv\\Docs\\ancien");
    WriteBytes(dir / L"Docs\\lettre.txt", "cher ami");
    WriteBytes(dir / L"Docs\\sous\\Noël.txt", "joyeux noël");
    WriteBytes(dir / L"Docs\\Thumbs.db", "vignettes");
    WriteBytes(dir / L"Docs\\exclu\\brouillon.txt", "non");
    WriteBytes(dir / L"Sauv\\Docs\\sous\\Noël.txt", "une version plus ancienne");
    WriteBytes(dir / L"Sauv\\Docs\\ancien\\parti.txt", "supprimé depuis");
    WriteBytes(dir / L"Sauv\\Docs\\surplus.txt", "en trop");
    std::string source = Utf8(dir / L"Docs"), destination = Utf8(dir / L"Sauv");
    // SynchroCopie=-1 turns on mirroring. The exclusion entries name the "exclu" folder, whose
    // content must not reach the copy.
    WriteBytes(Ini(), "[Position]\r\nSynchroCopie=-1\r\n[Miroir]\r\nSource0=\"" + source + "\"\r\nDestination0=\"" +
                          destination + "\"\r\nSelect0=1\r\nModifie=1\r\nRepExclu0_Mode=2\r\nRepExclu0_Rep1=exclu\r\n");
    Program program(dir.Path(), L"/miroir /auto");
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(0, program.WaitExit(30000));

    std::map<std::wstring, FILETIME> expected, copied;
    ListFiles(dir / L"Docs", L"", expected);
    // Thumbs.db is left out of the expected set without being named in the settings, so the run is
    // expected to skip it on its own.
    expected.erase(L"Thumbs.db");
    expected.erase(L"exclu\\brouillon.txt");
    ListFiles(dir / L"Sauv\\Docs", L"", copied);
    // Equal counts, with every expected name found below, mean that surplus.txt and
    // ancien\parti.txt were deleted from the copy and nothing else is there.
    ASSERT_EQ(expected.size(), copied.size());
    for (const auto& [name, time] : expected) {
        auto found = copied.find(name);
        ASSERT_NE(copied.end(), found) << Utf8(name);
        EXPECT_EQ(ReadBytes(dir / (L"Docs\\" + name)), ReadBytes(dir / (L"Sauv\\Docs\\" + name))) << Utf8(name);
        // The mirror must carry each file's last-write time along with its content.
        EXPECT_EQ(0, CompareFileTime(&time, &found->second)) << Utf8(name);
    }
    // The folder "ancien" itself stays, even though the file in it was removed.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((dir / L"Sauv\\Docs\\ancien").c_str()));
    EXPECT_NE(std::string::npos, ReadBytes(Ini()).find("LastSave="));
}

}  // namespace

// What the task scheduler's history shows: 0 clean, 1 completed with errors, 2 stopped or
// nothing to run. A missing source is an error of the run, in its log and its last result.
TEST_F(StartupTest, UnattendedRunTellsItsOutcomeByItsExitCode) {
    MakeDirs(dir / L"Docs");
    MakeDirs(dir / L"Sauv");
    WriteBytes(dir / L"Docs\\lettre.txt", "cher ami");
    WriteBytes(dir / L"Docs\\tenu.txt", "ouvert");
    std::string docs = Utf8(dir / L"Docs"), gone = Utf8(dir / L"Parti"), sauv = Utf8(dir / L"Sauv");
    // Builds the three keys of one backup line with index i, for example Source1, Destination1 and
    // Select1 for i = 1.
    auto line = [](int i, const std::string& source, const std::string& destination) {
        std::string n = std::to_string(i);
        return "Source" + n + "=\"" + source + "\"\r\nDestination" + n + "=\"" + destination + "\"\r\nSelect" + n +
               "=1\r\n";
    };
    struct Case {
        const char* name;
        std::string position;
        std::string lines;
        bool holdFile;
        int exitCode;
    };
    const Case cases[] = {
        {"Propre", "", line(0, docs, sauv), false, 0},
        {"Tenu", "ContinueOnError=-1\r\n", line(0, docs, sauv), true, 1},
        {"Manquant", "ContinueOnError=-1\r\n", line(0, gone, sauv) + line(1, docs, sauv), false, 1},
        {"Arret", "ContinueOnError=0\r\n", line(0, gone, sauv) + line(1, docs, sauv), false, 2},
        {"Vide", "", "", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The destination is emptied before each case, so one case's copies cannot change the
        // outcome of the next.
        RemoveTree(dir / L"Sauv");
        MakeDirs(dir / L"Sauv");
        // Each case gets its own section named after the case, which is also the switch used to
        // start it.
        WriteBytes(Ini(), "[Position]\r\n" + c.position + "[" + c.name + "]\r\nModifie=1\r\n" + c.lines);
        // Held open without sharing, as another program using it would.
        HANDLE held = c.holdFile ? CreateFileW((dir / L"Docs\\tenu.txt").c_str(), GENERIC_READ, 0, nullptr,
                                               OPEN_EXISTING, 0, nullptr)
                                 : INVALID_HANDLE_VALUE;
        // Widens each char by itself, which is enough because the case names are plain ASCII.
        const std::wstring name(c.name, c.name + strlen(c.name));
        Program program(dir.Path(), L"/" + name + L" /Auto");
        ASSERT_TRUE(program.Started());
        EXPECT_EQ(c.exitCode, program.WaitExit(30000));
        // The handle is closed only after the program has exited, so the file stays locked for the
        // whole run.
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        std::string stored = ReadBytes(Ini());
        if (c.exitCode == 1) {
            EXPECT_NE(std::string::npos, stored.find("LastSaveErr=")) << stored;
            // The error log is named from the configuration: S_Tenu.err for the case "Tenu".
            std::string log = ReadBytes(dir / (L"S_" + name + L".err"));
            EXPECT_NE(std::string::npos, log.find("Erreur: ")) << log;
        }
        if (std::string(c.name) == "Manquant") {
            EXPECT_EQ("cher ami", ReadBytes(dir / L"Sauv\\Docs\\lettre.txt"));
        }
        if (c.exitCode == 2) {
            // A stopped or empty run stores neither LastSave nor LastSaveErr, since "LastSave"
            // matches both.
            EXPECT_EQ(std::string::npos, stored.find("LastSave")) << stored;
        }
    }
}
