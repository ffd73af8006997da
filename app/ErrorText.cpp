/*
 * Turns error codes into the system's one-line descriptions and appends them to log lines of the
 * form "Erreur: N - ...". WithErrorWords cuts the text at CR LF, asks ErrorCodeOf for each line's
 * code and SystemErrorText for its words, which are cached per code.
 */
#include "app/ErrorText.h"

#include <map>

namespace {

constexpr wchar_t ErrorPrefix[] = L"Erreur: ";
constexpr size_t ErrorPrefixLength = sizeof ErrorPrefix / sizeof ErrorPrefix[0] - 1;

// The code of a line "Erreur: N - ...", or nothing.
bool ErrorCodeOf(const std::wstring& text, size_t start, size_t end, DWORD& code) {
    if (end - start <= ErrorPrefixLength || text.compare(start, ErrorPrefixLength, ErrorPrefix) != 0) return false;
    size_t at = start + ErrorPrefixLength;
    unsigned long long value = 0;
    size_t digits = 0;
    while (at < end && text[at] >= L'0' && text[at] <= L'9' && digits < 10) {
        value = value * 10 + static_cast<unsigned>(text[at] - L'0');
        ++at;
        ++digits;
    }
    // At most ten digits are read, so the value cannot overflow before the 32-bit check; "Erreur:
    // 5 - x" gives 5, while "Erreur: 5-x" or "Erreur: - x" give nothing.
    if (digits == 0 || value > 0xFFFFFFFFull || at + 3 > end || text.compare(at, 3, L" - ") != 0) return false;
    code = static_cast<DWORD>(value);
    return true;
}

}  // namespace

std::wstring SystemErrorText(DWORD code) {
    // The language of the session does not change while the program runs.
    static std::map<DWORD, std::wstring> known;
    auto found = known.find(code);
    if (found != known.end()) return found->second;
    wchar_t* buffer = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    if (length && buffer) {
        // Some descriptions run over several lines: they are shown as one.
        for (DWORD i = 0; i < length; ++i) {
            wchar_t c = buffer[i];
            if (c == L'\r' || c == L'\n' || c == L'\t') c = L' ';
            // Breaks and tabs become blanks, runs of blanks collapse and leading ones are dropped:
            // "a\r\nb.\r\n" becomes "a b. ", then "a b" once trailing blanks and full stops go.
            if (c == L' ' && (text.empty() || text.back() == L' ')) continue;
            text += c;
        }
        while (!text.empty() && (text.back() == L' ' || text.back() == L'.')) text.pop_back();
    }
    if (buffer) LocalFree(buffer);
    // Empty descriptions are cached too, so a code the system cannot describe is asked about only
    // once.
    known.emplace(code, text);
    return text;
}

std::wstring WithErrorWords(const std::wstring& logText) {
    std::wstring result;
    result.reserve(logText.size());
    size_t start = 0;
    while (start < logText.size()) {
        size_t end = logText.find(L"\r\n", start);
        size_t next = end == std::wstring::npos ? logText.size() : end + 2;
        if (end == std::wstring::npos) end = logText.size();
        // The words go before the line's own end, which is copied back unchanged; a final CR LF
        // adds no empty extra line.
        result.append(logText, start, end - start);
        DWORD code = 0;
        if (ErrorCodeOf(logText, start, end, code)) {
            std::wstring words = SystemErrorText(code);
            if (!words.empty()) result += L" (" + words + L")";
        }
        result.append(logText, end, next - end);
        start = next;
    }
    return result;
}
