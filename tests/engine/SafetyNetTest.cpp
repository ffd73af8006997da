// The decisions of the safety net taken alone: when a mirror's deletions are held back,
// which version folders have aged out, and which times a FAT disk cannot tell apart.
#include <gtest/gtest.h>

#include "engine/SafetyNet.h"
#include "engine/Versions.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(DeletionGuard, HoldsBackEmptyingAndLargeDeletionsOnly) {
    struct Case {
        long threshold;
        int64_t toDelete, inCopy;
        bool sourceEmpty, held;
    } cases[] = {
        {50, 3, 3, true, true},          // emptied source, however few files
        {50, 60, 100, false, true},      // 60 %
        {50, 50, 100, false, false},     // exactly the threshold
        {50, 5, 100, false, false},      // 5 %
        {50, 1, 20, false, false},       // an ordinary mirror
        {50, 9, 10, false, false},       // fewer than ten files
        {50, 10, 10, false, true},
        {0, 4000, 4100, false, false},   // guard off
        {0, 3, 3, true, false},
        {100, 10, 10, false, false},     // 100 %: only an emptied source
        {50, 0, 0, true, false},         // nothing to delete
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.held, DeletionHeldBack(c.threshold, c.toDelete, c.inCopy, c.sourceEmpty))
            << c.threshold << " " << c.toDelete << "/" << c.inCopy;
    }
    EXPECT_EQ(L"4 000 fichiers sur 4 100 dans E:\\Sauv\\Docs", HeldBackCounts(4000, 4100, L"E:\\Sauv\\Docs"));
}

SYSTEMTIME At(WORD year, WORD month, WORD day, WORD hour = 12) {
    SYSTEMTIME time{};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    return time;
}

TEST(Versions, FoldersAgeOutByTheirStampOnly) {
    SYSTEMTIME stamp{};
    ASSERT_TRUE(ParseVersionStamp(VersionStamp(At(2026, 3, 4, 5)), stamp));
    EXPECT_EQ(L"2026-03-04 05.00.00", VersionStamp(stamp));
    std::vector<std::wstring> names = {
        L"2026-01-01 08.00.00",  // 71 days old
        L"2026-02-10 12.00.00",  // exactly 30 days: kept
        L"2026-02-10 11.59.59",  // one second more
        L"2026-03-12 12.00.00",  // today
        L"2026-02-30 12.00.00",  // no such day
        L"Photos",
        L"2026-1-01 08.00.00",
    };
    EXPECT_EQ((std::vector<std::wstring>{L"2026-01-01 08.00.00", L"2026-02-10 11.59.59"}),
              ExpiredVersionFolders(names, At(2026, 3, 12), 30, L"2026-03-12 12.00.00"));
    // The running run's own folder stays, whatever the clock says.
    EXPECT_EQ(std::vector<std::wstring>{}, ExpiredVersionFolders({L"2026-01-01 08.00.00"}, At(2026, 3, 12), 1,
                                                                 L"2026-01-01 08.00.00"));
    EXPECT_TRUE(ExpiredVersionFolders(names, At(2026, 3, 12), 0, L"").empty());
}

TEST(CoarseTimes, FatVolumesAndTwoSecondSteps) {
    for (const wchar_t* name : {L"FAT", L"FAT32", L"fat16", L"exFAT"}) EXPECT_TRUE(KeepsCoarseTimes(name)) << Utf8(name);
    for (const wchar_t* name : {L"NTFS", L"ReFS", L""}) EXPECT_FALSE(KeepsCoarseTimes(name)) << Utf8(name);
    FILETIME base{0, 100};
    auto plus = [&](uint32_t ticks) { return FILETIME{base.dwLowDateTime + ticks, base.dwHighDateTime}; };
    EXPECT_TRUE(WithinTwoSeconds(base, plus(19999999)));
    EXPECT_TRUE(WithinTwoSeconds(plus(19999999), base));
    EXPECT_FALSE(WithinTwoSeconds(base, plus(20000000)));
}

}  // namespace
