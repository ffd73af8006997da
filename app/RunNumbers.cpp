/*
 * Reads and writes the three run counts of a result as decimal keys named from a prefix; a read
 * counts only when all three keys hold valid numbers.
 */
#include "app/RunNumbers.h"

#include "app/Settings.h"

#include <cwchar>

namespace {

// A stored count; nothing when the key is missing or holds no number.
bool ReadCount(const std::wstring& section, const std::wstring& key, int64_t& value) {
    std::wstring text = ReadSetting(section, key);
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    long long read = std::wcstoll(text.c_str(), &end, 10);
    // Rejects text with no digits, anything after the digits (so "12 " with a trailing blank
    // fails), and negative counts.
    if (end == text.c_str() || *end != L'\0' || read < 0) return false;
    value = read;
    return true;
}

}  // namespace

RunNumbers ReadRunNumbers(const std::wstring& section, const std::wstring& prefix) {
    RunNumbers numbers;
    int64_t files = 0, bytes = 0, deleted = 0;
    // One missing or bad key leaves Known false and every count zero, never a partial set.
    if (!ReadCount(section, prefix + L"NbCopies", files) || !ReadCount(section, prefix + L"Octets", bytes) ||
        !ReadCount(section, prefix + L"NbEffaces", deleted)) {
        return numbers;
    }
    numbers.Known = true;
    numbers.FilesCopied = static_cast<long>(files);
    numbers.BytesCopied = bytes;
    numbers.FilesDeleted = static_cast<long>(deleted);
    return numbers;
}

void WriteRunNumbers(const std::wstring& section, const std::wstring& prefix, const RunNumbers& numbers) {
    WriteSetting(section, prefix + L"NbCopies", std::to_wstring(numbers.FilesCopied));
    WriteSetting(section, prefix + L"Octets", std::to_wstring(numbers.BytesCopied));
    WriteSetting(section, prefix + L"NbEffaces", std::to_wstring(numbers.FilesDeleted));
}
