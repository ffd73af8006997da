#pragma once
// The rules of every pass over a backup line that hold whatever the run: where the line
// lands under its destination, which names are never walked, how destination directories
// are created and how a line's paths are read. The walk itself is CopyEngine's.
#include <windows.h>

#include <string>

// The two paths a pass uses for a line. read is what is read, write where its copy goes:
// under write in a folder of read's name, or, with intoWriteDir, into write itself (the
// copy of a whole drive restored onto the drive).
struct LinePaths {
    std::wstring read;
    std::wstring write;
    bool intoWriteDir = false;
};

// path with "/" read as "\" and its "." and ".." names resolved; a relative path is kept.
std::wstring FullPath(const std::wstring& path);

// "\\server\share", with or without a trailing backslash.
bool IsShareRoot(const std::wstring& path);

// Where the copy of readPath goes under writeDir: writeDir\X for the drive root X:\,
// else writeDir\ + the last name of readPath.
std::wstring LineTarget(const std::wstring& readPath, const std::wstring& writeDir);

bool IsDriveRoot(const std::wstring& path);            // "X:\" (or "X:")
bool DestinationExists(const std::wstring& writeDir);
bool IsSkippedSystemFile(const std::wstring& name);    // pagefile.sys, thumbs.db, ...
bool IsSpecialFolder(const std::wstring& path);        // "Mes vidéos", "Mes images", "Ma musique"
// Creates path and its missing parents; whether the directory exists afterwards. When it
// does not, *error (when given) holds the system error of the last creation that failed.
bool CreateDirectoryChain(const std::wstring& path, DWORD* error = nullptr);
