/*
 * Formats counts, sizes and remaining times as French text. It also derives the copy pass's
 * remaining time and transfer rate from the RunState counters and writes them to the view's labels
 * 2 and 5. Every time value comes from TimingClock, so timing is in seconds since local midnight
 * unless the pointer is replaced.
 */
#include "engine/Statistics.h"

#include <windows.h>

#include <cmath>
#include <cstdio>

#include "engine/RunState.h"
#include "engine/RunView.h"

// A replaceable clock; UpdateTiming and WholeSecondsSinceMidnight read it through this pointer.
double (*TimingClock)() = &SecondsSinceMidnight;

const std::wstring& DecimalSeparator() {
    static const std::wstring separator = [] {
        wchar_t text[8] = {};
        // The returned length counts the terminating null, so 1 or less (0 on failure) falls back
        // to a period.
        if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, text, 8) <= 1) return std::wstring(L".");
        return std::wstring(text);
    }();
    return separator;
}

namespace {

// value with a fixed number of decimals and the user's separator.
std::wstring FixedText(double value, int decimals) {
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::wstring text;
    for (const char* p = buffer; *p; ++p) {
        // Each period is replaced by the user's separator; with a comma, 2.50 becomes 2,50.
        if (*p == '.') text += DecimalSeparator();
        else text += static_cast<wchar_t>(*p);
    }
    return text;
}

}  // namespace

std::wstring GroupedText(double value) {
    std::wstring digits = std::to_wstring(std::llround(value));
    std::wstring text;
    int count = 0;
    for (size_t i = digits.size(); i-- > 0;) {
        // A space goes in front of every third digit from the right: 1234567 gives "1 234 567".
        // The minus test keeps -123456 as "-123 456".
        if (count > 0 && count % 3 == 0 && digits[i] != L'-') text.insert(text.begin(), L' ');
        text.insert(text.begin(), digits[i]);
        ++count;
    }
    return text;
}

std::wstring FormatSize(double bytes) {
    if (bytes < 1000) {
        // 1 or less takes the singular, as in 0 octet.
        return std::to_wstring(std::llround(bytes)) + (bytes <= 1 ? L" octet" : L" octets");
    }
    const wchar_t* unit;
    double value;
    // The thresholds are a thousand of the smaller unit, so 1 023 999 bytes show as 1 000 Ko.
    if (bytes < 1024.0 * 1000) {
        unit = L"Ko";
        value = bytes / 1024;
    } else if (bytes < 1024.0 * 1024 * 1000) {
        unit = L"Mo";
        value = bytes / (1024.0 * 1024);
    } else {
        unit = L"Go";
        value = bytes / (1024.0 * 1024 * 1024);
    }
    std::wstring number;
    // Two decimals below 10, one below 100, none above: 1536 bytes give 1.50 Ko, and 51200 bytes
    // give 50.0 Ko.
    if (value < 10) number = FixedText(value, 2);
    else if (value < 100) number = FixedText(value, 1);
    else number = GroupedText(value);
    return number + L" " + unit;
}

double SecondsSinceMidnight() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now.wHour * 3600.0 + now.wMinute * 60.0 + now.wSecond + now.wMilliseconds / 1000.0;
}

int WholeSecondsSinceMidnight() { return static_cast<int>(std::llround(TimingClock())); }

std::wstring RemainingTimeText(long long r) {
    if (r <= 0) return L"";
    if (r == 1) return L"1 seconde";
    if (r <= 60) return std::to_wstring(r) + L" secondes";
    if (r <= 120) {
        // Between 61 and 120 seconds, the seconds round down to a quarter minute: 100 gives 1
        // minute(s) 30 seconde(s).
        return std::to_wstring(r / 60) + L" minute(s) " + std::to_wstring(((r % 60) / 15) * 15) + L" seconde(s)";
    }
    if (r <= 3600) return std::to_wstring(r / 60) + L" minute(s)";
    // 3725 gives 1 heure(s) 2 minute(s); 3600 itself still shows as 60 minute(s).
    return std::to_wstring(r / 3600) + L" heure(s) " + std::to_wstring((r - (r / 3600) * 3600) / 60) +
           L" minute(s)";
}

void UpdateTiming(RunState& run, RunView& view) {
    double now = TimingClock();
    run.ElapsedSeconds = static_cast<int32_t>(std::llround(now - run.StartTimer));
    if (run.ElapsedSeconds < 0) {
        // Past midnight: start the timing again from what is already copied.
        run.RateBaseBytes = run.CopiedBytes;
        run.StartTimer = static_cast<int32_t>(std::llround(now));
        return;
    }
    // However often this is called, the rest runs at most once per new elapsed second.
    if (run.ElapsedSeconds == run.LastElapsed) return;
    run.LastElapsed = run.ElapsedSeconds;
    // No estimate is made in the first ten seconds.
    if (run.CopiedBytes <= 0 || run.ElapsedSeconds <= 10) return;
    // Bytes copied since the timing started; none yet after a restart at midnight.
    int64_t timedBytes = run.CopiedBytes - run.RateBaseBytes;
    if (timedBytes <= 0) return;

    // The remaining bytes divided by the rate since the timing started. Example: with 1000 MB in
    // all, 200 MB copied and 200 MB timed over 50 s, 800 / 200 × 50 gives 200 s.
    run.RemainingEstimate =
        static_cast<double>(run.TotalBytes - run.CopiedBytes) / static_cast<double>(timedBytes) * run.ElapsedSeconds;
    // An estimate of 2 000 000 s or more leaves both labels as they are.
    if (run.RemainingEstimate >= 2000000) return;
    long long r = std::llround(run.RemainingEstimate);
    // Above five seconds, the estimate rounds down to a multiple of 5 (203 gives 200), so the
    // label changes less often.
    if (r > 5) r = (r / 5) * 5;
    run.RemainingText = RemainingTimeText(r);
    if (run.RemainingText != run.ShownRemainingText) {
        run.ShownRemainingText = run.RemainingText;
        view.SetLabel(2, L"Temps restant: " + run.RemainingText);
        view.ProcessEvents();
    }
    // Once the estimate reaches zero, the rate label is no longer updated.
    if (r <= 0) return;
    // Example: 200 MB timed over 50 s is about 4 Mo per second, shown as 4.00 Mo with the user's
    // separator.
    run.RateText = FormatSize(static_cast<double>(timedBytes) / run.ElapsedSeconds);
    if (run.RateText != run.ShownRateText) {
        run.ShownRateText = run.RateText;
        view.SetLabel(5, L"Taux de transfert: " + run.RateText + L"/s");
        view.ProcessEvents();
    }
}
