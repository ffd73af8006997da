/*
 * Implements the deletion guard's test and its message, the recursive check that a folder holds a
 * file, and the FAT time-stamp tolerance. None of the functions keeps any state.
 */
#include "engine/SafetyNet.h"

#include <vector>

#include "app/Utils.h"
#include "engine/FileOps.h"
#include "engine/Statistics.h"
#include "engine/Versions.h"
#include "engine/Walk.h"

namespace {

constexpr int64_t TwoSeconds = 20000000;  // 100 ns ticks

int64_t Ticks(const FILETIME& time) {
    return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

}  // namespace

bool DeletionHeldBack(long threshold, int64_t toDelete, int64_t inCopy, bool sourceEmpty) {
    // A threshold of zero or less turns the guard off.
    if (threshold <= 0 || toDelete <= 0) return false;
    if (sourceEmpty && inCopy > 0) return true;
    // The comparison multiplies instead of dividing, so it stays in whole numbers. Example:
    // threshold 50, toDelete 4000, inCopy 4100 gives 400000 > 205000, so the deletions are held
    // back; nine deletions never are.
    return toDelete >= GuardMinimumFiles && toDelete * 100 > static_cast<int64_t>(threshold) * inCopy;
}

std::wstring HeldBackCounts(int64_t toDelete, int64_t inCopy, const std::wstring& copyFolder) {
    return GroupedText(static_cast<double>(toDelete)) + L" fichiers sur " + GroupedText(static_cast<double>(inCopy)) +
           L" dans " + copyFolder;
}

bool HoldsAnyFile(const std::wstring& folder) {
    std::vector<std::wstring> subfolders;
    WIN32_FIND_DATAW data;
    {
        FileOps::Find find(FileOps::FindFirst(AddBackslash(folder) + L"*", data));
        if (!find) {
            DWORD error = GetLastError();
            // File-not-found and no-more-files mean an empty listing; any other failure returns
            // true.
            return error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES;
        }
        do {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                if (!IsSkippedSystemFile(name)) return true;
            } else if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && !IsVersionsFolder(name)) {
                subfolders.push_back(AddBackslash(folder) + name);
            }
        } while (FileOps::FindNext(find.Get(), data));
    }
    for (const std::wstring& subfolder : subfolders) {
        if (HoldsAnyFile(subfolder)) return true;
    }
    return false;
}

bool KeepsCoarseTimes(const std::wstring& fileSystemName) {
    for (const wchar_t* name : {L"FAT", L"FAT12", L"FAT16", L"FAT32", L"exFAT", L"vfat"}) {
        // With TRUE the comparison ignores case, so "fat32" also matches.
        if (CompareStringOrdinal(fileSystemName.c_str(), -1, name, -1, TRUE) == CSTR_EQUAL) return true;
    }
    return false;
}

bool WithinTwoSeconds(const FILETIME& a, const FILETIME& b) {
    int64_t difference = Ticks(a) - Ticks(b);
    // Both bounds are strict: stamps exactly two seconds apart are not within.
    return difference < TwoSeconds && difference > -TwoSeconds;
}
