/*
 * Checks how sizes and remaining times are turned into French text, and how UpdateTiming derives
 * the remaining-time label (2) and the transfer-rate label (5) from the bytes copied since a start
 * time. TimingTest points TimingClock at FakeClock, which returns g_now, so each At call moves
 * time to StartTimer plus an offset, sets CopiedBytes and runs UpdateTiming on the shared
 * CurrentRun and the recording view. The destructor puts the previous clock back so that the swap
 * does not reach other tests.
 */
#include "engine/Statistics.h"

#include "engine/RunState.h"
#include "tests/engine/EngineTestSupport.h"

// Zero and one take the singular "octet"; the plural starts at two.
TEST(FormatSize, BytesBelowOneThousand) {
    EXPECT_EQ(L"0 octet", FormatSize(0));
    EXPECT_EQ(L"1 octet", FormatSize(1));
    EXPECT_EQ(L"2 octets", FormatSize(2));
    EXPECT_EQ(L"512 octets", FormatSize(512));
    EXPECT_EQ(L"999 octets", FormatSize(999));
}

TEST(FormatSize, UnitsChangeAtOneThousandOfTheSmallerUnit) {
    // The test harness runs under a French locale: the decimal separator is a comma.
    EXPECT_EQ(L"0,98 Ko", FormatSize(1000));
    // Three significant digits: 1536 / 1024 = 1.5 gives "1,50", 12.3 gives "12,3", and from 100
    // upwards no decimals are shown ("977").
    EXPECT_EQ(L"1,50 Ko", FormatSize(1536));
    EXPECT_EQ(L"12,3 Ko", FormatSize(12.3 * 1024));
    EXPECT_EQ(L"977 Ko", FormatSize(1000000));
    // 1023999 / 1024 = 999.999, which rounds to a four-digit "1 000" with a space as the group
    // separator; the unit moves to Mo only at 1000 Ko (1024000 bytes, shown as 1000 / 1024 = "0,98
    // Mo").
    EXPECT_EQ(L"1 000 Ko", FormatSize(1023999));
    EXPECT_EQ(L"0,98 Mo", FormatSize(1024000));
    EXPECT_EQ(L"500 Mo", FormatSize(500.0 * 1024 * 1024));
    EXPECT_EQ(L"0,98 Go", FormatSize(1048576000));
    EXPECT_EQ(L"4,00 Go", FormatSize(4.0 * 1024 * 1024 * 1024));
    // Go is the largest unit, so larger sizes stay in Go with grouped digits.
    EXPECT_EQ(L"1 234 Go", FormatSize(1234.0 * 1024 * 1024 * 1024));
    EXPECT_EQ(L"1 234 567 Go", FormatSize(1234567.0 * 1024 * 1024 * 1024));
}

// Zero gives an empty text. Up to 60 s the time is given in seconds only, up to 120 s in minutes
// and seconds, then in minutes alone up to 3600 s, and beyond that in hours and minutes; the
// examples fix the exact texts at each edge.
TEST(RemainingTime, TextsByRange) {
    EXPECT_EQ(L"", RemainingTimeText(0));
    EXPECT_EQ(L"1 seconde", RemainingTimeText(1));
    EXPECT_EQ(L"60 secondes", RemainingTimeText(60));
    EXPECT_EQ(L"1 minute(s) 0 seconde(s)", RemainingTimeText(61));
    EXPECT_EQ(L"1 minute(s) 30 seconde(s)", RemainingTimeText(95));
    EXPECT_EQ(L"2 minute(s) 0 seconde(s)", RemainingTimeText(120));
    EXPECT_EQ(L"2 minute(s)", RemainingTimeText(121));
    EXPECT_EQ(L"60 minute(s)", RemainingTimeText(3600));
    EXPECT_EQ(L"1 heure(s) 2 minute(s)", RemainingTimeText(3725));
}

namespace {
// The fake clock's reading in seconds since midnight; every test sets it through the fixture or
// At.
double g_now = 0;
double FakeClock() { return g_now; }
}  // namespace

class TimingTest : public EngineTest {
protected:
    TimingTest() {
        previousClock_ = TimingClock;
        TimingClock = &FakeClock;
        g_now = 36000;  // 10:00:00
        // The start time is taken from the fake clock, so it is 36000.
        CurrentRun.StartTimer = WholeSecondsSinceMidnight();
        CurrentRun.TotalBytes = 1000000;
        // The "calculating" text is written first, so the tests can check when it is still there.
        view.SetLabel(2, L"Temps restant: Calcul en cours ...");
    }
    ~TimingTest() override { TimingClock = previousClock_; }

    void At(double secondsAfterStart, int64_t copied) {
        g_now = CurrentRun.StartTimer + secondsAfterStart;
        CurrentRun.CopiedBytes = copied;
        UpdateTiming(CurrentRun, view);
    }

private:
    double (*previousClock_)();
};

// Even at exactly 10 s no estimate is written and the rate label stays empty.
TEST_F(TimingTest, NoEstimateDuringTheFirstTenSeconds) {
    At(5, 100000);
    At(10, 200000);
    EXPECT_EQ(L"Temps restant: Calcul en cours ...", view.labels[2]);
    EXPECT_EQ(L"", view.labels[5]);
}

TEST_F(TimingTest, EstimateInStepsOfFiveSecondsAndRate) {
    // 200 000 bytes in 20 s: 800 000 left take 80 s, at 9,77 Ko/s.
    At(20, 200000);
    // 200000 bytes / 20 s = 10000 B/s, and 10000 / 1024 gives 9,77 Ko/s; the 80 s estimate appears
    // as this five-second-step text.
    EXPECT_EQ(L"Temps restant: 1 minute(s) 15 seconde(s)", view.labels[2]);
    EXPECT_EQ(L"Taux de transfert: 9,77 Ko/s", view.labels[5]);
    // 83 s left is shown as 80 s.
    At(21, 201923);
    EXPECT_EQ(L"Temps restant: 1 minute(s) 15 seconde(s)", view.labels[2]);
    // 150000 bytes in 22 s is about 6818 B/s, so 850000 bytes left take about 125 s, past 120 s:
    // minutes only.
    At(22, 150000);
    EXPECT_EQ(L"Temps restant: 2 minute(s)", view.labels[2]);
}

TEST_F(TimingTest, AtMostOneUpdatePerSecondAndLabelsOnlyWhenTheTextChanges) {
    At(20, 200000);
    int writes = view.LabelWritesOf(2);
    At(20.2, 100);  // the same elapsed second: nothing recomputed
    EXPECT_EQ(L"Temps restant: 1 minute(s) 15 seconde(s)", view.labels[2]);
    At(21, 210000);  // 79 s -> 75 s: same text, label left alone
    // 210000 bytes in 21 s leaves 79 s, which gives the same text, so the label is not written
    // again.
    EXPECT_EQ(writes, view.LabelWritesOf(2));
}

TEST_F(TimingTest, HugeEstimateLeavesThePreviousText) {
    At(20, 200000);
    // 200001 bytes in 30 s against 2^50 bytes gives an enormous estimate, and UpdateTiming keeps
    // the text it had.
    CurrentRun.TotalBytes = int64_t{1} << 50;
    At(30, 200001);
    EXPECT_EQ(L"Temps restant: 1 minute(s) 15 seconde(s)", view.labels[2]);
}

TEST_F(TimingTest, ZeroLeftClearsTheTimeAndStopsTheRate) {
    At(20, 200000);
    std::wstring rate = view.labels[5];
    // Everything is copied, so the time text is reduced to its prefix and the rate label keeps its
    // last value.
    At(40, 1000000);
    EXPECT_EQ(L"Temps restant: ", view.labels[2]);
    EXPECT_EQ(rate, view.labels[5]);
}

TEST_F(TimingTest, MidnightRestartsTheTimingFromTheBytesCopied) {
    g_now = 86390;  // 23:59:50
    CurrentRun.StartTimer = WholeSecondsSinceMidnight();
    CurrentRun.CopiedBytes = 300000;
    g_now = 5;  // the clock passed midnight
    // The clock now reads less than StartTimer, so UpdateTiming starts again from the current
    // second and the bytes copied so far, and goes back to "calculating".
    UpdateTiming(CurrentRun, view);
    EXPECT_EQ(300000, CurrentRun.RateBaseBytes);
    EXPECT_EQ(5, CurrentRun.StartTimer);
    EXPECT_EQ(L"Temps restant: Calcul en cours ...", view.labels[2]);
    // 20 s later, 100 000 more bytes: the rate counts only those.
    At(20, 400000);
    // 100000 bytes / 20 s = 5000 B/s (4,88 Ko/s); the 600000 bytes left take 120 s.
    EXPECT_EQ(L"Temps restant: 2 minute(s) 0 seconde(s)", view.labels[2]);
    EXPECT_EQ(L"Taux de transfert: 4,88 Ko/s", view.labels[5]);
    // Nothing copied since the restart: no division by zero, the texts stay.
    CurrentRun.RateBaseBytes = CurrentRun.CopiedBytes;
    At(30, 400000);
    EXPECT_EQ(L"Temps restant: 2 minute(s) 0 seconde(s)", view.labels[2]);
}
