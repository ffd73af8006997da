// What a configuration without any line shows a newcomer.
#include "tests/mainwindow/MainWindowFixture.h"

namespace {

const wchar_t* const LockedHint = L"Configuration vide : le cadenas, en haut à droite, déverrouille les lignes.";
const wchar_t* const UnlockedHint = L"Choisissez la source puis la destination d'une ligne avec ses boutons « ... ».";

bool Overlap(HWND a, HWND b) {
    RECT first{}, second{}, both{};
    GetWindowRect(a, &first);
    GetWindowRect(b, &second);
    return IntersectRect(&both, &first, &second) != FALSE;
}

TEST_F(MainWindowTest, AConfigurationWithoutLinesSaysHowToBegin) {
    for (int dpi : {96, 144}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        AtDpi(dpi);
        Open("");  // the first start: no settings yet
        HWND hint = window->HintLbl();
        EXPECT_TRUE(IsWindowVisible(hint));
        EXPECT_EQ(LockedHint, Text(hint));
        // Above the first row, whole inside the lines' frame.
        EXPECT_FALSE(Overlap(hint, window->CmdS(0)) || Overlap(hint, window->LblS(0)));
        EXPECT_TRUE(Inside(ScreenRect(hint), ScreenRect(window->Cadre(0))));

        Unlock();
        EXPECT_EQ(UnlockedHint, Text(hint));
        EXPECT_TRUE(Inside(ScreenRect(hint), ScreenRect(window->Cadre(0))));
        ui.browseAnswers = {dir.Path()};
        Click(window->CmdS(0));
        EXPECT_FALSE(IsWindowVisible(hint));
        // Emptied again, the configuration shows the way again.
        window->ResetLine(0);
        EXPECT_TRUE(IsWindowVisible(hint));
        Click(window->Cmd(6));
        EXPECT_EQ(LockedHint, Text(hint));
        CloseWindow();
    }
    Open("[Position]\r\nConfig=Test\r\n[Test]\r\nDestination3=\"E:\\Copies\"\r\n");
    EXPECT_FALSE(IsWindowVisible(window->HintLbl()));
}

}  // namespace
