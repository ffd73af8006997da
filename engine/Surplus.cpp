// Removal of surplus files: before the analysis of a mirrored run, the files of each line's
// copy that the copy would not leave as they are are deleted; folders stay.
#include "app/Utils.h"
#include "engine/CopyEngine.h"

void CopyEngine::CleanLine(const LinePaths& paths) {
    // The copy of a whole drive X:\ lies in the folder X of the destination, that of a
    // share \\server\share in the folder share: it is walked against the drive or share.
    // A restore of a whole drive walks the drive against its copy folder.
    if (paths.intoWriteDir) {
        WalkLineAgainst(paths.write, paths.read, Pass::Surplus);
        return;
    }
    if (IsDriveRoot(paths.read) || IsShareRoot(paths.read)) {
        WalkLineAgainst(LineTarget(paths.read, paths.write), paths.read, Pass::Surplus);
        return;
    }
    auto [parent, name] = SplitPath(paths.read);
    std::wstring copy = name.empty() ? paths.write : AddBackslash(paths.write) + name;
    ProcessLine(copy, parent, Pass::Surplus);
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
        if (StateOfSource(paths) == SourceState::Readable) CleanLine(paths);
        else RunLine(paths, Pass::Surplus);
    }
    run.SurplusPass = false;
}
