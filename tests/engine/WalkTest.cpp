/*
 * Checks how the copy engine walks a line: the name rules that leave system files and folders out,
 * the exclusion modes, where a line lands on the destination, and the three ProcessLine passes.
 * The Tree pass creates the destination folders, the Analysis pass counts files and bytes to copy,
 * and the Copy pass writes them; AnalyseAndCopy runs the last two. The fixture builds src\Top with
 * five files totalling 9 bytes over three levels, and the shared CurrentRun and recording view
 * hold the results. FileOps fault injection and call counts show which listings and lookups each
 * pass makes, and call order matters because listings made by the Tree pass are reused by the next
 * analysis.
 */
#include "engine/Walk.h"

#include "app/Settings.h"
#include "engine/FileOps.h"
#include "engine/RunState.h"
#include "tests/engine/EngineTestSupport.h"

namespace {
// A fixed write time, so a copy and its source compare equal by time and size.
const FILETIME Monday = TimeAt(2021, 3, 1, 10, 0, 0);
}

// Whole names are matched in any letter case, the ".LOG" companions included; a name that is only
// close to one is not.
TEST(WalkRules, SkippedSystemFilesAnyLetterCase) {
    for (const wchar_t* name : {L"pagefile.sys", L"HIBERFIL.SYS", L"Thumbs.db", L"NTUSER.DAT", L"ntuser.dat.LOG",
                                L"UsrClass.dat", L"usrclass.dat.log"}) {
        EXPECT_TRUE(IsSkippedSystemFile(name)) << Utf8(name);
    }
    for (const wchar_t* name : {L"thumbs.db.bak", L"ntuser", L"pagefile.sy", L"Thumbs"}) {
        EXPECT_FALSE(IsSkippedSystemFile(name)) << Utf8(name);
    }
}

// Only the last folder name counts, matched exactly with its letter case; a trailing backslash is
// optional and a subfolder does not qualify.
TEST(WalkRules, SpecialFoldersByExactName) {
    EXPECT_TRUE(IsSpecialFolder(L"C:\\Users\\Jean\\Documents\\Mes vidéos\\"));
    EXPECT_TRUE(IsSpecialFolder(L"C:\\Users\\Jean\\Documents\\Mes images"));
    EXPECT_TRUE(IsSpecialFolder(L"D:\\Ma musique\\"));
    EXPECT_FALSE(IsSpecialFolder(L"D:\\ma musique\\"));
    EXPECT_FALSE(IsSpecialFolder(L"D:\\Ma musique\\Jazz\\"));
}

TEST(WalkRules, SkippedDirectories) {
    CurrentRun = RunState{};
    RecordingView view;
    RunRequest request;
    CopyEngine engine(request, view, CurrentRun);
    CurrentRun.WindowsDirectory = L"C:\\windows";
    // The Windows folder is skipped only under its own root and in its exact letter case;
    // Recycled, System Volume Information, "." and ".." are skipped under any root.
    EXPECT_TRUE(engine.IsSkippedDirectory(L"C:\\", L"windows"));
    EXPECT_FALSE(engine.IsSkippedDirectory(L"C:\\", L"WINDOWS"));  // compared letter case included
    EXPECT_FALSE(engine.IsSkippedDirectory(L"D:\\", L"windows"));
    EXPECT_TRUE(engine.IsSkippedDirectory(L"D:\\", L"Recycled"));
    EXPECT_TRUE(engine.IsSkippedDirectory(L"D:\\", L"System Volume Information"));
    EXPECT_TRUE(engine.IsSkippedDirectory(L"D:\\", L"."));
    EXPECT_TRUE(engine.IsSkippedDirectory(L"D:\\", L".."));
    EXPECT_FALSE(engine.IsSkippedDirectory(L"D:\\", L"RECYCLER"));
    EXPECT_FALSE(engine.IsSkippedDirectory(L"D:\\", L"$Recycle.Bin"));
}

TEST(WalkRules, ExclusionModes) {
    CurrentRun = RunState{};
    RecordingView view;
    RunRequest request;
    CopyEngine engine(request, view, CurrentRun);
    CurrentRun.LineRoot = L"C:\\Data\\";
    LineExclusions exclusions;
    // Mode 0, the default, excludes nothing; mode 1 excludes every folder below LineRoot.
    EXPECT_FALSE(engine.IsExcludedDirectory(L"C:\\Data\\Photos"));
    exclusions.Mode = 1;
    engine.UseExclusions(exclusions);
    EXPECT_TRUE(engine.IsExcludedDirectory(L"C:\\Data\\Photos"));
    exclusions.Mode = 2;
    exclusions.Count = 2;
    exclusions.List = {L"", L"Photos", L"Docs\\Vieux"};
    engine.UseExclusions(exclusions);
    // Mode 2 excludes only the listed paths, relative to LineRoot, matched exactly with letter
    // case: not their parents, and not a child path as such.
    EXPECT_TRUE(engine.IsExcludedDirectory(L"C:\\Data\\Photos"));
    EXPECT_TRUE(engine.IsExcludedDirectory(L"C:\\Data\\Docs\\Vieux"));
    EXPECT_FALSE(engine.IsExcludedDirectory(L"C:\\Data\\photos"));
    EXPECT_FALSE(engine.IsExcludedDirectory(L"C:\\Data\\Docs"));
    EXPECT_FALSE(engine.IsExcludedDirectory(L"C:\\Data\\Photos\\2020"));
    exclusions.Mode = 3;
    engine.UseExclusions(exclusions);
    // Mode 3 does not exclude this folder.
    EXPECT_FALSE(engine.IsExcludedDirectory(L"C:\\Data\\Photos"));
}

TEST(WalkRules, LineTargets) {
    // A drive root becomes a folder named after its letter, and any other folder keeps its last
    // name; trailing backslashes on either side never double up.
    EXPECT_EQ(L"E:\\Sauv\\C", LineTarget(L"C:\\", L"E:\\Sauv"));
    EXPECT_EQ(L"E:\\Sauv\\Docs", LineTarget(L"C:\\Data\\Docs\\", L"E:\\Sauv\\"));
    EXPECT_EQ(L"E:\\Docs", LineTarget(L"C:\\Data\\Docs", L"E:\\"));
}

class WalkTest : public EngineTest {
protected:
    // The fixture holds Top, sub1, sub2 and sub2\deep, with a.txt (1 byte), z.txt, f1, f2 and f3
    // (2 bytes each).
    WalkTest() {
        MakeDirs(temp / L"src\\Top\\sub1");
        MakeDirs(temp / L"src\\Top\\sub2\\deep");
        MakeDirs(temp / L"dst");
        WriteFileAt(temp / L"src\\Top\\z.txt", "zz", Monday);
        WriteFileAt(temp / L"src\\Top\\a.txt", "a", Monday);
        WriteFileAt(temp / L"src\\Top\\sub1\\f1.txt", "f1", Monday);
        WriteFileAt(temp / L"src\\Top\\sub2\\f2.txt", "f2", Monday);
        WriteFileAt(temp / L"src\\Top\\sub2\\deep\\f3.txt", "f3", Monday);
    }
    std::wstring Src() { return temp / L"src\\Top"; }
    std::wstring Dst() { return temp / L"dst"; }
};

TEST_F(WalkTest, ComparisonListsFilesBeforeSubdirectoriesDepthFirst) {
    request.mode = 2;
    // Mode 2 is a comparison: each file with no copy is reported against its destination path, a
    // folder's files before its subfolders.
    Engine().ProcessLine(Src(), Dst(), Pass::Tree);  // a comparison never creates directories
    std::wstring top = Dst() + L"\\Top\\";
    std::vector<std::wstring> expected = {
        top + L"a.txt n'existe pas", top + L"z.txt n'existe pas", top + L"sub1\\f1.txt n'existe pas",
        top + L"sub2\\f2.txt n'existe pas", top + L"sub2\\deep\\f3.txt n'existe pas"};
    EXPECT_EQ(expected, view.comparison);
    EXPECT_EQ(expected, view.log);
    EXPECT_EQ(5, CurrentRun.FilesToCopy);
    // 1 + 2 + 2 + 2 + 2 = 9 bytes over five files.
    EXPECT_EQ(9, CurrentRun.TotalBytes);
    EXPECT_EQ(L"5 fichier(s) à copier ", view.labels[2]);
    EXPECT_FALSE(Exists(top));
}

TEST_F(WalkTest, BackupCreatesTheTreeAndCopiesThenFindsNothingMore) {
    AnalyseAndCopy(Src(), Dst());
    EXPECT_FALSE(CurrentRun.Aborted);
    EXPECT_EQ("f3", ReadBytes(Dst() + L"\\Top\\sub2\\deep\\f3.txt"));
    EXPECT_EQ("zz", ReadBytes(Dst() + L"\\Top\\z.txt"));
    FILETIME copied = LastWriteOf(Dst() + L"\\Top\\a.txt");
    // The copy keeps the source's write time, which is why the next analysis finds nothing to
    // copy.
    EXPECT_EQ(0, CompareFileTime(&Monday, &copied));
    EXPECT_EQ(9, CurrentRun.CopiedBytes);

    CurrentRun = RunState{};
    Engine().ProcessLine(Src(), Dst(), Pass::Analysis);
    EXPECT_EQ(0, CurrentRun.TotalBytes);
}

TEST_F(WalkTest, TreePassCreatesDirectoriesOnly) {
    Engine().ProcessLine(Src(), Dst(), Pass::Tree);
    EXPECT_TRUE(Exists(Dst() + L"\\Top\\sub2\\deep"));
    EXPECT_TRUE(Exists(Dst() + L"\\Top\\sub1"));
    EXPECT_TRUE(NamesIn(Dst() + L"\\Top\\sub1").empty());
    // The four folders Top, sub1, sub2 and deep are read, and all four are created, Top included.
    EXPECT_EQ(4, CurrentRun.DirsRead);
    EXPECT_EQ(4, CurrentRun.DirsCreated);
    EXPECT_EQ(L"4 répertoire(s) lu(s), 4 répertoire(s) créé(s)", view.labels[3]);

    // A second tree pass reads the same directories and creates none.
    CurrentRun = RunState{};
    Engine().ProcessLine(Src(), Dst(), Pass::Tree);
    EXPECT_EQ(L"4 répertoire(s) lu(s), 0 répertoire(s) créé(s)", view.labels[3]);
}

TEST_F(WalkTest, AnalysisAfterTheTreePassWalksItsListingsWithoutListingAgain) {
    Engine().ProcessLine(Src(), Dst(), Pass::Tree);  // the tree pass of a run
    // A file that appears between the passes only escapes the byte total: the copy pass
    // lists every directory again.
    WriteFileAt(Src() + L"\\sub1\\nouveau.txt", "new", Monday);
    FileOps::ResetCallCounts();
    Engine().ProcessLine(Src(), Dst(), Pass::Analysis);
    // The kept listings predate nouveau.txt, so its 3 bytes are missing from the total.
    EXPECT_EQ(9, CurrentRun.TotalBytes);
    EXPECT_EQ(2u, FileOps::CallCount(FileOps::Op::FindFirst));  // the destination and the line itself

    CurrentRun = RunState{};
    Engine().ProcessLine(Src(), Dst(), Pass::Analysis);  // the listings serve once
    // Listed afresh, the folders show nouveau.txt: 9 + 3 = 12.
    EXPECT_EQ(12, CurrentRun.TotalBytes);
}

// What the tree pass keeps for the analysis is bounded: past the bound the analysis lists
// the source again, and counts the same.
TEST_F(WalkTest, AnalysisListsAgainWhatTheTreePassCouldNotKeep) {
    struct Case {
        size_t keptBytes;
        unsigned findFirst;  // the destination, the line, and the source folders listed again
    } cases[] = {{CopyEngine::DefaultKeptListingBytes, 2}, {0, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keptBytes);
        NewRun();
        CurrentRun = RunState{};
        Engine().SetKeptListingBytes(c.keptBytes);
        Engine().ProcessLine(Src(), Dst(), Pass::Tree);
        FileOps::ResetCallCounts();
        Engine().ProcessLine(Src(), Dst(), Pass::Analysis);
        EXPECT_EQ(9, CurrentRun.TotalBytes);
        EXPECT_EQ(5, CurrentRun.FilesToCopy);
        EXPECT_EQ(c.findFirst, FileOps::CallCount(FileOps::Op::FindFirst));
    }
}

TEST_F(WalkTest, ACopyFolderThatCannotBeListedIsQueriedFileByFile) {
    // Newer copies of more files than are queried one by one: the listing is the usual way.
    request.options.RecentSeul = -1;
    MakeDirs(Dst() + L"\\Top");
    FILETIME newer = TimeAt(2030, 1, 1, 0, 0, 0);
    for (int i = 0; i < 45; ++i) {
        std::wstring name = L"\\n" + std::to_wstring(i) + L".txt";
        WriteFileAt(Src() + name, "s", Monday);
        WriteFileAt(Dst() + L"\\Top" + name, "c", newer);
    }
    // The listing of the copy folder fails, so the analysis asks for each copy on its own; had the
    // 45 newer copies been taken as missing, their 45 bytes would have been added to the 9.
    FileOps::InjectFault(FileOps::Op::FindFirst, Dst() + L"\\Top\\*", ERROR_UNEXP_NET_ERR);
    Engine().ProcessLine(Src(), Dst(), Pass::Analysis);
    // Only the five files of the fixture are to copy: no newer copy is taken for missing.
    EXPECT_EQ(9, CurrentRun.TotalBytes);
}

TEST_F(WalkTest, ExclusionModeOneKeepsOnlyTheTopFiles) {
    LineExclusions exclusions;
    exclusions.Mode = 1;
    Engine().UseExclusions(exclusions);
    AnalyseAndCopy(Src(), Dst());
    // Mode 1 excludes every subfolder, so only Top's own files are copied.
    EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"z.txt"}), NamesIn(Dst() + L"\\Top"));
}

TEST_F(WalkTest, ListedExclusionsAreRelativeToTheLineAndExact) {
    LineExclusions exclusions;
    exclusions.Mode = 2;
    exclusions.Count = 2;
    exclusions.List = {L"", L"sub2\\deep", L"SUB1"};
    Engine().UseExclusions(exclusions);
    AnalyseAndCopy(Src(), Dst());
    EXPECT_TRUE(Exists(Dst() + L"\\Top\\sub1\\f1.txt"));  // "SUB1" differs by letter case
    EXPECT_TRUE(Exists(Dst() + L"\\Top\\sub2\\f2.txt"));
    // sub2 is copied but its listed subfolder deep is not.
    EXPECT_FALSE(Exists(Dst() + L"\\Top\\sub2\\deep"));
}

TEST_F(WalkTest, SystemNamesAndRecycledAreLeftOutButRecyclerIsWalked) {
    MakeDirs(Src() + L"\\Recycled");
    MakeDirs(Src() + L"\\RECYCLER");
    WriteFileAt(Src() + L"\\Recycled\\r.txt", "r", Monday);
    WriteFileAt(Src() + L"\\RECYCLER\\r.txt", "r", Monday);
    WriteFileAt(Src() + L"\\Thumbs.DB", "t", Monday);
    WriteFileAt(Src() + L"\\sub1\\pagefile.sys", "p", Monday);
    AnalyseAndCopy(Src(), Dst());
    // RECYCLER is not a skipped name and is walked; Recycled, Thumbs.DB in another letter case,
    // and pagefile.sys in a subfolder are left out.
    EXPECT_TRUE(Exists(Dst() + L"\\Top\\RECYCLER\\r.txt"));
    EXPECT_FALSE(Exists(Dst() + L"\\Top\\Recycled"));
    EXPECT_FALSE(Exists(Dst() + L"\\Top\\Thumbs.DB"));
    EXPECT_FALSE(Exists(Dst() + L"\\Top\\sub1\\pagefile.sys"));
}

TEST_F(WalkTest, TargetThatCannotBeCreatedIsAnErrorOfTheRun) {
    request.options.ContinueOnError = -1;
    FileOps::InjectFault(FileOps::Op::CreateDir, Dst() + L"\\Top\\sub2*", ERROR_ACCESS_DENIED);
    Engine().ProcessLine(Src(), Dst(), Pass::Tree);  // the tree pass, then the analysis and the copy
    AnalyseAndCopy(Src(), Dst());
    EXPECT_TRUE(Exists(Dst() + L"\\Top\\sub1\\f1.txt"));
    EXPECT_FALSE(Exists(Dst() + L"\\Top\\sub2"));
    // The refused folder is logged once, even though three passes meet it; its files are not
    // copied and the run goes on.
    EXPECT_EQ(1, CurrentRun.ErrorCount);  // once for the folder, not per file nor per pass
    EXPECT_EQ(std::vector<std::wstring>{L"Erreur: 5 - Répertoire non créé: " + Dst() + L"\\Top\\sub2\\"}, view.log);
    EXPECT_FALSE(CurrentRun.Aborted);

    // A file standing where the folder goes, with errors stopping the run.
    NewRun();
    CurrentRun = RunState{};
    view.log.clear();
    FileOps::ClearFaults();
    request.options.ContinueOnError = 0;
    // A file now takes the place of the sub2 folder, so the folder cannot be created.
    WriteBytes(Dst() + L"\\Top\\sub2", "un fichier");
    AnalyseAndCopy(Src(), Dst());
    EXPECT_EQ(1, CurrentRun.ErrorCount);
    // With ContinueOnError off, that single error stops the run and keeps its code.
    EXPECT_TRUE(CurrentRun.Aborted);
    EXPECT_NE(0, CurrentRun.LastCopyError);
}

TEST_F(WalkTest, MissingDestinationStopsTheRunWithCode55) {
    FileOps::ResetCallCounts();
    Engine().ProcessLine(Src(), temp / L"absent", Pass::Analysis);
    // A missing destination stops the run with code 55 before anything is created, yet the run
    // counts as started.
    EXPECT_EQ(55, CurrentRun.LastCopyError);
    EXPECT_TRUE(CurrentRun.Aborted);
    EXPECT_TRUE(CurrentRun.WorkStarted);
    EXPECT_FALSE(Exists(temp / L"absent"));

    // A drive that is not there: nothing of the source is read.
    CurrentRun = RunState{};
    wchar_t letter = UnusedDriveLetter();
    ASSERT_NE(0, letter);
    FileOps::ResetCallCounts();
    Engine().ProcessLine(Src(), std::wstring(1, letter) + L":\\", Pass::Copy);
    EXPECT_EQ(55, CurrentRun.LastCopyError);
    // With an absent drive as destination, the source is not listed at all.
    EXPECT_EQ(0u, FileOps::CallCount(FileOps::Op::FindFirst));
}

TEST_F(WalkTest, UnreadableSourceIsSilentInAnalysisAndStopsTheCopy) {
    std::wstring missing = temp / L"src\\Parti";
    Engine().ProcessLine(missing, Dst(), Pass::Analysis);
    // In the analysis a missing source is passed over without a message; the copy pass reports it
    // and stops.
    EXPECT_TRUE(view.critical.empty());
    EXPECT_FALSE(CurrentRun.Aborted);

    Engine().ProcessLine(missing, Dst(), Pass::Copy);
    ASSERT_EQ(1u, view.critical.size());
    EXPECT_EQ(L"Répertoire source '" + missing + L"\\' non trouvé.", view.critical[0]);
    EXPECT_TRUE(CurrentRun.Aborted);
}

TEST_F(WalkTest, UnreadableSubdirectoryStopsTheCopyBeforeTheNextOne) {
    FileOps::InjectFault(FileOps::Op::FindFirst, Src() + L"\\sub1\\*", ERROR_ACCESS_DENIED);
    AnalyseAndCopy(Src(), Dst());
    ASSERT_EQ(1u, view.critical.size());
    // sub1 is refused, so the run stops there: the files of Top were already copied, but sub2,
    // walked after sub1, is never reached.
    EXPECT_EQ(L"Répertoire source '" + Src() + L"\\sub1\\' impossible à lire.", view.critical[0]);
    EXPECT_TRUE(Exists(Dst() + L"\\Top\\a.txt"));
    EXPECT_FALSE(Exists(Dst() + L"\\Top\\sub2\\f2.txt"));
}

TEST_F(WalkTest, UnreadableSpecialFolderIsSkippedSilently) {
    MakeDirs(Src() + L"\\Mes images");
    FileOps::InjectFault(FileOps::Op::FindFirst, Src() + L"\\Mes images\\*", ERROR_ACCESS_DENIED);
    AnalyseAndCopy(Src(), Dst());
    // A special folder that cannot be read is skipped without a message, and the walk goes on to
    // sub2.
    EXPECT_TRUE(view.critical.empty());
    EXPECT_FALSE(CurrentRun.Aborted);
    EXPECT_TRUE(Exists(Dst() + L"\\Top\\sub2\\deep\\f3.txt"));
}

TEST_F(WalkTest, SingleFileLineIsAlwaysCopied) {
    FILETIME same = Monday;
    WriteFileAt(Dst() + L"\\a.txt", "X", same);  // same size and time, other content
    AnalyseAndCopy(Src() + L"\\a.txt", Dst());
    // A single-file line is copied even when size and time match: the copy, "X", is overwritten
    // with "a".
    EXPECT_EQ(1, CurrentRun.TotalBytes);
    EXPECT_EQ("a", ReadBytes(Dst() + L"\\a.txt"));

    // A single-file line counts in a comparison but is never listed.
    CurrentRun = RunState{};
    request.mode = 2;
    Engine().ProcessLine(Src() + L"\\z.txt", Dst(), Pass::Analysis);
    // z.txt's 2 bytes are counted, but no comparison line is written.
    EXPECT_EQ(2, CurrentRun.TotalBytes);
    EXPECT_TRUE(view.comparison.empty());

    // Even a name that walks leave out.
    request.mode = 0;
    WriteFileAt(Src() + L"\\thumbs.db", "t", Monday);
    Engine().ProcessLine(Src() + L"\\thumbs.db", Dst(), Pass::Copy);
    // thumbs.db is left out of folder walks, yet it is copied when it is the line itself.
    EXPECT_TRUE(Exists(Dst() + L"\\thumbs.db"));
}

TEST_F(WalkTest, CopiesAreLookedUpWithoutOneSearchPerFile) {
    // sub1 is large enough to be listed once; the other directories are queried file by file.
    for (int i = 0; i < 60; ++i) WriteFileAt(Src() + L"\\sub1\\n" + std::to_wstring(i), "n", Monday);
    AnalyseAndCopy(Src(), Dst());
    // Copies whose names differ by letter case are the same files, in both ways of looking.
    MoveFileW((Dst() + L"\\Top\\sub1\\n7").c_str(), (Dst() + L"\\Top\\sub1\\N7").c_str());
    MoveFileW((Dst() + L"\\Top\\a.txt").c_str(), (Dst() + L"\\Top\\A.TXT").c_str());

    CurrentRun = RunState{};
    FileOps::ResetCallCounts();
    Engine().ProcessLine(Src(), Dst(), Pass::Analysis);
    // No bytes are counted although n7 and a.txt now have other letter cases, so both ways of
    // looking up a copy ignore case.
    EXPECT_EQ(0, CurrentRun.TotalBytes);
    // Destination check, line lookup, four source listings and the listing of sub1.
    EXPECT_EQ(7u, FileOps::CallCount(FileOps::Op::FindFirst));
    // The three small target directories and their four files.
    EXPECT_EQ(7u, FileOps::CallCount(FileOps::Op::GetAttributes));
}

TEST_F(WalkTest, AFirstBackupLooksUpNoCopyInTheFoldersItMade) {
    Engine().ProcessLine(Src(), Dst(), Pass::Tree);
    FileOps::ResetCallCounts();
    AnalyseAndCopy(Src(), Dst());
    EXPECT_EQ("f3", ReadBytes(Dst() + L"\\Top\\sub2\\deep\\f3.txt"));
    EXPECT_EQ(5, CurrentRun.FilesToCopy);
    // Folders the tree pass has just made hold no copies, so no file is looked up.
    EXPECT_EQ(0u, FileOps::CallCount(FileOps::Op::GetAttributes));
}

TEST_F(WalkTest, DriveRootLandsInAFolderNamedAfterTheLetter) {
    MakeDirs(temp / L"disque\\Photos");
    WriteFileAt(temp / L"disque\\racine.txt", "root", Monday);
    WriteFileAt(temp / L"disque\\Photos\\p.jpg", "jpg", Monday);
    MappedDrive drive(temp / L"disque");
    if (!drive.Letter()) GTEST_SKIP() << "no drive letter could be mapped";
    AnalyseAndCopy(drive.Root(), Dst() + L"\\Sauv");
    // The destination Sauv does not exist yet.
    EXPECT_EQ(55, CurrentRun.LastCopyError);  // the destination must exist first

    CurrentRun = RunState{};
    MakeDirs(Dst() + L"\\Sauv");
    Engine().ProcessLine(drive.Root(), Dst() + L"\\Sauv", Pass::Tree);
    // The letter folder and Photos are created.
    EXPECT_EQ(2, CurrentRun.DirsCreated);
    CurrentRun.DirsCreated = 0;
    Engine().ProcessLine(drive.Root(), Dst() + L"\\Sauv", Pass::Tree);
    EXPECT_EQ(0, CurrentRun.DirsCreated);  // nothing is counted that was there already

    AnalyseAndCopy(drive.Root(), Dst() + L"\\Sauv");
    std::wstring copy = Dst() + L"\\Sauv\\" + std::wstring(1, drive.Letter());
    EXPECT_EQ("root", ReadBytes(copy + L"\\racine.txt"));
    EXPECT_EQ("jpg", ReadBytes(copy + L"\\Photos\\p.jpg"));
    // Sauv holds only the folder named after the letter.
    EXPECT_EQ((std::vector<std::wstring>{std::wstring(1, drive.Letter())}), NamesIn(Dst() + L"\\Sauv"));
}

TEST(CreateDirectoryChain, CreatesEveryMissingLevel) {
    TempDir temp;
    EXPECT_TRUE(CreateDirectoryChain(temp / L"a\\b\\c"));
    EXPECT_TRUE(Exists(temp / L"a\\b\\c"));
    // An existing path with a trailing backslash still succeeds.
    EXPECT_TRUE(CreateDirectoryChain(temp / L"a\\b\\c\\"));
    WriteBytes(temp / L"fichier", "x");
    // A level that is a file makes the chain fail.
    EXPECT_FALSE(CreateDirectoryChain(temp / L"fichier\\d"));
}
