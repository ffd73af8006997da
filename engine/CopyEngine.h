#pragma once
// One run of the copy engine: a backup, a restore or a comparison of the lines of a request,
// shown through a view and counted in a run state. Everything the run remembers from one
// pass to the next (the listings the tree pass keeps for the analysis, the folders that
// could not be created, the line's own copy folders) lives and dies with the object.
#include <windows.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/FileAction.h"
#include "engine/RunRequest.h"
#include "engine/RunState.h"
#include "engine/RunView.h"
#include "engine/Walk.h"

// The passes over the lines. A tree pass creates the destination folders and looks at no
// file; an analysis measures what the copy pass will copy (a comparison lists it); the
// surplus pass walks each copy and deletes what has no counterpart in the source.
enum class Pass { Tree, Analysis, Copy, Surplus };

class CopyEngine {
public:
    CopyEngine(const RunRequest& request, RunView& view, RunState& run);
    CopyEngine(const CopyEngine&) = delete;
    CopyEngine& operator=(const CopyEngine&) = delete;

    // A whole backup or restore: the tree pass, the surplus removal of a mirrored run, the
    // analysis and the copy pass (the tree alone when the options ask for it).
    void BackupRun();
    // A whole comparison: every selected line listed against its copy, between the
    // "***** ..." headers of the comparison list.
    void ComparisonRun();

    // One pass over the selected lines; markDoneLines marks each line copied to the end.
    void RunSelectedLines(Pass pass, bool markDoneLines);
    // The surplus pass of a mirrored run. A line whose source cannot be listed is left
    // whole and stops the run, as the copy pass would.
    void RemoveSurplusFiles();
    // At the end of a run that completed: the version folders of the lines' written folders
    // that are older than the request keeps them. Never by count, never this run's.
    void PruneVersions();
    // Deletes what the surplus pass gathered on the current line (RunState::SurplusFiles);
    // with versions on, moves it to the run's versions.
    void DeleteSurplusFiles();

    // The paths of a line from what the window shows for it, made full (no "." or ".." left,
    // "/" read as "\"); a restore of a whole drive reads the drive's copy folder.
    LinePaths PathsOfLine(const RunRequest::Line& line) const;
    // One line in a pass. A source that is missing or cannot be read is an error of the run,
    // reported once a run, and nothing of the line is walked or created.
    void RunLine(const LinePaths& paths, Pass pass);
    // One line of a pass: readPath is a file, a directory or a drive root ("X:\"), writeDir
    // the directory under which its copy is placed.
    void ProcessLine(const std::wstring& readPath, const std::wstring& writeDir, Pass pass);
    // The first steps of ProcessLine (the pass's state, the check that writeDir exists), then
    // a walk of readPath against writeDir itself. The surplus pass walks the copy of a whole
    // drive or network share this way, against the drive or share.
    void WalkLineAgainst(const std::wstring& readPath, const std::wstring& writeDir, Pass pass);
    // Files of sourceDir first, then its subdirectories, depth first, in listing order.
    void WalkDirectory(const std::wstring& sourceDir, const std::wstring& targetDir);
    // Every file of files (one source directory, in listing order) against the target index.
    // sourceDir and targetDir end with a backslash.
    void ProcessDirectoryFiles(const std::vector<FileRecord>& files, const std::wstring& sourceDir,
                               const std::wstring& targetDir, TargetIndex& target);
    // A line that names a single file: copied into writeDir without comparison or question.
    void CopySingleFileLine(const std::wstring& readPath, const std::wstring& writeDir, const FileRecord& record);

    // The excluded directories of the line the run is on.
    void UseExclusions(const LineExclusions& exclusions) { exclusions_ = exclusions; }
    bool IsSkippedDirectory(const std::wstring& parentDir, const std::wstring& name) const;
    bool IsExcludedDirectory(const std::wstring& path) const;

    // 1: the source is newer, 0: same time, -1: the source is older (last-write times; a copy
    // of the source's size exactly one hour behind counts as equal when RecentSeul is on and
    // CorrectEteOff off).
    int CompareFileTimes(const FileRecord& source, const FileRecord& copy) const;
    // Copies source over copy; on failure error holds the system error code.
    bool CopyOneFile(const std::wstring& source, const std::wstring& copy, DWORD& error);
    // A failure of the run: counted, logged as "Erreur: " + code + " - " + logLine, the
    // first-error marks shown; with ContinueOnError off it stops the run with that code.
    void RecordRunError(DWORD error, const std::wstring& logLine);
    // Its two halves: counted and logged; the stop (with ContinueOnError off).
    void CountRunError(DWORD error, const std::wstring& logLine);
    void StopRunOnError(DWORD error);
    // The copy progress labels: file name, source and target directories, percentage.
    void ShowProgress(const std::wstring& name, const std::wstring& sourceDir, const std::wstring& targetDir);

    // Whether a copy into directory is the run's first there and the folder is older than the
    // run: only then can it hold what an earlier run left.
    bool FirstCopyInto(const std::wstring& directory);

    // The most the listings kept from the tree pass may take, in bytes.
    static constexpr size_t DefaultKeptListingBytes = 16u << 20;
    void SetKeptListingBytes(size_t bytes) { treeListings_.SetMaxBytes(bytes); }

    // The "Suivi de l'analyse" box of the run window, which the user may tick during a run.
    void SetFollowAnalysis(bool follow) { followAnalysis_ = follow; }

private:
    struct SourceListing {
        std::vector<FileRecord> files;
        std::vector<std::pair<std::wstring, DWORD>> directories;  // name, attributes
    };

    // The listings of the tree pass, kept for the analysis pass that follows it: the
    // analysis then walks the source without listing it a second time. Only what the
    // analysis reads is kept (names, attributes, sizes, last-write times), packed, and only
    // up to a fixed number of bytes: past it, the analysis lists the rest again, so that
    // the memory of a run does not grow with the number of its files.
    class ListingCache {
    public:
        void SetMaxBytes(size_t bytes) { maxBytes_ = bytes; }
        void Keep(const std::wstring& sourceDir, const SourceListing& listing);
        bool Take(const std::wstring& sourceDir, SourceListing& listing);
        void Clear();
        size_t Bytes() const { return bytes_; }

    private:
        struct Entry {
            DWORD attributes;
            uint32_t nameLength;
            uint64_t size;
            FILETIME lastWrite;
        };
        struct Kept {
            std::wstring names;           // every name, one after the other
            std::vector<Entry> entries;   // the files, then the directories, in listing order
            size_t fileCount = 0;
        };
        std::unordered_map<std::wstring, Kept> listings_;
        size_t bytes_ = 0;
        size_t maxBytes_ = DefaultKeptListingBytes;
    };

    // The identity of a folder on its volume: what two paths of one folder share (two drive
    // letters for one folder, a short and a long name), whatever their text.
    struct FolderIdentity {
        DWORD serial = 0;
        uint64_t index = 0;
        bool known = false;
        bool operator==(const FolderIdentity& other) const {
            return known && other.known && serial == other.serial && index == other.index;
        }
    };

    static FolderIdentity IdentityOf(const std::wstring& directory);

    // The folders of the current line's copy, which the walk of its source never enters.
    class CopyFolders {
    public:
        void Reset(const std::wstring& writeDir);
        void Learn(const std::wstring& sourceDir, const std::wstring& targetDir);
        bool Contains(const std::wstring& parentDir, const std::wstring& name) const;

    private:
        struct Folder {
            FolderIdentity identity;
            std::wstring foldedName;  // its last name; empty: any folder may be it
        };
        void Add(const std::wstring& path, const FolderIdentity& source);

        std::wstring writeDir_;
        std::vector<Folder> folders_;
    };

    enum class SourceState { Readable, Missing, MissingFile, Unreadable };

    // Walk
    bool ComparisonMode() const { return request_.mode == 2; }
    bool CreatesDirectories() const { return treePass_ && !ComparisonMode(); }
    bool IsTreePass() const { return CreatesDirectories() && run_.AnalysisOnly && !run_.SurplusPass; }
    bool IsAnalysisAfterTreePass() const;
    bool ListSource(const std::wstring& sourceDir, SourceListing& listing);
    bool ListSourceOnce(const std::wstring& sourceDir, SourceListing& listing);
    void ReportUnreadableSource(const std::wstring& sourceDir, DWORD error);
    // Whether the fault named by key (its kind and folded path) is met for the first time in
    // this run: each is counted and logged once, whichever pass meets it.
    bool FirstReportThisRun(const std::wstring& key) { return reported_.insert(key).second; }
    bool TakesDestinationName(const std::wstring& sourceDir, const std::wstring& name, DWORD attributes) const;
    void ReportCaseTwin(const std::wstring& path, const std::wstring& kept);
    void SetCaseTwinsAside(const std::wstring& sourceDir, const std::wstring& targetDir, SourceListing& listing);
    bool ClearFileInPlaceOfFolder(const std::wstring& sourceDir, const std::wstring& targetDir);
    void RemoveCopyFolder(const std::wstring& copyDir);
    void ShowDirectoryCounts();
    void ReportTargetNotCreated(const std::wstring& targetDir, DWORD error);
    bool TargetFailedBefore(const std::wstring& targetDir) const;
    void PassOverLink(const std::wstring& path);
    bool EnsureTarget(const std::wstring& targetDir, bool exists);
    void Walk(const std::wstring& source, const std::wstring& target, int depth);
    void ClearShownTimingTexts();
    bool PrepareLine(const std::wstring& readPath, const std::wstring& writeDir, Pass pass);
    void ReportMissingSource(const LinePaths& paths, SourceState state);
    SourceState StateOfSource(const LinePaths& paths) const;

    // Files
    static void OnCopyProgress(int64_t transferred, void* context);
    void CopyProgress(int64_t transferred);
    int32_t PercentOf(int64_t bytes) const;
    std::wstring PercentLine(int32_t percent, int64_t copied) const;
    ConfirmAnswer AskReplace(const std::wstring& fileName);
    bool DecideCopy(const std::wstring& name, bool isNew);
    void RecordCopyFailure(DWORD error, const std::wstring& loggedPath, const std::wstring& name);
    void CopyAndAccount(const std::wstring& sourcePath, const std::wstring& copyPath, const FileRecord& record,
                        const std::wstring& loggedPath);
    void RemoveLeftovers(const std::wstring& targetDir);
    // The temporary files of cut copies that the listing of a target directory showed:
    // removed, once a run, whether or not a copy goes there. (A directory whose copies are
    // queried one by one is not searched for them: that would cost a listing per directory
    // of every run.)
    void SweepLeftovers(const std::wstring& targetDir, const TargetIndex& index);
    // A file of the destination removed by the mirror, by the mirror's own rule (counted, a
    // failure logged and counted).
    void DeleteMirroredFile(const std::wstring& path);
    void ReportFolderInPlaceOfFile(const std::wstring& sourcePath, const std::wstring& copyPath);
    void GatherSurplusFile(const FileRecord& file, const std::wstring& walkedDir);
    void DeleteSurplusFile(const std::wstring& path, DWORD attributes);
    void ListDifference(const FileRecord& file, const std::wstring& targetDir, const wchar_t* status);
    void CopyFileOfDirectory(const FileRecord& file, const std::wstring& sourceDir, const std::wstring& targetDir,
                             bool isNew);
    void FileAction(const FileRecord& file, const std::wstring& sourceDir, const std::wstring& targetDir,
                    const wchar_t* status, bool isNew);
    void ShowAnalysedFile(const std::wstring& path);
    bool MirroredRun() const;
    void DecideFile(const FileRecord& file, const std::wstring& sourceDir, const std::wstring& targetDir,
                    TargetIndex& target);

    // Surplus
    void CleanLine(const LinePaths& paths);
    bool DeletionsMayGo(const LinePaths& paths);

    // Where the line's versions go, and whether a side of it keeps times to two seconds.
    void UseLineSafetyNet(const LinePaths& paths);

    const RunRequest& request_;
    RunView& view_;
    RunState& run_;
    LineExclusions exclusions_;
    bool treePass_ = false;
    bool followAnalysis_ = false;
    bool progressBusy_ = false;  // a progress call arrived from the events another one let through

    ListingCache treeListings_;
    CopyFolders copyFolders_;
    // What the run has already said, so that a pass that meets the same fault again does not
    // count or report it twice: target folders that could not be created, line sources that
    // are missing, folders passed over because they are links; and the folders it created or
    // swept of leftovers.
    std::unordered_set<std::wstring> failedTargets_;  // folded paths, with their backslash
    std::unordered_set<std::wstring> missingSources_;
    std::unordered_set<std::wstring> linksPassed_;
    std::unordered_set<std::wstring> createdTargets_;
    std::unordered_set<std::wstring> sweptTargets_;
    std::unordered_set<std::wstring> reported_;  // faults said once a run, by kind and path
    std::unordered_set<std::wstring> emptyTargets_;  // made by this run, no copy made in them yet
};
