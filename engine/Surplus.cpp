#include "engine/Surplus.h"

#include "app/Settings.h"
#include "app/Utils.h"
#include "engine/FileAction.h"
#include "engine/FileOps.h"
#include "engine/RunState.h"
#include "engine/RunView.h"
#include "engine/SafetyNet.h"
#include "engine/Walk.h"

#include <algorithm>
#include <vector>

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

void CleanLine(const LinePaths& paths) {
    std::wstring copy = CopyFolderOf(paths);
    if (paths.intoWriteDir || IsDriveRoot(paths.read) || IsShareRoot(paths.read)) {
        WalkLineAgainst(copy, paths.read, true);
    } else {
        ProcessLine(copy, SplitPath(paths.read).first, true);
    }
}

// Whether the deletions gathered on a line go ahead. A mirror that would empty the copy or
// remove most of it is far more often an emptied folder or an empty disk behind a drive
// letter than a wish: only a person may say yes. Unwatched, the line keeps its copy and the
// run ends with an error, so that the exit code and the error log tell.
bool DeletionsMayGo(const LinePaths& paths) {
    RunState& run = CurrentRun;
    auto toDelete = static_cast<int64_t>(run.SurplusFiles.size());
    bool sourceEmpty = toDelete == run.CopyFilesSeen && !HoldsAnyFile(paths.read);
    if (!DeletionHeldBack(Options.SeuilEffacement, toDelete, run.CopyFilesSeen, sourceEmpty)) return true;
    std::wstring counts = HeldBackCounts(toDelete, run.CopyFilesSeen, CopyFolderOf(paths));
    std::wstring question = L"La copie miroir va effacer " + counts + L".\n\n" +
                            (sourceEmpty ? L"La source " + paths.read + L" ne contient plus aucun fichier.\n\n"
                                         : std::wstring()) +
                            L"Voulez-vous vraiment effacer ces fichiers ?";
    switch (View().AskHeldDeletions(question)) {
    case RunView::HeldDeletions::Delete:
        return true;
    case RunView::HeldDeletions::Keep:
        View().AppendLog(L"Effacement retenu: " + counts);
        return false;
    case RunView::HeldDeletions::NobodyThere:
        break;
    }
    ++run.ErrorCount;
    if (run.ErrorCount == 1) View().ShowFirstError();
    View().AppendLog(L"Erreur: 0 - Effacement retenu: " + counts);
    return false;
}

}  // namespace

void RemoveSurplusFiles(RunHost& host) {
    RunState& run = CurrentRun;
    View().SetProgressStyle(2);
    run.FilesDeleted = 0;
    View().SetLabel(1, L"Effacement des fichiers excédentaires...");
    View().SetLabel(3, L"Analyse des fichiers excédentaires sur la destination");
    run.DirsRead = 0;
    run.DirsCreated = 0;
    run.SurplusPass = true;
    for (int i = 0; i <= MaxLineIndex && !run.Aborted; ++i) {
        if (!IsLineSelected(i)) continue;
        LinePaths paths = PathsOfLine(i, host.SourcePath(i), host.DestinationPath(i));
        LoadExclusions(i);
        // Nothing of a line is deleted when the side it reads from is not there to compare
        // with: an unplugged disk, a drive letter that moved or a renamed folder must not
        // wipe its backup. The missing source is an error of the run, reported once.
        if (!SourceOfLineReadable(paths)) {
            RunLine(paths, true);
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

void PruneVersions(RunHost& host) {
    RunState& run = CurrentRun;
    if (!run.Versions.On()) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::vector<std::wstring> done;
    for (int i = 0; i <= MaxLineIndex; ++i) {
        if (!IsLineSelected(i)) continue;
        std::wstring root = PathsOfLine(i, host.SourcePath(i), host.DestinationPath(i)).write;
        if (std::find(done.begin(), done.end(), FoldName(AddBackslash(root))) != done.end()) continue;
        done.push_back(FoldName(AddBackslash(root)));
        for (const auto& [folder, error] : run.Versions.Prune(root, now)) {
            ++run.ErrorCount;
            if (run.ErrorCount == 1) View().ShowFirstError();
            View().AppendLog(L"Erreur: " + std::to_wstring(error) + L" - Version non effacée: " + folder);
        }
    }
}
