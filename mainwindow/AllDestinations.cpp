// "Modif Tous": when the disk that receives every backup of the configuration changes
// letter, all destinations move to the new drive, each keeping its path below the letter.
#include <algorithm>
#include <optional>
#include <vector>

#include "app/Events.h"
#include "app/Settings.h"
#include "app/UiService.h"
#include "app/Utils.h"
#include "dialogs/DriveListFrm.h"
#include "mainwindow/BstF1.h"

namespace {

// A path such as "E:\Sauve" names a drive; a network path ("\\serveur\partage") does not.
bool NamesDrive(const std::wstring& path) { return path.size() >= 2 && path[1] == L':'; }

std::wstring DriveOf(const std::wstring& path) { return ToUpper(path.substr(0, 2)); }

// The question asked before lines would be copied onto the disk they back up: such a copy
// is lost with the disk it should protect.
std::wstring SameDiskQuestion(const std::vector<int>& lines, const std::wstring& drive) {
    std::wstring numbers;
    for (int line : lines) numbers += (numbers.empty() ? L"" : L", ") + std::to_wstring(line + 1);
    std::wstring text = lines.size() == 1
                            ? L"La sauvegarde n°" + numbers + L" serait copiée sur le disque de sa propre source (" +
                                  drive + L")."
                            : L"Les sauvegardes n°" + numbers +
                                  L" seraient copiées sur le disque de leur propre source (" + drive + L").";
    return text + L"\r\n\r\nModifier quand même toutes les destinations ?";
}

}  // namespace

// The stored destinations change, whatever the tab shows: the labels of a restore or of a
// reversed comparison show the sources on their right.
void BstF1::ChangeAllDestinations() {
    ProcessPendingEventsNow();
    const wchar_t* const title = L"Modification de toutes les destinations";
    int lines = std::min<int>({MaxLineIndex + 1, RowCount(), static_cast<int>(Config.Destinations.size()),
                               static_cast<int>(Config.Sources.size())});

    std::wstring commonDrive;
    for (int i = 0; i < lines; ++i) {
        const std::wstring& destination = Config.Destinations[i];
        if (!NamesDrive(destination)) continue;
        if (commonDrive.empty()) {
            commonDrive = DriveOf(destination);
        } else if (DriveOf(destination) != commonDrive) {
            Ui().ShowMessage(hwnd_, L"Toutes les sauvegardes doivent être sur la même unité disque !", title,
                             MB_OK | MB_ICONINFORMATION);
            return;
        }
    }
    if (commonDrive.empty()) return;

    DriveListFrm drives;
    if (!drives.Load(hwnd_)) return;
    drives.SelectDrive(commonDrive);
    std::optional<std::wstring> chosen = drives.Ask(hwnd_);
    if (!chosen || chosen->size() < 2) return;

    std::wstring newDrive = chosen->substr(0, 2);
    std::vector<int> onOwnSource;
    for (int i = 0; i < lines; ++i) {
        if (NamesDrive(Config.Destinations[i]) && NamesDrive(Config.Sources[i]) &&
            DriveOf(Config.Sources[i]) == ToUpper(newDrive)) {
            onOwnSource.push_back(i);
        }
    }
    if (!onOwnSource.empty() &&
        Ui().ShowMessage(hwnd_, SameDiskQuestion(onOwnSource, ToUpper(newDrive)), title,
                         MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK) {
        return;
    }
    for (int i = 0; i < lines; ++i) {
        std::wstring& destination = Config.Destinations[i];
        if (!NamesDrive(destination)) continue;
        destination = newDrive + destination.substr(2);
        WriteSetting(CurrentConfigName, L"Destination" + std::to_wstring(i), Quote(destination));
        std::wstring shownSource, shownDestination;
        ShownLine(i, shownSource, shownDestination);
        PutLine(i, shownSource, shownDestination);
        UpdateLineCheck(i);
    }
}
