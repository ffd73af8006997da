#include "engine/SafeCopy.h"

#include <cwchar>
#include <vector>

#include "common/TempName.h"
#include "engine/FileOps.h"

namespace {

constexpr DWORD BlockSize = 1 << 20;
constexpr DWORD CopiedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                   FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr int NameAttempts = 100;
// A source that changed while it was copied was in use by another program: the copy fails
// as it does when that program holds the file.
constexpr DWORD SourceChangedError = ERROR_SHARING_VIOLATION;

std::wstring DirectoryOf(const std::wstring& path) {
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring TemporaryPath(const std::wstring& copy) { return DirectoryOf(copy) + NewTemporaryName(); }

// A new temporary file beside the copy; an existing file of that name is left alone.
HANDLE CreateTemporary(const std::wstring& copy, std::wstring& path) {
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        path = TemporaryPath(copy);
        HANDLE file = FileOps::CreateWrite(path);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

void RemoveTemporary(const std::wstring& path) {
    FileOps::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
    FileOps::Delete(path);
}

std::vector<char>& Buffer() {
    static std::vector<char> buffer(BlockSize);
    return buffer;
}

// Source data into the temporary file, block by block.
bool TransferBlocks(HANDLE source, HANDLE target, CopyProgressRoutine progress, void* context,
                    const volatile int32_t* cancel, int64_t& transferred) {
    std::vector<char>& buffer = Buffer();
    transferred = 0;
    for (;;) {
        DWORD got = 0;
        if (!FileOps::Read(source, buffer.data(), BlockSize, got)) return false;
        if (got == 0) break;
        if (!FileOps::Write(target, buffer.data(), got)) return false;
        transferred += got;
        if (progress) progress(transferred, context);
        if (cancel && *cancel != 0) {
            SetLastError(ERROR_REQUEST_ABORTED);
            return false;
        }
    }
    if (transferred == 0 && progress) progress(0, context);
    return true;
}

// The version of the source a copy is made from: its size and last-write time.
struct SourceVersion {
    FILE_BASIC_INFO basic{};
    int64_t size = 0;
};

bool ReadVersion(HANDLE source, SourceVersion& version) {
    // Not GetFileInformationByHandle: the volume serial number it also fetches costs more
    // under Wine than the whole copy of a small file.
    FILE_STANDARD_INFO standard{};
    if (!GetFileInformationByHandleEx(source, FileBasicInfo, &version.basic, sizeof version.basic) ||
        !GetFileInformationByHandleEx(source, FileStandardInfo, &standard, sizeof standard)) {
        return false;
    }
    version.size = standard.EndOfFile.QuadPart;
    return true;
}

// Another program may write to the source while it is read (a program of the host under
// Wine, or one that opened the file with write sharing): the bytes read are then a mix of
// two versions. The copy stands only when the source kept its size and time throughout.
bool SourceUnchanged(HANDLE source, const SourceVersion& before, int64_t transferred) {
    SourceVersion after;
    if (!ReadVersion(source, after)) return false;
    if (after.size == before.size && transferred == before.size &&
        after.basic.LastWriteTime.QuadPart == before.basic.LastWriteTime.QuadPart) {
        return true;
    }
    SetLastError(SourceChangedError);
    return false;
}

// What the system copy gives the new file: the last-write time and attributes of the
// version its bytes were read from.
bool StampAsSource(const SourceVersion& version, HANDLE target) {
    const FILE_BASIC_INFO& info = version.basic;
    FILE_BASIC_INFO basic{};
    basic.LastWriteTime = info.LastWriteTime;
    basic.FileAttributes = info.FileAttributes & CopiedAttributes;
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return FileOps::SetInfo(target, basic);
}

uint64_t SizeOf(const WIN32_FILE_ATTRIBUTE_DATA& data) {
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The system copy reads the source as it finds it: its copy stands only when the source
// kept its size and time from before the copy to after it, and the copy holds that size.
bool SystemCopyUnchanged(const std::wstring& source, const WIN32_FILE_ATTRIBUTE_DATA& before,
                         const std::wstring& temporary) {
    WIN32_FILE_ATTRIBUTE_DATA after{}, made{};
    if (!FileOps::GetAttributesEx(source, after) || !FileOps::GetAttributesEx(temporary, made)) return false;
    if (SizeOf(after) == SizeOf(before) && SizeOf(made) == SizeOf(before) &&
        CompareFileTime(&after.ftLastWriteTime, &before.ftLastWriteTime) == 0) {
        return true;
    }
    SetLastError(SourceChangedError);
    return false;
}

}  // namespace

bool CopyInBlocks(const std::wstring& source, const std::wstring& copy, CopyProgressRoutine progress, void* context,
                  const volatile int32_t* cancel, DWORD& error) {
    error = 0;
    FileOps::File in(FileOps::OpenRead(source));
    if (!in) {
        error = GetLastError();
        return false;
    }
    SourceVersion version;
    if (!ReadVersion(in.Get(), version)) {
        error = GetLastError();
        return false;
    }
    std::wstring temporary;
    FileOps::File out(CreateTemporary(copy, temporary));
    if (!out) {
        error = GetLastError();
        return false;
    }
    int64_t transferred = 0;
    bool done = TransferBlocks(in.Get(), out.Get(), progress, context, cancel, transferred) &&
                SourceUnchanged(in.Get(), version, transferred) && StampAsSource(version, out.Get()) &&
                FileOps::Rename(out.Get(), copy);
    if (!done) error = GetLastError();
    out.Reset();
    if (!done) {
        RemoveTemporary(temporary);
        if (error == 0) error = ERROR_GEN_FAILURE;
    }
    return done;
}

bool CopyWithSystem(const std::wstring& source, const std::wstring& copy, DWORD& error) {
    error = 0;
    WIN32_FILE_ATTRIBUTE_DATA before{};
    if (!FileOps::GetAttributesEx(source, before)) {
        error = GetLastError();
        return false;
    }
    std::wstring temporary;
    bool copied = false;
    for (int attempt = 0; attempt < NameAttempts && !copied; ++attempt) {
        temporary = TemporaryPath(copy);
        copied = FileOps::Copy(source, temporary);
        if (!copied && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    bool done = copied && SystemCopyUnchanged(source, before, temporary) && FileOps::Move(temporary, copy);
    if (!done) {
        error = GetLastError();
        // Never remove a file of that name that the copy did not make.
        if (copied || error != ERROR_FILE_EXISTS) RemoveTemporary(temporary);
        if (error == 0) error = ERROR_GEN_FAILURE;
    }
    return done;
}

