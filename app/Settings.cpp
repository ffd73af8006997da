/*
 * Holds the program's shared state (title, command-line flags, the current configuration, general
 * options, one line's exclusions) and moves it to and from the settings file through ReadSetting
 * and WriteSetting. LoadGeneralSettings runs first: it sets IniPath, sizes the line arrays from
 * the stored count, picks the configuration from the command line, the file or "General", then
 * loads it. Exclusions live in the configuration's section under RepExclu<line>_ keys and are
 * loaded or rewritten one line at a time.
 */
#include "app/Settings.h"

#include "app/IniFile.h"
#include "app/Schedule.h"
#include "app/Utils.h"

#include <vector>

const wchar_t* const PositionSection = L"Position";

std::wstring AppTitle;
bool AutoLaunch = false;
short ExtendedCopyAvailable = 0;
std::wstring IniPath;
std::wstring CurrentConfigName;
// Highest line index, not a count: 5 means six lines, 0 to 5.
short MaxLineIndex = 5;
std::wstring SoundNames[2] = {L"Ok", L"Erreur"};
short AutoStartFlag = 0;
Configuration Config;
GeneralOptions Options;
LineExclusions Exclusions;
short RunMode = 0;
bool CompareReverse = false;

namespace {

// Every piece between separators, empty ones included.
std::vector<std::wstring> SplitText(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> pieces;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) return pieces;
        start = end + 1;
    }
}

}  // namespace

// ---- Access to the settings file ----

std::wstring ReadSetting(const std::wstring& section, const std::wstring& key) {
    // An empty key returns the section's key names, each followed by a NUL, in the list form of
    // the profile functions.
    if (key.empty()) return ini::ReadKeyList(IniPath, section);
    return ini::ReadString(IniPath, section, key);
}

void WriteSetting(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
    // Nothing is cached on this side, so a flush request has nothing to do.
    if (section.empty()) return;
    ini::WriteString(IniPath, section, key, value);
}

long ReadSettingLong(const std::wstring& section, const std::wstring& key) {
    return ini::ParseLong(ReadSetting(section, key));
}

short ReadSettingShort(const std::wstring& section, const std::wstring& key) {
    return ini::ParseShort(ReadSetting(section, key));
}

void WriteSettingNumber(const std::wstring& section, const std::wstring& key, long value) {
    WriteSetting(section, key, std::to_wstring(value));
}

// ---- Start-up ----

std::wstring BuildAppTitle(int major, int minor) {
    // Pads minor to two digits: 5 gives "05", 12 gives "12".
    std::wstring twoDigits = L"0" + std::to_wstring(minor);
    return L"Bastide Version " + std::to_wstring(major) + L"." + twoDigits.substr(twoDigits.size() - 2);
}

// On any failure major and minor stay as the caller passed them.
bool ReadProgramVersion(int& major, int& minor) {
    wchar_t path[MAX_PATH + 1] = {};
    if (!GetModuleFileNameW(nullptr, path, MAX_PATH)) return false;
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0) return false;
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoW(path, 0, size, data.data())) return false;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info) return false;
    // The high and low words of the file version's first half: version 2.7.x.y gives major 2,
    // minor 7.
    major = HIWORD(info->dwFileVersionMS);
    minor = LOWORD(info->dwFileVersionMS);
    return true;
}

std::wstring ProcessArguments() {
    // The command line minus the program path, as the system parsed it.
    const wchar_t* p = GetCommandLineW();
    // A quoted program path ends at its closing quote, so "C:\A B\x.exe" /Auto leaves "/Auto"; an
    // unquoted one ends at the first blank or tab.
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"') ++p;
        if (*p == L'"') ++p;
    } else {
        while (*p && *p != L' ' && *p != L'\t') ++p;
    }
    while (*p == L' ' || *p == L'\t') ++p;
    return p;
}

void ParseCommandLine(const std::wstring& arguments) {
    if (arguments.empty()) return;
    std::vector<std::wstring> pieces = SplitText(arguments, L'/');
    // No slash: the whole text, passed through Capitalize, names the configuration.
    if (pieces.size() == 1) {
        CurrentConfigName = Capitalize(arguments);
        return;
    }
    // The text before the first slash is skipped; each later piece is Auto or a configuration
    // name, the last name winning, so "/Travail /Auto" sets both.
    for (size_t i = 1; i < pieces.size(); ++i) {
        std::wstring piece = Capitalize(Trim(pieces[i]));
        if (piece == L"Auto") {
            AutoLaunch = true;
        } else {
            CurrentConfigName = piece;
        }
    }
}

void SizeLineArrays() {
    // assign also empties every slot, so no path of an earlier configuration is left behind.
    size_t count = static_cast<size_t>(MaxLineIndex) + 1;
    Config.Sources.assign(count, L"");
    Config.Destinations.assign(count, L"");
    Config.Selected.assign(count, 0);
}

void LoadGeneralSettings(const std::wstring& programDirectory, const std::wstring& arguments) {
    IniPath = AddBackslash(programDirectory) + L"Bastide.ini";
    long lines = ReadSettingLong(PositionSection, L"RepertMax");
    // A configuration has at most twelve lines: a damaged count must not build thousands of rows.
    if (lines - 1 < 0) {
        MaxLineIndex = 5;
    } else {
        MaxLineIndex = static_cast<short>(lines > MaxLines ? MaxLines - 1 : lines - 1);
    }
    SizeLineArrays();
    // The command line is read before the stored name, so a name given there wins over the last
    // one used.
    ParseCommandLine(arguments);
    if (CurrentConfigName.empty()) CurrentConfigName = ReadSetting(PositionSection, L"Config");
    if (CurrentConfigName.empty()) CurrentConfigName = L"General";
    LoadConfiguration();

    Options.RecentSeul = ReadSettingLong(PositionSection, L"RecentSeul");
    Options.CorrectEteOff = ReadSettingShort(PositionSection, L"CorrectEteOff");
    Options.DelReadOnly = ReadSettingLong(PositionSection, L"DelReadOnly");
    Options.ContinueOnError = ReadSettingLong(PositionSection, L"ContinueOnError");
    Options.SynchroCopie = ReadSettingLong(PositionSection, L"SynchroCopie");
    Options.AltCopie = ReadSettingShort(PositionSection, L"AltCopie");
    Options.SynchroDate = ReadSettingLong(PositionSection, L"SynchroDate");
    Options.ArbreMode = ReadSettingLong(PositionSection, L"ArbreMode");
    Options.SignalSonore = ReadSettingLong(PositionSection, L"SignalSonore");

    const wchar_t* soundKeys[2] = {L"Ok", L"Erreur"};
    for (int i = 0; i < 2; ++i) {
        SoundNames[i] = ReadSetting(PositionSection, std::wstring(L"Signal") + soundKeys[i]);
        if (SoundNames[i].empty()) SoundNames[i] = soundKeys[i];
    }
    Options.SuiviAnalyse = ReadSettingLong(PositionSection, L"SuiviAnalyse");
    Options.SeuilEffacement = ParseDeletionThreshold(ReadSetting(PositionSection, L"SeuilEffacement"));

    ExtendedCopyAvailable = IsVistaOrLater() ? 2 : (IsXP() ? 1 : 0);
}

void LoadConfiguration() {
    const std::wstring& section = CurrentConfigName;
    Config.Description = ReadSetting(section, L"Description");
    // Emptied before reading, so a configuration loaded after another keeps none of its paths
    // where its own keys are missing.
    SizeLineArrays();
    for (int n = 0; n <= MaxLineIndex; ++n) {
        std::wstring index = std::to_wstring(n);
        Config.Sources[n] = ReadSetting(section, L"Source" + index);
        Config.Destinations[n] = ReadSetting(section, L"Destination" + index);
        Config.Selected[n] = ReadSettingShort(section, L"Select" + index);
    }
    Config.RunProgramAfter = ReadSettingShort(section, L"SelectP");
    Config.ProgToRun = ReadSetting(section, L"ProgToRun");
    Config.PrmToRun = ReadSetting(section, L"PrmToRun");
    Config.Confirmation = ReadSettingLong(section, L"Confirmation");
    Config.Modifie = ReadSettingLong(section, L"Modifie");
    Config.AutoSave = ReadSettingLong(section, L"AutoSave");
    Config.AutoTime = ReadSetting(section, L"AutoTime");
    if (Config.AutoTime.empty()) Config.AutoTime = L"00:00";
    Config.Versions = ParseVersionDays(ReadSetting(section, L"Versions"));
    ComputeNextRunDate(false);

    const wchar_t* kinds[3] = {L"Save", L"Rest", L"Comp"};
    // For Save, Rest and Comp the keys are LastSave, LastSaveErr, LastSaveNbErr, LastDureeSave,
    // LastDureeSaveErr, and the run counts under LastSave and LastSaveErr (and likewise for the
    // others).
    for (int k = 0; k < 3; ++k) {
        LastResult& last = Config.Last[k];
        std::wstring kind = kinds[k];
        last.Date = ReadSetting(section, L"Last" + kind);
        last.DateErr = ReadSetting(section, L"Last" + kind + L"Err");
        last.NbErr = ReadSettingLong(section, L"Last" + kind + L"NbErr");
        last.Duration = ReadSetting(section, L"LastDuree" + kind);
        last.DurationErr = ReadSetting(section, L"LastDuree" + kind + L"Err");
        last.Numbers = ReadRunNumbers(section, L"Last" + kind);
        last.NumbersErr = ReadRunNumbers(section, L"Last" + kind + L"Err");
    }
}

namespace {

// The whole text as a number from 0 to most; -1 when it is not one.
long WholeNumber(const std::wstring& text, long most) {
    std::wstring digits = Trim(text);
    // Nine digits fit in a 32-bit long, so stol cannot overflow; signs and any other character
    // give -1.
    if (digits.empty() || digits.size() > 9) return -1;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9') return -1;
    }
    long value = std::stol(digits);
    return value > most ? -1 : value;
}

}  // namespace

// A damaged value must not turn the guard off: only a stored 0 does.
long ParseDeletionThreshold(const std::wstring& text) {
    long value = WholeNumber(text, 100);
    // Missing, non-numeric or above-100 text gives 50: "" and "150" give 50, "0" gives 0.
    return value < 0 ? 50 : value;
}

long ParseVersionDays(const std::wstring& text) {
    long value = WholeNumber(text, 36500);
    // Anything that is not a whole number up to 36500 gives 0.
    return value < 0 ? 0 : value;
}

// ---- Exclusions ----

namespace {
std::wstring ExclusionPrefix(int line) { return L"RepExclu" + std::to_wstring(line) + L"_"; }
std::wstring ExclusionKey(int line, long k) { return ExclusionPrefix(line) + L"Rep" + std::to_wstring(k); }
}  // namespace

void LoadExclusions(int line) {
    Exclusions.Mode = ReadSettingLong(CurrentConfigName, ExclusionPrefix(line) + L"Mode");
    Exclusions.Count = 0;
    // Slot 0 is a filler so that List[k] holds key Rep<k>; reading stops at the first missing key,
    // and Count is the last k found.
    Exclusions.List.assign(1, L"");
    for (long k = 1;; ++k) {
        std::wstring value = ReadSetting(CurrentConfigName, ExclusionKey(line, k));
        if (value.empty()) break;
        Exclusions.Count = k;
        Exclusions.List.push_back(value);
    }
}

std::wstring GetExclusionsText(int line) {
    // The same text SetExclusionsFromText takes: the mode, then each directory after a "|", e.g.
    // "1|C:\Temp|D:\Old".
    std::wstring text = ReadSetting(CurrentConfigName, ExclusionPrefix(line) + L"Mode");
    for (long k = 1;; ++k) {
        std::wstring value = ReadSetting(CurrentConfigName, ExclusionKey(line, k));
        if (value.empty()) break;
        text += L"|" + value;
    }
    return text;
}

namespace {

// Whether key names a directory of the line's list ("RepExclu3_Rep12"), in any letter case.
bool IsExclusionListKey(const std::wstring& key, int line) {
    std::wstring prefix = ToLower(ExclusionPrefix(line) + L"Rep");
    std::wstring name = ToLower(key);
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < L'0' || name[i] > L'9') return false;
    }
    return true;
}

}  // namespace

void ClearExclusions(int line) {
    // Loads the old list into the global Exclusions to learn its Count, so Exclusions holds the
    // old list afterwards.
    LoadExclusions(line);
    // The mode is set to 0 rather than removed; each empty value below deletes its key's line.
    WriteSetting(CurrentConfigName, ExclusionPrefix(line) + L"Mode", L"0");
    for (long k = 1; k <= Exclusions.Count; ++k) WriteSetting(CurrentConfigName, ExclusionKey(line, k), L"");
    // A list written by hand may have gaps (Rep1, Rep3): the keys past a gap would join the
    // next list written for the line (a line moved here) once it reaches the gap.
    for (const std::wstring& key : ini::KeyNames(IniPath, CurrentConfigName)) {
        if (IsExclusionListKey(key, line)) WriteSetting(CurrentConfigName, key, L"");
    }
}

std::wstring ExclusionValue(const std::wstring& entry) {
    if (entry.empty()) return entry;
    auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    // Passed through Quote when the entry has blanks at either end or is wrapped in one matching
    // pair of quotes, the pair a read strips; other entries are written as they are.
    bool quoted = entry.size() >= 2 && (entry.front() == L'"' || entry.front() == L'\'') && entry.back() == entry.front();
    return blank(entry.front()) || blank(entry.back()) || quoted ? Quote(entry) : entry;
}

void SetExclusionsFromText(const std::wstring& text, int line) {
    ClearExclusions(line);
    if (text.empty()) return;
    std::vector<std::wstring> pieces = SplitText(text, L'|');
    WriteSetting(CurrentConfigName, ExclusionPrefix(line) + L"Mode", pieces[0]);
    for (size_t k = 1; k < pieces.size(); ++k) {
        // Stops at the first empty piece, so "1|a||b" writes only Rep1: the list never has a gap
        // where LoadExclusions would stop.
        if (pieces[k].empty()) break;
        WriteSetting(CurrentConfigName, ExclusionKey(line, static_cast<long>(k)), ExclusionValue(pieces[k]));
    }
}

// ---- Configurations ----

std::vector<std::wstring> ConfigurationNames() {
    std::wstring list = ini::ReadSectionList(IniPath);
    std::vector<std::wstring> names;
    size_t start = 0;
    // The list may end cut short without a NUL; end is then the list's end, and an empty name ends
    // the scan.
    while (start < list.size()) {
        size_t end = list.find(L'\0', start);
        if (end == std::wstring::npos) end = list.size();
        std::wstring name = list.substr(start, end - start);
        if (name.empty()) break;
        // Section names match without regard to case: "[POSITION]" is the general section too.
        if (CompareStringOrdinal(name.c_str(), -1, PositionSection, -1, TRUE) != CSTR_EQUAL) names.push_back(name);
        start = end + 1;
    }
    return names;
}

void ListConfigurations(HWND list) {
    wchar_t className[32] = {};
    GetClassNameW(list, className, 32);
    // The same call fills either a combo box or a list box; names are added after whatever the
    // control already holds.
    bool combo = lstrcmpiW(className, L"ComboBox") == 0;
    for (const auto& name : ConfigurationNames()) {
        SendMessageW(list, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
}

bool IsLineSelected(int line) {
    if (line < 0) return false;
    size_t i = static_cast<size_t>(line);
    // Checked against all three arrays, so a line past their size is never selected.
    return i < Config.Selected.size() && i < Config.Sources.size() && i < Config.Destinations.size() &&
           Config.Selected[i] != 0 && !Config.Sources[i].empty() && !Config.Destinations[i].empty();
}

short LastUsedLine() {
    for (int n = MaxLineIndex; n >= 1; --n) {
        if (!Config.Sources[n].empty() || !Config.Destinations[n].empty()) return static_cast<short>(n);
    }
    return 0;
}
