#pragma once
// The system's own words for an error code, in the user's language, for the run log and
// the error viewer. The log files keep the bare codes: the words are for the screen only.
#include <windows.h>

#include <string>

// The system's description of code, on one line without its final full stop; empty when
// the system has none.
std::wstring SystemErrorText(DWORD code);

// Text of a log (lines ended by CR LF, or a single line) with the description of N added,
// between brackets, at the end of every line that begins "Erreur: N - ". Other lines are
// left as they are.
std::wstring WithErrorWords(const std::wstring& logText);
