/*
 * Names, writes and reads the error log of one configuration and run mode. Names come from the
 * mode letter and the cleaned configuration name, and an unknown mode gives an empty name and
 * path. Writes go through files::Replace with a fixed table of FileOps operations. Reads return
 * empty text on any failure.
 */
#include "engine/ErrorLog.h"

#include <windows.h>

#include <algorithm>

#include "app/Settings.h"
#include "app/RunModes.h"
#include "common/TempName.h"
#include "app/Utils.h"
#include "common/Files.h"
#include "common/Text.h"
#include "engine/FileOps.h"

namespace {

// The temporary file of a new log goes through the engine's file layer, so tests can make
// its creation or its writes fail.
HANDLE CreateNewLog(const std::wstring& path) { return FileOps::CreateWrite(path); }
void CloseLog(HANDLE file) { FileOps::Close(file); }

// The table is built once and returned by reference, so the function pointers it holds stay the
// same for every write.
const files::Operations& LogOperations() {
    static const files::Operations operations{&CreateNewLog, &FileOps::Write, &CloseLog, &FileOps::Delete};
    return operations;
}

}  // namespace

std::wstring ModeLetter(int mode) { return modes::IsValid(mode) ? modes::Of(mode).letter : L""; }

std::wstring ErrorLogName(const std::wstring& configName, int mode) {
    std::wstring letter = ModeLetter(mode);
    // Checking for an empty letter keeps an unknown mode from producing a name such as
    // "_name.err".
    if (letter.empty()) return L"";
    return letter + L"_" + SanitizeName(configName, L"_") + L".err";
}

std::wstring ErrorLogPathIn(const std::wstring& directory, const std::wstring& configName, int mode) {
    std::wstring name = ErrorLogName(configName, mode);
    if (name.empty()) return L"";
    // The directory is expected to have no trailing backslash, because one is always added here.
    return directory + L"\\" + name;
}

std::wstring ErrorLogPath(const std::wstring& configName, int mode) {
    return ErrorLogPathIn(ProgramDirectory(), configName, mode);
}

bool WriteErrorLog(const std::wstring& path, const std::wstring& logText) {
    return files::Replace(path, text::ToAnsiOrUtf8(logText), LogOperations());
}

bool WriteErrorLog(int mode, const std::wstring& logText) {
    // The path comes from the global CurrentConfigName at the time of the call.
    return WriteErrorLog(ErrorLogPath(CurrentConfigName, mode), logText);
}

std::wstring ReadErrorLog(const std::wstring& path) {
    // Any failure of the lookup counts as no log at all.
    if (!FileExists(path)) return L"";
    std::string bytes;
    if (files::ReadWhole(path, bytes) != files::ReadResult::Read) return L"";
    // Bytes that begin with the byte order mark WriteErrorLog adds are read as UTF-8, and any
    // others as ANSI.
    return text::FromAnsiOrMarked(bytes);
}
