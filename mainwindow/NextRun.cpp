// The label under the time box that says when the daily backup will next start.
#include "app/NextRun.h"

#include "app/Schedule.h"
#include "app/Settings.h"
#include "mainwindow/BstF1.h"

void BstF1::ShowNextRun() {
    if (!nextRunLbl_) return;
    std::wstring text;
    if (Config.AutoSave) {
        auto next = schedule::NextBackup(moments::Now(), NextRunDate, Config.AutoTime, Config.Last[0].Date,
                                         lastAutoStart_);
        if (next) text = schedule::NextBackupText(*next);
    }
    SetText(nextRunLbl_, text);
    // Greyed with the rest of the group outside the backup tab.
    EnableWindow(nextRunLbl_, IsWindowEnabled(lblH_));
    ShowWindow(nextRunLbl_, text.empty() ? SW_HIDE : SW_SHOWNA);
}
