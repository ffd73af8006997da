/*
 * Converts between UTF-16 and a code page with the Windows conversion calls. Each conversion is
 * sized by a first call without a buffer and filled by a second call. Fits round-trips a text to
 * find characters a code page lacks, and that test chooses between ANSI and marked UTF-8 on
 * writing. Reading recognises the UTF-8 mark and both UTF-16 marks.
 */
#include "common/Text.h"

namespace text {

std::string ToCodePage(const std::wstring& text, UINT codePage) {
    if (text.empty()) return {};
    // UTF-8 and UTF-7 take no flags.
    DWORD flags = codePage == CP_UTF8 || codePage == CP_UTF7 ? 0 : WC_NO_BEST_FIT_CHARS;
    int length = static_cast<int>(text.size());
    int size = WideCharToMultiByte(codePage, flags, text.data(), length, nullptr, 0, nullptr, nullptr);
    // A failed sizing, such as an unknown code page, gives an empty string, the same as an empty
    // input.
    if (size <= 0) return {};
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(codePage, flags, text.data(), length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

std::wstring FromCodePage(const std::string& bytes, UINT codePage) {
    if (bytes.empty()) return {};
    int length = static_cast<int>(bytes.size());
    int size = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
    if (size <= 0) return {};
    std::wstring text(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), length, text.data(), size);
    return text;
}

bool Fits(const std::wstring& text, UINT codePage) {
    // A character the page lacks becomes its default character and comes back different, so the
    // comparison fails.
    return FromCodePage(ToCodePage(text, codePage), codePage) == text;
}

namespace {
const char Utf8Mark[] = "\xEF\xBB\xBF";
}  // namespace

std::string ToAnsiOrUtf8(const std::wstring& text) {
    if (Fits(text, CP_ACP)) return ToAnsi(text);
    return Utf8Mark + ToCodePage(text, CP_UTF8);
}

std::wstring FromAnsiOrMarked(const std::string& bytes) {
    auto marked = [&](const char* mark, size_t length) { return bytes.compare(0, length, mark, length) == 0; };
    // A text shorter than a mark compares unequal and falls through to the next test.
    if (marked(Utf8Mark, 3)) return FromCodePage(bytes.substr(3), CP_UTF8);
    bool little = marked("\xFF\xFE", 2);
    if (!little && !marked("\xFE\xFF", 2)) return FromAnsi(bytes);
    std::wstring text;
    // Two bytes per unit after the mark, and an odd last byte is dropped: FF FE 41 00 and FE FF 00
    // 41 both give "A".
    for (size_t at = 2; at + 1 < bytes.size(); at += 2) {
        auto byte = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
        text += static_cast<wchar_t>(little ? byte(at) | byte(at + 1) << 8 : byte(at) << 8 | byte(at + 1));
    }
    return text;
}

}  // namespace text
