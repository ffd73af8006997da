// Texts the windows show beside what the program stores: the system's words for an error
// code of a log, and the moment of the next daily backup.
#include <gtest/gtest.h>

#include "app/ErrorText.h"
#include "app/NextRun.h"
#include "tests/support/TestSupport.h"

namespace {

using moments::At;

TEST(ErrorWords, OnlyTheErrorLinesOfALogGetTheirWords) {
    // The expected words come from the running system, so the test holds in any system language.
    const std::wstring busy = L" (" + SystemErrorText(32) + L")";
    // The text " ()" alone is 3 characters, so a longer string shows the system really has words
    // for code 32. Without that, every case could pass with nothing appended.
    ASSERT_GT(busy.size(), 3u);
    struct Case { std::wstring log, shown; } cases[] = {
        {L"Erreur: 32 - Fichier: D:\\Data\\occupé.txt", L"Erreur: 32 - Fichier: D:\\Data\\occupé.txt" + busy},
        {L"Début de la Sauvegarde ...\r\nErreur: 32 - Fichier non effacé: E:\\a\r\nFin\r\n",
         L"Début de la Sauvegarde ...\r\nErreur: 32 - Fichier non effacé: E:\\a" + busy + L"\r\nFin\r\n"},
        // A comparison's lines, a code without its dash, a code no system knows.
        {L"E:\\Erreur: 32 - x à copier\r\n", L"E:\\Erreur: 32 - x à copier\r\n"},
        {L"Erreur: 32\r\nErreur: - x\r\n", L"Erreur: 32\r\nErreur: - x\r\n"},
        {L"Erreur: 99999999999 - Fichier: a", L"Erreur: 99999999999 - Fichier: a"},
        {L"Erreur: 4294967295 - Fichier: a", L"Erreur: 4294967295 - Fichier: a"},
        {L"", L""},
    };
    // Words are added only to a line that begins "Erreur: ", whose code is followed by " - ", and
    // whose code the system has text for. They go before that line's line break.
    for (const Case& c : cases) EXPECT_EQ(c.shown, WithErrorWords(c.log)) << Utf8(c.log);
}

// The due moment is the next run date at 20:00. If it has passed with no backup after it, it is
// still returned. A backup after it moves the start to the next day, as when 20:00:02 comes after
// 20:00 on 16/12. No date gives no moment.
TEST(NextRun, TheNextStartIsTheDueMomentUnlessABackupSinceMakesTheTimerPassItOver) {
    struct Case {
        const char* what;
        moments::Moment now;
        const wchar_t* nextRunDate;
        const wchar_t* lastSave;
        std::optional<moments::Moment> expected;
    } cases[] = {
        {"due later today", At(2026, 12, 16, 19, 0), L"16/12/2026", L"", At(2026, 12, 16, 20, 0)},
        {"passed, the next tick starts it", At(2026, 12, 16, 20, 0, 5), L"16/12/2026", L"", At(2026, 12, 16, 20, 0)},
        {"passed, a backup since", At(2026, 12, 16, 20, 0, 5), L"16/12/2026", L"16/12/2026 20:00:02",
         At(2026, 12, 17, 20, 0)},
        {"days behind, backed up since", At(2026, 12, 16, 19, 0), L"13/12/2026", L"15/12/2026 21:00:00",
         At(2026, 12, 16, 20, 0)},
        {"no date", At(2026, 12, 16, 19, 0), L"", L"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, schedule::NextBackup(c.now, c.nextRunDate, L"20:00", c.lastSave, std::nullopt)) << c.what;
    }
    // The moment is written in French with the weekday, the day, the month and the time.
    EXPECT_EQ(L"Prochaine sauvegarde : mercredi 16 décembre à 20:00", schedule::NextBackupText(At(2026, 12, 16, 20, 0)));
}

}  // namespace
