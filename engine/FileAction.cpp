#include "engine/FileAction.h"

#include <cmath>

#include "app/Utils.h"
#include "common/TempName.h"
#include "engine/CopyEngine.h"
#include "engine/FileOps.h"
#include "engine/SafeCopy.h"
#include "engine/SafetyNet.h"
#include "engine/Versions.h"
#include "engine/Statistics.h"
#include "engine/Walk.h"

namespace {

constexpr DWORD SharingViolation = 32;

uint64_t FileTimeValue(const FILETIME& time) {
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

int32_t CopyEngine::PercentOf(int64_t bytes) const {
    if (bytes == 0 || run_.TotalBytes <= 0) return 0;
    return static_cast<int32_t>(std::llround(static_cast<double>(bytes) / run_.TotalBytes * 100));
}

std::wstring CopyEngine::PercentLine(int32_t percent, int64_t copied) const {
    return std::to_wstring(percent) + L"% copiés (" + FormatSize(static_cast<double>(copied)) + L" de " +
           FormatSize(static_cast<double>(run_.TotalBytes)) + L")";
}

// Progress of the block copy. A call that arrives while one is being handled (from the
// events it lets through) only lets events through.
void CopyEngine::OnCopyProgress(int64_t transferred, void* context) {
    static_cast<CopyEngine*>(context)->CopyProgress(transferred);
}

void CopyEngine::CopyProgress(int64_t transferred) {
    if (progressBusy_) {
        view_.ProcessEvents();
        return;
    }
    progressBusy_ = true;
    int64_t copied = transferred + run_.CopiedBytes;
    run_.PercentDone = PercentOf(copied);
    view_.SetProgress(run_.PercentDone);
    view_.SetLabel(3, PercentLine(run_.PercentDone, copied));
    view_.ProcessEvents();
    progressBusy_ = false;
}

ConfirmAnswer CopyEngine::AskReplace(const std::wstring& fileName) {
    ConfirmAnswer answer = view_.ConfirmReplace(fileName);
    view_.ProcessEvents();
    return answer;
}

// Whether the existing copy may be replaced; a new copy is made without a question.
bool CopyEngine::DecideCopy(const std::wstring& name, bool isNew) {
    RunState& run = run_;
    if (!run.AskConfirmation || isNew) return true;
    switch (AskReplace(name)) {
    case ConfirmAnswer::Yes:
        return true;
    case ConfirmAnswer::All:
        run.AskConfirmation = false;
        return true;
    case ConfirmAnswer::No:
        return false;
    case ConfirmAnswer::Cancel:
        run.Aborted = true;
        return false;
    }
    return false;
}

void CopyEngine::RecordCopyFailure(DWORD error, const std::wstring& loggedPath, const std::wstring& name) {
    RecordRunError(error, L"Fichier: " + loggedPath);
    if (request_.options.ContinueOnError == 0 && error == SharingViolation) run_.BusyFile = name;
}

// Copy, retry over a normal file, failure accounting, attribute and time fixes, and the
// byte count, which is counted even for a failed copy so the percentage can reach 100.
// After a failed copy the existing copy is left exactly as it was (its data, its time and
// its attributes), so the next run still sees it as outdated and copies the file again.
void CopyEngine::CopyAndAccount(const std::wstring& sourcePath, const std::wstring& copyPath, const FileRecord& record,
                    const std::wstring& loggedPath) {
    DWORD error = 0;
    bool copied = CopyOneFile(sourcePath, copyPath, error);
    if (!copied) {
        DWORD before = FileOps::GetAttributes(copyPath);
        ClearReadOnly(copyPath, FILE_ATTRIBUTE_NORMAL);
        copied = CopyOneFile(sourcePath, copyPath, error);
        if (!copied) {
            if (before != INVALID_FILE_ATTRIBUTES) FileOps::SetAttributes(copyPath, before);
            RecordCopyFailure(error, loggedPath, record.name);
        }
    }
    if (copied) {
        ++run_.FilesCopied;
        run_.CopiedFileBytes += static_cast<int64_t>(record.size);
        if ((record.attributes & FILE_ATTRIBUTE_READONLY) && request_.options.DelReadOnly != 0) {
            ClearReadOnly(copyPath, record.attributes);
        }
        if (request_.options.SynchroDate != 0) CopyTimeStamps(copyPath, record);
    }
    run_.CopiedBytes += static_cast<int64_t>(record.size);
}

// The temporary files that copies cut short (a killed run, a power cut) left in a target
// folder: removed before the first copy into the folder. Only names the copy itself gives
// are taken, never a user's file.
void CopyEngine::RemoveLeftovers(const std::wstring& targetDir) {
    if (!FirstCopyInto(targetDir)) return;
    WIN32_FIND_DATAW data;
    std::vector<std::wstring> leftovers;
    {
        FileOps::Find find(FileOps::FindFirst(targetDir + L"~bst*.tmp", data));
        if (!find) return;
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsTemporaryName(data.cFileName)) {
                leftovers.emplace_back(data.cFileName);
            }
        } while (FileOps::FindNext(find.Get(), data));
    }
    for (const std::wstring& name : leftovers) {
        FileOps::SetAttributes(targetDir + name, FILE_ATTRIBUTE_NORMAL);
        FileOps::Delete(targetDir + name);
    }
}

// The surplus pass gathers a line's deletions; the line's walk over, the deletion guard
// weighs them and DeleteSurplusFiles carries them out.
void CopyEngine::GatherSurplusFile(const FileRecord& file, const std::wstring& walkedDir) {
    run_.SurplusFiles.emplace_back(walkedDir + file.name, file.attributes);
}

void CopyEngine::DeleteSurplusFiles() {
    for (const auto& [path, attributes] : run_.SurplusFiles) {
        DeleteSurplusFile(path, attributes);
        if (run_.Aborted) break;
    }
    run_.SurplusFiles.clear();
}

void CopyEngine::DeleteSurplusFile(const std::wstring& path, DWORD attributes) {
    RunState& run = run_;
    view_.SetPathLabel(2, path);
    bool deleted;
    if (run.Versions.On() && !IsTemporaryName(SplitPath(path).second)) {
        // With versions on, a deleted file is moved to the run's versions instead (not the
        // temporary file of a cut copy, which holds no version of anything).
        std::wstring keptAt;
        deleted = run.Versions.MoveAside(run.WriteRoot, path, keptAt);
    } else {
        deleted = FileOps::Delete(path);
        if (!deleted && (attributes & FILE_ATTRIBUTE_READONLY)) {
            // A read-only copy is made a normal file first, as the copy pass does before it
            // replaces one.
            ClearReadOnly(path, FILE_ATTRIBUTE_NORMAL);
            deleted = FileOps::Delete(path);
        }
    }
    if (deleted) {
        ++run.FilesDeleted;
        view_.SetLabel(3, std::to_wstring(run.FilesDeleted) + L" fichier(s) effacé(s) sur la destination ");
    } else {
        // A file that stays (read-only, in use) leaves the destination unlike the source:
        // the user learns it from the log, and the run counts it as an error.
        DWORD error = GetLastError();
        ++run.ErrorCount;
        if (run.ErrorCount == 1) view_.ShowFirstError();
        view_.AppendLog(L"Erreur: " + std::to_wstring(error) + L" - " + L"Fichier non effacé: " + path);
    }
    view_.ProcessEvents();
}

void CopyEngine::ListDifference(const FileRecord& file, const std::wstring& targetDir, const wchar_t* status) {
    RunState& run = run_;
    ++run.FilesToCopy;
    std::wstring line = targetDir + file.name + status;
    view_.AddComparisonLine(line);
    view_.AppendLog(line);
    view_.SetLabel(2, std::to_wstring(run.FilesToCopy) + L" fichier(s) à copier ");
    view_.ProcessEvents();
}

void CopyEngine::CopyFileOfDirectory(const FileRecord& file, const std::wstring& sourceDir, const std::wstring& targetDir,
                         bool isNew) {
    RunState& run = run_;
    run.CopyThisFile = DecideCopy(file.name, isNew);
    if (!run.CopyThisFile) return;
    ShowProgress(file.name, sourceDir, targetDir);
    RemoveLeftovers(targetDir);
    std::wstring sourcePath = sourceDir + file.name;
    CopyAndAccount(sourcePath, targetDir + file.name, file, sourcePath);
    ShowProgress(file.name, sourceDir, targetDir);
    UpdateTiming(run_, view_);
}

// What the pass does with a file that is to be copied.
void CopyEngine::FileAction(const FileRecord& file, const std::wstring& sourceDir, const std::wstring& targetDir,
                const wchar_t* status, bool isNew) {
    RunState& run = run_;
    if (run.AnalysisOnly) {
        run.TotalBytes += static_cast<int64_t>(file.size);
        if (ComparisonMode()) ListDifference(file, targetDir, status);
        else if (run.SurplusPass) GatherSurplusFile(file, sourceDir);
        // Counted as well as measured: an empty file to copy adds no byte, yet it must
        // be copied.
        else ++run.FilesToCopy;
        return;
    }
    CopyFileOfDirectory(file, sourceDir, targetDir, isNew);
}

void CopyEngine::ShowAnalysedFile(const std::wstring& path) {
    if (run_.AnalysisOnly && !ComparisonMode() && followAnalysis_) {
        view_.SetPathLabel(2, path);
        view_.ProcessEvents();
    }
}

// A mirrored backup or restore brings every copy back to its source's version, a copy
// newer than its source too.
bool CopyEngine::MirroredRun() const { return request_.options.SynchroCopie != 0 && !ComparisonMode(); }

// A folder of the destination where the source has a file: the file cannot be copied, and
// the folder holds an earlier copy that nothing may take away. The mirror removes such a
// folder before this is reached; left there, it is an error of the run, with both paths.
void CopyEngine::ReportFolderInPlaceOfFile(const std::wstring& sourcePath, const std::wstring& copyPath) {
    if (ComparisonMode() || !FirstReportThisRun(L"F" + FoldName(sourcePath))) return;
    RecordRunError(ERROR_ALREADY_EXISTS, L"Fichier: " + sourcePath + L" non copié, un répertoire porte son nom: " +
                                             copyPath + L"\\");
}

void CopyEngine::DecideFile(const FileRecord& file, const std::wstring& sourceDir, const std::wstring& targetDir,
                TargetIndex& target) {
    const FileRecord* copy = target.Find(file.name);
    if (run_.SurplusPass) {
        ++run_.CopyFilesSeen;
        // Only what has no counterpart in the source is removed. An outdated copy stays until
        // the copy pass replaces it through a temporary file: a copy that then fails (a file
        // in use, a full disk) leaves the previous copy, never none.
        if (!copy) FileAction(file, sourceDir, targetDir, L" n'existe pas", true);
        return;
    }
    if (copy && (copy->attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ReportFolderInPlaceOfFile(sourceDir + file.name, targetDir + copy->name);
        return;
    }
    if (request_.modifie == 0 && !ComparisonMode()) {
        // Every file is copied, without comparing.
        if (copy) FileAction(file, sourceDir, targetDir, L" à remplacer", false);
        else FileAction(file, sourceDir, targetDir, L" à copier", true);
        return;
    }
    if (!copy) {
        FileAction(file, sourceDir, targetDir, L" n'existe pas", true);
        return;
    }
    ShowAnalysedFile(sourceDir + file.name);
    int cmp = CompareFileTimes(file, *copy);
    // A FAT or exFAT disk keeps times to two seconds: a copy there is as old as its source.
    bool coarse = run_.CoarseTimes && file.size == copy->size;
    if (cmp != 0 && coarse && WithinTwoSeconds(file.lastWrite, copy->lastWrite)) cmp = 0;
    if (file.size == copy->size && file.attributes == copy->attributes && cmp == 0) return;  // up to date
    if (cmp == 0 && file.size != copy->size) {
        // A copy of another size does not hold the source's bytes, whatever the times say.
        FileAction(file, sourceDir, targetDir, L" à remplacer", false);
        return;
    }
    if (cmp == 1) {
        FileAction(file, sourceDir, targetDir, L" est plus ancien", false);
    } else if (cmp == -1 && (request_.options.RecentSeul == 0 || MirroredRun())) {
        FileAction(file, sourceDir, targetDir, L" est plus récent", false);
    }
    // Same time with another size or attributes, or a newer copy kept: nothing to do.
}

FileRecord RecordFrom(const WIN32_FIND_DATAW& data) {
    FileRecord record;
    record.name = data.cFileName;
    record.attributes = data.dwFileAttributes;
    record.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    record.creation = data.ftCreationTime;
    record.access = data.ftLastAccessTime;
    record.lastWrite = data.ftLastWriteTime;
    return record;
}

std::wstring FoldName(const std::wstring& name) {
    std::wstring folded = name;
    bool plain = true;
    for (wchar_t& c : folded) {
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
        else if (c >= 0x80) plain = false;
    }
    if (!plain) {
        LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.c_str(), static_cast<int>(name.size()),
                      folded.data(), static_cast<int>(folded.size()), nullptr, nullptr, 0);
    }
    return folded;
}

bool TargetIndex::Open(const std::wstring& directory, size_t fileCount) {
    Clear();
    directory_ = directory;
    if (fileCount > QueryLimit && List()) return true;
    // A small directory, or one whose listing failed: its copies are queried one by one, so
    // that a listing error never makes every existing copy look missing.
    DWORD attributes = FileOps::GetAttributes(directory);
    exists_ = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    return exists_;
}

void TargetIndex::OpenEmpty(const std::wstring& directory) {
    Clear();
    directory_ = directory;
    exists_ = listed_ = true;
}

bool TargetIndex::List() {
    WIN32_FIND_DATAW data;
    FileOps::Find find(FileOps::FindFirst(directory_ + L"*", data));
    if (!find) return false;
    do {
        FileRecord record = RecordFrom(data);
        if (IsTemporaryName(record.name)) sawLeftover_ = true;
        std::wstring key = FoldName(record.name);
        entries_.emplace(std::move(key), std::move(record));
    } while (FileOps::FindNext(find.Get(), data));
    exists_ = listed_ = true;
    return true;
}

TargetIndex::State TargetIndex::OpenListing(const std::wstring& directory) {
    Clear();
    directory_ = directory;
    if (List()) return State::Present;
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return State::Unreadable;
    // An empty drive root lists nothing at all, not even ".": it is there all the same.
    DWORD attributes = FileOps::GetAttributes(directory);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return State::Unreadable;
        exists_ = listed_ = true;
        return State::Present;
    }
    error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? State::Missing : State::Unreadable;
}

const FileRecord* TargetIndex::Find(const std::wstring& name) {
    if (!exists_) return nullptr;
    if (listed_) {
        auto found = entries_.find(FoldName(name));
        return found == entries_.end() ? nullptr : &found->second;
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!FileOps::GetAttributesEx(directory_ + name, data)) return nullptr;
    queried_.name = name;
    queried_.attributes = data.dwFileAttributes;
    queried_.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    queried_.creation = data.ftCreationTime;
    queried_.access = data.ftLastAccessTime;
    queried_.lastWrite = data.ftLastWriteTime;
    return &queried_;
}

void TargetIndex::Clear() {
    entries_.clear();
    exists_ = listed_ = sawLeftover_ = false;
}

void CopyEngine::SweepLeftovers(const std::wstring& targetDir, const TargetIndex& index) {
    if (index.SawLeftovers()) RemoveLeftovers(targetDir);
}

void CopyEngine::DeleteMirroredFile(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!FileOps::GetAttributesEx(path, data)) return;
    DeleteSurplusFile(path, data.dwFileAttributes);
}

void CopyEngine::ProcessDirectoryFiles(const std::vector<FileRecord>& files, const std::wstring& sourceDir,
                           const std::wstring& targetDir, TargetIndex& target) {
    for (const FileRecord& file : files) {
        // The temporary file of a copy cut short (a killed run) is not the user's: it is
        // neither copied, restored nor listed; only the removal of surplus files takes it.
        bool leftover = !run_.SurplusPass && IsTemporaryName(file.name);
        if (!(file.attributes & FILE_ATTRIBUTE_DIRECTORY) && !IsSkippedSystemFile(file.name) && !leftover) {
            DecideFile(file, sourceDir, targetDir, target);
        }
        view_.ProcessEvents();
        if (run_.Aborted) return;
    }
}

void CopyEngine::CopySingleFileLine(const std::wstring& readPath, const std::wstring& writeDir, const FileRecord& record) {
    std::wstring sourcePath = readPath;
    if (!sourcePath.empty() && sourcePath.back() == L'\\') sourcePath.pop_back();
    std::wstring copyPath = AddBackslash(writeDir) + record.name;
    // An empty folder of the file's name, left where the copy goes by a run that found the
    // file missing, would make every copy fail: it goes. One that holds anything stays.
    DWORD attributes = FileOps::GetAttributes(copyPath);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) FileOps::RemoveDir(copyPath);
    RemoveLeftovers(AddBackslash(writeDir));
    CopyAndAccount(sourcePath, copyPath, record, readPath);
}

int CopyEngine::CompareFileTimes(const FileRecord& source, const FileRecord& copy) const {
    FILETIME s = source.lastWrite;
    const FILETIME& d = copy.lastWrite;
    if (request_.options.CorrectEteOff == 0 && request_.options.RecentSeul != 0 && source.size == copy.size &&
        CompareFileTime(&s, &d) == 1) {
        // A copy on a disk that keeps local time (FAT) is an hour behind after a daylight
        // saving change; a difference of exactly one hour on the clock counts as none. A
        // copy of another size was edited, not shifted.
        SYSTEMTIME st, dt;
        if (FileTimeToSystemTime(&s, &st) && FileTimeToSystemTime(&d, &dt) && st.wYear == dt.wYear &&
            st.wMonth == dt.wMonth && st.wDay == dt.wDay && st.wMinute == dt.wMinute && st.wSecond == dt.wSecond &&
            st.wHour >= 1 && st.wHour == dt.wHour + 1) {
            st.wHour -= 1;
            SystemTimeToFileTime(&st, &s);
        }
    }
    return CompareFileTime(&s, &d);
}

bool CopyEngine::CopyOneFile(const std::wstring& source, const std::wstring& copy, DWORD& error) {
    LineVersions versions(run_.Versions, run_.WriteRoot);
    const OldCopyKeeper* keeper = run_.Versions.On() ? &versions : nullptr;
    if (request_.extendedCopy >= 1 && request_.options.AltCopie == 0) {
        bool done = CopyInBlocks(source, copy, &OnCopyProgress, this, &run_.CopyCancel, error, keeper);
        view_.ProcessEvents();
        return done;
    }
    return CopyWithSystem(source, copy, error, keeper);
}

void ClearReadOnly(const std::wstring& path, DWORD attributes) {
    FileOps::SetAttributes(path, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
}

void CopyTimeStamps(const std::wstring& copy, const FileRecord& source) {
    FileOps::File file(FileOps::OpenWrite(copy));
    if (!file) return;
    FILE_BASIC_INFO info{};
    info.CreationTime.QuadPart = static_cast<LONGLONG>(FileTimeValue(source.creation));
    info.LastAccessTime.QuadPart = static_cast<LONGLONG>(FileTimeValue(source.access));
    // The last-write time stays the one the copy took from the version its bytes come
    // from: the listing's may be older when the file changed since it was listed.
    FileOps::SetInfo(file.Get(), info);
}

void CopyEngine::ShowProgress(const std::wstring& name, const std::wstring& sourceDir, const std::wstring& targetDir) {
    RunState& run = run_;
    view_.SetLabel(4, name);
    view_.SetPathLabel(0, L"De: " + sourceDir);
    view_.SetPathLabel(1, L"Vers: " + targetDir);
    run.PercentDone = PercentOf(run.CopiedBytes);
    view_.SetProgress(run.PercentDone);
    view_.SetLabel(3, PercentLine(run.PercentDone, run.CopiedBytes));
    view_.ProcessEvents();
}

void CopyEngine::RecordRunError(DWORD error, const std::wstring& logLine) {
    CountRunError(error, logLine);
    StopRunOnError(error);
}

void CopyEngine::CountRunError(DWORD error, const std::wstring& logLine) {
    RunState& run = run_;
    ++run.ErrorCount;
    if (run.ErrorCount == 1) view_.ShowFirstError();
    view_.AppendLog(L"Erreur: " + std::to_wstring(error) + L" - " + logLine);
    view_.ProcessEvents();
}

void CopyEngine::StopRunOnError(DWORD error) {
    RunState& run = run_;
    if (request_.options.ContinueOnError == 0) {
        run.Aborted = true;
        run.LastCopyError = static_cast<int32_t>(error);
    }
}
