#pragma once
// What keeps a mirror from doing harm it was not asked for: the deletion guard, which holds
// back the deletions of a line that would empty its copy or remove most of it (an emptied
// source folder, a drive letter that now names an empty disk), and the tolerance for the
// two-second time stamps of FAT and exFAT disks, which would otherwise make every copy on
// a USB key look outdated at every run.
#include <windows.h>

#include <cstdint>
#include <string>

// Fewer deletions than this are never held back by the percentage.
constexpr int64_t GuardMinimumFiles = 10;

// Whether the deletions of a line are held back: its source holds no file while its copy
// does, or they would remove more than threshold percent of the copy's files and at least
// GuardMinimumFiles of them.
bool DeletionHeldBack(long threshold, int64_t toDelete, int64_t inCopy, bool sourceEmpty);

// "4 000 fichiers sur 4 100 dans E:\Sauv\Docs"
std::wstring HeldBackCounts(int64_t toDelete, int64_t inCopy, const std::wstring& copyFolder);

// Whether folder holds a file anywhere in its tree (links and version folders aside); a
// folder that cannot be listed counts as holding files, so that no guess lets a deletion by.
bool HoldsAnyFile(const std::wstring& folder);

// FAT, FAT12, FAT16, FAT32, exFAT: last-write times kept to two seconds.
bool KeepsCoarseTimes(const std::wstring& fileSystemName);
// Less than two seconds apart.
bool WithinTwoSeconds(const FILETIME& a, const FILETIME& b);
