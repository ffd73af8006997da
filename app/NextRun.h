#pragma once
// When the daily automatic backup will next start, as the main window says it.
#include "app/Clock.h"

#include <optional>
#include <string>

namespace schedule {

// The moment the timer will next start the backup: the due moment of nextRunDate at
// autoTime, or a later day's when a backup made since then ("LastSave", or an automatic
// start of this session) makes the timer pass that one over. A due moment that has passed
// and that nothing passes over is given as it is: the next tick starts it. Nothing when
// the date or the time cannot be read.
std::optional<moments::Moment> NextBackup(moments::Moment now, const std::wstring& nextRunDate,
                                          const std::wstring& autoTime, const std::wstring& lastSave,
                                          std::optional<moments::Moment> lastAutoStart);

// "Prochaine sauvegarde : mercredi 16 décembre à 20:00", the day and month in the user's
// language.
std::wstring NextBackupText(moments::Moment moment);

}  // namespace schedule
