/*
 * Wraps each system file call of the copy engine. Every wrapper first counts the call and, once a
 * fault or simulated volume is armed, may fail it with an injected error before the system is
 * reached; full paths then go to the system in long form. While armed, opened handles are recorded
 * with their paths, so calls through a handle match faults by the path they were opened with.
 * Simulated volumes alter only reported file-system names and listed or queried last-write times.
 * ClearFaults drops faults, volumes and tracked handles together, but call counts persist until
 * ResetCallCounts.
 */
#include "engine/FileOps.h"

#include <cwchar>
#include <vector>

namespace FileOps {

namespace {

// One injected fault: seen counts the matching calls, so nth = 3 fails only the third match, while
// nth = 0 fails every one.
struct Fault {
    Op op;
    std::wstring path;
    DWORD error;
    unsigned nth;
    unsigned seen = 0;
};

std::vector<Fault> g_faults;

struct SimulatedVolume {
    std::wstring path;
    std::wstring fileSystem;
    bool twoSecondTimes;
};
std::vector<SimulatedVolume> g_volumes;
bool g_armed = false;  // the only cost of the fault table when it is empty
// Indexed by Op and incremented whether or not anything is armed.
unsigned g_calls[static_cast<int>(Op::Count)] = {};

// Handles opened while faults are armed, with their paths, so that reads and writes
// can be matched by path.
std::vector<std::pair<HANDLE, std::wstring>> g_handles;

bool SamePathIgnoringCase(const std::wstring& a, const std::wstring& b, size_t length) {
    // Compares only the first length characters of both strings, ignoring case; callers make sure
    // the path is at least that long.
    return CompareStringOrdinal(a.c_str(), static_cast<int>(length), b.c_str(), static_cast<int>(length),
                                TRUE) == CSTR_EQUAL;
}

bool PathMatches(const std::wstring& pattern, const std::wstring& path) {
    if (pattern.empty()) return true;
    // A trailing '*' makes the rest a prefix: "D:\T\*" compares 5 characters and matches
    // "D:\T\a.txt".
    if (pattern.back() == L'*') {
        size_t length = pattern.size() - 1;
        return path.size() >= length && SamePathIgnoringCase(pattern, path, length);
    }
    // Without '*', the lengths must be equal as well.
    return pattern.size() == path.size() && SamePathIgnoringCase(pattern, path, path.size());
}

// The error the call must fail with, or 0. Every matching fault counts the call.
DWORD FaultFor(Op op, const std::wstring& path) {
    DWORD error = 0;
    // Faults are tried in insertion order and the first one due supplies the error, yet every
    // matching fault still counts the call, so later nth counters advance too.
    for (Fault& fault : g_faults) {
        if (fault.op != op || !PathMatches(fault.path, path)) continue;
        ++fault.seen;
        if (error == 0 && (fault.nth == 0 || fault.nth == fault.seen)) error = fault.error;
    }
    return error;
}

std::wstring PathOfHandle(HANDLE handle) {
    // A handle opened before arming is not found; its calls then match by an empty path, which
    // only an empty or "*" fault path accepts.
    for (const auto& entry : g_handles)
        if (entry.first == handle) return entry.second;
    return {};
}

// Counts the call; true when an armed fault makes it fail (last error set).
bool Fails(Op op, const std::wstring& path) {
    ++g_calls[static_cast<int>(op)];
    if (!g_armed) return false;
    DWORD error = FaultFor(op, path);
    if (error == 0) return false;
    SetLastError(error);
    return true;
}

// Unarmed, the call is counted here without a path lookup; armed, the other overload both counts
// and matches.
bool Fails(Op op, HANDLE handle) {
    if (!g_armed) {
        ++g_calls[static_cast<int>(op)];
        return false;
    }
    return Fails(op, PathOfHandle(handle));
}

const SimulatedVolume* VolumeOf(const std::wstring& path) {
    for (const SimulatedVolume& volume : g_volumes)
        if (PathMatches(volume.path + L"*", path)) return &volume;
    return nullptr;
}

// A time as a volume that keeps even seconds stores it: rounded up.
void RoundUpToTwoSeconds(FILETIME& time) {
    constexpr uint64_t Step = 20000000;  // 100 ns ticks
    uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    // Rounds up to a multiple of 20,000,000 ticks: 30,000,001 becomes 40,000,000, while 40,000,000
    // stays as it is.
    ticks = (ticks + Step - 1) / Step * Step;
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    time.dwLowDateTime = static_cast<DWORD>(ticks);
}

void ShowAsOnVolume(const std::wstring& path, FILETIME& lastWrite) {
    if (!g_armed) return;
    const SimulatedVolume* volume = VolumeOf(path);
    if (volume && volume->twoSecondTimes) RoundUpToTwoSeconds(lastWrite);
}

HANDLE Track(HANDLE handle, const std::wstring& path) {
    // Only valid handles opened while armed are recorded.
    if (g_armed && handle != INVALID_HANDLE_VALUE) g_handles.emplace_back(handle, path);
    return handle;
}

// Removes the first entry for the handle; callers do this before closing, so a reused handle value
// cannot inherit a stale path.
void Untrack(HANDLE handle) {
    for (size_t i = 0; i < g_handles.size(); ++i) {
        if (g_handles[i].first == handle) {
            g_handles.erase(g_handles.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.compare(0, wcslen(prefix), prefix) == 0;
}

// The name of a path in the system's own form, for a rename through a handle.
std::wstring NtPath(const std::wstring& path) {
    std::wstring full = SystemPath(path);
    if (StartsWith(full, L"\\\\?\\")) return L"\\??\\" + full.substr(4);
    if (StartsWith(full, L"\\\\")) return L"\\??\\UNC\\" + full.substr(2);
    return L"\\??\\" + full;
}

}  // namespace

std::wstring SystemPath(const std::wstring& path) {
    // Long and device paths pass unchanged.
    if (StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\\\.\\")) return path;
    // "\\srv\share\f" becomes "\\?\UNC\srv\share\f".
    if (StartsWith(path, L"\\\\")) return L"\\\\?\\UNC\\" + path.substr(2);
    // Only drive-absolute paths are prefixed; "C:x" and relative names pass as they are.
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return L"\\\\?\\" + path;
    return path;
}

HANDLE FindFirst(const std::wstring& pattern, WIN32_FIND_DATAW& data) {
    if (Fails(Op::FindFirst, pattern)) return INVALID_HANDLE_VALUE;
    // Basic info skips short names and large fetch batches entries; the handle is tracked under
    // the pattern, so FindNext faults match the pattern text.
    HANDLE find = Track(FindFirstFileExW(SystemPath(pattern).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                         nullptr, FIND_FIRST_EX_LARGE_FETCH),
                        pattern);
    if (find != INVALID_HANDLE_VALUE) ShowAsOnVolume(pattern, data.ftLastWriteTime);
    return find;
}

bool FindNext(HANDLE find, WIN32_FIND_DATAW& data) {
    if (Fails(Op::FindNext, find)) return false;
    if (!FindNextFileW(find, &data)) return false;
    // Rounding during FindNext uses the pattern recorded when the listing was opened.
    if (g_armed) ShowAsOnVolume(PathOfHandle(find), data.ftLastWriteTime);
    return true;
}

void FindClose(HANDLE find) {
    // An invalid handle is ignored, so owners may close unconditionally.
    if (find == INVALID_HANDLE_VALUE) return;
    if (g_armed) Untrack(find);
    ::FindClose(find);
}

DWORD GetAttributes(const std::wstring& path) {
    if (Fails(Op::GetAttributes, path)) return INVALID_FILE_ATTRIBUTES;
    return GetFileAttributesW(SystemPath(path).c_str());
}

bool GetAttributesEx(const std::wstring& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
    // Shares the GetAttributes fault and counter, and rounds the time only on success.
    if (Fails(Op::GetAttributes, path)) return false;
    if (!GetFileAttributesExW(SystemPath(path).c_str(), GetFileExInfoStandard, &data)) return false;
    ShowAsOnVolume(path, data.ftLastWriteTime);
    return true;
}

bool SetAttributes(const std::wstring& path, DWORD attributes) {
    if (Fails(Op::SetAttributes, path)) return false;
    return SetFileAttributesW(SystemPath(path).c_str(), attributes) != FALSE;
}

bool CreateDir(const std::wstring& path) {
    if (Fails(Op::CreateDir, path)) return false;
    return CreateDirectoryW(SystemPath(path).c_str(), nullptr) != FALSE;
}

bool Move(const std::wstring& from, const std::wstring& to) {
    // The fault is matched against the destination path.
    if (Fails(Op::Move, to)) return false;
    return MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

bool Delete(const std::wstring& path) {
    if (Fails(Op::Delete, path)) return false;
    return DeleteFileW(SystemPath(path).c_str()) != FALSE;
}

bool Copy(const std::wstring& from, const std::wstring& to) {
    // The fault is matched against the source; TRUE makes the copy fail when the target exists.
    if (Fails(Op::Copy, from)) return false;
    return CopyFileW(SystemPath(from).c_str(), SystemPath(to).c_str(), TRUE) != FALSE;
}

std::wstring FileSystemOf(const std::wstring& path) {
    // An armed simulated volume answers before the system is asked.
    if (g_armed) {
        if (const SimulatedVolume* volume = VolumeOf(path)) return volume->fileSystem;
    }
    wchar_t root[MAX_PATH + 1] = {};
    wchar_t name[MAX_PATH + 1] = {};
    // Any failure in finding the volume root or its information gives an empty name.
    if (!GetVolumePathNameW(path.c_str(), root, MAX_PATH)) return {};
    if (!GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, name, MAX_PATH)) return {};
    return name;
}

HANDLE OpenRead(const std::wstring& path) {
    if (Fails(Op::OpenRead, path)) return INVALID_HANDLE_VALUE;
    return Track(CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_FLAG_SEQUENTIAL_SCAN, nullptr),
                 path);
}

HANDLE CreateWrite(const std::wstring& path) {
    if (Fails(Op::CreateWrite, path)) return INVALID_HANDLE_VALUE;
    // CREATE_NEW fails if the file exists, no sharing keeps it exclusive, and DELETE access is
    // what a later rename through this handle needs.
    return Track(CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr),
                 path);
}

HANDLE OpenWrite(const std::wstring& path) {
    if (Fails(Op::OpenWrite, path)) return INVALID_HANDLE_VALUE;
    return Track(CreateFileW(SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
                 path);
}

HANDLE OpenDirectory(const std::wstring& path) {
    if (Fails(Op::OpenDir, path)) return INVALID_HANDLE_VALUE;
    // Backup semantics are needed to open a folder as a handle; only attributes are read, and all
    // sharing is allowed.
    return Track(CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr),
                 path);
}

bool RemoveDir(const std::wstring& path) {
    // Matched and counted as Delete, like file deletion.
    if (Fails(Op::Delete, path)) return false;
    return RemoveDirectoryW(SystemPath(path).c_str()) != FALSE;
}

bool Read(HANDLE file, void* buffer, DWORD size, DWORD& got) {
    // Zeroed first, so an injected failure reports nothing read.
    got = 0;
    if (Fails(Op::Read, file)) return false;
    return ReadFile(file, buffer, size, &got, nullptr) != FALSE;
}

bool Write(HANDLE file, const void* buffer, DWORD size) {
    if (Fails(Op::Write, file)) return false;
    DWORD written = 0;
    if (!WriteFile(file, buffer, size, &written, nullptr)) return false;
    // A short write is reported as a full disk.
    if (written != size) {
        SetLastError(ERROR_DISK_FULL);
        return false;
    }
    return true;
}

bool SetInfo(HANDLE file, const FILE_BASIC_INFO& info) {
    if (Fails(Op::SetInfo, file)) return false;
    // The system call takes a non-const pointer, so a local copy is passed.
    FILE_BASIC_INFO copy = info;
    return SetFileInformationByHandle(file, FileBasicInfo, &copy, sizeof copy) != FALSE;
}

bool Rename(HANDLE file, const std::wstring& path) {
    if (Fails(Op::Rename, file)) return false;
    // The full name in the system's own form: a plain name would be taken by Wine as
    // relative to the current directory.
    std::wstring name = NtPath(path);
    // The struct already holds one wide character of FileName, and the buffer is zero-filled, so
    // the copied name is followed by a zero.
    size_t bytes = sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(bytes, 0);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    wmemcpy(info->FileName, name.c_str(), name.size());
    return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(bytes)) != FALSE;
}

void Close(HANDLE file) {
    if (file == INVALID_HANDLE_VALUE) return;
    if (g_armed) Untrack(file);
    CloseHandle(file);
}

// Appended after existing faults, which keep precedence when several match.
void InjectFault(Op op, const std::wstring& path, DWORD error, unsigned nth) {
    g_faults.push_back(Fault{op, path, error, nth});
    g_armed = true;
}

void SimulateVolume(const std::wstring& path, const std::wstring& fileSystem, bool twoSecondTimes) {
    g_volumes.push_back(SimulatedVolume{path, fileSystem, twoSecondTimes});
    g_armed = true;
}

// Tracked handles are dropped too, so calls through them afterwards match only an empty or "*"
// path; call counts are kept.
void ClearFaults() {
    g_faults.clear();
    g_volumes.clear();
    g_handles.clear();
    g_armed = false;
}

unsigned CallCount(Op op) { return g_calls[static_cast<int>(op)]; }

void ResetCallCounts() {
    for (unsigned& count : g_calls) count = 0;
}

}  // namespace FileOps
