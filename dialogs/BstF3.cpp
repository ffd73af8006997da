/*
 * Runs the configuration dialog: the list of the file's configurations, boxes for the program-wide
 * copy options, the line count, the two end-of-run sounds, the deletion threshold and the selected
 * configuration's version days. Load creates every control and fills them from memory and the
 * settings file, and selecting a configuration reloads its version boxes. Adding only lists a
 * name, while deleting rewrites the file at once and erases error logs no other configuration
 * uses. On OK, every changed value is written, and ChooseConfiguration returns the chosen name and
 * line index.
 */
#include "dialogs/BstF3.h"

#include "app/IniFile.h"
#include "app/Pictures.h"
#include "app/Settings.h"
#include "app/UiService.h"
#include "app/Utils.h"
#include "dialogs/BstF4.h"
#include "engine/ErrorLog.h"
#include "res/resource.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int FormWidth = 9840;
constexpr int FormHeight = 6540;
// Added both to the list box height and to the top of the bottom buttons, which leaves room for
// the threshold row at 4650 and the versions row at 5070.
constexpr int SafetyRowsHeight = 840;  // the guard and versions rows, above the buttons

constexpr int IdListe = 100;
constexpr int IdOpt = 110;
constexpr int IdRepMaxCb = 130;
constexpr int IdFichSonCb = 140;
constexpr int IdCmd = 150;  // Cmd(2) to Cmd(5); Cmd(0) and Cmd(1) are OK and Cancel
constexpr int IdSeuilTxt = 160;
constexpr int IdVersionsChk = 161;
constexpr int IdVersionsTxt = 162;
// Put in when the versions box is ticked without a usable number of days, and stored in that case.
constexpr long ProposedVersionDays = 30;

const wchar_t* const Caption = L"Liste des configurations de sauvegarde";

// The program-wide copy options in the order of the boxes; each is held in memory as
// -1 (on) or 0 (off), in a field of 32 or of 16 bits.
struct OptionEntry {
    const wchar_t* caption;
    const wchar_t* key;
    // Every row of OptionTable sets exactly one of wide and narrow. OptionValue and SetOptionValue
    // use wide when it is set and narrow otherwise.
    long GeneralOptions::*wide;
    short GeneralOptions::*narrow;
};
// Row i is box opt_[i] with ID IdOpt + i, together with the key written for it. Box 3, the sound
// signal, is the one Load disables when there is no sound device.
const OptionEntry OptionTable[BstF3::OptionCount] = {
    {L"Copie seulement les fichiers plus &récents:", L"RecentSeul", &GeneralOptions::RecentSeul, nullptr},
    {L"Efface l'attribut '&Lecture seule' pendant la copie:", L"DelReadOnly", &GeneralOptions::DelReadOnly, nullptr},
    {L"Copie seulement l'&arborescence des répertoires:", L"ArbreMode", &GeneralOptions::ArbreMode, nullptr},
    {L"Emettre un signal &sonore à la fin de la copie:", L"SignalSonore", &GeneralOptions::SignalSonore, nullptr},
    {L"Synchronise la date des fichiers pendant la copie:", L"SynchroDate", &GeneralOptions::SynchroDate, nullptr},
    {L"Continuer la copie en cas d'erreur:", L"ContinueOnError", &GeneralOptions::ContinueOnError, nullptr},
    {L"Mode de copie alternative:", L"AltCopie", nullptr, &GeneralOptions::AltCopie},
    {L"Désactive la correction Heure d'été:", L"CorrectEteOff", nullptr, &GeneralOptions::CorrectEteOff},
    {L"Efface les fichiers excédentaires sur la destination:", L"SynchroCopie", &GeneralOptions::SynchroCopie,
     nullptr},
};

long OptionValue(const OptionEntry& entry) { return entry.wide ? Options.*entry.wide : Options.*entry.narrow; }

void SetOptionValue(const OptionEntry& entry, long value) {
    if (entry.wide) Options.*entry.wide = value;
    else Options.*entry.narrow = static_cast<short>(value);
}

// Index 0 is the success sound and 1 the error sound. The same index serves SoundNames, the two
// sound lists, test buttons 4 and 5, and the keys SignalOk and SignalErreur.
const wchar_t* const SoundPrefixes[2] = {L"Ok", L"Erreur"};

// The names, without extension, of the files of directory matching prefix*.wav, in the
// order in which the file system lists them.
std::vector<std::wstring> SoundFiles(const std::wstring& directory, const std::wstring& prefix) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    // A missing directory or no matching file gives an empty list.
    HANDLE search = FindFirstFileW((directory + L"\\" + prefix + L"*.wav").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::wstring name = found.cFileName;
        size_t dot = name.rfind(L'.');
        // Only the part from the last dot on is dropped, so "Ok.v2.wav" is listed as "Ok.v2".
        names.push_back(dot == std::wstring::npos ? name : name.substr(0, dot));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

bool SameFileName(const std::wstring& a, const std::wstring& b) {
    // Compares whole names (-1 means up to the NUL), ordinally and without regard to case.
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

bool BstF3::Load(HWND owner, const std::wstring& directory) {
    directory_ = directory;
    // An askNewName set before Load is kept; only an unset one gets the default question.
    if (!askNewName) askNewName = AskNewConfigurationName;
    if (!CreateDialogForm(owner, Caption, FormWidth, FormHeight)) return false;
    CreateControls();
    // The pending index starts at the current one, so it changes only when OK finds a line count
    // selected.
    value_.PendingMaxLineIndex = MaxLineIndex;
    ShowOptions();
    // Without a wave-out device the sound box is disabled, and the test buttons, sound lists and
    // their labels follow the state of that box.
    bool sound = Ui().WaveOutDeviceCount() > 0;
    EnableWindow(opt_[3], sound);
    for (HWND control : {cmd_[4], cmd_[5], fichSonCb_[0], fichSonCb_[1], lbl_[1], lbl_[2]}) {
        EnableWindow(control, IsWindowEnabled(opt_[3]));
    }
    // Starts as the configuration in use. StoreOptions replaces it only when an item is selected.
    value_.ChosenConfigName = CurrentConfigName;
    // Filled after CreateControls, because selecting an item refreshes the versions boxes created
    // there.
    FillConfigList();
    FillLineCountList();
    FillSoundLists();
    return true;
}

void BstF3::CreateControls() {
    constexpr DWORD Visible = WS_VISIBLE;
    constexpr DWORD Button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    constexpr DWORD Box = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT;
    constexpr DWORD Label = WS_VISIBLE | SS_LEFT;
    constexpr DWORD Combo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    // The row order must match the assignments after AddControls, which take the handles one by
    // one in this order.
    std::vector<ControlEntry> table = {
        {L"LISTBOX", L"", Visible | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 120, 120, 3480, 3960 + SafetyRowsHeight,
         IdListe, WS_EX_CLIENTEDGE},
        {L"BUTTON", L"Personnalisation", Visible | BS_GROUPBOX, 3780, 60, 5820, 3120, -1},
    };
    for (int i = 0; i < OptionCount; ++i) {
        // Rows 300 apart from 330: the ninth box ends at 3000, inside the group box, which ends at
        // 3180.
        table.push_back({L"BUTTON", OptionTable[i].caption, Box, 3960, 330 + i * 300, 5460, 270, IdOpt + i});
    }
    std::vector<ControlEntry> rest = {
        {L"STATIC", L"Nombre maximum de répertoires:", Label, 3960, 3390, 4500, 255, -1},
        {L"COMBOBOX", L"", Combo, 8640, 3330, 900, 2400, IdRepMaxCb},
        {L"STATIC", L"Copie Ok", Label, 3960, 3810, 1200, 255, -1},
        {L"COMBOBOX", L"", Combo, 5220, 3750, 3780, 2400, IdFichSonCb},
        {L"BUTTON", L"", Button | BS_ICON, 9090, 3735, 450, 345, IdCmd + 4, 0, L"Test du signal sonore (Réussi)"},
        {L"STATIC", L"Copie Erreur", Label, 3960, 4230, 1200, 255, -1},
        {L"COMBOBOX", L"", Combo, 5220, 4170, 3780, 2400, IdFichSonCb + 1},
        {L"BUTTON", L"", Button | BS_ICON, 9090, 4155, 450, 345, IdCmd + 5, 0, L"Test du signal sonore (Erreur)"},
        {L"BUTTON", L"Ajou&ter", Button, 120, 4740 + SafetyRowsHeight, 1200, 375, IdCmd + 2, 0, L"Ajouter une configuration de sauvegarde"},
        {L"BUTTON", L"&Effacer", Button, 1440, 4740 + SafetyRowsHeight, 1200, 375, IdCmd + 3, 0,
         L"Supprimer une configuration de sauvegarde"},
        {L"BUTTON", L"&Ok", Button | BS_DEFPUSHBUTTON, 7020, 4740 + SafetyRowsHeight, 1200, 375, IDOK},
        {L"BUTTON", L"&Annuler", Button, 8340, 4740 + SafetyRowsHeight, 1200, 375, IDCANCEL},
    };
    table.insert(table.end(), rest.begin(), rest.end());
    std::vector<HWND> controls = AddControls(table);
    size_t at = 0;
    liste_ = controls[at++];
    cadre_ = controls[at++];
    for (int i = 0; i < OptionCount; ++i) opt_[i] = controls[at++];
    lbl_[0] = controls[at++];
    repMaxCb_ = controls[at++];
    lbl_[1] = controls[at++];
    fichSonCb_[0] = controls[at++];
    cmd_[4] = controls[at++];
    lbl_[2] = controls[at++];
    fichSonCb_[1] = controls[at++];
    cmd_[5] = controls[at++];
    cmd_[2] = controls[at++];
    cmd_[3] = controls[at++];
    cmd_[0] = controls[at++];
    cmd_[1] = controls[at++];
    CreateSafetyControls();
    HICON speaker = LoadPicture(IDI_SOUND, 16, 16);
    // One icon handle serves both test buttons.
    for (int i : {4, 5}) SendMessageW(cmd_[i], BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(speaker));
    initialFocus_ = liste_;
    SetCommandButtons(IdCmd, ButtonCount);
}

void BstF3::CreateSafetyControls() {
    constexpr DWORD Label = WS_VISIBLE | SS_LEFT;
    constexpr DWORD Number = WS_VISIBLE | WS_TABSTOP | ES_NUMBER | ES_RIGHT;
    std::vector<ControlEntry> table = {
        {L"STATIC", L"Retenir un effacement de plus de (%, 0 = jamais):", Label, 3960, 4650, 4560, 255, -1},
        {L"EDIT", L"", Number, 8640, 4605, 900, 315, IdSeuilTxt, WS_EX_CLIENTEDGE,
         L"Une copie miroir qui effacerait davantage de la copie d'une ligne demande d'abord"},
        {L"BUTTON", L"Conserver les anciennes versions (jours):",
         WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT, 3960, 5070, 4560, 270, IdVersionsChk},
        {L"EDIT", L"", Number, 8640, 5040, 900, 315, IdVersionsTxt, WS_EX_CLIENTEDGE,
         L"Rangées dans Bastide-Versions, à la racine du dossier de destination"},
    };
    std::vector<HWND> controls = AddControls(table);
    // Index 0 is the label, which needs no handle.
    seuilTxt_ = controls[1];
    versionsChk_ = controls[2];
    versionsTxt_ = controls[3];
    // Digits only, at most 3 for the percentage and 5 for the days. A percentage above 100 is
    // capped when it is stored.
    SendMessageW(seuilTxt_, EM_SETLIMITTEXT, 3, 0);
    SendMessageW(versionsTxt_, EM_SETLIMITTEXT, 5, 0);
    SetText(seuilTxt_, std::to_wstring(Options.SeuilEffacement));
}

// The versions of a configuration are its own: the boxes show those of the configuration
// selected, which "Ok" chooses.
void BstF3::ShowVersions(const std::wstring& configName) {
    // No name means no versions, and a missing or unreadable key reads as 0.
    long days = configName.empty() ? 0 : ParseVersionDays(ReadSetting(configName, L"Versions"));
    SendMessageW(versionsChk_, BM_SETCHECK, days > 0 ? BST_CHECKED : BST_UNCHECKED, 0);
    SetText(versionsTxt_, days > 0 ? std::to_wstring(days) : L"");
    EnableWindow(versionsTxt_, days > 0);
}

void BstF3::OnVersionsChkClick() {
    bool on = SendMessageW(versionsChk_, BM_GETCHECK, 0, 0) == BST_CHECKED;
    // A ticked box is not left without a usable number: 30 is put in when the edit holds none.
    if (on && ParseVersionDays(GetText(versionsTxt_)) == 0) SetText(versionsTxt_, std::to_wstring(ProposedVersionDays));
    EnableWindow(versionsTxt_, on);
}

void BstF3::StoreSafetyOptions() {
    // The percentage is capped at 100, an emptied edit keeps the present value, and the file is
    // written only on a change: "250" stores 100, and "" changes nothing.
    long threshold = std::min(ini::ParseLong(GetText(seuilTxt_)), 100L);
    if (GetText(seuilTxt_).empty()) threshold = Options.SeuilEffacement;
    if (threshold != Options.SeuilEffacement) {
        Options.SeuilEffacement = threshold;
        WriteSettingNumber(PositionSection, L"SeuilEffacement", threshold);
    }
    // StoreOptions has just set this name to the selected item, so the versions go to the
    // configuration whose boxes are shown.
    const std::wstring& name = value_.ChosenConfigName;
    if (name.empty()) return;
    bool on = SendMessageW(versionsChk_, BM_GETCHECK, 0, 0) == BST_CHECKED;
    long days = on ? ParseVersionDays(GetText(versionsTxt_)) : 0;
    // A box ticked with 0 or with no number still stores 30, as OnVersionsChkClick proposes.
    if (on && days == 0) days = ProposedVersionDays;
    if (days != ParseVersionDays(ReadSetting(name, L"Versions"))) {
        // None is the key's absence, as in a configuration that never had versions.
        WriteSetting(name, L"Versions", days > 0 ? std::to_wstring(days) : L"");
    }
    if (name == CurrentConfigName) Config.Versions = days;
}

void BstF3::ShowOptions() {
    for (int i = 0; i < OptionCount; ++i) {
        SendMessageW(opt_[i], BM_SETCHECK, OptionValue(OptionTable[i]) != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

void BstF3::SelectItem(int index) {
    SendMessageW(liste_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // Selections made by code pass through here, and the user's through OnCommand, so the version
    // boxes follow the selected item.
    ShowVersions(SelectedConfigName());
}

void BstF3::Message(const std::wstring& text, UINT flags) const { Ui().ShowMessage(hwnd_, text, Caption, flags); }

std::wstring BstF3::ComboText(HWND combo) const { return GetText(combo); }

void BstF3::FillConfigList() {
    // names_ runs parallel to the items: the list box has no LBS_SORT, so each LB_ADDSTRING
    // appends and item i is names_[i]. The shown text may add the description in parentheses.
    SendMessageW(liste_, LB_RESETCONTENT, 0, 0);
    names_ = ConfigurationNames();
    for (size_t i = 0; i < names_.size(); ++i) {
        std::wstring description = ReadSetting(names_[i], L"Description");
        std::wstring item = description.empty() ? names_[i] : names_[i] + L" (" + description + L")";
        SendMessageW(liste_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        // Selection needs the exact spelling of the name in use.
        if (names_[i] == CurrentConfigName) SelectItem(static_cast<int>(i));
    }
    // The configuration in use before anything of it was stored (the first start's
    // "General") is one the user can come back to: it is listed too.
    bool listed = false;
    for (const std::wstring& name : names_) {
        // The listed test ignores case, so a name in use that differs from a section only by case
        // is not listed twice, and in that case no item is selected.
        listed = listed || CompareStringOrdinal(name.c_str(), -1, CurrentConfigName.c_str(), -1, TRUE) == CSTR_EQUAL;
    }
    if (!listed && !CurrentConfigName.empty()) {
        names_.push_back(CurrentConfigName);
        SendMessageW(liste_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(CurrentConfigName.c_str()));
        SelectItem(static_cast<int>(names_.size()) - 1);
    }
}

void BstF3::FillLineCountList() {
    SendMessageW(repMaxCb_, CB_RESETCONTENT, 0, 0);
    int used = LastUsedLine();
    // The count cannot go below the lines in use: with LastUsedLine 3, the list runs from 4 to 12.
    for (int count = used + 1; count <= MaxLines; ++count) {
        SendMessageW(repMaxCb_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_wstring(count).c_str()));
    }
    // Item k shows used + 1 + k lines, and a count is MaxLineIndex + 1 lines. With used 3,
    // MaxLineIndex 5 selects item 2, which shows "6".
    SendMessageW(repMaxCb_, CB_SETCURSEL, static_cast<WPARAM>(MaxLineIndex - used), 0);
}

void BstF3::FillSoundLists() {
    for (int i = 0; i < 2; ++i) {
        HWND combo = fichSonCb_[i];
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        std::vector<std::wstring> sounds = SoundFiles(directory_, SoundPrefixes[i]);
        int match = -1;
        for (size_t k = 0; k < sounds.size(); ++k) {
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sounds[k].c_str()));
            // The first file whose name matches the stored one, ignoring case, is selected.
            if (match < 0 && SameFileName(sounds[k], SoundNames[i])) match = static_cast<int>(k);
        }
        // Otherwise the first file is selected. With no file at all, -1 leaves the list without a
        // selection, and StoreOptions then keeps the stored name.
        if (match < 0 && !sounds.empty()) match = 0;
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(match), 0);
    }
}

std::wstring BstF3::SelectedConfigName() const {
    LRESULT index = SendMessageW(liste_, LB_GETCURSEL, 0, 0);
    // No selection, or an item beyond names_, gives an empty name.
    if (index == LB_ERR || static_cast<size_t>(index) >= names_.size()) return L"";
    return names_[static_cast<size_t>(index)];
}

namespace {

bool BeginsWithIgnoringCase(const std::wstring& text, const std::wstring& start) {
    return text.size() >= start.size() &&
           CompareStringOrdinal(text.c_str(), static_cast<int>(start.size()), start.c_str(),
                                static_cast<int>(start.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

void BstF3::AddConfig(const std::wstring& name) {
    LRESULT count = SendMessageW(liste_, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // Sections match without regard to case: "Maison" beside a hand-made "[MAISON]"
        // would open, and could later erase, that configuration.
        if (BeginsWithIgnoringCase(ListItemText(liste_, static_cast<int>(i)), name)) {
            Message(L"Cette configuration existe déjà !", MB_OK | MB_ICONINFORMATION);
            return;
        }
    }
    // Only listed and selected here. Nothing is written to the file.
    SendMessageW(liste_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    names_.push_back(name);
    SelectItem(static_cast<int>(names_.size()) - 1);
}

void BstF3::DeleteConfig() {
    std::wstring name = SelectedConfigName();
    if (name.empty()) return;
    // The file matches section names without regard to case: any spelling of the name in
    // use is its section, and erasing it would erase the configuration in use.
    if (SameFileName(name, CurrentConfigName)) {
        Message(L"Impossible d'effacer la configuration en cours !", MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The whole section goes in one rewrite of the file. When it stays (the file cannot be
    // written), the logs stay with it, and so does the item.
    if (!ini::WriteString(IniPath, name, L"", L"")) {
        Message(L"Impossible d'effacer la configuration : le fichier des réglages ne peut pas être modifié.",
                MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The selection is the item of name, which was checked above, so index is valid for both the
    // list and names_.
    LRESULT index = SendMessageW(liste_, LB_GETCURSEL, 0, 0);
    SendMessageW(liste_, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    names_.erase(names_.begin() + index);
    // The first remaining item is selected, and the version boxes follow it.
    SelectItem(0);
    for (int mode = 0; mode < 3; ++mode) {
        // Names that differ only by a character a file name cannot hold share their logs:
        // a log still used by another configuration is kept.
        std::wstring log = ErrorLogName(name, mode);
        bool shared = false;
        // names_ no longer holds the deleted name, so only the other configurations can keep a
        // log.
        for (const std::wstring& other : names_) shared = shared || SameFileName(ErrorLogName(other, mode), log);
        if (!shared) DeleteFileW(ErrorLogPathIn(directory_, name, mode).c_str());
    }
}

void BstF3::StoreOptions() {
    std::wstring chosen = SelectedConfigName();
    // With no item selected the configuration in use stays: an empty name is no section.
    if (!chosen.empty()) value_.ChosenConfigName = chosen;
    LRESULT line = SendMessageW(repMaxCb_, CB_GETCURSEL, 0, 0);
    // The combo shows line counts and the index is one less: "6" gives 5.
    if (line != CB_ERR) value_.PendingMaxLineIndex = static_cast<short>(ini::ParseShort(ComboText(repMaxCb_)) - 1);
    for (int i = 0; i < OptionCount; ++i) {
        // A ticked box becomes -1 and an unticked one 0, the values memory and the file hold.
        // Unchanged options are not rewritten.
        long boxed = SendMessageW(opt_[i], BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
        long value = -boxed;
        if (value == OptionValue(OptionTable[i])) continue;
        SetOptionValue(OptionTable[i], value);
        WriteSetting(PositionSection, OptionTable[i].key, value ? L"-1" : L"0");
    }
    for (int i = 0; i < 2; ++i) {
        // A list without any sound file beside the program could not show the choice
        // stored: it is kept, not erased.
        if (SendMessageW(fichSonCb_[i], CB_GETCURSEL, 0, 0) == CB_ERR) continue;
        // Written under SignalOk or SignalErreur in the Position section.
        SoundNames[i] = ComboText(fichSonCb_[i]);
        WriteSetting(PositionSection, std::wstring(L"Signal") + SoundPrefixes[i], SoundNames[i]);
    }
    // Runs last, because it writes the versions to the ChosenConfigName set at the top.
    StoreSafetyOptions();
}

void BstF3::OnButton(int i) {
    switch (i) {
        case 2: {
            // An empty answer means no name was given, and nothing is added.
            EditBuffer = askNewName(hwnd_);
            if (!EditBuffer.empty()) AddConfig(EditBuffer);
            break;
        }
        case 3:
            // No question is asked without a selected configuration.
            if (SelectedConfigName().empty()) break;
            if (Ui().ShowMessage(hwnd_, L"Voulez-vous effacer cette configuration ?", Caption,
                                 MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
                DeleteConfig();
            }
            break;
        case 4:
        case 5:
            // Button 4 tests the success list and button 5 the error list, with the name shown in
            // that list.
            PlayNamedSound(ComboText(fichSonCb_[i - 4]));
            break;
        default:
            break;
    }
}

bool BstF3::OnOk() {
    StoreOptions();
    return true;
}

bool BstF3::OnCommand(int id, int code, HWND) {
    if (id == IdVersionsChk && code == BN_CLICKED) {
        OnVersionsChkClick();
        return true;
    }
    // A change of selection by the user reloads the version boxes, which replaces any edits not
    // yet stored with OK.
    if (id == IdListe && code == LBN_SELCHANGE) {
        ShowVersions(SelectedConfigName());
        return true;
    }
    if (id != IdListe || code != LBN_DBLCLK) return false;
    // A double click on an item acts as OK, Cmd(0). With no item selected it does nothing but is
    // still reported as handled.
    if (SendMessageW(liste_, LB_GETCURSEL, 0, 0) != LB_ERR) OnCmdClick(0);
    return true;
}

ConfigChoice ChooseConfiguration(HWND owner) {
    BstF3 dialog;
    // Returned when Load fails or Ask gives no value.
    ConfigChoice unchanged{CurrentConfigName, MaxLineIndex};
    if (!dialog.Load(owner, ProgramDirectory())) return unchanged;
    return dialog.Ask(owner).value_or(unchanged);
}
