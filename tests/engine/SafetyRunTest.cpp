// Real mirrored runs on temporary trees with the safety net: the deletion guard, the dated
// versions and their retention, and the two-second times of FAT disks.
#include "engine/Copie.h"

#include "app/Settings.h"
#include "engine/FileOps.h"
#include "engine/RunState.h"
#include "engine/Versions.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/ScriptedUi.h"

#include <algorithm>

namespace {

class SafetyRunTest : public RunTest {
protected:
    SafetyRunTest() {
        request.options.SynchroCopie = -1;
        request.options.ContinueOnError = -1;
        request.confirmation = 1;
        MakeDirs(temp / L"src");
        MakeDirs(temp / L"dst\\src");
        SetLine(0, temp / L"src", temp / L"dst");
    }
    // count files backed up: in the source and, as copies, in copyFolder.
    void BackedUp(int count, const std::wstring& sourceFolder, const std::wstring& copyFolder) {
        for (int i = 0; i < count; ++i) {
            std::wstring name = L"f" + std::to_wstring(i) + L".txt";
            if (!sourceFolder.empty()) WriteFileAt(sourceFolder + L"\\" + name, "data", noon);
            WriteFileAt(copyFolder + L"\\" + name, "data", noon);
        }
    }
    // A whole run as the run window makes it; unattended: started by "/Auto".
    void Run(bool unattended) {
        RunRequest run = Request(!unattended);
        run.unattended = unattended;
        Copie window(host, run);
        ASSERT_TRUE(window.Load(nullptr));
        window.Run(nullptr);
        log = window.LogText();
    }
    std::vector<std::wstring> Stamps(const std::wstring& root) { return NamesIn(root + L"\\Bastide-Versions"); }

    const FILETIME noon = TimeAt(2026, 3, 1, 12, 0, 0);
    const FILETIME later = TimeAt(2026, 3, 2, 12, 0, 0);
    ScopedUi ui;
    std::wstring log;
};

TEST_F(SafetyRunTest, DeletionGuardHoldsBackEmptyingAndLargeDeletions) {
    struct Case {
        const char* what;
        int copies, sourceKeeps;
        bool unattended;
        int answer;      // to the question; 0: no question expected
        long threshold;
        size_t left;     // copies left afterwards
        int errors;
    } cases[] = {
        {"emptied source, unattended", 7, 0, true, 0, 50, 7, 1},
        {"emptied source, answered no", 7, 0, false, IDNO, 50, 7, 0},
        {"emptied source, answered yes", 7, 0, false, IDYES, 50, 0, 0},
        {"60 %, unattended", 20, 8, true, 0, 50, 20, 1},
        {"60 %, answered no", 20, 8, false, IDNO, 50, 20, 0},
        {"5 %", 20, 19, true, 0, 50, 19, 0},
        {"guard off", 20, 0, true, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveTree(temp / L"src");
        RemoveTree(temp / L"dst");
        MakeDirs(temp / L"src");
        MakeDirs(temp / L"dst\\src");
        BackedUp(c.copies, L"", temp / L"dst\\src");
        BackedUp(c.sourceKeeps, temp / L"src", temp / L"dst\\src");
        if (c.sourceKeeps > 0) WriteFileAt(temp / L"src\\neuf.txt", "new", noon);
        request.options.SeuilEffacement = c.threshold;
        ui.messages.clear();
        if (c.answer) ui.messageAnswers.push_back(c.answer);
        CurrentRun = RunState{};
        Run(c.unattended);
        std::vector<std::wstring> names = NamesIn(temp / L"dst\\src");
        size_t copied = c.sourceKeeps > 0 ? 1 : 0;  // the copy pass goes on all the same
        EXPECT_EQ(c.left + copied, names.size());
        EXPECT_EQ(c.errors, CurrentRun.ErrorCount);
        std::wstring counts = std::to_wstring(c.copies - c.sourceKeeps) + L" fichiers sur " +
                              std::to_wstring(c.copies) + L" dans " + temp / L"dst\\src";
        EXPECT_EQ(c.errors == 1, log.find(L"Erreur: 0 - Effacement retenu: " + counts) != std::wstring::npos)
            << Utf8(log);
        ASSERT_EQ(c.answer ? 1u : 0u, ui.messages.size());
        if (c.answer) {
            EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), ui.messages[0].Icon());
            EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2), ui.messages[0].flags & (MB_TYPEMASK | MB_DEFMASK));
            EXPECT_NE(std::wstring::npos, ui.messages[0].text.find(counts));
        }
    }
}

// A drive letter that now names an empty disk is an emptied source too.
TEST_F(SafetyRunTest, EmptyDiskBehindADriveLetterKeepsItsBackup) {
    MakeDirs(temp / L"vide");
    MappedDrive drive(temp / L"vide");
    if (!drive.Letter()) GTEST_SKIP() << "no drive letter free";
    std::wstring copy = temp / (L"dst\\" + std::wstring(1, drive.Letter()));
    MakeDirs(copy);
    BackedUp(3, L"", copy);
    SetLine(0, drive.Root(), temp / L"dst");
    Run(true);
    EXPECT_EQ(3u, NamesIn(copy).size());
    EXPECT_EQ(1, CurrentRun.ErrorCount);
    EXPECT_NE(std::wstring::npos, log.find(L"Effacement retenu: 3 fichiers sur 3 dans " + copy));
}

// Replaced and deleted files are moved under the written folder, by the run's stamp, in a
// backup and in a restore; the versions themselves are never walked.
TEST_F(SafetyRunTest, VersionsKeepReplacedAndDeletedFiles) {
    request.versions = 30;
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        RemoveTree(temp / L"src");
        RemoveTree(temp / L"dst");
        // A backup writes into dst\src, a restore into src (restored from dst\src).
        std::wstring written = mode == 0 ? temp / L"dst" : temp / L"orig";
        std::wstring read = mode == 0 ? temp / L"src" : temp / L"dst\\src";
        std::wstring into = written + L"\\src";
        RemoveTree(written);
        MakeDirs(read + L"\\docs");
        MakeDirs(into + L"\\docs");
        WriteFileAt(read + L"\\docs\\a.txt", "nouveau", later);
        WriteFileAt(into + L"\\docs\\a.txt", "ancien", noon);
        WriteFileAt(into + L"\\docs\\b.txt", "efface", noon);
        WriteFileAt(read + L"\\garde.txt", "g", noon);
        WriteFileAt(into + L"\\garde.txt", "g", noon);
        request.mode = static_cast<short>(mode);
        request.lines[0].source = read;
        request.lines[0].destination = written;
        CurrentRun = RunState{};
        Run(true);
        EXPECT_EQ(0, CurrentRun.ErrorCount) << Utf8(log);
        EXPECT_EQ("nouveau", ReadBytes(into + L"\\docs\\a.txt"));
        EXPECT_FALSE(Exists(into + L"\\docs\\b.txt"));
        std::vector<std::wstring> stamps = Stamps(written);
        ASSERT_EQ(1u, stamps.size());
        SYSTEMTIME parsed;
        EXPECT_TRUE(ParseVersionStamp(stamps[0], parsed));
        std::wstring kept = written + L"\\Bastide-Versions\\" + stamps[0] + L"\\src\\";
        EXPECT_EQ("ancien", ReadBytes(kept + L"docs\\a.txt"));
        EXPECT_EQ("efface", ReadBytes(kept + L"docs\\b.txt"));
        EXPECT_FALSE(Exists(kept + L"garde.txt"));
    }
}

TEST_F(SafetyRunTest, VersionsAgeOutAtTheEndOfACompletedRunOnly) {
    request.versions = 10;
    std::wstring versions = temp / L"dst\\Bastide-Versions";
    for (const wchar_t* stamp : {L"2001-01-01 00.00.00", L"2099-01-01 00.00.00"}) {
        MakeDirs(versions + L"\\" + stamp + L"\\src\\docs");
        WriteFileAt(versions + L"\\" + stamp + L"\\src\\docs\\x.txt", "v", noon);
    }
    MakeDirs(versions + L"\\notes");
    WriteFileAt(temp / L"src\\a.txt", "a", noon);
    Run(true);
    std::vector<std::wstring> left = NamesIn(versions);
    std::sort(left.begin(), left.end());
    EXPECT_EQ((std::vector<std::wstring>{L"2099-01-01 00.00.00", L"notes"}), left);
    EXPECT_EQ(0, CurrentRun.ErrorCount);
}

// The new copy is complete before the old one moves; a rename that then fails puts the old
// copy back, and a run cut between the two moves leaves it in the versions.
TEST_F(SafetyRunTest, OldCopyIsAlwaysInOneOfTwoPlaces) {
    request.versions = 30;
    const std::wstring copy = temp / L"dst\\src\\a.txt";
    auto kept = [&] {  // the old copy, in whichever run's versions holds it
        for (const std::wstring& stamp : Stamps(temp / L"dst")) {
            std::wstring path = temp / (L"dst\\Bastide-Versions\\" + stamp + L"\\src\\a.txt");
            if (Exists(path)) return path;
        }
        return std::wstring();
    };
    WriteFileAt(temp / L"src\\a.txt", "nouveau", later);
    WriteFileAt(copy, "ancien", noon);
    FileOps::InjectFault(FileOps::Op::Rename, L"", ERROR_ACCESS_DENIED);
    Run(true);
    EXPECT_EQ("ancien", ReadBytes(copy));
    EXPECT_EQ(1, CurrentRun.ErrorCount);
    EXPECT_EQ((std::vector<std::wstring>{L"a.txt"}), NamesIn(temp / L"dst\\src"));

    // Stopped between the moves (the old copy cannot come back): it waits in the versions,
    // and the next run puts the new copy in place.
    FileOps::InjectFault(FileOps::Op::Move, copy, ERROR_ACCESS_DENIED);
    CurrentRun = RunState{};
    Run(true);
    EXPECT_FALSE(Exists(copy));
    EXPECT_EQ("ancien", ReadBytes(kept()));
    FileOps::ClearFaults();
    CurrentRun = RunState{};
    Run(true);
    EXPECT_EQ("nouveau", ReadBytes(copy));
    EXPECT_EQ("ancien", ReadBytes(kept()));
}

TEST_F(SafetyRunTest, CopiesOnFatWithinTwoSecondsAreNotRewritten) {
    struct Case {
        const wchar_t* fileSystem;
        int sourceSecond;      // the copy on the disk shows it rounded up to an even second
        const char* copyData;  // "data": the same size as the source
        bool rewritten;
    } cases[] = {
        {L"FAT32", 1, "data", false},
        {L"exFAT", 1, "data", false},
        {L"NTFS", 1, "data", true},
        {L"FAT32", 1, "longer", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.fileSystem));
        FileOps::ClearFaults();
        FileOps::SimulateVolume(temp / L"dst", c.fileSystem, true);
        FILETIME time = TimeAt(2026, 3, 1, 12, 0, c.sourceSecond);
        WriteFileAt(temp / L"src\\a.txt", "data", time);
        WriteFileAt(temp / L"dst\\src\\a.txt", c.copyData, time);
        CurrentRun = RunState{};
        FileOps::ResetCallCounts();
        Run(true);
        EXPECT_EQ(c.rewritten ? 1u : 0u, FileOps::CallCount(FileOps::Op::Rename));
    }
}

}  // namespace
