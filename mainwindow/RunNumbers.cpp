// The numbers of a backup or restore (files and bytes copied, surplus files deleted),
// recorded with its outcome and told by the last-result panel's tool tips, since the run
// window of a clean run closes by itself before anyone reads them.
#include "app/RunNumbers.h"

#include "app/Settings.h"
#include "engine/RunState.h"
#include "engine/Statistics.h"
#include "mainwindow/BstF1.h"

void RecordRunNumbers(LastResult& last, const std::wstring& kind, bool ok) {
    RunNumbers numbers;
    numbers.Known = true;
    numbers.FilesCopied = CurrentRun.FilesCopied;
    numbers.BytesCopied = CurrentRun.CopiedFileBytes;
    numbers.FilesDeleted = CurrentRun.FilesDeleted;
    (ok ? last.Numbers : last.NumbersErr) = numbers;
    WriteRunNumbers(CurrentConfigName, L"Last" + kind + (ok ? L"" : L"Err"), numbers);
}

std::wstring RunNumbersLine(const RunNumbers& numbers) {
    if (!numbers.Known) return L"";
    return L"\r\n" + std::to_wstring(numbers.FilesCopied) + L" fichier(s) copié(s) soit " +
           FormatSize(static_cast<double>(numbers.BytesCopied)) + L", " + std::to_wstring(numbers.FilesDeleted) +
           L" fichier(s) effacé(s)";
}
