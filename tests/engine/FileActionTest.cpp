/*
 * Tests how the copy engine decides, copies and fails for single files, copying a src\Docs folder
 * to dst\Docs. The fixture's Pair writes a source file and an existing copy with chosen contents
 * and times. Compare runs one analysis pass in comparison mode and returns the lines it produced.
 * Other tests drive AnalyseAndCopy, answer replace questions through the recording view, abort
 * from its event hook, or inject FileOps faults, then check that the old copy survives and no
 * temporary file is left. The last tests cover the surplus pass and names outside the code page or
 * longer than 260 characters.
 */
#include "engine/FileAction.h"

#include "app/Settings.h"
#include "engine/FileOps.h"
#include "engine/RunState.h"
#include "common/TempName.h"
#include "engine/SafeCopy.h"
#include "engine/CopyEngine.h"
#include "tests/engine/EngineTestSupport.h"

namespace {
// OneOClock is exactly one hour after Noon, Earlier is the previous morning, and Later is two and
// a half hours after Noon.
const FILETIME Noon = TimeAt(2021, 6, 15, 12, 0, 0);
const FILETIME OneOClock = TimeAt(2021, 6, 15, 13, 0, 0);
const FILETIME Earlier = TimeAt(2021, 6, 14, 8, 30, 0);
const FILETIME Later = TimeAt(2021, 6, 15, 14, 30, 0);

// True when no entry in the folder has a temporary name, meaning no half-written replacement was
// left behind.
bool NoTemporaryIn(const std::wstring& directory) {
    for (const std::wstring& name : NamesIn(directory))
        if (IsTemporaryName(name)) return false;
    return true;
}
}  // namespace

class FileActionTest : public EngineTest {
protected:
    FileActionTest() {
        MakeDirs(Src());
        MakeDirs(Copy());
    }
    std::wstring Src() { return temp / L"src\\Docs"; }
    std::wstring Copy() { return temp / L"dst\\Docs"; }
    std::wstring Dst() { return temp / L"dst"; }

    // Writes the source and its existing copy, each with its own bytes and last-write time.
    void Pair(const std::wstring& name, const std::string& source, const FILETIME& sourceTime,
              const std::string& copy, const FILETIME& copyTime) {
        WriteFileAt(Src() + L"\\" + name, source, sourceTime);
        WriteFileAt(Copy() + L"\\" + name, copy, copyTime);
    }

    // Comparison mode is set only for this pass and mode 0 is restored afterwards, so a later
    // AnalyseAndCopy copies. The collected lines are cleared so each call returns only its own.
    std::vector<std::wstring> Compare() {
        request.mode = 2;
        Engine().ProcessLine(Src(), Dst(), Pass::Analysis);
        request.mode = 0;
        std::vector<std::wstring> lines = view.comparison;
        view.comparison.clear();
        return lines;
    }
};

TEST_F(FileActionTest, DecisionByTimeAndSize) {
    Pair(L"meme.txt", "abc", Noon, "abcdef", Noon);       // same time, other size: replaced
    Pair(L"neuf.txt", "new", Later, "old", Noon);         // source newer
    Pair(L"vieux.txt", "old", Earlier, "new", Noon);      // source older
    WriteFileAt(Src() + L"\\absent.txt", "a", Noon);

    // A missing copy is reported as "n'existe pas", same time with another size as "à remplacer",
    // an older copy as "plus ancien", and a newer copy as "plus récent".
    std::wstring d = Copy() + L"\\";
    EXPECT_EQ((std::vector<std::wstring>{d + L"absent.txt n'existe pas", d + L"meme.txt à remplacer",
                                         d + L"neuf.txt est plus ancien", d + L"vieux.txt est plus récent"}),
              Compare());

    // With RecentSeul on (-1), a copy newer than its source is no longer listed.
    request.options.RecentSeul = -1;
    EXPECT_EQ((std::vector<std::wstring>{d + L"absent.txt n'existe pas", d + L"meme.txt à remplacer",
                                         d + L"neuf.txt est plus ancien"}),
              Compare());

    // RecentSeul is still on, so vieux.txt keeps its newer copy while the other three files are
    // written.
    AnalyseAndCopy(Src(), Dst());
    EXPECT_EQ("abc", ReadBytes(d + L"meme.txt"));
    EXPECT_EQ("new", ReadBytes(d + L"neuf.txt"));
    EXPECT_EQ("new", ReadBytes(d + L"vieux.txt"));  // the newer copy is kept
    EXPECT_EQ("a", ReadBytes(d + L"absent.txt"));

    // The run state is reset so the first run's totals do not carry over. With RecentSeul off, the
    // older source now overwrites the newer copy.
    CurrentRun = RunState{};
    request.options.RecentSeul = 0;
    AnalyseAndCopy(Src(), Dst());
    EXPECT_EQ("old", ReadBytes(d + L"vieux.txt"));
}

TEST_F(FileActionTest, OneHourAheadCountsAsEqualWithRecentSeul) {
    // The bytes are the same, and the source is exactly one hour ahead of its copy.
    Pair(L"ete.txt", "same", OneOClock, "same", Noon);
    std::wstring line = Copy() + L"\\ete.txt est plus ancien";

    EXPECT_EQ(std::vector<std::wstring>{line}, Compare());  // RecentSeul off: no correction
    request.options.RecentSeul = -1;
    // RecentSeul alone treats a one-hour gap between equal-size files as equal, and turning
    // CorrectEteOff on (-1) removes that treatment again.
    EXPECT_TRUE(Compare().empty());
    request.options.CorrectEteOff = -1;
    EXPECT_EQ(std::vector<std::wstring>{line}, Compare());

    // Only exactly one hour on the clock: one second more is a difference.
    request.options.CorrectEteOff = 0;
    // The source is now 3601 seconds ahead of its copy.
    WriteFileAt(Src() + L"\\ete.txt", "same", TimeAt(2021, 6, 15, 13, 0, 1));
    EXPECT_EQ(std::vector<std::wstring>{line}, Compare());

    // A copy of another size an hour behind was edited, not shifted: it is out of date.
    WriteFileAt(Src() + L"\\ete.txt", "edited", OneOClock);
    // "edited" has 6 bytes against the copy's 4, and the hour rule holds only for equal sizes, so
    // the line comes back and the copy is replaced.
    EXPECT_EQ(std::vector<std::wstring>{line}, Compare());
    AnalyseAndCopy(Src(), Dst());
    EXPECT_EQ("edited", ReadBytes(Copy() + L"\\ete.txt"));
}

TEST_F(FileActionTest, ModifieZeroCopiesEverythingAndAsksForExistingCopies) {
    // modifie 0 makes every source file a candidate, including a.txt, which has the same size and
    // time as its copy.
    request.modifie = 0;
    CurrentRun.AskConfirmation = true;
    Pair(L"a.txt", "a2", Noon, "a1", Noon);  // up to date by the comparison rules
    WriteFileAt(Src() + L"\\b.txt", "b", Noon);
    AnalyseAndCopy(Src(), Dst());
    // 3 bytes: "a2" (2) plus "b" (1).
    EXPECT_EQ(3, CurrentRun.TotalBytes);
    EXPECT_EQ("a2", ReadBytes(Copy() + L"\\a.txt"));
    EXPECT_EQ("b", ReadBytes(Copy() + L"\\b.txt"));
    EXPECT_EQ(std::vector<std::wstring>{L"a.txt"}, view.questions);  // a new copy needs no question

    // A comparison still compares.
    EXPECT_TRUE(Compare().empty());
}

TEST_F(FileActionTest, AllStopsTheQuestions) {
    // All three files need replacing, and confirmation is on.
    for (const wchar_t* name : {L"1.txt", L"2.txt", L"3.txt"}) Pair(name, "new", OneOClock, "old", Noon);
    CurrentRun.AskConfirmation = true;
    // No leaves 1.txt old. All replaces 2.txt, then 3.txt without asking, and clears
    // AskConfirmation for the rest of the run.
    view.answers = {ConfirmAnswer::No, ConfirmAnswer::All};
    AnalyseAndCopy(Src(), Dst());
    EXPECT_EQ((std::vector<std::wstring>{L"1.txt", L"2.txt"}), view.questions);
    EXPECT_EQ("old", ReadBytes(Copy() + L"\\1.txt"));
    EXPECT_EQ("new", ReadBytes(Copy() + L"\\2.txt"));
    EXPECT_EQ("new", ReadBytes(Copy() + L"\\3.txt"));
    EXPECT_FALSE(CurrentRun.AskConfirmation);
}

TEST_F(FileActionTest, CancelLeavesTheFileAndEndsTheRun) {
    for (const wchar_t* name : {L"1.txt", L"2.txt", L"3.txt"}) Pair(name, "new", OneOClock, "old", Noon);
    CurrentRun.AskConfirmation = true;
    // Yes replaces 1.txt. Cancel leaves 2.txt untouched, stops the run before 3.txt, and is not
    // counted as an error.
    view.answers = {ConfirmAnswer::Yes, ConfirmAnswer::Cancel};
    AnalyseAndCopy(Src(), Dst());
    EXPECT_EQ("new", ReadBytes(Copy() + L"\\1.txt"));
    EXPECT_EQ("old", ReadBytes(Copy() + L"\\2.txt"));
    EXPECT_EQ("old", ReadBytes(Copy() + L"\\3.txt"));
    EXPECT_EQ(2u, view.questions.size());
    EXPECT_TRUE(CurrentRun.Aborted);
    EXPECT_EQ(0, CurrentRun.ErrorCount);
}

TEST_F(FileActionTest, InterruptionTakesEffectAfterTheCurrentFile) {
    WriteFileAt(Src() + L"\\1.txt", "1", Noon);
    WriteFileAt(Src() + L"\\2.txt", "2", Noon);
    // The analysis runs before the hook exists. The hook then aborts as soon as the copy pass has
    // moved any bytes, yet 1.txt is finished and only 2.txt is skipped.
    Engine().ProcessLine(Src(), Dst(), Pass::Analysis);
    view.onEvents = [] {
        if (!CurrentRun.AnalysisOnly && CurrentRun.CopiedBytes > 0) CurrentRun.Aborted = true;
    };
    Engine().ProcessLine(Src(), Dst(), Pass::Copy);
    EXPECT_TRUE(Exists(Copy() + L"\\1.txt"));
    EXPECT_FALSE(Exists(Copy() + L"\\2.txt"));
}

TEST_F(FileActionTest, CopyKeepsTimeAndAttributesAndShowsProgress) {
    // 100 + 300 bytes give the 400 in the totals label; cache.txt is hidden and dated Earlier.
    WriteFileAt(Src() + L"\\cache.txt", std::string(100, 'c'), Earlier);
    WriteFileAt(Src() + L"\\plein.txt", std::string(300, 'p'), Noon);
    SetFileAttributesW((Src() + L"\\cache.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    AnalyseAndCopy(Src(), Dst());

    FILETIME copied = LastWriteOf(Copy() + L"\\cache.txt");
    EXPECT_EQ(0, CompareFileTime(&Earlier, &copied));
    EXPECT_TRUE(AttributesOf(Copy() + L"\\cache.txt") & FILE_ATTRIBUTE_HIDDEN);
    // Label 3 holds the totals, labels 0 and 1 the folders with a trailing backslash, and label 4
    // the last file name shown.
    EXPECT_EQ(L"100% copiés (400 octets de 400 octets)", view.labels[3]);
    EXPECT_EQ(L"De: " + Src() + L"\\", view.labels[0]);
    EXPECT_EQ(L"Vers: " + Copy() + L"\\", view.labels[1]);
    EXPECT_EQ(L"plein.txt", view.labels[4]);
    EXPECT_EQ(100, view.progress.back());
    EXPECT_TRUE(NoTemporaryIn(Copy()));
}

TEST_F(FileActionTest, ReadOnlySourceAndDelReadOnly) {
    WriteFileAt(Src() + L"\\lecture.txt", "r", Noon);
    // A read-only source gives a read-only copy unless DelReadOnly is on.
    SetFileAttributesW((Src() + L"\\lecture.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    AnalyseAndCopy(Src(), Dst());
    EXPECT_TRUE(AttributesOf(Copy() + L"\\lecture.txt") & FILE_ATTRIBUTE_READONLY);

    // The copy's read-only bit is cleared so it can be deleted, and deleting it makes the second
    // run copy the file again.
    SetFileAttributesW((Copy() + L"\\lecture.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW((Copy() + L"\\lecture.txt").c_str());
    CurrentRun = RunState{};
    request.options.DelReadOnly = -1;
    AnalyseAndCopy(Src(), Dst());
    EXPECT_EQ("r", ReadBytes(Copy() + L"\\lecture.txt"));
    EXPECT_FALSE(AttributesOf(Copy() + L"\\lecture.txt") & FILE_ATTRIBUTE_READONLY);
    // The source is made normal again so it is no longer read-only when the test folder is
    // removed.
    SetFileAttributesW((Src() + L"\\lecture.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FileActionTest, SynchroDateGivesTheCopyTheSourceTimes) {
    std::wstring source = Src() + L"\\t.txt";
    WriteFileAt(source, "t", Noon);
    // Only the last-access time changes, to Earlier; the last-write time stays Noon.
    HANDLE file = CreateFileW(source.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    SetFileTime(file, nullptr, &Earlier, nullptr);
    CloseHandle(file);
    request.options.SynchroDate = -1;
    AnalyseAndCopy(Src(), Dst());
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW((Copy() + L"\\t.txt").c_str(), GetFileExInfoStandard, &data);
    // With SynchroDate on, both times carry over to the copy.
    EXPECT_EQ(0, CompareFileTime(&Earlier, &data.ftLastAccessTime));
    EXPECT_EQ(0, CompareFileTime(&Noon, &data.ftLastWriteTime));
}

// One injected fault: the file operation and the Win32 error it returns.
struct FailureCase {
    FileOps::Op op;
    DWORD error;
};

class CopyFailureTest : public FileActionTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(CopyFailureTest, FailedTwiceIsCountedLoggedAndStopsTheRun) {
    Pair(L"a.txt", "new", OneOClock, "old", Noon);
    WriteFileAt(Src() + L"\\b.txt", "b", Noon);
    std::wstring source = Src() + L"\\a.txt";
    const FailureCase& failure = GetParam();
    // Read-side faults go on the source file. The others match any name in the copy folder,
    // temporary names included.
    bool throughSource = failure.op == FileOps::Op::OpenRead || failure.op == FileOps::Op::Read;
    FileOps::InjectFault(failure.op, throughSource ? source : Copy() + L"\\*", failure.error);

    AnalyseAndCopy(Src(), Dst());
    // The failure is counted once and shown once, and it gives one log line naming the source
    // path. The run stops with the injected code as LastCopyError.
    EXPECT_EQ(1, CurrentRun.ErrorCount);
    EXPECT_EQ(1, view.firstErrors);
    EXPECT_EQ(std::vector<std::wstring>{L"Erreur: " + std::to_wstring(failure.error) + L" - Fichier: " + source},
              view.log);
    EXPECT_TRUE(CurrentRun.Aborted);
    EXPECT_EQ(static_cast<int32_t>(failure.error), CurrentRun.LastCopyError);
    EXPECT_EQ(L"", CurrentRun.BusyFile);
    // The old copy is untouched, nothing half-written is left, and the size still counts.
    EXPECT_EQ("old", ReadBytes(Copy() + L"\\a.txt"));
    EXPECT_TRUE(NoTemporaryIn(Copy()));
    // b.txt is never copied because the run stopped at a.txt. CopiedBytes is 3, the size of the
    // failed "new".
    EXPECT_FALSE(Exists(Copy() + L"\\b.txt"));
    EXPECT_EQ(3, CurrentRun.CopiedBytes);
}

// Covers faults in creating, writing and renaming the copy and in opening and reading the source,
// with several error codes for the create step.
INSTANTIATE_TEST_SUITE_P(ErrorCodes, CopyFailureTest,
                         testing::Values(FailureCase{FileOps::Op::CreateWrite, ERROR_PATH_NOT_FOUND},
                                         FailureCase{FileOps::Op::CreateWrite, ERROR_ACCESS_DENIED},
                                         FailureCase{FileOps::Op::CreateWrite, ERROR_WRITE_PROTECT},
                                         FailureCase{FileOps::Op::CreateWrite, ERROR_NOT_READY},
                                         FailureCase{FileOps::Op::CreateWrite, ERROR_GEN_FAILURE},
                                         FailureCase{FileOps::Op::OpenRead, ERROR_LOCK_VIOLATION},
                                         FailureCase{FileOps::Op::Write, ERROR_DISK_FULL},
                                         FailureCase{FileOps::Op::Rename, ERROR_ACCESS_DENIED},
                                         FailureCase{FileOps::Op::Read, ERROR_IO_DEVICE}));

TEST_F(FileActionTest, FileInUseNamesTheBusyFile) {
    WriteFileAt(Src() + L"\\ouvert.doc", "doc", Noon);
    // The source is held with no sharing, so the engine cannot open it.
    HeldFile held(Src() + L"\\ouvert.doc");
    AnalyseAndCopy(Src(), Dst());
    EXPECT_EQ(32, CurrentRun.LastCopyError);
    // BusyFile keeps only the file name, while the log line carries the full source path.
    EXPECT_EQ(L"ouvert.doc", CurrentRun.BusyFile);
    EXPECT_EQ(std::vector<std::wstring>{L"Erreur: 32 - Fichier: " + Src() + L"\\ouvert.doc"}, view.log);
    EXPECT_FALSE(Exists(Copy() + L"\\ouvert.doc"));
    EXPECT_TRUE(NoTemporaryIn(Copy()));
}

TEST_F(FileActionTest, ContinueOnErrorKeepsGoingWithoutAnOutcomeCode) {
    // With ContinueOnError on, the two held files fail but 3.doc is still copied.
    request.options.ContinueOnError = -1;
    WriteFileAt(Src() + L"\\1.doc", "1", Noon);
    WriteFileAt(Src() + L"\\2.doc", "2", Noon);
    WriteFileAt(Src() + L"\\3.doc", "3", Noon);
    HeldFile held1(Src() + L"\\1.doc");
    HeldFile held2(Src() + L"\\2.doc");
    AnalyseAndCopy(Src(), Dst());
    EXPECT_EQ(2, CurrentRun.ErrorCount);
    // The first error is shown once and both failures are logged. The outcome fields stay clear
    // because the run went on.
    EXPECT_EQ(1, view.firstErrors);
    EXPECT_EQ(2u, view.log.size());
    EXPECT_FALSE(CurrentRun.Aborted);
    EXPECT_EQ(0, CurrentRun.LastCopyError);
    EXPECT_EQ(L"", CurrentRun.BusyFile);
    EXPECT_EQ("3", ReadBytes(Copy() + L"\\3.doc"));
    // The two failed files still count toward the total, so the label reaches 3 of 3 bytes.
    EXPECT_EQ(L"100% copiés (3 octets de 3 octets)", view.labels[3]);
}

TEST_F(FileActionTest, FirstFailureIsRetriedOverANormalFile) {
    Pair(L"a.txt", "new", OneOClock, "old", Noon);
    // The old copy is read-only and hidden, and the first rename onto it fails once.
    SetFileAttributesW((Copy() + L"\\a.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    FileOps::InjectFault(FileOps::Op::Rename, Copy() + L"\\*", ERROR_ACCESS_DENIED, 1);
    AnalyseAndCopy(Src(), Dst());
    EXPECT_EQ(0, CurrentRun.ErrorCount);
    EXPECT_EQ("new", ReadBytes(Copy() + L"\\a.txt"));
    // The retry succeeds, so no error is counted, and the copy no longer has the hidden attribute
    // the old one had.
    EXPECT_FALSE(AttributesOf(Copy() + L"\\a.txt") & FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(FileActionTest, CopyInterruptedHalfWayLeavesTheOldCopy) {
    // Just over 3 MiB, so the copy is done in several blocks.
    std::string big(3 * 1024 * 1024 + 17, 'n');
    Pair(L"gros.bin", big, OneOClock, "old", Noon);
    // The second block fails, at the first attempt and at the retry: the disk is full.
    FileOps::InjectFault(FileOps::Op::Write, Copy() + L"\\*", ERROR_DISK_FULL, 2);
    FileOps::InjectFault(FileOps::Op::Write, Copy() + L"\\*", ERROR_DISK_FULL, 4);
    AnalyseAndCopy(Src(), Dst());
    EXPECT_EQ(112, CurrentRun.LastCopyError);
    // The write failure ends the copy, the old bytes stay, and no temporary file is left.
    EXPECT_EQ("old", ReadBytes(Copy() + L"\\gros.bin"));
    EXPECT_TRUE(NoTemporaryIn(Copy()));

    // Cancelled from the progress of the first block: the same.
    FileOps::ClearFaults();
    CurrentRun = RunState{};
    view.log.clear();
    Engine().ProcessLine(Src(), Dst(), Pass::Analysis);
    // Cancels once the copy pass reports any progress.
    view.onEvents = [] {
        if (!CurrentRun.AnalysisOnly && CurrentRun.PercentDone > 0) CurrentRun.CopyCancel = 1;
    };
    Engine().ProcessLine(Src(), Dst(), Pass::Copy);
    // A cancel is reported as ERROR_REQUEST_ABORTED and, like the write failure, leaves the old
    // copy.
    EXPECT_EQ(static_cast<int32_t>(ERROR_REQUEST_ABORTED), CurrentRun.LastCopyError);
    EXPECT_EQ("old", ReadBytes(Copy() + L"\\gros.bin"));
    EXPECT_TRUE(NoTemporaryIn(Copy()));

    // And the block copy shows each block's progress.
    view.onEvents = nullptr;
    CurrentRun = RunState{};
    view.progress.clear();
    AnalyseAndCopy(Src(), Dst());
    EXPECT_EQ(big, ReadBytes(Copy() + L"\\gros.bin"));
    // At least four progress values are expected for a file of this size.
    EXPECT_GE(view.progress.size(), 4u);
}

TEST_F(FileActionTest, PlainSystemCopyIsAlsoFailSafe) {
    // AltCopie on (-1) uses the plain system copy, and the move onto the final name of a.txt
    // fails.
    request.options.AltCopie = -1;
    Pair(L"a.txt", "new", OneOClock, "old", Noon);
    FileOps::InjectFault(FileOps::Op::Move, Copy() + L"\\a.txt", ERROR_ACCESS_DENIED);
    AnalyseAndCopy(Src(), Dst());
    EXPECT_EQ(5, CurrentRun.LastCopyError);
    EXPECT_EQ("old", ReadBytes(Copy() + L"\\a.txt"));
    EXPECT_TRUE(NoTemporaryIn(Copy()));

    // Without faults, the same copy succeeds and keeps the source's last-write time of OneOClock.
    FileOps::ClearFaults();
    CurrentRun = RunState{};
    AnalyseAndCopy(Src(), Dst());
    EXPECT_EQ("new", ReadBytes(Copy() + L"\\a.txt"));
    FILETIME copied = LastWriteOf(Copy() + L"\\a.txt");
    EXPECT_EQ(0, CompareFileTime(&OneOClock, &copied));
}

TEST_F(FileActionTest, SurplusBranchDeletesWithoutLogging) {
    // The walk runs over the copy, compared with the source.
    WriteFileAt(Copy() + L"\\orphelin.txt", "o", Noon);
    Pair(L"taille.txt", "12", Noon, "1", Noon);  // equal times: kept
    // Source and destination are swapped: the copy folder is walked against temp\src, so
    // orphelin.txt, which has no source, is deleted.
    Engine().ProcessLine(Copy(), temp / L"src", Pass::Surplus);
    EXPECT_FALSE(Exists(Copy() + L"\\orphelin.txt"));
    // taille.txt differs in size but has equal times, so the surplus pass keeps it.
    EXPECT_TRUE(Exists(Copy() + L"\\taille.txt"));
    EXPECT_EQ(1, CurrentRun.FilesDeleted);
    EXPECT_EQ(L"1 fichier(s) effacé(s) sur la destination ", view.labels[3]);
    // The deletion shows only in the counter and label 3, never in the log.
    EXPECT_TRUE(view.log.empty());
}

TEST_F(FileActionTest, NamesOutsideTheAnsiCodePageAndLongNames) {
    // A 204-character name.
    std::wstring longName(200, L'l');
    longName += L".txt";
    std::vector<std::wstring> names = {L"Noël à l'été.txt", L"日本語のファイル.txt", L"Ελληνικά.doc",
                                       L"Ёжик.txt", longName};
    MakeDirs(Src() + L"\\Società");
    for (const std::wstring& name : names) WriteFileAt(Src() + L"\\Società\\" + name, Utf8(name), Noon);
    // A path far past the classic limit of 260 characters.
    std::wstring deep = Src() + L"\\" + std::wstring(120, L'p') + L"\\" + std::wstring(120, L'q');
    MakeDirs(L"\\\\?\\" + deep);
    WriteFileAt(L"\\\\?\\" + deep + L"\\" + longName, "deep", Noon);

    AnalyseAndCopy(Src(), Dst());
    EXPECT_EQ(0, CurrentRun.ErrorCount);
    for (const std::wstring& name : names) {
        EXPECT_EQ(Utf8(name), ReadBytes(Copy() + L"\\Società\\" + name)) << Utf8(name);
    }
    // The copy's path replaces the source prefix with Copy() and keeps the two long folders.
    std::wstring deepCopy = Copy() + deep.substr(Src().size()) + L"\\" + longName;
    EXPECT_GT(deepCopy.size(), 300u);
    EXPECT_EQ("deep", ReadBytes(L"\\\\?\\" + deepCopy));

    // Everything is up to date afterwards.
    CurrentRun = RunState{};
    // A second analysis finds nothing to copy, so every name, short or long, was matched.
    Engine().ProcessLine(Src(), Dst(), Pass::Analysis);
    EXPECT_EQ(0, CurrentRun.TotalBytes);
    // Both deep trees are removed here using the long-path prefix.
    RemoveTree(L"\\\\?\\" + Src() + L"\\" + std::wstring(120, L'p'));
    RemoveTree(L"\\\\?\\" + Copy() + L"\\" + std::wstring(120, L'p'));
}
