// The error log files: their names, their bytes, and their replacement.
#include "engine/ErrorLog.h"
#include "common/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "app/Utils.h"
#include "engine/FileOps.h"
#include "engine/RunState.h"
#include "engine/CopyEngine.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Splits on CRLF only. Text after the last CRLF becomes one more line, but a trailing CRLF adds no
// empty line, so "a\r\nb" and "a\r\nb\r\n" both give {"a", "b"}.
std::vector<std::wstring> SplitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Ends every line with CRLF, so SplitLines(Joined(v)) gives back v.
std::wstring Joined(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const auto& line : lines) text += line + L"\r\n";
    return text;
}

class ErrorLogTest : public EngineTest {
protected:
    // The log folder is temp\prog, and the constructor creates it before any test body runs.
    std::wstring Logs() { return temp / L"prog"; }
    ErrorLogTest() { MakeDirs(Logs()); }
};

// The prefix letter follows the mode (0, 1, 2 give S, R, C). Surrounding spaces are trimmed, ':'
// and '/' become '_', and inner spaces stay.
TEST(ErrorLogName, ModeLetterThenTheConfigurationNameFitForAFile) {
    EXPECT_EQ(L"S_Docs_ bureau.err", ErrorLogName(L"Docs: bureau", 0));
    EXPECT_EQ(L"R_Docs_ bureau.err", ErrorLogName(L"Docs: bureau", 1));
    EXPECT_EQ(L"C_Docs_ bureau.err", ErrorLogName(L"Docs: bureau", 2));
    EXPECT_EQ(L"S_Photos_ Noël_2020.err", ErrorLogName(L"  Photos: Noël/2020 ", 0));
    EXPECT_EQ(L"C:\\Bastide\\S_Maison.err", ErrorLogPathIn(L"C:\\Bastide", L"Maison", 0));
    // No file for a mode that does not exist.
    EXPECT_EQ(L"", ErrorLogName(L"Maison", 3));
    EXPECT_EQ(L"", ErrorLogPathIn(L"C:\\Bastide", L"Maison", -1));
    // An unknown mode gives an empty path, and writing to it fails instead of creating a file.
    EXPECT_FALSE(WriteErrorLog(ErrorLogPathIn(L"C:\\Bastide", L"Maison", 3), L"x\r\n"));
}

TEST_F(ErrorLogTest, ConfigurationsDifferingInAReplacedCharacterShareTheirLogs) {
    // Each of these nine characters maps to '_', so every such name gives the same path as
    // "Docs_bureau".
    for (wchar_t c : std::wstring(L"<>|\\/*:?\"")) {
        std::wstring name = std::wstring(L"Docs") + c + L"bureau";
        EXPECT_EQ(ErrorLogPathIn(Logs(), L"Docs_bureau", 0), ErrorLogPathIn(Logs(), name, 0)) << Utf8(name);
    }
    // The log is written under one name and read under another, then the reverse. Both names
    // resolve to one file, and only that file exists afterwards.
    ASSERT_TRUE(WriteErrorLog(ErrorLogPathIn(Logs(), L"Docs:bureau", 0), L"Début de la Sauvegarde ...\r\n"));
    EXPECT_EQ(L"Début de la Sauvegarde ...\r\n", ReadErrorLog(ErrorLogPathIn(Logs(), L"Docs?bureau", 0)));
    ASSERT_TRUE(WriteErrorLog(ErrorLogPathIn(Logs(), L"Docs?bureau", 0), L"autre\r\n"));
    EXPECT_EQ(L"autre\r\n", ReadErrorLog(ErrorLogPathIn(Logs(), L"Docs:bureau", 0)));
    EXPECT_EQ(std::vector<std::wstring>{L"S_Docs_bureau.err"}, NamesIn(Logs()));
}

TEST_F(ErrorLogTest, FileHoldsTheRunLogInTheAnsiCodePageAndNothingElse) {
    std::wstring path = ErrorLogPathIn(Logs(), L"Maison", 0);
    std::wstring log =
        L"Début de la Sauvegarde ...\r\n"
        L"Erreur: 5 - Fichier: C:\\Noël\\été.txt\r\n"
        L"Fin de la Sauvegarde ... 1 erreur(s).\r\n";
    // The expected bytes hold one byte per character in the code page, with no byte-order mark,
    // and reading them back restores the original wide text.
    ASSERT_TRUE(WriteErrorLog(path, log));
    EXPECT_EQ(std::string("D\xE9""but de la Sauvegarde ...\r\n"
                          "Erreur: 5 - Fichier: C:\\No\xEBl\\\xE9t\xE9.txt\r\n"
                          "Fin de la Sauvegarde ... 1 erreur(s).\r\n"),
              ReadBytes(path));
    EXPECT_EQ(log, ReadErrorLog(path));
    // The temporary file is gone once the log is in place.
    EXPECT_EQ(std::vector<std::wstring>{L"S_Maison.err"}, NamesIn(Logs()));

    // A shorter log leaves nothing of the longer one behind.
    ASSERT_TRUE(WriteErrorLog(path, L"Début\r\n"));
    // The file is replaced as a whole, so none of the longer log's bytes remain.
    EXPECT_EQ(std::string("D\xE9""but\r\n"), ReadBytes(path));

    // A name the code page cannot spell makes the whole log UTF-8 after its mark.
    std::wstring greek = L"Début\r\nErreur: 32 - Fichier: D:\\Μουσική\\é.mp3\r\n";
    ASSERT_TRUE(WriteErrorLog(path, greek));
    EXPECT_EQ(std::string("\xEF\xBB\xBF" "D\xC3\xA9" "but\r\nErreur: 32 - Fichier: D:\\"
                          "\xCE\x9C\xCE\xBF\xCF\x85\xCF\x83\xCE\xB9\xCE\xBA\xCE\xAE\\\xC3\xA9.mp3\r\n"),
              ReadBytes(path));
    EXPECT_EQ(greek, ReadErrorLog(path));
}

TEST_F(ErrorLogTest, FailedWriteKeepsThePreviousLog) {
    std::wstring path = ErrorLogPathIn(Logs(), L"Maison", 1);
    ASSERT_TRUE(WriteErrorLog(path, L"ancien\r\n"));
    std::wstring bigLog(200000, L'x');

    // Each fault is tried in turn with a pattern that matches every name in the log folder, so it
    // also hits a temporary file written beside the log.
    struct Case { FileOps::Op op; DWORD error; const char* what; } cases[] = {
        {FileOps::Op::Write, ERROR_DISK_FULL, "disk full while writing"},
        {FileOps::Op::CreateWrite, ERROR_WRITE_PROTECT, "write-protected folder"},
    };
    for (const auto& c : cases) {
        FileOps::InjectFault(c.op, Logs() + L"\\*", c.error);
        EXPECT_FALSE(WriteErrorLog(path, bigLog)) << c.what;
        FileOps::ClearFaults();
        // Faults are cleared before the checks so the reads are not affected. The old bytes and a
        // lone log file show that the failure left no partial or temporary file.
        EXPECT_EQ("ancien\r\n", ReadBytes(path)) << c.what;
        EXPECT_EQ(std::vector<std::wstring>{L"R_Maison.err"}, NamesIn(Logs())) << c.what;
    }

    {
        // Another program holds the old log without sharing: it cannot be replaced.
        HeldFile held(path);
        // The scope closes the handle before the checks below, so they can read the file.
        EXPECT_FALSE(WriteErrorLog(path, L"nouveau\r\n"));
    }
    EXPECT_EQ("ancien\r\n", ReadBytes(path));
    EXPECT_EQ(std::vector<std::wstring>{L"R_Maison.err"}, NamesIn(Logs()));

    // A folder that does not exist makes the write fail.
    EXPECT_FALSE(WriteErrorLog(ErrorLogPathIn(temp / L"absent", L"Maison", 1), L"x\r\n"));
}

TEST_F(ErrorLogTest, MissingOrUnreadableLogReadsAsEmpty) {
    // All three cases read as empty text: no file, a folder with the log's name, and a drive that
    // is not there.
    EXPECT_EQ(L"", ReadErrorLog(ErrorLogPathIn(Logs(), L"Maison", 2)));
    // A folder carrying the log's name is no log.
    MakeDirs(ErrorLogPathIn(Logs(), L"Maison", 2));
    EXPECT_EQ(L"", ReadErrorLog(ErrorLogPathIn(Logs(), L"Maison", 2)));
    EXPECT_EQ(L"", ReadErrorLog(ErrorLogPathIn(L"Q:\\nulle\\part", L"Maison", 2)));
}

TEST_F(ErrorLogTest, WriteByModeUsesTheCurrentConfigurationInTheProgramFolder) {
    // CurrentConfigName is a global, so it is saved here for restoring.
    std::wstring saved = CurrentConfigName;
    // The process id keeps this name apart from other test processes, and the quotes must come out
    // as '_' in the file name.
    CurrentConfigName = L"Essai \"journal\" " + std::to_wstring(GetCurrentProcessId());
    std::wstring path = ErrorLogPath(CurrentConfigName, 2);
    EXPECT_EQ(ProgramDirectory() + L"\\C_Essai _journal_ " + std::to_wstring(GetCurrentProcessId()) + L".err",
              path);
    bool written = WriteErrorLog(2, L"une ligne\r\n");
    std::string bytes = ReadBytes(path);
    // The file is removed and the name restored before the assertions, because a failed ASSERT
    // returns at once and would skip this clean-up.
    DeleteFileW(path.c_str());
    CurrentConfigName = saved;
    ASSERT_TRUE(written);
    EXPECT_EQ("une ligne\r\n", bytes);
}

// The log of a comparison as the run window builds it from the engine's lines: one line
// per differing file between the "*****" headers, none for a file up to date.
TEST_F(ErrorLogTest, ComparisonLogHasOneLinePerDifferingFile) {
    // nouveau.txt has no copy, Noël.txt is newer in the source, égal.txt is identical, and
    // vieux.txt is newer in the copy. That makes three expected lines, with none for égal.txt.
    std::wstring src = temp / L"src\\Docs";
    std::wstring copy = temp / L"dst\\Docs";
    MakeDirs(src);
    MakeDirs(copy);
    FILETIME noon = TimeAt(2023, 6, 1, 12, 0, 0);
    FILETIME later = TimeAt(2023, 6, 2, 12, 0, 0);
    WriteFileAt(src + L"\\nouveau.txt", "n", noon);
    WriteFileAt(src + L"\\Noël.txt", "new", later);
    WriteFileAt(copy + L"\\Noël.txt", "old", noon);
    WriteFileAt(src + L"\\égal.txt", "same", noon);
    WriteFileAt(copy + L"\\égal.txt", "same", noon);
    WriteFileAt(src + L"\\vieux.txt", "v", noon);
    WriteFileAt(copy + L"\\vieux.txt", "v", later);

    // The test pushes the start line and the headers itself, and the mode-2 analysis pass appends
    // the file lines between them. The engine looks for the copies of src\Docs under
    // temp\dst\Docs.
    view.log.push_back(L"Début de la Comparaison ...");
    view.log.push_back(L"***** Sauvegarde n°1");
    request.mode = 2;
    Engine().ProcessLine(src, temp / L"dst", Pass::Analysis);
    view.log.push_back(L"***** Fin de la comparaison");

    std::wstring path = ErrorLogPathIn(Logs(), L"Maison", 2);
    ASSERT_TRUE(WriteErrorLog(path, Joined(view.log)));
    // The file is decoded from the code page because every name here fits it. The six lines are
    // the start line, two headers and three files.
    std::vector<std::wstring> lines = SplitLines(text::FromAnsi(ReadBytes(path)));
    ASSERT_EQ(6u, lines.size());
    EXPECT_EQ(L"***** Sauvegarde n°1", lines[1]);
    EXPECT_EQ(L"***** Fin de la comparaison", lines[5]);
    std::vector<std::wstring> files(lines.begin() + 2, lines.begin() + 5);
    // The file lines are sorted because they follow listing order, which is not fixed.
    std::sort(files.begin(), files.end());
    std::vector<std::wstring> expected = {
        copy + L"\\Noël.txt est plus ancien",
        copy + L"\\nouveau.txt n'existe pas",
        copy + L"\\vieux.txt est plus récent",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, files);
    // FilesToCopy counts the three differing files and leaves out égal.txt.
    EXPECT_EQ(3, CurrentRun.FilesToCopy);
}

}  // namespace
