#pragma once
// Conversions between the program's UTF-16 text and the bytes of a code page, with one
// policy for characters the code page lacks: no best-fit look-alike (a path must never
// silently turn into another existing path); they become the code page's default
// character and fail visibly where they are used.
#include <windows.h>

#include <string>

namespace text {

std::string ToCodePage(const std::wstring& text, UINT codePage);
std::wstring FromCodePage(const std::string& bytes, UINT codePage);

// The system's ANSI code page: the settings file, the error logs, the control's stream.
inline std::string ToAnsi(const std::wstring& text) { return ToCodePage(text, CP_ACP); }
inline std::wstring FromAnsi(const std::string& bytes) { return FromCodePage(bytes, CP_ACP); }

// Whether every character of text has its own byte form in the code page (none would
// come back as "?").
bool Fits(const std::wstring& text, UINT codePage);

// A text file that stays ANSI while everything fits, and is written in UTF-8 after its
// byte order mark as soon as one character does not: no name is ever replaced by "?".
std::string ToAnsiOrUtf8(const std::wstring& text);
// The text of such a file, or of any file that begins with a UTF-8 or UTF-16 mark
// (an editor may have saved it so); bytes without a mark are ANSI.
std::wstring FromAnsiOrMarked(const std::string& bytes);

}  // namespace text
