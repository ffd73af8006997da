// The modal dialog base on real windows: how each way of leaving a dialog ends it, the
// value handed back, and where commands, notifications and timer ticks arrive.
#include "app/Dialog.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/FrmConfirm.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UserSteps.h"

namespace {

// Finds the shown dialog by its window class, which each test dialog sets through ClassName.
HWND ActiveDialog(const wchar_t* className) { return FindWindowW(className, nullptr); }

// Posts a key press and release to the focused control, or to the dialog when nothing has focus.
// 0xC0000000 sets the previous-state and transition bits a real key release carries. The messages
// are posted rather than sent, so the running message loop handles them.
void PressKey(const wchar_t* className, UINT key) {
    HWND dialog = ActiveDialog(className);
    HWND target = GetFocus() ? GetFocus() : dialog;
    PostMessageW(target, WM_KEYDOWN, key, 0);
    PostMessageW(target, WM_KEYUP, key, 0xC0000000);
}

// A name that must not be empty: OK is refused while it is.
class NameDialog : public DialogResult<std::wstring> {
public:
    bool Load() {
        // Creates the form, then an edit box with id 10, a default OK button and an Annuler button
        // bound to IDOK and IDCANCEL.
        if (!CreateDialogForm(nullptr, L"Nom", 4000, 1800)) return false;
        auto controls = AddControls({
            {L"EDIT", L"", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 120, 120, 3000, 300, 10, 0,
             L"Le nom"},
            {L"BUTTON", L"OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 120, 600, 1200, 375, IDOK},
            {L"BUTTON", L"Annuler", WS_VISIBLE | WS_TABSTOP, 1500, 600, 1200, 375, IDCANCEL},
        });
        edit_ = controls[0];
        // Focus starts in the edit box, so keys sent with PressKey reach it.
        initialFocus_ = edit_;
        return true;
    }
    HWND Edit() const { return edit_; }
    int refusals = 0;

protected:
    // The text is kept in value_ before the check. Returning false refuses the Ok, keeps the
    // dialog open and counts the refusal, so an empty name never comes back.
    bool OnOk() override {
        value_ = GetText(edit_);
        if (!value_.empty()) return true;
        ++refusals;
        return false;
    }
    const wchar_t* ClassName() const override { return L"BastideTestNameDialog"; }

private:
    HWND edit_ = nullptr;
};

// Records what reaches its handlers; its own command buttons are Cmd(2) and Cmd(3).
class RecordingDialog : public Dialog {
public:
    // The command buttons start at id 200. Of the four set up below, only 202 and 203 reach
    // OnButton, as numbers 2 and 3.
    static constexpr int CmdBase = 200;
    bool Load() {
        if (!CreateDialogForm(nullptr, L"Boutons", 4000, 1800)) return false;
        SetCommandButtons(CmdBase, 4);
        return true;
    }
    std::vector<int> buttons;
    std::vector<UINT_PTR> ticks;
    std::vector<UINT> notifications;

protected:
    void OnButton(int i) override { buttons.push_back(i); }
    // Records each notification code and sets 7 as the result, so the test can see that WM_NOTIFY
    // returns the handler's result.
    bool OnNotify(const NMHDR& header, LRESULT& result) override {
        notifications.push_back(header.code);
        result = 7;
        return true;
    }
    bool OnTimer(UINT_PTR id) override {
        ticks.push_back(id);
        return true;
    }
    const wchar_t* ClassName() const override { return L"BastideTestRecordingDialog"; }
};

class DialogTest : public testing::Test {
protected:
    UserSteps steps;
};

// In each case "Bureau" is typed before leaving, so a filled field must still give no value unless
// Ok accepts it.
TEST_F(DialogTest, EveryWayOutButAnAcceptedOkIsACancel) {
    const wchar_t* cls = L"BastideTestNameDialog";
    struct Case {
        const char* how;
        std::function<void()> leave;
    } cases[] = {
        {"Escape", [cls] { PressKey(cls, VK_ESCAPE); }},
        {"frame close", [cls] { PostMessageW(ActiveDialog(cls), WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"Annuler", [cls] { PostMessageW(ActiveDialog(cls), WM_COMMAND, IDCANCEL, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        NameDialog dialog;
        ASSERT_TRUE(dialog.Load());
        steps = {[&] { SetWindowTextW(dialog.Edit(), L"Bureau"); }, c.leave};
        EXPECT_FALSE(dialog.Ask(nullptr).has_value());
    }
}

TEST_F(DialogTest, OkIsRefusedUntilTheValueIsGoodThenHandsItBack) {
    const wchar_t* cls = L"BastideTestNameDialog";
    NameDialog dialog;
    ASSERT_TRUE(dialog.Load());
    // The first Return comes while the field is empty and is refused, leaving the dialog open; the
    // second Return, after typing, hands back the name.
    steps = {[cls] { PressKey(cls, VK_RETURN); },  // empty: refused, still open
               [&] { SetWindowTextW(dialog.Edit(), L"Bureau"); }, [cls] { PressKey(cls, VK_RETURN); }};
    std::optional<std::wstring> name = dialog.Ask(nullptr);
    EXPECT_EQ(1, dialog.refusals);
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(L"Bureau", *name);
}

// Closing the replace question by its frame must never replace the file.
TEST_F(DialogTest, ReplaceQuestionClosedByItsFrameAnswersAnnuler) {
    // ConfirmReplace runs its own dialog of class BastideFrmConfirm; both the frame's close and
    // Escape must answer Cancel.
    steps = {[] { PostMessageW(ActiveDialog(L"BastideFrmConfirm"), WM_SYSCOMMAND, SC_CLOSE, 0); }};
    EXPECT_EQ(ConfirmAnswer::Cancel, ConfirmReplace(nullptr, L"lettre.doc"));
    steps = {[] { PressKey(L"BastideFrmConfirm", VK_ESCAPE); }};
    EXPECT_EQ(ConfirmAnswer::Cancel, ConfirmReplace(nullptr, L"lettre.doc"));
}

// The replace question shows the whole name: the box widens for a long one, within the
// work area, and a name wider than the screen loses letters from its middle only.
TEST(FrmConfirmTest, WholeNameIsShownWithinTheScreenOrShortenedInItsMiddle) {
    const std::wstring question = L"Ce dossier contient déjà un fichier appelé '";
    const std::wstring letter = L"lettre à ma grand-mère pour ses quatre-vingt-dix ans et la fête de Noël.doc";
    // "début " (6) plus 40 repeats of "rapport mensuel " (16 each, 640) plus "fin.xlsx" (8) gives
    // 654 characters.
    std::wstring endless = L"début ";
    for (int i = 0; i < 40; ++i) endless += L"rapport mensuel ";
    endless += L"fin.xlsx";
    struct Case {
        const wchar_t* what;
        std::wstring name;
        bool grows;
        bool whole;
    } cases[] = {
        {L"short", L"lettre.doc", false, true},
        {L"longer than the label", letter, true, true},
        {L"longer than the screen", endless, true, false},
    };
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    for (int dpi : {96, 144}) {
        // Every case is run at 96 and 144 dpi; the setting is reset after the loop so later tests
        // are not run at 144.
        Form::UseDpi(dpi);
        for (const Case& c : cases) {
            // At 144 dpi the letter is wider than the test screen: a case of the last kind.
            if (dpi == 144 && c.grows && c.whole) continue;
            SCOPED_TRACE(Utf8(c.what) + " at " + std::to_string(dpi));
            frmConfirm form;
            ASSERT_TRUE(form.Load(nullptr, c.name));
            std::wstring shown = Form::GetText(form.Lbl(0));
            if (c.whole) {
                EXPECT_EQ(question + c.name + L"'", shown);
            } else {
                // A shortened name keeps the question and the first 20 characters at the start and
                // contains an ellipsis.
                EXPECT_EQ(0u, shown.find(question + c.name.substr(0, 20)));
                EXPECT_NE(std::wstring::npos, shown.find(L"\u2026"));
                std::wstring end = c.name.substr(c.name.size() - 20) + L"'";
                // The last 20 characters and the closing quote must sit at the very end of the
                // label, not just somewhere in it.
                EXPECT_EQ(shown.size() - end.size(), shown.rfind(end));
            }
            // The caption fits its label on one line.
            HDC dc = GetDC(form.Lbl(0));
            // Measured with the label's own font; the previous font goes back into the DC before
            // it is released.
            HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(form.Lbl(0), WM_GETFONT, 0, 0)));
            SIZE size{};
            GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
            SelectObject(dc, previous);
            ReleaseDC(form.Lbl(0), dc);
            RECT label{}, box{};
            GetClientRect(form.Lbl(0), &label);
            EXPECT_LE(size.cx, label.right);
            GetWindowRect(form.Handle(), &box);
            // The box counts as widened when it is wider than 6300 twips in pixels at the current
            // dpi.
            EXPECT_EQ(c.grows, box.right - box.left > Form::TwipsToPixels(6300));
            EXPECT_TRUE(box.left >= work.left && box.right <= work.right) << box.left << " " << box.right;
            // The buttons stay inside the box.
            RECT last{};
            GetWindowRect(form.Cmd(3), &last);
            EXPECT_LE(last.right, box.right);
            form.Close();
        }
    }
    Form::UseDpi(0);
}

TEST_F(DialogTest, AClickOnAnOwnCommandButtonReachesItsNumberOnly) {
    const int base = RecordingDialog::CmdBase;
    struct Case {
        const char* what;
        int id;
        int code;
        std::vector<int> buttons;
    } cases[] = {
        {"Cmd(2)", base + 2, BN_CLICKED, {2}},
        {"Cmd(3)", base + 3, BN_CLICKED, {3}},
        {"no click", base + 2, BN_SETFOCUS, {}},
        {"past the row", base + 4, BN_CLICKED, {}},
        {"below the own buttons", base + 1, BN_CLICKED, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDialog dialog;
        ASSERT_TRUE(dialog.Load());
        SendMessageW(dialog.Handle(), WM_COMMAND, MAKEWPARAM(c.id, c.code), 0);
        EXPECT_EQ(c.buttons, dialog.buttons);
        // Any of these commands leaves the dialog open; only OnButton may record something.
        EXPECT_NE(nullptr, dialog.Handle());
        dialog.Close();
    }
}

TEST_F(DialogTest, NotificationsAndTimerTicksReachTheirHandlers) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Load());
    // The header names the dialog as sender, with control id 5 and a list-view item change code.
    NMHDR header{dialog.Handle(), 5, LVN_ITEMCHANGED};
    EXPECT_EQ(7, SendMessageW(dialog.Handle(), WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&header)));
    SendMessageW(dialog.Handle(), WM_TIMER, 3, 0);
    EXPECT_EQ(std::vector<UINT>{LVN_ITEMCHANGED}, dialog.notifications);
    EXPECT_EQ(std::vector<UINT_PTR>{3}, dialog.ticks);
    dialog.Close();
}

}  // namespace
