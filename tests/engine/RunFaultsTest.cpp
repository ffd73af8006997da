// Whole runs of the run window on temporary trees, against the faults that could lose a
// backup or let a failure pass for a success.
#include "engine/Copie.h"

#include "app/Settings.h"
#include "common/TempName.h"
#include "engine/FileAction.h"
#include "engine/FileOps.h"
#include "engine/RunState.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/ScriptedUi.h"

namespace {

// Monday and Tuesday are fixed times one day apart, so a source can be made newer than its copy
// without depending on the clock.
const FILETIME Monday = TimeAt(2026, 3, 2, 9, 0, 0);
const FILETIME Tuesday = TimeAt(2026, 3, 3, 9, 0, 0);

// Widens each byte on its own, so it is used only for the plain ASCII names in the case tables
// below.
std::wstring Wide(const char* text) { return std::wstring(text, text + strlen(text)); }

// The long form names exactly the file of a listing (trailing dots, device names).
std::wstring Long(const std::wstring& path) { return L"\\\\?\\" + path; }

// Each test builds trees under temp and fills request lines with SetLine. It then calls Run one or
// more times and reads the outcome from CurrentRun and from the log text captured after the last
// run.
class RunFaultsTest : public RunTest {
protected:
    RunFaultsTest() { request.unattended = true; }  // the window closes by itself, errors or not

    // One whole run of the selected lines in the given mode, as the main window starts it.
    void Run(short mode) {
        request.mode = mode;
        // CurrentRun is reset before each run so that error counts and flags from an earlier Run
        // in the same test do not add up; a test that runs twice checks only the second run.
        CurrentRun = RunState{};
        // The view's log is emptied so that the text gathered for this run holds nothing from an
        // earlier one; the checks that a message appears exactly once rely on this.
        view.log.clear();
        Copie window(host, Request(true));
        // An ASSERT inside this void helper leaves only the helper, so a failed Load still lets
        // the calling test go on to its own checks.
        ASSERT_TRUE(window.Load(nullptr));
        window.Run(nullptr);
        log = window.LogText();
    }
    // Line i shown as a restore shows it: the copy on the left, the place it came from on the right.
    void ShowReversed(int i, const std::wstring& shownRead, const std::wstring& shownWrite) {
        // The line is overwritten in place, so from here on it names the copy as its source; a
        // later Run(0) would back up from the copy folder.
        request.lines[static_cast<size_t>(i)].source = shownRead;
        request.lines[static_cast<size_t>(i)].destination = shownWrite;
    }

    std::wstring log;
    ScopedUi ui;
};

TEST_F(RunFaultsTest, RestoreOfEachKindOfLineWritesBackWhereTheBackupCameFrom) {
    MakeDirs(temp / L"disque\\Photos");
    MappedDrive drive(temp / L"disque");
    if (!drive.Letter()) GTEST_SKIP() << "no drive letter could be mapped";
    // Mirror on, so the restore below also deletes what the copy folder does not hold.
    request.options.SynchroCopie = -1;
    MakeDirs(temp / L"src\\docs");
    MakeDirs(temp / L"E\\Sauv");
    WriteBytes(temp / L"src\\docs\\lettre.txt", "lettre");
    WriteBytes(temp / L"src\\seul.txt", "seul");
    WriteBytes(temp / L"disque\\Photos\\p.jpg", "jpg");
    // The three lines cover a folder, a whole drive root and a single file, all backed up into the
    // same folder.
    SetLine(0, temp / L"src\\docs", temp / L"E\\Sauv");
    SetLine(1, drive.Root(), temp / L"E\\Sauv");
    SetLine(2, temp / L"src\\seul.txt", temp / L"E\\Sauv");
    Run(0);
    // A drive root's copy goes under a folder named by the drive letter; with letter Z the photo
    // lands in E\Sauv\Z\Photos\p.jpg.
    ASSERT_EQ("jpg", ReadBytes(temp / (L"E\\Sauv\\" + std::wstring(1, drive.Letter()) + L"\\Photos\\p.jpg")));

    // Everything lost on the sources; a file of the drive that the backup never had stays.
    RemoveTree(temp / L"src");
    MakeDirs(temp / L"src");
    RemoveTree(temp / L"disque\\Photos");
    // This file is not in the drive's copy folder, and the check at the end expects the mirrored
    // restore to have removed it.
    WriteBytes(temp / L"disque\\nouveau.txt", "pas dans la sauvegarde");
    ShowReversed(0, temp / L"E\\Sauv\\docs", temp / L"src\\");
    // The drive line is shown with all of E\Sauv on the left, yet only the letter folder's
    // contents must reach the drive root, as the checks below show.
    ShowReversed(1, temp / L"E\\Sauv", drive.Root());
    ShowReversed(2, temp / L"E\\Sauv\\seul.txt", temp / L"src\\");
    Run(1);
    EXPECT_EQ(0, CurrentRun.ErrorCount) << Utf8(log);
    EXPECT_EQ("lettre", ReadBytes(temp / L"src\\docs\\lettre.txt"));
    EXPECT_EQ("seul", ReadBytes(temp / L"src\\seul.txt"));
    EXPECT_EQ("jpg", ReadBytes(temp / L"disque\\Photos\\p.jpg"));
    // Only the drive's own copy folder went onto the drive, and the mirror compared the
    // drive with that folder alone.
    EXPECT_FALSE(Exists(temp / L"disque\\Sauv"));
    EXPECT_FALSE(Exists(temp / L"disque\\docs"));
    EXPECT_FALSE(Exists(temp / L"disque\\nouveau.txt"));
}

TEST_F(RunFaultsTest, AFailedCopyLeavesTheOldCopyAsItWasAndTheNextRunCopiesIt) {
    request.options.SynchroDate = -1;
    // Continue on error, so the locked file counts as one error instead of stopping the run.
    request.options.ContinueOnError = -1;
    MakeDirs(temp / L"src\\docs");
    MakeDirs(temp / L"dst\\docs");
    WriteFileAt(temp / L"src\\docs\\tenu.txt", "nouveau", Tuesday);
    WriteFileAt(temp / L"dst\\docs\\tenu.txt", "ancien", Monday);
    // Hiding the old copy lets the test check that a failed copy leaves its attributes alone, not
    // just its bytes.
    SetFileAttributesW((temp / L"dst\\docs\\tenu.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetLine(0, temp / L"src\\docs", temp / L"dst");
    {
        // The source stays held open only for the first run, which makes its copy fail; the scope
        // closes before the second run so that one can succeed.
        HeldFile held(temp / L"src\\docs\\tenu.txt");
        Run(0);
    }
    EXPECT_EQ(1, CurrentRun.ErrorCount);
    EXPECT_EQ("ancien", ReadBytes(temp / L"dst\\docs\\tenu.txt"));
    FILETIME kept = LastWriteOf(temp / L"dst\\docs\\tenu.txt");
    // The old copy keeps its older time, so the next run still sees the source as newer and copies
    // it, as the last check confirms.
    EXPECT_EQ(0, CompareFileTime(&Monday, &kept));
    EXPECT_TRUE(AttributesOf(temp / L"dst\\docs\\tenu.txt") & FILE_ATTRIBUTE_HIDDEN);
    Run(0);
    EXPECT_EQ("nouveau", ReadBytes(temp / L"dst\\docs\\tenu.txt"));
}

// The copy folder of a line inside its own source, under every name it can have: the
// same text, a path with "." in it, another drive letter for the same folder.
TEST_F(RunFaultsTest, TheCopyOfALineIsNeverCopiedIntoItself) {
    MakeDirs(temp / L"D\\Bk");
    WriteBytes(temp / L"D\\f.txt", "f");
    MappedDrive alias(temp / L"D");
    // The three destinations name the source folder itself, a child through a "." step, and the
    // same child through a mapped letter.
    struct Case {
        std::wstring destination, nested;
    } cases[] = {
        {temp / L"D", temp / L"D\\D\\D"},
        {temp / L"D\\.\\Bk", temp / L"D\\Bk\\D\\Bk"},
        {alias.Letter() ? alias.Root() + L"Bk" : temp / L"D\\Bk", temp / L"D\\Bk\\D\\Bk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.destination));
        SetLine(0, temp / L"D", c.destination);
        // The first run creates the copy folder inside the source; the second run would find it
        // there and nest it if it were not recognized. For destination D the copy of D is D\D, so
        // a nested copy would show as D\D\D.
        Run(0);
        Run(0);
        EXPECT_EQ(0, CurrentRun.ErrorCount) << Utf8(log);
        EXPECT_FALSE(Exists(c.nested));
    }
    // The real file still reaches its expected place inside the copy of D under Bk.
    EXPECT_EQ("f", ReadBytes(temp / L"D\\Bk\\D\\f.txt"));
}

TEST_F(RunFaultsTest, FolderLinksArePassedOverAndSaidOnce) {
    MakeDirs(temp / L"src\\sub");
    MakeDirs(temp / L"dst");
    WriteBytes(temp / L"src\\sub\\f.txt", "f");
    // The link points at "..", so following it would loop back to src without end.
    if (!MakeHostLink(L"..", temp / L"src\\sub\\boucle")) GTEST_SKIP() << "no host link";
    // Checks that the host really made a reparse point, so the test is about links and not about
    // an ordinary folder.
    ASSERT_TRUE(AttributesOf(temp / L"src\\sub\\boucle") & FILE_ATTRIBUTE_REPARSE_POINT);
    SetLine(0, temp / L"src", temp / L"dst");
    request.options.SynchroCopie = -1;
    Run(0);
    EXPECT_EQ("f", ReadBytes(temp / L"dst\\src\\sub\\f.txt"));
    EXPECT_FALSE(Exists(temp / L"dst\\src\\sub\\boucle"));
    std::wstring said = L"Lien non parcouru: " + temp / L"src\\sub\\boucle\\";
    size_t first = log.find(said);
    ASSERT_NE(std::wstring::npos, first) << Utf8(log);
    // Searching again past the first match proves the message was written once, not once per
    // visit.
    EXPECT_EQ(std::wstring::npos, log.find(said, first + 1));
}

TEST_F(RunFaultsTest, ADestinationDriveWithoutMediumStopsTheRunWithCode21) {
    MakeDirs(temp / L"lecteur");
    MappedDrive drive(temp / L"lecteur");
    if (!drive.Letter()) GTEST_SKIP() << "no drive letter could be mapped";
    // Removing the folder behind the mapped letter leaves a drive with nothing readable, as when a
    // medium is taken out.
    RemoveTree(temp / L"lecteur");  // the medium is taken out
    MakeDirs(temp / L"src");
    WriteBytes(temp / L"src\\f.txt", "f");
    SetLine(0, temp / L"src", drive.Root());
    Run(0);
    EXPECT_TRUE(CurrentRun.Aborted);
    // 21 is the Windows code ERROR_NOT_READY.
    EXPECT_EQ(21, CurrentRun.LastCopyError);
}

TEST_F(RunFaultsTest, AMissingSingleFileIsAnErrorAndNeverBecomesAFolder) {
    request.options.ContinueOnError = -1;
    MakeDirs(temp / L"src");
    // A folder sits where the copy of vide.txt should go; the first run must still end with the
    // file copied there.
    MakeDirs(temp / L"dst\\vide.txt");  // left by an earlier version for a missing file
    WriteBytes(temp / L"src\\seul.txt", "seul");
    WriteBytes(temp / L"src\\vide.txt", "vide");
    SetLine(0, temp / L"src\\seul.txt", temp / L"dst");
    SetLine(1, temp / L"src\\vide.txt", temp / L"dst");
    Run(0);
    EXPECT_EQ(0, CurrentRun.ErrorCount) << Utf8(log);
    EXPECT_EQ("vide", ReadBytes(temp / L"dst\\vide.txt"));

    DeleteFileW((temp / L"src\\seul.txt").c_str());
    DeleteFileW((temp / L"dst\\seul.txt").c_str());
    // The copy is rewritten with known bytes so the test can see that the failed run did not touch
    // it.
    WriteBytes(temp / L"dst\\seul.txt", "copie");
    Run(0);
    EXPECT_EQ(1, CurrentRun.ErrorCount);
    // 2 is ERROR_FILE_NOT_FOUND, logged with the path of the missing source file.
    EXPECT_NE(std::wstring::npos, log.find(L"Erreur: 2 - Fichier: " + temp / L"src\\seul.txt")) << Utf8(log);
    EXPECT_EQ("copie", ReadBytes(temp / L"dst\\seul.txt"));
}

TEST_F(RunFaultsTest, AMissingSourceFolderIsAnErrorOfTheRunThatOtherLinesOutlive) {
    MakeDirs(temp / L"src");
    MakeDirs(temp / L"dst");
    WriteBytes(temp / L"src\\f.txt", "f");
    SetLine(0, temp / L"parti", temp / L"dst");
    SetLine(1, temp / L"src", temp / L"dst");
    struct Case {
        long continueOnError;
        bool secondLineCopied;
    } cases[] = {{-1, true}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.continueOnError);
        RemoveTree(temp / L"dst\\src");
        request.options.ContinueOnError = c.continueOnError;
        Run(0);
        EXPECT_EQ(1, CurrentRun.ErrorCount);
        EXPECT_TRUE(CurrentRun.WorkStarted);  // never "Rien à sauvegarder !"
        EXPECT_EQ(!c.secondLineCopied, CurrentRun.Aborted);
        EXPECT_EQ(c.secondLineCopied, Exists(temp / L"dst\\src\\f.txt"));
        EXPECT_NE(std::wstring::npos, log.find(L"Répertoire source '" + temp / L"parti\\' non trouvé."));
        // A missing source must not leave an empty folder under its name in the copy.
        EXPECT_FALSE(Exists(temp / L"dst\\parti"));
    }
}

TEST_F(RunFaultsTest, NamesWindowsReadsAsDevicesOrTrimsAreBackedUpAndRestored) {
    // AUX and COM1 are device names, and a trailing dot or space is trimmed by normal path
    // parsing; "pair" and "pair." can stand side by side only through the long form.
    const std::wstring names[] = {L"AUX", L"COM1", L"pair", L"pair.", L"x.txt.", L"fin "};
    MakeDirs(temp / L"src");
    // The folder name ends with a dot, so only the long form creates it.
    CreateDirectoryW(Long(temp / L"src\\dossier.").c_str(), nullptr);
    for (const std::wstring& name : names) WriteBytes(Long(temp / (L"src\\" + name)), Utf8(name));
    WriteBytes(Long(temp / L"src\\dossier.\\dedans.txt"), "dedans");
    MakeDirs(temp / L"dst");
    SetLine(0, temp / L"src", temp / L"dst");
    Run(0);
    ASSERT_EQ(0, CurrentRun.ErrorCount) << Utf8(log);
    for (const std::wstring& name : names) EXPECT_EQ(Utf8(name), ReadBytes(Long(temp / (L"dst\\src\\" + name))));
    EXPECT_EQ("dedans", ReadBytes(Long(temp / L"dst\\src\\dossier.\\dedans.txt")));

    // The sources are deleted so the restore has to write every name back.
    for (const std::wstring& name : names) DeleteFileW(Long(temp / (L"src\\" + name)).c_str());
    DeleteFileW(Long(temp / L"src\\dossier.\\dedans.txt").c_str());
    ShowReversed(0, temp / L"dst\\src", temp.Path() + L"\\");
    Run(1);
    EXPECT_EQ(0, CurrentRun.ErrorCount) << Utf8(log);
    for (const std::wstring& name : names) EXPECT_EQ(Utf8(name), ReadBytes(Long(temp / (L"src\\" + name))));
    EXPECT_EQ("dedans", ReadBytes(Long(temp / L"src\\dossier.\\dedans.txt")));
}

// Two names of one folder that differ only by letter case, made on the host, whose file
// system tells them apart.
TEST_F(RunFaultsTest, NamesThatDifferOnlyByCaseAreNeverMerged) {
    request.options.ContinueOnError = -1;
    MakeDirs(temp / L"src");
    std::string src = HostPath(temp / L"src");
    // The host shell makes a.txt and A.txt, and Dir and dir, in a folder whose file system tells
    // them apart.
    if (!RunOnHost("cd '" + src + "' && printf a > a.txt && printf A > A.txt && mkdir Dir dir && printf x > Dir/x.txt && printf y > dir/y.txt")) {
        GTEST_SKIP() << "no host shell";
    }
    // Ordinal order puts upper case first, since 'A' sorts before 'a'.
    ASSERT_EQ((std::vector<std::wstring>{L"A.txt", L"a.txt", L"Dir", L"dir"}), NamesIn(temp / L"src"));
    SetLine(0, temp / L"src", temp / L"dst");
    // Without a copy the first name in ordinal order is kept; a copy under one of the names
    // keeps that one. Either way the same one in every run.
    struct Case {
        const char* earlierCopy;
        std::wstring keptFile, setAsideFile;
        std::string bytes;
    } cases[] = {{"", L"A.txt", L"a.txt", "A"}, {"a.txt", L"a.txt", L"A.txt", "a"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.earlierCopy);
        RemoveTree(temp / L"dst");
        MakeDirs(temp / L"dst\\src");
        // An earlier copy named a.txt makes the run keep a.txt, and its bytes become "a" from the
        // source.
        if (*c.earlierCopy) WriteBytes(temp / (L"dst\\src\\" + Wide(c.earlierCopy)), "ancien");
        // Two runs show the same name is kept each time, not one chosen by chance.
        for (int run = 0; run < 2; ++run) {
            Run(0);
            // Two errors: one for the file set aside and one for the folder set aside.
            EXPECT_EQ(2, CurrentRun.ErrorCount) << Utf8(log);
            EXPECT_EQ((std::vector<std::wstring>{c.keptFile, L"Dir"}), NamesIn(temp / L"dst\\src"));
            EXPECT_EQ(c.bytes, ReadBytes(temp / (L"dst\\src\\" + c.keptFile)));
            // Dir keeps only its own file; y.txt from dir is never merged into it.
            EXPECT_EQ(std::vector<std::wstring>{L"x.txt"}, NamesIn(temp / L"dst\\src\\Dir"));
            EXPECT_NE(std::wstring::npos, log.find(L"Erreur: 183 - Non copié, même nom à la casse près que " +
                                                   c.keptFile + L": " + temp / (L"src\\" + c.setAsideFile)));
            EXPECT_NE(std::wstring::npos,
                      log.find(L"Non copié, même nom à la casse près que Dir: " + temp / L"src\\dir\\"));
        }
    }
}

TEST_F(RunFaultsTest, AnUnreadableFolderIsAnErrorOfEveryRunWhateverElseIsCopied) {
    request.options.ContinueOnError = -1;
    MakeDirs(temp / L"src\\prive");
    WriteBytes(temp / L"src\\a.txt", "a");
    WriteBytes(temp / L"src\\prive\\nouveau.txt", "n");
    SetLine(0, temp / L"src", temp / L"dst");
    MakeDirs(temp / L"dst");
    // Every listing of prive fails with access denied while the fault stays in place for both
    // runs.
    FileOps::InjectFault(FileOps::Op::FindFirst, temp / L"src\\prive\\*", ERROR_ACCESS_DENIED);
    const std::wstring said = L"Erreur: 5 - Répertoire source '" + temp / L"src\\prive\\' impossible à lire.";
    // The first run has a.txt to copy; the second finds nothing new, so WorkStarted tells the two
    // apart.
    for (bool somethingElseToCopy : {true, false}) {
        SCOPED_TRACE(somethingElseToCopy);
        Run(0);
        EXPECT_EQ(1, CurrentRun.ErrorCount);
        EXPECT_FALSE(CurrentRun.Aborted);
        EXPECT_EQ(somethingElseToCopy, CurrentRun.WorkStarted);
        size_t first = log.find(said);
        EXPECT_NE(std::wstring::npos, first) << Utf8(log);
        EXPECT_EQ(std::wstring::npos, log.find(said, first + 1));
        // An unreadable folder must not be reported as a missing one.
        EXPECT_EQ(std::wstring::npos, log.find(L"non trouvé"));
    }
}

TEST_F(RunFaultsTest, AFileThatBecameAFolderAndAFolderThatBecameAFile) {
    request.options.ContinueOnError = -1;
    SetLine(0, temp / L"src", temp / L"dst");
    const std::wstring notes = temp / L"dst\\src\\Notes", photos = temp / L"dst\\src\\Photos";
    for (bool mirror : {false, true}) {
        SCOPED_TRACE(mirror);
        RemoveTree(temp / L"src");
        RemoveTree(temp / L"dst");
        MakeDirs(temp / L"src\\Photos\\vacances");
        MakeDirs(temp / L"dst");
        WriteBytes(temp / L"src\\Notes", "notes");
        WriteBytes(temp / L"src\\Photos\\vacances\\p.jpg", "jpg");
        request.options.SynchroCopie = mirror ? -1 : 0;
        Run(0);
        ASSERT_EQ("jpg", ReadBytes(photos + L"\\vacances\\p.jpg"));

        // Notes turns from a file into a folder and Photos from a folder into a file.
        DeleteFileW((temp / L"src\\Notes").c_str());
        MakeDirs(temp / L"src\\Notes");
        WriteBytes(temp / L"src\\Notes\\n.txt", "n");
        RemoveTree(temp / L"src\\Photos");
        WriteBytes(temp / L"src\\Photos", "un fichier");
        for (int run = 0; run < 2; ++run) {
            Run(0);
            if (mirror) {
                // Converged in one run, through the mirror.
                EXPECT_EQ(0, CurrentRun.ErrorCount) << Utf8(log);
                EXPECT_EQ("n", ReadBytes(notes + L"\\n.txt"));
                EXPECT_EQ("un fichier", ReadBytes(photos));
            } else {
                // The old copies stay whole, and the run says why with both paths.
                EXPECT_EQ(2, CurrentRun.ErrorCount);
                EXPECT_EQ("notes", ReadBytes(notes));
                EXPECT_EQ("jpg", ReadBytes(photos + L"\\vacances\\p.jpg"));
                EXPECT_NE(std::wstring::npos, log.find(L"Erreur: 183 - Répertoire source '" + temp / L"src\\Notes\\" +
                                                       L"' non copié, un fichier porte son nom: " + notes))
                    << Utf8(log);
                EXPECT_NE(std::wstring::npos, log.find(L"Erreur: 183 - Fichier: " + temp / L"src\\Photos" +
                                                       L" non copié, un répertoire porte son nom: " + photos + L"\\"));
            }
        }
    }
}

// A folder whose files are all up to date receives no copy. The run lists the copies of a
// large folder; with the mirror, those of every folder.
TEST_F(RunFaultsTest, LeftoversOfACutCopyGoFromFoldersThatReceiveNoCopy) {
    SetLine(0, temp / L"src", temp / L"dst");
    MakeDirs(temp / L"dst");
    const std::wstring lookAlike = L"calme\\~bst00001234.7.tmp";  // a user's file, backed up
    struct Case {
        size_t files;
        long mirror;
    } cases[] = {{TargetIndex::QueryLimit + 1, 0}, {1, -1}};
    // Each case rebuilds src from scratch, with the mirror set for that case.
    for (const auto& [files, mirror] : cases) {
        SCOPED_TRACE(files);
        request.options.SynchroCopie = mirror;
        RemoveTree(temp / L"src");
        MakeDirs(temp / L"src\\calme");
        for (size_t i = 0; i < files; ++i) WriteBytes(temp / (L"src\\calme\\f" + std::to_wstring(i)), "f");
        WriteBytes(temp / (L"src\\" + lookAlike), "à moi");
        Run(0);
        // The leftover takes a name from NewTemporaryName and stands for a copy that was cut
        // short.
        const std::wstring leftover = temp / (L"dst\\src\\calme\\" + NewTemporaryName());
        WriteBytes(leftover, "moitié");
        Run(0);
        // The second run copies nothing, yet must still remove the leftover and keep the user's
        // look-alike file.
        EXPECT_FALSE(CurrentRun.WorkStarted);  // nothing was copied
        EXPECT_FALSE(Exists(leftover));
        EXPECT_EQ("à moi", ReadBytes(temp / (L"dst\\src\\" + lookAlike)));
    }
}

}  // namespace
