/*
 * Runs whole backups, restores and comparisons over the request's selected lines. BackupRun orders
 * the passes: the tree pass, the surplus removal of a mirrored run, the analysis, then the copy
 * pass, with view labels set between them. ComparisonRun makes only analysis passes and frames
 * each line with headers. Every loop and pass checks run_.Aborted after each line and stops there.
 * Each line's exclusions are loaded before it is walked, so a line never sees another line's
 * exclusions.
 */
#include "engine/CopyEngine.h"

#include "app/RunModes.h"
#include "engine/Statistics.h"

// The index given to ShowLineDone is the line's position in request_.lines, unselected lines
// included; an aborted line returns before it is marked done.
void CopyEngine::RunSelectedLines(Pass pass, bool markDoneLines) {
    for (size_t i = 0; i < request_.lines.size(); ++i) {
        const RunRequest::Line& line = request_.lines[i];
        if (!line.selected) continue;
        // Only a pass that marks lines (the copy pass) flags the work as started, and it does so
        // before the line runs, so a run stopped partway through a line still counts as started.
        if (markDoneLines) run_.WorkStarted = true;
        UseExclusions(line.exclusions);
        RunLine(PathsOfLine(line), pass);
        if (run_.Aborted) return;
        if (markDoneLines) {
            view_.ShowLineDone(static_cast<int>(i));
            view_.ProcessEvents();
        }
    }
}

void CopyEngine::BackupRun() {
    RunState& run = run_;
    // A run nobody watches never asks: an existing copy is replaced as "&Tous" would.
    run.AskConfirmation = request_.confirmation != 1 && request_.manual && !request_.unattended;
    run.StartTimer = WholeSecondsSinceMidnight();
    run.Aborted = false;
    run.TotalBytes = 0;
    SYSTEMTIME start;
    GetLocalTime(&start);
    // The store takes the run's local start time.
    run.Versions = VersionStore(request_.versions, start);
    // What the run did is counted from nothing, whichever passes it makes.
    run.FilesCopied = 0;
    run.CopiedFileBytes = 0;
    run.FilesDeleted = 0;

    // With ArbreMode on, the single pass at the analysis step is a tree pass, and no copy pass
    // follows.
    const bool treeOnly = request_.options.ArbreMode != 0;
    view_.SetProgressStyle(2);
    view_.SetLabel(1, L"Copie de l'arborescence...");
    view_.SetLabel(3, L"Aucun répertoire créé");
    run.DirsRead = 0;
    run.DirsCreated = 0;
    if (!treeOnly) {
        // The tree pass creates every missing destination directory first.
        RunSelectedLines(Pass::Tree, false);

        // A mirrored run first removes what the copy would not leave as it is.
        if (request_.options.SynchroCopie && !run.Aborted) RemoveSurplusFiles();
        // The surplus pass runs in analysis mode, where FileAction adds each gathered file's size
        // to TotalBytes; without this reset the analysis total would include files that were
        // deleted.
        run.TotalBytes = 0;
        if (!run.Aborted) {
            view_.SetProgressStyle(2);
            view_.ShowAnalysisChoice(true);
            view_.SetLabel(1, L"Analyse de la copie...");
            view_.SetLabel(3, L"Analyse de :");
        }
    }
    view_.ProcessEvents();
    run.FilesToCopy = 0;
    // This pass sets TotalBytes and FilesToCopy, which decide below whether any copy pass runs.
    if (!run.Aborted) RunSelectedLines(treeOnly ? Pass::Tree : Pass::Analysis, false);
    // The tree pass's listings only serve the analysis, so they are freed before the copy pass.
    treeListings_.Clear();

    if (!run.Aborted && !treeOnly) {
        view_.SetProgress(0);
        view_.SetProgressStyle(0);
        view_.ShowAnalysisChoice(false);
        view_.SetLabel(2, L"Temps restant: Calcul en cours ...");
        // The timer restarts here, so the timing of the copy pass leaves out the time the analysis
        // took.
        run.StartTimer = WholeSecondsSinceMidnight();
        run.CopiedBytes = 0;
        run.RateBaseBytes = 0;
        // Files to copy that hold no byte (empty files) are copied all the same.
        if ((run.TotalBytes > 0 || run.FilesToCopy > 0) && !run.Aborted) RunSelectedLines(Pass::Copy, true);
    }
    // Pruning happens only for a run that was not interrupted.
    if (!run.Aborted) PruneVersions();
}

void CopyEngine::ComparisonRun() {
    RunState& run = run_;
    run.Aborted = false;
    run.Versions = VersionStore{};  // a comparison writes nothing
    run.TotalBytes = 0;
    view_.SetProgressStyle(2);
    run.FilesToCopy = 0;
    view_.SetLabel(1, L"Comparaison en cours...");
    view_.SetLabel(0, L"");
    view_.SetLabel(2, L"");
    view_.SetLabel(5, L"");
    view_.BeginComparisonList();
    view_.ProcessEvents();

    // compareReverse picks the name of mode 1 rather than mode 0 for the headers.
    const wchar_t* direction = modes::Of(request_.compareReverse ? 1 : 0).name;
    for (size_t i = 0; i < request_.lines.size(); ++i) {
        const RunRequest::Line& line = request_.lines[i];
        if (!line.selected) continue;
        // The line is numbered by its position among all lines: the third line gives "n°3" even
        // when the first is unselected.
        std::wstring header = std::wstring(L"***** ") + direction + L" n°" + std::to_wstring(i + 1);
        view_.AddComparisonLine(header);
        view_.AppendLog(header);
        UseExclusions(line.exclusions);
        RunLine(PathsOfLine(line), Pass::Analysis);
        if (run.Aborted) break;
    }

    const wchar_t* end = run.Aborted ? L"***** Comparaison interrompue" : L"***** Fin de la comparaison";
    // In a completed comparison every listed difference counts as an error, replacing whatever
    // ErrorCount held; an interrupted one keeps its count.
    if (!run.Aborted) run.ErrorCount = run.FilesToCopy;
    view_.AddComparisonLine(end);
    view_.AppendLog(end);
}
