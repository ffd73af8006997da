#include "app/NextRun.h"

#include "app/Schedule.h"

namespace schedule {

std::optional<moments::Moment> NextBackup(moments::Moment now, const std::wstring& nextRunDate,
                                          const std::wstring& autoTime, const std::wstring& lastSave,
                                          std::optional<moments::Moment> lastAutoStart) {
    auto day = moments::ParseDate(nextRunDate);
    auto time = moments::ParseTime(autoTime);
    if (!day || !time) return std::nullopt;
    // The timer moves on a day per passed-over firing; a backup made after today's
    // moment passes over at most the days up to today.
    for (int days = 0; days < 3660; ++days, *day += std::chrono::days{1}) {
        Tick tick = Examine(now, moments::DateText(*day), autoTime, lastSave, lastAutoStart);
        if (!tick.due || tick.start) return moments::Moment{*day} + *time;
    }
    return std::nullopt;
}

std::wstring NextBackupText(moments::Moment moment) {
    SYSTEMTIME when = moments::ToSystemTime(moment);
    wchar_t date[128] = {};
    if (!GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &when, L"dddd d MMMM", date, 128, nullptr)) {
        return L"Prochaine sauvegarde : " + moments::ToText(moment).substr(0, 16);
    }
    wchar_t time[16] = {};
    swprintf(time, 16, L"%02u:%02u", when.wHour, when.wMinute);
    return std::wstring(L"Prochaine sauvegarde : ") + date + L" à " + time;
}

}  // namespace schedule
