#pragma once
// Dated versions. With versions on, a file that a run would replace or delete on the side it
// writes is first moved, not copied, into
//   <written folder>\Bastide-Versions\<yyyy-mm-dd hh.nn.ss>\<its path under the written folder>
// where the stamp is the start of the run. A move on one volume is a rename, so keeping a
// version costs no copy. Versions are removed by age only: a burst of changed files (a
// program that encrypts everything it reaches) must never push the good versions out.
#include <windows.h>

#include "engine/SafeCopy.h"

#include <string>
#include <utility>
#include <vector>

extern const wchar_t* const VersionsFolderName;  // "Bastide-Versions"

// A folder of that name, in any letter case, is never walked, copied, compared or deleted.
bool IsVersionsFolder(const std::wstring& name);

// "yyyy-mm-dd hh.nn.ss"
std::wstring VersionStamp(const SYSTEMTIME& time);
// The time of a stamp; false when text is not one.
bool ParseVersionStamp(const std::wstring& text, SYSTEMTIME& time);

// Of the folder names in a versions folder, those whose stamp lies more than days before
// now. Names that are no stamp, and current (the running run's), are never chosen.
std::vector<std::wstring> ExpiredVersionFolders(const std::vector<std::wstring>& names, const SYSTEMTIME& now,
                                                long days, const std::wstring& current);

class VersionStore {
public:
    VersionStore() = default;  // versions off
    VersionStore(long days, const SYSTEMTIME& runStart);

    bool On() const { return days_ > 0; }
    long Days() const { return days_; }
    const std::wstring& Stamp() const { return stamp_; }

    // Moves file, which lies under root, to its place in root's versions of this run (keptAt).
    // On failure the file stays where it was and the system error is the last error.
    bool MoveAside(const std::wstring& root, const std::wstring& file, std::wstring& keptAt) const;

    // Removes the version folders of root older than the kept days, never this run's.
    // What could not be removed is handed back with its system error.
    std::vector<std::pair<std::wstring, DWORD>> Prune(const std::wstring& root, const SYSTEMTIME& now) const;

private:
    long days_ = 0;
    std::wstring stamp_;
};

// The versions of the line a copy writes under root: the old copy goes there.
class LineVersions : public OldCopyKeeper {
public:
    LineVersions(const VersionStore& store, const std::wstring& root) : store_(store), root_(root) {}
    // A copy that is not there yet has nothing to keep.
    bool SetAside(const std::wstring& copy, std::wstring& keptAt) const override;

private:
    const VersionStore& store_;
    std::wstring root_;
};
