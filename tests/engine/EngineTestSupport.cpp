/*
 * Builds the engine test fixtures and their file helpers. RecordingView answers replace questions
 * from a queue and records every label write. EngineTest resets the shared CurrentRun and the
 * FileOps faults around each test, and it creates the CopyEngine lazily from its request, view and
 * CurrentRun. RunTest adds a six-line configuration whose settings file and logs stay in the test
 * folder. The file helpers stamp times and list names through Win32 calls. The host helpers look
 * up Wine exports at run time to translate paths, run host shell commands and map drive letters.
 */
#include "tests/engine/EngineTestSupport.h"

#include <winioctl.h>

#include <cstring>
#include <stdexcept>

#include "app/Settings.h"
#include "engine/FileOps.h"
#include "engine/RunState.h"

// Every question is recorded, even when no answer is queued. Queued answers are used in order, one
// per question, and an empty queue answers Yes, so a queue of {No, All} gives No, then All, then
// Yes.
ConfirmAnswer RecordingView::ConfirmReplace(const std::wstring& fileName) {
    questions.push_back(fileName);
    if (answers.empty()) return ConfirmAnswer::Yes;
    ConfirmAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

// Counts every write to one label index across the run, repeats included, whereas labels[] keeps
// only the last text.
int RecordingView::LabelWritesOf(int index) const {
    int count = 0;
    for (const auto& write : labelWrites)
        if (write.first == index) ++count;
    return count;
}

// The run state is a global shared with the engine, so it is reset before anything reads it.
// Faults are cleared at both ends so that one test's injected fault never reaches the next.
EngineTest::EngineTest() {
    CurrentRun = RunState{};
    request.modifie = 1;
    request.extendedCopy = 2;
    request.title = L"Bastide Version 1.00";
    FileOps::ClearFaults();
}

EngineTest::~EngineTest() { FileOps::ClearFaults(); }

// The engine is built on first use so a test can set request options beforehand. Later calls
// return the same engine until NewRun().
CopyEngine& EngineTest::Engine() {
    if (!engine_) engine_ = std::make_unique<CopyEngine>(request, view, CurrentRun);
    return *engine_;
}

// SetLine fills these six lines. configName and logDirectory keep the run's name and logs inside
// the test folder.
RunTest::RunTest() {
    request.lines.resize(6);
    // The run window keeps its settings in the test's own file.
    IniPath = temp / L"Bastide.ini";
    request.configName = L"Test";
    request.logDirectory = temp.Path();
}

// i must be below six, the size set in the constructor, because the index is not checked. The
// saved source is set equal to the source, and the line is marked selected.
void RunTest::SetLine(int i, const std::wstring& source, const std::wstring& destination) {
    RunRequest::Line& line = request.lines[static_cast<size_t>(i)];
    line.source = line.savedSource = source;
    line.destination = destination;
    line.selected = true;
}

// Returns a copy, so the manual flag never changes the fixture's own request.
RunRequest RunTest::Request(bool manual) const {
    RunRequest copy = request;
    copy.manual = manual;
    return copy;
}

// The copy pass is skipped after an abort or when the analysis found no bytes to copy. WorkStarted
// is set only between the two passes.
void EngineTest::AnalyseAndCopy(const std::wstring& readPath, const std::wstring& writeDir) {
    Engine().ProcessLine(readPath, writeDir, Pass::Analysis);
    if (CurrentRun.Aborted || CurrentRun.TotalBytes <= 0) return;
    CurrentRun.WorkStarted = true;
    Engine().ProcessLine(readPath, writeDir, Pass::Copy);
}

// The bytes are written first, because writing after stamping would move the last-write time
// again. The handle needs only FILE_WRITE_ATTRIBUTES, and the null creation and access times leave
// those unchanged. Throws if the file cannot be reopened.
void WriteFileAt(const std::wstring& path, const std::string& bytes, const FILETIME& lastWrite) {
    WriteBytes(path, bytes);
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot stamp " + Utf8(path));
    SetFileTime(file, nullptr, nullptr, &lastWrite);
    CloseHandle(file);
}

// The fields are taken as given, with no time-zone conversion, so TimeAt(2021, 6, 15, 13, 0, 0) is
// exactly one hour after 12:00 on the same day.
FILETIME TimeAt(int year, int month, int day, int hour, int minute, int second) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

FILETIME LastWriteOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

DWORD AttributesOf(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

// A missing or unreadable directory yields an empty list. The "\\*" pattern matches every entry,
// and the two dot entries are dropped.
std::vector<std::wstring> NamesIn(const std::wstring& directory) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((directory + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

// Share mode 0 refuses every other open until the destructor closes the handle. A missing file
// throws.
HeldFile::HeldFile(const std::wstring& path)
    : handle_(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {
    if (handle_ == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot hold " + Utf8(path));
}

HeldFile::~HeldFile() { CloseHandle(handle_); }

namespace {

// Wine's mount manager interface, as its configuration tool uses it.
constexpr DWORD MountManagerType = 0x0000006D;
constexpr DWORD DefineUnixDrive =
    CTL_CODE(MountManagerType, 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

struct UnixDriveRequest {
    ULONG size;
    ULONG type;
    ULONG fsType;
    DWORD serial;
    ULONGLONG unixDevice;
    WCHAR letter;
    USHORT mountPointOffset;
    USHORT deviceOffset;
    USHORT labelOffset;
};

// Sends one buffer: the fixed request followed by the NUL-terminated host path, zero-filled so
// that unset fields and offsets are 0. For a 6-byte path the size is sizeof(UnixDriveRequest) + 7.
// A null path sends a DRIVE_NO_ROOT_DIR request with no mount point, which the MappedDrive
// destructor uses to undo a mapping. Returns false when the manager cannot be opened or the call
// fails.
bool DefineDrive(wchar_t letter, const char* unixPath) {
    HANDLE manager = CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (manager == INVALID_HANDLE_VALUE) return false;
    size_t size = sizeof(UnixDriveRequest) + (unixPath ? strlen(unixPath) + 1 : 0);
    std::vector<char> buffer(size, 0);
    auto* request = reinterpret_cast<UnixDriveRequest*>(buffer.data());
    request->size = static_cast<ULONG>(size);
    request->type = unixPath ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
    request->letter = static_cast<WCHAR>(towlower(letter));
    if (unixPath) {
        request->mountPointOffset = sizeof(UnixDriveRequest);
        strcpy(buffer.data() + sizeof(UnixDriveRequest), unixPath);
    }
    BOOL done = DeviceIoControl(manager, DefineUnixDrive, buffer.data(), static_cast<DWORD>(size), nullptr, 0,
                                nullptr, nullptr);
    CloseHandle(manager);
    return done != FALSE;
}

}  // namespace

// Scans from Y down to D, so A to C and Z are never returned. Bit (letter - 'A') of the drive mask
// marks a letter in use, for example bit 24 for Y. Returns 0 when every candidate is taken.
wchar_t UnusedDriveLetter() {
    DWORD used = GetLogicalDrives();
    for (wchar_t letter = L'Y'; letter >= L'D'; --letter)
        if (!(used & (1u << (letter - L'A')))) return letter;
    return 0;
}

// The host's name of a Windows path, or "" when there is none.
std::string HostPath(const std::wstring& path) {
    using UnixName = char*(__cdecl*)(const wchar_t*);
    // The export is looked up at run time, so where it is absent the result is an empty string
    // rather than a load failure.
    auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (!unixName) return {};
    char* name = unixName(path.c_str());
    if (!name) return {};
    std::string result = name;
    // The name comes back in a buffer on the process heap, so it is copied before that buffer is
    // freed.
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

bool RunOnHost(const std::string& command) {
    // Wine's own way of starting a program of the host, as its browser launcher does.
    using Spawn = LONG(__cdecl*)(char* const argv[], int wait);
    // Same lookup pattern as above: returns false when the export is missing. The second argument
    // 1 makes the call wait, and only a return of 0 counts as success.
    auto spawn = reinterpret_cast<Spawn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll"), "__wine_unix_spawnvp")));
    if (!spawn) return false;
    std::string shell = "/bin/sh", option = "-c", line = command;
    // The local strings give argv writable buffers, as its char* elements require, and they
    // outlive the call.
    char* argv[] = {shell.data(), option.data(), line.data(), nullptr};
    return spawn(argv, 1) == 0;
}

bool MakeHostLink(const std::wstring& target, const std::wstring& link) {
    // A target without ':' is taken as relative and kept as written, with its backslashes turned
    // to '/' below. Any other target is translated to its host name.
    std::string to = target.find(L':') == std::wstring::npos ? Utf8(target) : HostPath(target);
    std::string from = HostPath(link);
    if (to.empty() || from.empty()) return false;
    for (char& c : to)
        if (c == '\\') c = '/';
    if (!RunOnHost("ln -s '" + to + "' '" + from + "'")) return false;
    // The link may not be visible at once, so the loop polls up to 50 times at 20 ms, about one
    // second, before the final check.
    for (int i = 0; i < 50 && GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(20);
    return GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// letter_ stays 0 if the folder has no host name, no letter is free, or the mapping fails.
MappedDrive::MappedDrive(const std::wstring& folder) {
    std::string path = HostPath(folder);
    wchar_t letter = UnusedDriveLetter();
    if (!path.empty() && letter && DefineDrive(letter, path.c_str())) letter_ = letter;
}

// Only a letter that was actually mapped is undone.
MappedDrive::~MappedDrive() {
    if (letter_) DefineDrive(letter_, nullptr);
}
