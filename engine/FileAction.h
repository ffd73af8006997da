#pragma once
// What a pass knows of the files of a directory and of their copies: the records of a
// listing, and the index of a target directory in which the copies are looked up.
#include <windows.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// What a directory listing tells of one file.
struct FileRecord {
    std::wstring name;
    DWORD attributes = 0;
    uint64_t size = 0;
    FILETIME creation{};
    FILETIME access{};
    FILETIME lastWrite{};
};

FileRecord RecordFrom(const WIN32_FIND_DATAW& data);

// The copies in a target directory, looked up by name with letter case ignored, as the
// file system does. Never one directory search per file: for a directory of a few files
// one attribute query per file, for a larger one a single listing kept in a table.
class TargetIndex {
public:
    // Prepares the lookups in directory (with its trailing backslash) for fileCount source
    // files; false when the directory does not exist.
    bool Open(const std::wstring& directory, size_t fileCount);

    // A directory known to hold nothing yet (made by this run): no copy is looked up.
    void OpenEmpty(const std::wstring& directory);

    // What a listing of a directory found: its entries, no such directory, or a directory
    // that exists but cannot be read (access denied, device error, no medium).
    enum class State { Present, Missing, Unreadable };
    // Lists the whole directory, whatever its size, so that every lookup answers from a
    // listing that succeeded.
    State OpenListing(const std::wstring& directory);

    const FileRecord* Find(const std::wstring& name);
    void Clear();
    // Whether the listing of the directory showed temporary files of cut copies.
    bool SawLeftovers() const { return listed_ && sawLeftover_; }

    // Up to this many files, the copies are queried one by one.
    static constexpr size_t QueryLimit = 40;

private:
    bool List();

    std::wstring directory_;
    bool exists_ = false;
    bool listed_ = false;
    bool sawLeftover_ = false;
    std::unordered_map<std::wstring, FileRecord> entries_;
    FileRecord queried_;
};

// The key under which a name is looked up: letter case folded.
std::wstring FoldName(const std::wstring& name);

void ClearReadOnly(const std::wstring& path, DWORD attributes);
void CopyTimeStamps(const std::wstring& copy, const FileRecord& source);
