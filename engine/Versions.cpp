#include "engine/Versions.h"

#include <cwchar>

#include "app/Utils.h"
#include "engine/FileOps.h"
#include "engine/Walk.h"

const wchar_t* const VersionsFolderName = L"Bastide-Versions";

namespace {

// 24 h × 3600 s × 10,000,000 ticks per second = 864,000,000,000.
constexpr unsigned long long TicksPerDay = 864000000000ULL;  // 100 ns ticks

// SystemTimeToFileTime refuses impossible fields such as month 13 or day 32, so this also checks
// that a time is valid.
bool StampTicks(const SYSTEMTIME& time, unsigned long long& ticks) {
    FILETIME file{};
    if (!SystemTimeToFileTime(&time, &file)) return false;
    ticks = (static_cast<unsigned long long>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
    return true;
}

bool BeginsWithIgnoringCase(const std::wstring& text, const std::wstring& start) {
    return text.size() >= start.size() &&
           CompareStringOrdinal(text.c_str(), static_cast<int>(start.size()), start.c_str(),
                                static_cast<int>(start.size()), TRUE) == CSTR_EQUAL;
}

std::wstring ParentOf(const std::wstring& path) {
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Empties and removes folder; the first failure's error goes to error, the rest goes on.
void RemoveTree(const std::wstring& folder, DWORD& error) {
    // The find handle closes at the end of the block, before anything is removed.
    std::vector<std::pair<std::wstring, DWORD>> entries;
    WIN32_FIND_DATAW data;
    {
        FileOps::Find find(FileOps::FindFirst(folder + L"\\*", data));
        if (find) {
            do {
                std::wstring name = data.cFileName;
                if (name != L"." && name != L"..") entries.emplace_back(name, data.dwFileAttributes);
            } while (FileOps::FindNext(find.Get(), data));
        }
    }
    for (const auto& [name, attributes] : entries) {
        std::wstring path = folder + L"\\" + name;
        bool removed;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A link is removed as a link: what it points at is not the versions'.
            if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) RemoveTree(path, error);
            // A real folder has already been emptied and removed by the recursive call, which set
            // its own error. Treating it as removed avoids counting one failure twice.
            removed = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? FileOps::RemoveDir(path) : true;
        } else {
            // DeleteFile refuses read-only files, so the attribute is cleared first.
            if (attributes & FILE_ATTRIBUTE_READONLY) FileOps::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
            removed = FileOps::Delete(path);
        }
        // Only the first error is kept, and removal goes on with the remaining entries.
        if (!removed && error == 0) error = GetLastError();
    }
    // This fails while any entry is left. The error stays the first one met.
    if (!FileOps::RemoveDir(folder) && error == 0) error = GetLastError();
}

}  // namespace

bool IsVersionsFolder(const std::wstring& name) {
    return CompareStringOrdinal(name.c_str(), static_cast<int>(name.size()), VersionsFolderName, -1, TRUE) ==
           CSTR_EQUAL;
}

std::wstring VersionStamp(const SYSTEMTIME& time) {
    wchar_t text[32];
    swprintf(text, 32, L"%04u-%02u-%02u %02u.%02u.%02u", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
             time.wSecond);
    return text;
}

bool ParseVersionStamp(const std::wstring& text, SYSTEMTIME& time) {
    static const wchar_t Shape[] = L"0000-00-00 00.00.00";
    if (text.size() != wcslen(Shape)) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool digit = text[i] >= L'0' && text[i] <= L'9';
        // A '0' slot of Shape needs a digit, and every other slot needs that exact character. A
        // name of another length fails at once.
        if (Shape[i] == L'0' ? !digit : text[i] != Shape[i]) return false;
    }
    // Every slot read here was checked to be a digit, so stoi always gets a number.
    auto number = [&](size_t at, size_t length) { return static_cast<WORD>(std::stoi(text.substr(at, length))); };
    time = SYSTEMTIME{};
    time.wYear = number(0, 4);
    time.wMonth = number(5, 2);
    time.wDay = number(8, 2);
    time.wHour = number(11, 2);
    time.wMinute = number(14, 2);
    time.wSecond = number(17, 2);
    unsigned long long ticks = 0;
    // A stamp with the right shape but an impossible date, such as month 13, is rejected here.
    return StampTicks(time, ticks);
}

std::vector<std::wstring> ExpiredVersionFolders(const std::vector<std::wstring>& names, const SYSTEMTIME& now,
                                                long days, const std::wstring& current) {
    std::vector<std::wstring> expired;
    unsigned long long nowTicks = 0;
    // With no kept days, nothing expires.
    if (days <= 0 || !StampTicks(now, nowTicks)) return expired;
    unsigned long long kept = static_cast<unsigned long long>(days) * TicksPerDay;
    for (const std::wstring& name : names) {
        SYSTEMTIME stamp;
        unsigned long long ticks = 0;
        if (name == current || !ParseVersionStamp(name, stamp) || !StampTicks(stamp, ticks)) continue;
        // A stamp later than now, for example after the clock was set back, is never chosen, and
        // the unsigned subtraction cannot wrap. With 30 days, kept is 25,920,000,000,000 ticks,
        // and a folder exactly that old stays.
        if (ticks < nowTicks && nowTicks - ticks > kept) expired.push_back(name);
    }
    return expired;
}

// Negative days become 0, so On() is false.
VersionStore::VersionStore(long days, const SYSTEMTIME& runStart)
    : days_(days > 0 ? days : 0), stamp_(VersionStamp(runStart)) {}

bool VersionStore::MoveAside(const std::wstring& root, const std::wstring& file, std::wstring& keptAt) const {
    std::wstring base = AddBackslash(root);
    // With root D:\Sauv and file D:\Sauv\a\b.txt, relative is a\b.txt, compared ignoring case. A
    // file outside root keeps only its name.
    std::wstring relative = BeginsWithIgnoringCase(file, base) ? file.substr(base.size()) : SplitPath(file).second;
    std::wstring target = base + VersionsFolderName + L"\\" + stamp_ + L"\\" + relative;
    DWORD error = 0;
    // The error is restored so that the caller finds it as the last error.
    if (!CreateDirectoryChain(ParentOf(target), &error)) {
        SetLastError(error);
        return false;
    }
    if (!FileOps::Move(file, target)) return false;
    keptAt = target;
    return true;
}

bool LineVersions::SetAside(const std::wstring& copy, std::wstring& keptAt) const {
    // For a missing copy, true is returned and keptAt is left unchanged.
    if (FileOps::GetAttributes(copy) == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
        SetLastError(error);
        return false;
    }
    return store_.MoveAside(root_, copy, keptAt);
}

std::vector<std::pair<std::wstring, DWORD>> VersionStore::Prune(const std::wstring& root,
                                                                const SYSTEMTIME& now) const {
    std::vector<std::pair<std::wstring, DWORD>> failures;
    if (!On()) return failures;
    std::wstring versions = AddBackslash(root) + VersionsFolderName;
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    {
        FileOps::Find find(FileOps::FindFirst(versions + L"\\*", data));
        // A root with no versions folder has nothing to prune and reports no failure.
        if (!find) return failures;
        do {
            // Links are not taken, so pruning never deletes through one.
            bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                          !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
            if (folder) names.emplace_back(data.cFileName);
        } while (FileOps::FindNext(find.Get(), data));
    }
    // Passing stamp_ as current keeps this run's folder, whatever its age.
    for (const std::wstring& name : ExpiredVersionFolders(names, now, days_, stamp_)) {
        DWORD error = 0;
        RemoveTree(versions + L"\\" + name, error);
        if (error != 0) failures.emplace_back(versions + L"\\" + name, error);
    }
    return failures;
}
