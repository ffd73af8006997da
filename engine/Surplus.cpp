// Removal of surplus files: before the analysis of a mirrored run, the files of each line's
// copy that the copy would not leave as they are are deleted; folders stay.
#include <algorithm>
#include <vector>

#include "app/Utils.h"
#include "engine/CopyEngine.h"
#include "engine/SafetyNet.h"

namespace {

// The folder of the line's copy that the surplus pass walks.
std::wstring CopyFolderOf(const LinePaths& paths) {
    // The copy of a whole drive X:\ lies in the folder X of the destination, that of a
    // share \\server\share in the folder share: it is walked against the drive or share.
    // A restore of a whole drive walks the drive against its copy folder.
    if (paths.intoWriteDir) return paths.write;
    if (IsDriveRoot(paths.read) || IsShareRoot(paths.read)) return LineTarget(paths.read, paths.write);
    auto [parent, name] = SplitPath(paths.read);
    return name.empty() ? paths.write : AddBackslash(paths.write) + name;
}

}  // namespace

void CopyEngine::CleanLine(const LinePaths& paths) {
    std::wstring copy = CopyFolderOf(paths);
    if (paths.intoWriteDir || IsDriveRoot(paths.read) || IsShareRoot(paths.read)) {
        WalkLineAgainst(copy, paths.read, Pass::Surplus);
    } else {
        ProcessLine(copy, SplitPath(paths.read).first, Pass::Surplus);
    }
}

// Whether the deletions gathered on a line go ahead. A mirror that would empty the copy or
// remove most of it is far more often an emptied folder or an empty disk behind a drive
// letter than a wish: only a person may say yes. Unwatched, the line keeps its copy and the
// run ends with an error, so that the exit code and the error log tell.
bool CopyEngine::DeletionsMayGo(const LinePaths& paths) {
    RunState& run = run_;
    auto toDelete = static_cast<int64_t>(run.SurplusFiles.size());
    bool sourceEmpty = toDelete == run.CopyFilesSeen && !HoldsAnyFile(paths.read);
    if (!DeletionHeldBack(request_.options.SeuilEffacement, toDelete, run.CopyFilesSeen, sourceEmpty)) return true;
    std::wstring counts = HeldBackCounts(toDelete, run.CopyFilesSeen, CopyFolderOf(paths));
    if (request_.manual && !request_.unattended) {
        std::wstring question = L"La copie miroir va effacer " + counts + L".\n\n" +
                                (sourceEmpty ? L"La source " + paths.read + L" ne contient plus aucun fichier.\n\n"
                                             : std::wstring()) +
                                L"Voulez-vous vraiment effacer ces fichiers ?";
        if (view_.ConfirmHeldDeletions(question)) return true;
        view_.AppendLog(L"Effacement retenu: " + counts);
        return false;
    }
    ++run.ErrorCount;
    if (run.ErrorCount == 1) view_.ShowFirstError();
    view_.AppendLog(L"Erreur: 0 - Effacement retenu: " + counts);
    return false;
}

void CopyEngine::PruneVersions() {
    RunState& run = run_;
    if (!run.Versions.On()) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::vector<std::wstring> done;
    for (const RunRequest::Line& line : request_.lines) {
        if (!line.selected) continue;
        std::wstring root = PathsOfLine(line).write;
        std::wstring folded = FoldName(AddBackslash(root));
        if (std::find(done.begin(), done.end(), folded) != done.end()) continue;
        done.push_back(folded);
        for (const auto& [folder, error] : run.Versions.Prune(root, now)) {
            ++run.ErrorCount;
            if (run.ErrorCount == 1) view_.ShowFirstError();
            view_.AppendLog(L"Erreur: " + std::to_wstring(error) + L" - Version non effacée: " + folder);
        }
    }
}

void CopyEngine::RemoveSurplusFiles() {
    RunState& run = run_;
    view_.SetProgressStyle(2);
    run.FilesDeleted = 0;
    view_.SetLabel(1, L"Effacement des fichiers excédentaires...");
    view_.SetLabel(3, L"Analyse des fichiers excédentaires sur la destination");
    run.DirsRead = 0;
    run.DirsCreated = 0;
    run.SurplusPass = true;
    for (const RunRequest::Line& line : request_.lines) {
        if (run.Aborted) break;
        if (!line.selected) continue;
        LinePaths paths = PathsOfLine(line);
        UseExclusions(line.exclusions);
        // Nothing of a line is deleted when the side it reads from is not there to compare
        // with: an unplugged disk, a drive letter that moved or a renamed folder must not
        // wipe its backup. The missing source is an error of the run, reported once.
        if (StateOfSource(paths) != SourceState::Readable) {
            RunLine(paths, Pass::Surplus);
            continue;
        }
        UseLineSafetyNet(paths);
        run.SurplusFiles.clear();
        run.CopyFilesSeen = 0;
        CleanLine(paths);
        if (!run.Aborted && DeletionsMayGo(paths)) DeleteSurplusFiles();
        run.SurplusFiles.clear();
    }
    run.SurplusPass = false;
}
