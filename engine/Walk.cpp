#include "engine/Walk.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/Utils.h"
#include "common/TempName.h"
#include "engine/CopyEngine.h"
#include "engine/FileAction.h"
#include "engine/FileOps.h"
#include "engine/SafetyNet.h"
#include "engine/Versions.h"

namespace {

constexpr int32_t DestinationMissing = 55;
constexpr int32_t NoMedium = 21;
constexpr size_t EntriesBetweenEvents = 256;

// The text after the last backslash once one trailing backslash is removed.
std::wstring LastComponent(const std::wstring& path) {
    std::wstring trimmed = Trim(path);
    if (!trimmed.empty() && trimmed.back() == L'\\') trimmed.pop_back();
    size_t slash = trimmed.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : trimmed.substr(slash + 1);
}

std::wstring WithoutTrailingBackslash(const std::wstring& path) {
    std::wstring trimmed = Trim(path);
    if (!trimmed.empty() && trimmed.back() == L'\\') trimmed.pop_back();
    return trimmed;
}

std::wstring SystemWindowsDirectory() {
    wchar_t buffer[MAX_PATH + 1] = {};
    UINT length = GetWindowsDirectoryW(buffer, MAX_PATH + 1);
    return length > 0 && length <= MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}

bool IsExistingDirectory(const std::wstring& path) {
    DWORD attributes = FileOps::GetAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring FoldedPath(const std::wstring& path) { return FoldName(AddBackslash(path)); }

// Whether the drive root that receives a line can be read: a drive listed by the system may
// hold no medium (an empty card reader, a disconnected network drive).
bool DriveRootReadable(const std::wstring& root) {
    TargetIndex listing;
    return listing.OpenListing(AddBackslash(root)) == TargetIndex::State::Present;
}

bool IsAbsolute(const std::wstring& path) {
    return (path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\') ||
           path.compare(0, 2, L"\\\\") == 0;
}

// Where the copy of a missing read path would be: a file there tells that the line was a
// single file.
bool CopyIsFile(const LinePaths& paths) {
    if (paths.intoWriteDir || IsDriveRoot(paths.read)) return false;
    DWORD attributes = FileOps::GetAttributes(LineTarget(paths.read, paths.write));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsGone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Of names that differ only by letter case, the one whose copy the destination holds
// under that very name, else the first in ordinal order: the same one in every run.
std::wstring KeptTwin(std::vector<std::wstring> names, const std::wstring& targetDir) {
    std::sort(names.begin(), names.end());
    WIN32_FIND_DATAW data;
    FileOps::Find find(FileOps::FindFirst(targetDir + names.front(), data));
    if (find) {
        do {
            for (const std::wstring& name : names)
                if (name == data.cFileName) return name;
        } while (FileOps::FindNext(find.Get(), data));
    }
    return names.front();
}

bool IsFileAt(const std::wstring& path) {
    std::wstring plain = path;
    if (!plain.empty() && plain.back() == L'\\') plain.pop_back();
    DWORD attributes = FileOps::GetAttributes(plain);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// ---- What the walk keeps ----

void CopyEngine::ListingCache::Keep(const std::wstring& sourceDir, const SourceListing& listing) {
    size_t count = listing.files.size() + listing.directories.size();
    size_t characters = sourceDir.size();
    for (const FileRecord& file : listing.files) characters += file.name.size();
    for (const auto& directory : listing.directories) characters += directory.first.size();
    // With what the table and the allocations take around each listing.
    constexpr size_t PerListing = 160;
    size_t bytes = characters * sizeof(wchar_t) + count * sizeof(Entry) + PerListing;
    if (bytes_ + bytes > maxBytes_) return;
    Kept kept;
    kept.names.reserve(characters - sourceDir.size());
    kept.entries.reserve(count);
    kept.fileCount = listing.files.size();
    for (const FileRecord& file : listing.files) {
        kept.names += file.name;
        kept.entries.push_back({file.attributes, static_cast<uint32_t>(file.name.size()), file.size, file.lastWrite});
    }
    for (const auto& [name, attributes] : listing.directories) {
        kept.names += name;
        kept.entries.push_back({attributes, static_cast<uint32_t>(name.size()), 0, FILETIME{}});
    }
    if (listings_.emplace(sourceDir, std::move(kept)).second) bytes_ += bytes;
}

bool CopyEngine::ListingCache::Take(const std::wstring& sourceDir, SourceListing& listing) {
    auto found = listings_.find(sourceDir);
    if (found == listings_.end()) return false;
    const Kept& kept = found->second;
    listing.files.clear();
    listing.directories.clear();
    listing.files.reserve(kept.fileCount);
    listing.directories.reserve(kept.entries.size() - kept.fileCount);
    size_t offset = 0;
    for (size_t i = 0; i < kept.entries.size(); ++i) {
        const Entry& entry = kept.entries[i];
        std::wstring name = kept.names.substr(offset, entry.nameLength);
        offset += entry.nameLength;
        if (i < kept.fileCount) {
            FileRecord record;
            record.name = std::move(name);
            record.attributes = entry.attributes;
            record.size = entry.size;
            record.lastWrite = entry.lastWrite;
            listing.files.push_back(std::move(record));
        } else {
            listing.directories.emplace_back(std::move(name), entry.attributes);
        }
    }
    listings_.erase(found);
    return true;
}

void CopyEngine::ListingCache::Clear() {
    listings_.clear();
    bytes_ = 0;
}

// A destination inside the line's own source (D:\ to D:\Sauv, or D:\Docs to D:\Docs) is
// never walked as part of the source: each run would copy the backup into itself one level
// deeper, and two names for one folder would recurse without end. The folders are known by
// their identity, so another drive letter or a short name for them is recognised too.
CopyEngine::FolderIdentity CopyEngine::IdentityOf(const std::wstring& directory) {
    FolderIdentity identity;
    FileOps::File folder(FileOps::OpenDirectory(directory));
    if (!folder) return identity;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(folder.Get(), &info)) {
        identity.serial = info.dwVolumeSerialNumber;
        identity.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        identity.known = true;
    }
    return identity;
}

void CopyEngine::CopyFolders::Reset(const std::wstring& writeDir) {
    writeDir_ = writeDir;
    folders_.clear();
}

void CopyEngine::CopyFolders::Learn(const std::wstring& sourceDir, const std::wstring& targetDir) {
    FolderIdentity source = IdentityOf(sourceDir);
    Add(targetDir, source);
    if (!writeDir_.empty()) Add(writeDir_, source);
}

bool CopyEngine::CopyFolders::Contains(const std::wstring& parentDir, const std::wstring& name) const {
    for (const Folder& folder : folders_) {
        if (!folder.foldedName.empty() && FoldName(name) != folder.foldedName) continue;
        if (IdentityOf(parentDir + name) == folder.identity) return true;
    }
    return false;
}

// Only a folder on the walked source's volume can be met in the walk.
void CopyEngine::CopyFolders::Add(const std::wstring& path, const FolderIdentity& source) {
    Folder folder;
    folder.identity = IdentityOf(path);
    if (!folder.identity.known || !source.known || folder.identity.serial != source.serial) return;
    std::wstring name = LastComponent(AddBackslash(path));
    // A short name (SAUVEG~1) may stand for any long one.
    folder.foldedName = name.find(L'~') == std::wstring::npos ? FoldName(name) : std::wstring();
    folders_.push_back(folder);
}

// ---- The walk ----

CopyEngine::CopyEngine(const RunRequest& request, RunView& view, RunState& run)
    : request_(request), view_(view), run_(run), followAnalysis_(request.options.SuiviAnalyse != 0) {}

bool CopyEngine::IsAnalysisAfterTreePass() const {
    return run_.AnalysisOnly && !run_.SurplusPass && !CreatesDirectories() && !ComparisonMode();
}

// An empty drive root lists nothing at all, not even ".": it is there all the same. Any other
// folder that lists nothing keeps the listing's error for its caller.
static bool IsEmptyDriveRoot(const std::wstring& sourceDir) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND && IsDriveRoot(sourceDir)) {
        DWORD attributes = FileOps::GetAttributes(sourceDir);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
    }
    SetLastError(error);
    return false;
}

bool CopyEngine::ListSource(const std::wstring& sourceDir, SourceListing& listing) {
    WIN32_FIND_DATAW data;
    FileOps::Find find(FileOps::FindFirst(sourceDir + L"*", data));
    if (!find) return IsEmptyDriveRoot(sourceDir);
    size_t count = 0;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            listing.directories.emplace_back(data.cFileName, data.dwFileAttributes);
        } else {
            listing.files.push_back(RecordFrom(data));
        }
        if (++count % EntriesBetweenEvents == 0) view_.ProcessEvents();
    } while (FileOps::FindNext(find.Get(), data));
    return true;
}

// What the tree pass's listings say of the files only feeds the byte total of the progress
// display; the copy pass lists every directory afresh before it decides anything.
bool CopyEngine::ListSourceOnce(const std::wstring& sourceDir, SourceListing& listing) {
    if (IsAnalysisAfterTreePass() && treeListings_.Take(sourceDir, listing)) return true;
    if (!ListSource(sourceDir, listing)) return false;
    if (IsTreePass()) treeListings_.Keep(sourceDir, listing);
    return true;
}

// A source folder that cannot be listed: an error of the run, counted by the first pass that
// meets it, so that a run with nothing else to copy never ends "sans erreur" either. When the
// copy pass reaches it the user is told (a run nobody watches shows no box) and, unless the
// run continues after errors, the run stops there.
void CopyEngine::ReportUnreadableSource(const std::wstring& sourceDir, DWORD error) {
    // The mirror walks the copy, and a comparison only lists what differs.
    if (run_.SurplusPass || ComparisonMode()) return;
    // The compatibility links of a profile ("Mes documents", "Application Data", ...) refuse
    // to be listed; their contents are reached through the real folders.
    if (IsSpecialFolder(sourceDir)) return;
    std::wstring text = L"Répertoire source '" + sourceDir + (IsGone(error) ? L"' non trouvé." : L"' impossible à lire.");
    if (FirstReportThisRun(L"R" + FoldName(sourceDir))) CountRunError(IsGone(error) ? ERROR_PATH_NOT_FOUND : error, text);
    if (run_.AnalysisOnly) return;
    view_.ShowCriticalMessage(text, request_.title);
    StopRunOnError(ERROR_PATH_NOT_FOUND);
    run_.WorkStarted = true;
}

void CopyEngine::ShowDirectoryCounts() {
    view_.SetLabel(3, std::to_wstring(run_.DirsRead) + L" répertoire(s) lu(s), " + std::to_wstring(run_.DirsCreated) +
                          L" répertoire(s) créé(s)");
    view_.ProcessEvents();
}

// A target folder that cannot be created (a file in its place, access refused, no medium):
// an error of the run, once; its files and subfolders are not attempted one by one.
void CopyEngine::ReportTargetNotCreated(const std::wstring& targetDir, DWORD error) {
    if (!failedTargets_.insert(FoldedPath(targetDir)).second) return;
    RecordRunError(error == 0 ? ERROR_PATH_NOT_FOUND : error, L"Répertoire non créé: " + targetDir);
}

bool CopyEngine::TargetFailedBefore(const std::wstring& targetDir) const {
    return !failedTargets_.empty() && failedTargets_.count(FoldedPath(targetDir)) != 0;
}

// Symbolic links, junctions and mount points lead elsewhere (often to a parent folder,
// which would be copied into itself without end): they are passed over, said once a run.
void CopyEngine::PassOverLink(const std::wstring& path) {
    if (run_.SurplusPass || ComparisonMode()) return;
    if (!linksPassed_.insert(FoldedPath(path)).second) return;
    view_.AppendLog(L"Lien non parcouru: " + AddBackslash(path));
}

// Creates a missing target folder when the pass calls for it; false when it is missing
// afterwards and the pass needs it.
bool CopyEngine::EnsureTarget(const std::wstring& targetDir, bool exists) {
    if (exists || !(CreatesDirectories() || !run_.AnalysisOnly)) return exists;
    DWORD error = 0;
    if (CreateDirectoryChain(targetDir, &error)) {
        ++run_.DirsCreated;
        createdTargets_.insert(FoldedPath(targetDir));
        if (run_.AnalysisOnly) emptyTargets_.insert(FoldedPath(targetDir));
        return true;
    }
    ReportTargetNotCreated(targetDir, error);
    return false;
}

// ---- Names that differ only by letter case ----

// The entries of a listing that the walk takes further: what is skipped or passed over
// never reaches the destination, so it takes no name there.
bool CopyEngine::TakesDestinationName(const std::wstring& sourceDir, const std::wstring& name, DWORD attributes) const {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return !(attributes & FILE_ATTRIBUTE_REPARSE_POINT) && !IsSkippedDirectory(sourceDir, name);
    }
    return !IsSkippedSystemFile(name) && !IsTemporaryName(name);
}

void CopyEngine::ReportCaseTwin(const std::wstring& path, const std::wstring& kept) {
    if (ComparisonMode() || !FirstReportThisRun(L"C" + path)) return;
    RecordRunError(ERROR_ALREADY_EXISTS, L"Non copié, même nom à la casse près que " + kept + L": " + path);
}

// A source that tells a.txt from A.txt (a Linux disk, a case-sensitive folder) cannot be
// copied whole onto a destination that does not: the copies would merge. One name of each
// such group is taken, the others are errors of the run and are left out of the listing,
// files and folders alike (a folder's contents are never merged with another's).
void CopyEngine::SetCaseTwinsAside(const std::wstring& sourceDir, const std::wstring& targetDir,
                                   SourceListing& listing) {
    // The usual folder has none: one folded name per entry tells, and nothing more is built.
    std::unordered_set<std::wstring> seen, twins;
    auto note = [&](const std::wstring& name, DWORD attributes) {
        if (!TakesDestinationName(sourceDir, name, attributes)) return;
        std::wstring folded = FoldName(name);
        if (!seen.insert(folded).second) twins.insert(std::move(folded));
    };
    for (const FileRecord& file : listing.files) note(file.name, file.attributes);
    for (const auto& [name, attributes] : listing.directories) note(name, attributes);
    if (twins.empty()) return;

    std::unordered_map<std::wstring, std::vector<std::wstring>> groups;  // folded name: names
    auto group = [&](const std::wstring& name, DWORD attributes) {
        std::wstring folded = FoldName(name);
        if (twins.count(folded) && TakesDestinationName(sourceDir, name, attributes)) groups[folded].push_back(name);
    };
    for (const FileRecord& file : listing.files) group(file.name, file.attributes);
    for (const auto& [name, attributes] : listing.directories) group(name, attributes);

    std::unordered_map<std::wstring, std::wstring> kept;  // folded name: the name taken
    for (const auto& [folded, names] : groups) kept[folded] = KeptTwin(names, targetDir);
    auto setAside = [&](const std::wstring& name, const std::wstring& shown) {
        auto found = kept.find(FoldName(name));
        if (found == kept.end() || found->second == name) return false;
        ReportCaseTwin(shown, found->second);
        return true;
    };
    std::erase_if(listing.files, [&](const FileRecord& file) {
        return TakesDestinationName(sourceDir, file.name, file.attributes) && setAside(file.name, sourceDir + file.name);
    });
    std::erase_if(listing.directories, [&](const std::pair<std::wstring, DWORD>& entry) {
        return TakesDestinationName(sourceDir, entry.first, entry.second) &&
               setAside(entry.first, sourceDir + entry.first + L"\\");
    });
}

// ---- A file where a folder was, a folder where a file was ----

// A file of the destination where the source has a folder (the file became a folder). The
// mirror removes the file, by its own rule, so that the folder is copied in the same run;
// otherwise the old copy stays and the folder is an error of the run, with both paths.
// False when the file is still there.
bool CopyEngine::ClearFileInPlaceOfFolder(const std::wstring& sourceDir, const std::wstring& targetDir) {
    if (ComparisonMode() || !IsFileAt(targetDir)) return true;
    std::wstring copyPath = WithoutTrailingBackslash(targetDir);
    if (request_.options.SynchroCopie != 0) {
        DeleteMirroredFile(copyPath);
        if (!IsFileAt(targetDir)) return true;
    }
    failedTargets_.insert(FoldedPath(targetDir));
    if (FirstReportThisRun(L"D" + FoldedPath(targetDir))) {
        RecordRunError(ERROR_ALREADY_EXISTS,
                       L"Répertoire source '" + sourceDir + L"' non copié, un fichier porte son nom: " + copyPath);
    }
    return false;
}

// The copy of a folder whose source became a file, removed by the mirror with everything
// in it: files by the mirror's rule, under the same skips and exclusions as any deletion
// of the mirror. What these keep keeps its folders too.
void CopyEngine::RemoveCopyFolder(const std::wstring& copyDir) {
    std::vector<std::wstring> folders;
    WIN32_FIND_DATAW data;
    {
        FileOps::Find find(FileOps::FindFirst(copyDir + L"*", data));
        if (!find) return;
        do {
            std::wstring name = data.cFileName;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && !IsSkippedDirectory(copyDir, name)) {
                    folders.push_back(name);
                }
            } else if (!IsSkippedSystemFile(name)) {
                DeleteMirroredFile(copyDir + name);
            }
        } while (FileOps::FindNext(find.Get(), data) && !run_.Aborted);
    }
    for (const std::wstring& name : folders) RemoveCopyFolder(copyDir + name + L"\\");
    FileOps::RemoveDir(copyDir);
}

void CopyEngine::Walk(const std::wstring& source, const std::wstring& target, int depth) {
    RunState& run = run_;
    const std::wstring sourceDir = AddBackslash(source);
    const std::wstring targetDir = AddBackslash(target);
    if (!run.SurplusPass && TargetFailedBefore(targetDir)) return;

    SourceListing listing;
    if (!ListSourceOnce(sourceDir, listing)) {
        ReportUnreadableSource(sourceDir, GetLastError());
        return;
    }
    if (!run.SurplusPass) SetCaseTwinsAside(sourceDir, targetDir, listing);

    const bool treePass = IsTreePass();
    TargetIndex index;
    bool targetExists = false;
    if (run.SurplusPass) {
        // The walk runs over the copy; the source side decides what is deleted. A source
        // folder that exists but cannot be read protects its whole copy; one that no longer
        // exists is mirrored: the files of its copy go, the folders stay.
        TargetIndex::State state = index.OpenListing(targetDir);
        ++run.DirsRead;
        if (state != TargetIndex::State::Present && IsFileAt(targetDir)) {
            RemoveCopyFolder(sourceDir);
            return;
        }
        if (state == TargetIndex::State::Unreadable) return;
        targetExists = state == TargetIndex::State::Present;
    } else {
        if (treePass) {
            targetExists = IsExistingDirectory(targetDir);
        } else if (!emptyTargets_.empty() && emptyTargets_.count(FoldedPath(targetDir)) != 0) {
            // A folder this run made holds no copy until the copy pass fills it: looking each
            // one up would cost a search of the folder per file on a file system that ignores
            // letter case.
            index.OpenEmpty(targetDir);
            targetExists = true;
            if (!run.AnalysisOnly) emptyTargets_.erase(FoldedPath(targetDir));
        } else {
            targetExists = index.Open(targetDir, listing.files.size());
        }
        ++run.DirsRead;
        if (!targetExists && !ClearFileInPlaceOfFolder(sourceDir, targetDir)) return;
        targetExists = EnsureTarget(targetDir, targetExists);
        if (!targetExists && (!run.AnalysisOnly || TargetFailedBefore(targetDir))) {
            if (CreatesDirectories()) ShowDirectoryCounts();
            return;
        }
    }
    if (depth == 0) copyFolders_.Learn(sourceDir, targetDir);
    if (CreatesDirectories()) ShowDirectoryCounts();
    if ((targetExists || run.AnalysisOnly) && !treePass) {
        ProcessDirectoryFiles(listing.files, sourceDir, targetDir, index);
    }
    if (targetExists && !treePass && !run.SurplusPass && !ComparisonMode()) SweepLeftovers(targetDir, index);
    std::vector<FileRecord>().swap(listing.files);
    index.Clear();

    for (const auto& [name, attributes] : listing.directories) {
        if (run.Aborted) break;
        if (IsSkippedDirectory(sourceDir, name)) continue;
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            PassOverLink(sourceDir + name);
            continue;
        }
        if (copyFolders_.Contains(sourceDir, name)) continue;
        Walk(sourceDir + name, targetDir + name, depth + 1);
    }
}

void CopyEngine::ClearShownTimingTexts() {
    run_.ShownRemainingText.clear();
    run_.ShownRateText.clear();
}

// The first steps of every line: the pass's state, and the check that writeDir exists.
bool CopyEngine::PrepareLine(const std::wstring& readPath, const std::wstring& writeDir, Pass pass) {
    RunState& run = run_;
    treePass_ = pass == Pass::Tree;
    run.AnalysisOnly = pass != Pass::Copy;
    run.SurplusPass = pass == Pass::Surplus;
    run.CopyCancel = 0;
    run.WindowsDirectory = SystemWindowsDirectory();
    run.LineRoot = AddBackslash(readPath);
    copyFolders_.Reset(writeDir);
    int32_t missing = 0;
    if (!DestinationExists(writeDir)) missing = DestinationMissing;
    else if (IsDriveRoot(writeDir) && !DriveRootReadable(writeDir)) missing = NoMedium;
    if (missing == 0) return true;
    run.LastCopyError = missing;
    run.Aborted = true;
    run.WorkStarted = true;
    return false;
}

void CopyEngine::WalkLineAgainst(const std::wstring& readPath, const std::wstring& writeDir, Pass pass) {
    if (!PrepareLine(readPath, writeDir, pass)) return;
    ClearShownTimingTexts();
    WalkDirectory(readPath, writeDir);
}

void CopyEngine::ProcessLine(const std::wstring& readPath, const std::wstring& writeDir, Pass pass) {
    RunState& run = run_;
    if (!PrepareLine(readPath, writeDir, pass)) return;

    WIN32_FIND_DATAW data;
    FileOps::Find find;
    if (!IsDriveRoot(readPath)) find.Reset(FileOps::FindFirst(WithoutTrailingBackslash(readPath), data));

    if (!find) {
        // A drive or share root (never found by a search of its own), or a path that does
        // not exist: nothing is created for the latter (it may have been a single file),
        // and the walk reports it.
        ClearShownTimingTexts();
        WalkDirectory(readPath, LineTarget(readPath, writeDir));
        return;
    }
    find.Reset();

    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        ClearShownTimingTexts();
        WalkDirectory(readPath, LineTarget(readPath, writeDir));
        return;
    }

    FileRecord record = RecordFrom(data);
    if (run.AnalysisOnly) {
        run.TotalBytes += static_cast<int64_t>(record.size);
        // A comparison never lists a single-file line; a backup copies it even when empty.
        if (!ComparisonMode() && !run.SurplusPass) ++run.FilesToCopy;
        return;
    }
    CopySingleFileLine(readPath, writeDir, record);
}

bool CopyEngine::FirstCopyInto(const std::wstring& directory) {
    std::wstring folded = FoldedPath(directory);
    if (createdTargets_.count(folded) != 0) return false;
    return sweptTargets_.insert(std::move(folded)).second;
}

void CopyEngine::WalkDirectory(const std::wstring& sourceDir, const std::wstring& targetDir) {
    Walk(sourceDir, targetDir, 0);
}

bool CopyEngine::IsSkippedDirectory(const std::wstring& parentDir, const std::wstring& name) const {
    if (parentDir + name == run_.WindowsDirectory) return true;
    if (name == L"System Volume Information" || name == L"Recycled" || name == L".." || name == L".") return true;
    if (IsVersionsFolder(name)) return true;
    return IsExcludedDirectory(parentDir + name);
}

bool CopyEngine::IsExcludedDirectory(const std::wstring& path) const {
    switch (exclusions_.Mode) {
    case 1:
        return true;
    case 2:
        for (long i = 1; i <= exclusions_.Count && static_cast<size_t>(i) < exclusions_.List.size(); ++i) {
            if (run_.LineRoot + exclusions_.List[static_cast<size_t>(i)] == path) return true;
        }
        return false;
    default:
        return false;
    }
}

// ---- Lines ----

CopyEngine::SourceState CopyEngine::StateOfSource(const LinePaths& paths) const {
    std::wstring path = paths.read;
    if (!IsDriveRoot(path)) path = WithoutTrailingBackslash(path);
    DWORD attributes = FileOps::GetAttributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return SourceState::Readable;
    }
    // A share root answers no attribute query of its own: its listing tells, as for a folder.
    if (attributes != INVALID_FILE_ATTRIBUTES || IsShareRoot(path)) {
        TargetIndex listing;
        TargetIndex::State state = listing.OpenListing(AddBackslash(path));
        if (state == TargetIndex::State::Present) return SourceState::Readable;
        if (state == TargetIndex::State::Unreadable && attributes != INVALID_FILE_ATTRIBUTES) {
            return SourceState::Unreadable;
        }
    }
    return CopyIsFile(paths) ? SourceState::MissingFile : SourceState::Missing;
}

// A line whose source is not there (an unplugged disk, a renamed folder, a deleted file) is
// an error of the run, said once: the box for a watched run, the log and the count always.
void CopyEngine::ReportMissingSource(const LinePaths& paths, SourceState state) {
    std::wstring shown = state == SourceState::MissingFile ? WithoutTrailingBackslash(paths.read)
                                                            : AddBackslash(paths.read);
    if (!missingSources_.insert(FoldedPath(shown)).second) return;
    run_.WorkStarted = true;
    if (state == SourceState::MissingFile) {
        RecordRunError(ERROR_FILE_NOT_FOUND, L"Fichier: " + shown);
        return;
    }
    bool unreadable = state == SourceState::Unreadable;
    std::wstring text = L"Répertoire source '" + shown + (unreadable ? L"' impossible à lire." : L"' non trouvé.");
    view_.ShowCriticalMessage(text, request_.title);
    CountRunError(unreadable ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND, text);
    StopRunOnError(ERROR_PATH_NOT_FOUND);
}

LinePaths CopyEngine::PathsOfLine(const RunRequest::Line& line) const {
    LinePaths paths;
    paths.read = FullPath(line.source);
    paths.write = FullPath(line.destination);
    std::wstring drive = Trim(line.savedSource);
    if (request_.Reversed() && IsDriveRoot(drive)) {
        // Exactly the inverse of the backup: the drive's copy folder back onto the drive root.
        paths.read = LineTarget(drive, paths.read);
        paths.intoWriteDir = true;
    }
    return paths;
}

void CopyEngine::UseLineSafetyNet(const LinePaths& paths) {
    run_.WriteRoot = paths.write;
    run_.CoarseTimes = KeepsCoarseTimes(FileOps::FileSystemOf(paths.read)) ||
                       KeepsCoarseTimes(FileOps::FileSystemOf(paths.write));
}

void CopyEngine::RunLine(const LinePaths& paths, Pass pass) {
    UseLineSafetyNet(paths);
    if (!ComparisonMode()) {
        SourceState state = StateOfSource(paths);
        if (state != SourceState::Readable) {
            // The destination is checked first, as for any line: a missing destination
            // stops the run with its own message.
            if (PrepareLine(paths.read, paths.write, pass)) ReportMissingSource(paths, state);
            return;
        }
    }
    if (paths.intoWriteDir) WalkLineAgainst(paths.read, paths.write, pass);
    else ProcessLine(paths.read, paths.write, pass);
}

// ---- Rules that hold for every run ----

bool IsDriveRoot(const std::wstring& path) {
    if (path.size() != 2 && path.size() != 3) return false;
    if (!iswalpha(path[0]) || path[1] != L':') return false;
    return path.size() == 2 || path[2] == L'\\';
}

bool IsShareRoot(const std::wstring& path) {
    std::wstring trimmed = WithoutTrailingBackslash(path);
    if (trimmed.size() < 5 || trimmed.compare(0, 2, L"\\\\") != 0) return false;
    size_t serverEnd = trimmed.find(L'\\', 2);
    return serverEnd != std::wstring::npos && serverEnd > 2 && serverEnd + 1 < trimmed.size() &&
           trimmed.find(L'\\', serverEnd + 1) == std::wstring::npos;
}

std::wstring LineTarget(const std::wstring& readPath, const std::wstring& writeDir) {
    if (IsDriveRoot(readPath)) return AddBackslash(writeDir) + readPath.substr(0, 1);
    return AddBackslash(writeDir) + LastComponent(readPath);
}

bool DestinationExists(const std::wstring& writeDir) {
    if (writeDir.size() == 3 && writeDir[1] == L':' && writeDir[2] == L'\\') {
        wchar_t drives[128] = {};
        DWORD length = GetLogicalDriveStringsW(127, drives);
        if (length == 0 || length > 127) return false;
        wchar_t letter = static_cast<wchar_t>(towupper(writeDir[0]));
        for (DWORD i = 0; i < length; ++i)
            if (static_cast<wchar_t>(towupper(drives[i])) == letter) return true;
        return false;
    }
    WIN32_FIND_DATAW data;
    return FileOps::Find(FileOps::FindFirst(AddBackslash(writeDir) + L"*", data)).Valid();
}

bool IsSkippedSystemFile(const std::wstring& name) {
    static const wchar_t* const names[] = {L"pagefile.sys", L"hiberfil.sys", L"thumbs.db", L"ntuser.dat",
                                           L"ntuser.dat.log", L"usrclass.dat", L"usrclass.dat.log"};
    if (name.size() < 9 || name.size() > 16) return false;
    std::wstring lower = ToLower(name);
    for (const wchar_t* skipped : names)
        if (lower == skipped) return true;
    return false;
}

bool IsSpecialFolder(const std::wstring& path) {
    std::wstring last = LastComponent(path);
    return last == L"Mes vidéos" || last == L"Mes images" || last == L"Ma musique";
}

bool CreateDirectoryChain(const std::wstring& path, DWORD* error) {
    const std::wstring full = AddBackslash(path);
    // Most often only the last directory is missing: one call then does it.
    DWORD lastError = 0;
    if (!FileOps::CreateDir(full)) {
        lastError = GetLastError();
        if (lastError != ERROR_ALREADY_EXISTS) {
            size_t end = full.find(L'\\');
            if (end != std::wstring::npos) end = full.find(L'\\', end + 1);
            while (end != std::wstring::npos) {
                if (!FileOps::CreateDir(full.substr(0, end + 1))) lastError = GetLastError();
                end = full.find(L'\\', end + 1);
            }
        }
    }
    if (IsExistingDirectory(full)) return true;
    if (error) *error = lastError;
    return false;
}

std::wstring FullPath(const std::wstring& path) {
    std::wstring text = Trim(path);
    for (wchar_t& c : text)
        if (c == L'/') c = L'\\';
    if (!IsAbsolute(text) || text.compare(0, 4, L"\\\\?\\") == 0) return text;
    bool share = text[0] == L'\\';
    size_t rootEnd = share ? text.find(L'\\', text.find(L'\\', 2) + 1) : 2;
    if (rootEnd == std::wstring::npos) return text;  // "\\server\share" alone
    std::wstring root = text.substr(0, rootEnd);
    std::vector<std::wstring> parts;
    size_t start = rootEnd + 1;
    while (start <= text.size()) {
        size_t end = text.find(L'\\', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring part = text.substr(start, end - start);
        if (part == L"..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::wstring full = root + L"\\";
    for (size_t i = 0; i < parts.size(); ++i) full += (i ? L"\\" : L"") + parts[i];
    if (!parts.empty() && text.back() == L'\\') full += L'\\';
    return full;
}
