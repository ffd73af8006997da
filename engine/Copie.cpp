/*
 * Shows a backup, restore or comparison run: paths, counts, a progress bar and a running log,
 * updated through the RunView calls CopyEngine makes. Load builds the form and Run starts the log
 * timer and the taskbar progress before showing the form modally. The first activation posts
 * StartRunMessage, and its handler runs the engine to the end inside that message before
 * EndOfComparison or EndOfRun. Label and progress writes that arrive within LabelIntervalMs of the
 * last display wait in pendingLabels_ and pendingProgress_. Log lines collect raw in logText_,
 * which is saved on unload when errors occurred, and with error words in pendingLog_, which is
 * flushed to the box in batches.
 */
#include "engine/Copie.h"

#include "app/ErrorText.h"
#include "app/Events.h"
#include "app/RunModes.h"
#include "app/Settings.h"
#include "app/UiService.h"
#include "app/Utils.h"
#include "engine/CopyEngine.h"
#include "engine/ErrorLog.h"
#include "engine/FrmConfirm.h"
#include "engine/RunState.h"
#include "engine/Statistics.h"
#include "res/resource.h"

#include <commctrl.h>
#include <shellapi.h>

namespace {

constexpr int LblBaseId = 200;
constexpr int ProgBarId = 210;
constexpr int ECTxtId = 211;
constexpr int AnalyseChkId = 212;
constexpr int CmdId = 213;
constexpr UINT_PTR LogTimerId = 1;
// Every 250 ms the timer shows waiting labels and flushes the log if no flush has happened
// meanwhile.
constexpr DWORD LogFlushIntervalMs = 250;
// The labels that change with every file show at most this often: each change costs a
// repaint and a round of window messages, and nobody reads faster.
constexpr DWORD LabelIntervalMs = 100;
// Posted rather than run in WM_ACTIVATE, so activation completes and the window is painted before
// the long run begins.
constexpr UINT StartRunMessage = WM_APP + 1;

constexpr int FormWidthTw = 8400;
constexpr int FormHeightTw = 7650;
constexpr int MarginTw = 240;
// 8400 - 480 - 120 = 7800 twips for the labels, bar and log.
constexpr int InnerWidthTw = FormWidthTw - 2 * MarginTw - 120;

const wchar_t* ModeWord(int mode) { return modes::Of(mode).word; }

// "hh:nn:ss" of a duration in milliseconds.
std::wstring FormatDuration(ULONGLONG milliseconds) {
    ULONGLONG seconds = milliseconds / 1000;
    wchar_t text[32];
    // Hours wrap at 24: 90 000 000 ms is 90 000 s, which gives 25 % 24 = 1 hour, 0 minutes and 0
    // seconds, so "01:00:00".
    swprintf(text, 32, L"%02llu:%02llu:%02llu", (seconds / 3600) % 24, (seconds / 60) % 60, seconds % 60);
    return text;
}

// 1234567 as "1 234 567".
std::wstring GroupDigits(long long value) {
    std::wstring digits = std::to_wstring(value < 0 ? -value : value);
    std::wstring grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A space goes before each digit whose remaining count is a multiple of three. For 1234567
        // (seven digits) that is before i = 1 and i = 4, giving "1 234 567".
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += L' ';
        grouped += digits[i];
    }
    return value < 0 ? L"-" + grouped : grouped;
}

// Shared with the system: loaded once, never destroyed by a run window.
HICON ProgramIcon(int id) {
    // LR_SHARED leaves the icon to the system, so no window destroys it.
    return static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, 32, 32, LR_SHARED));
}

// The folder (3) and drive (8) pictures of the shell, extracted once for the process.
HICON ShellIcon(int index) {
    static HICON folder = nullptr, drive = nullptr;
    // Any index other than 3 uses the drive slot, and each slot is filled once for the process.
    HICON& icon = index == 3 ? folder : drive;
    if (!icon) {
        HICON extracted = ExtractIconW(GetModuleHandleW(nullptr), L"shell32.dll", index);
        // ExtractIconW returns null when the file holds no icon and 1 when it is not an icon
        // source, so anything not above 1 falls back to the standard application icon.
        icon = reinterpret_cast<UINT_PTR>(extracted) > 1 ? extracted : LoadIconW(nullptr, IDI_APPLICATION);
    }
    return icon;
}

HICON DirectionIcon(int mode) {
    static const int ids[3] = {IDI_START_BACKUP, IDI_START_RESTORE, IDI_START_COMPARE};
    // A mode outside 0..2 gets the backup picture.
    return ProgramIcon(ids[mode < 0 || mode > 2 ? 0 : mode]);
}

}  // namespace

Copie::Copie(RunHost& host, RunRequest request)
    : host_(host), request_(std::move(request)), followAnalysis_(request_.options.SuiviAnalyse != 0) {}

Copie::~Copie() {
    if (hwnd_) KillTimer(hwnd_, LogTimerId);
}

std::wstring Copie::Caption() const { return modes::Of(request_.mode).caption; }

bool Copie::Load(HWND owner) {
    if (!CreateForm(owner, Caption(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, WS_EX_DLGMODALFRAME, 0,
                    0, FormWidthTw, FormHeightTw)) {
        return false;
    }
    CreateControls();
    // The check box starts from the option carried by the request; the bar starts at 0.
    SendMessageW(analyseChk_, BM_SETCHECK, followAnalysis_ ? BST_CHECKED : BST_UNCHECKED, 0);
    ShowProgressValue(0);
    ForgetShownTexts();
    AppendLog(L"Début de la " + Caption());
    // Kept as a double; RecordDuration converts it back to ticks.
    startTime_ = static_cast<double>(GetTickCount64());

    CenterOver(owner);
    return true;
}

void Copie::CreateControls() {
    // 480 twips is 32 pixels at 96 dpi (15 twips per pixel), the size the icons are loaded at.
    auto picture = [this](int leftTw, HICON icon, bool visible) {
        HWND control = AddControl(L"STATIC", L"", SS_ICON | SS_CENTERIMAGE | (visible ? WS_VISIBLE : 0), leftTw, 120,
                                  480, 480, 0);
        SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        return control;
    };
    const int mode = request_.mode;
    // A restore (mode 1) goes from a drive to a folder, so the source and destination pictures
    // swap compared with modes 0 and 2.
    imgSrc_ = picture(MarginTw, ShellIcon(mode == 1 ? 8 : 3), true);
    imgSens_ = picture(FormWidthTw / 2 - 360, DirectionIcon(mode), true);
    // Hidden until ShowFirstError.
    imgAtt_ = picture(FormWidthTw / 2 + 240, LoadIconW(nullptr, IDI_WARNING), false);
    imgDest_ = picture(FormWidthTw - MarginTw - 120 - 480, ShellIcon(mode == 1 ? 3 : 8), true);

    // The labels are 270 twips apart, each 255 high.
    const int labelTop[LabelCount] = {780, 1050, 1320, 1590, 1860, 2130};
    for (int i = 0; i < LabelCount; ++i) {
        DWORD style = WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS;
        lbl_[i] = AddControl(L"STATIC", L"", style, MarginTw, labelTop[i], InnerWidthTw, 255, LblBaseId + i);
    }
    SendMessageW(lbl_[1], WM_SETFONT, reinterpret_cast<WPARAM>(BoldFont()), FALSE);

    progBar_ = AddControl(PROGRESS_CLASSW, L"", WS_VISIBLE, MarginTw, 2460, InnerWidthTw, 300, ProgBarId);
    // The bar counts in percent, 0 to 100.
    SendMessageW(progBar_, PBM_SETRANGE32, 0, 100);

    // Without WS_VISIBLE the check box stays hidden until ShowAnalysisChoice shows it.
    analyseChk_ = AddControl(L"BUTTON", L"Suivi de l'analyse", WS_TABSTOP | BS_AUTOCHECKBOX, MarginTw, 2880, 3000, 270,
                             AnalyseChkId);

    ecTxt_ = AddControl(L"EDIT", L"",
                        WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL |
                            ES_AUTOHSCROLL | WS_TABSTOP,
                        MarginTw, 3240, InnerWidthTw, 3300, ECTxtId, WS_EX_CLIENTEDGE);
    // The log holds every line of a run, however many.
    SendMessageW(ecTxt_, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);

    cmd_ = AddControl(L"BUTTON", L"Annuler", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, (FormWidthTw - 1500) / 2 - 60,
                      6660, 1500, 375, CmdId);

    // The first three labels are the ones that show paths; TTF_SUBCLASS lets the tooltip watch the
    // mouse over each one itself. Their texts stay empty until SetSourceLabel sets the full path.
    tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0,
                            0, hwnd_, nullptr, GetModuleHandleW(nullptr), nullptr);
    for (int i = 0; i < 3; ++i) {
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = hwnd_;
        tool.uId = reinterpret_cast<UINT_PTR>(lbl_[i]);
        tool.lpszText = const_cast<wchar_t*>(L"");
        SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, 600);
}

void Copie::Run(HWND owner) {
    if (!hwnd_ && !Load(owner)) return;
    // Started before the modal loop, so flushes go on while the window is up.
    SetTimer(hwnd_, LogTimerId, LogFlushIntervalMs, nullptr);
    // The run window has no button of its own: the progress shows on its owner's.
    taskbar_ = std::make_unique<taskbar::RunProgress>(taskbar::ButtonOf(owner ? owner : hwnd_));
    ShowModal(owner);
}

// ---- RunView ----

void Copie::SetSourceLabel(int index, const std::wstring& text) {
    // The label shows the path shortened with an ellipsis; its tooltip carries the whole path.
    std::wstring shown = CompactPath(hwnd_, lbl_[index], text, DT_PATH_ELLIPSIS);
    SetText(lbl_[index], shown);
    if (!tips_) return;
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(lbl_[index]);
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(tips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void Copie::WriteLabel(int index, const std::wstring& text, bool isPath) {
    // Only labels 0 to 2 have tooltips, so a path at a higher index is written plainly.
    if (isPath && index < 3) SetSourceLabel(index, text);
    else SetText(lbl_[index], text);
}

void Copie::ShowLabel(int index, const std::wstring& text, bool isPath) {
    if (!hwnd_) return;
    // The paths, the file name and the counts follow the files; the titles of the passes
    // show at once, after what was waiting.
    bool followsFiles = isPath || index == 3 || index == 4;
    // Only the latest text per label is kept. With lastLabelShow_ at 1000 and the tick at 1050,
    // the 50 ms gap is under 100, so the text waits. The unsigned subtraction also stays correct
    // when the tick counter wraps.
    if (followsFiles && GetTickCount() - lastLabelShow_ < LabelIntervalMs) {
        PendingLabel& pending = pendingLabels_[index];
        pending.text = text;
        pending.isPath = isPath;
        pending.waiting = true;
        return;
    }
    // Clearing this label's wait first keeps ShowPendingLabels from writing an older text just
    // before the new one.
    pendingLabels_[index].waiting = false;
    ShowPendingLabels();
    WriteLabel(index, text, isPath);
}

void Copie::ShowProgressValue(int percent) {
    // The bar shares the labels' clock, so one display round updates both.
    if (GetTickCount() - lastLabelShow_ < LabelIntervalMs) {
        pendingProgress_ = percent;
        return;
    }
    pendingProgress_ = -1;
    ShowPendingLabels();
    WriteProgress(percent);
}

// The bar and the taskbar button always show the same percentage.
void Copie::WriteProgress(int percent) {
    if (progBar_) SendMessageW(progBar_, PBM_SETPOS, percent, 0);
    if (taskbar_) taskbar_->SetPercent(percent);
}

void Copie::ShowPendingLabels() {
    // The clock restarts even when nothing is waiting, which opens a new 100 ms window.
    lastLabelShow_ = GetTickCount();
    if (!hwnd_) return;
    for (int i = 0; i < LabelCount; ++i) {
        PendingLabel& pending = pendingLabels_[i];
        if (!pending.waiting) continue;
        pending.waiting = false;
        WriteLabel(i, pending.text, pending.isPath);
    }
    // -1 means no percentage is waiting.
    if (pendingProgress_ >= 0) WriteProgress(pendingProgress_);
    pendingProgress_ = -1;
}

void Copie::ShowProgressStyle(int style) {
    progressStyle_ = style;
    if (taskbar_) taskbar_->SetPreparing(style == 2);
    if (!progBar_) return;
    // Style 2 (a preparatory pass of unknown length) runs as a marquee.
    LONG_PTR bits = GetWindowLongPtrW(progBar_, GWL_STYLE);
    if (style == 2) {
        // The style goes on before the marquee starts, and the marquee stops before the style
        // comes off.
        SetWindowLongPtrW(progBar_, GWL_STYLE, bits | PBS_MARQUEE);
        SendMessageW(progBar_, PBM_SETMARQUEE, TRUE, 40);
    } else {
        SendMessageW(progBar_, PBM_SETMARQUEE, FALSE, 0);
        SetWindowLongPtrW(progBar_, GWL_STYLE, bits & ~static_cast<LONG_PTR>(PBS_MARQUEE));
    }
}

void Copie::AppendLog(const std::wstring& line) {
    logText_ += line;
    logText_ += L"\r\n";
    // The box and pendingLog_ get the system's words for the codes, while logText_ keeps the raw
    // line for the saved log.
    pendingLog_ += WithErrorWords(line);
    pendingLog_ += L"\r\n";
    // Each line also gives the window its turn at display and pending messages.
    ProcessEvents();
}

void Copie::FlushLog() {
    ShowPendingLabels();
    lastLogFlush_ = GetTickCount();
    // The flush clock restarts even when there is nothing to append.
    if (pendingLog_.empty() || !ecTxt_) return;
    // Appended at the end in one piece, the caret left after it.
    int length = GetWindowTextLengthW(ecTxt_);
    // Moving the caret to the end and replacing the empty selection appends the batch without
    // resending the whole text.
    SendMessageW(ecTxt_, EM_SETSEL, length, length);
    SendMessageW(ecTxt_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(pendingLog_.c_str()));
    pendingLog_.clear();
}

void Copie::AddComparisonLine(const std::wstring& line) { host_.AddComparisonLine(line); }

void Copie::ShowFirstError() {
    // The direction picture takes its error variant and the warning mark appears.
    SendMessageW(imgSens_, STM_SETICON, reinterpret_cast<WPARAM>(ProgramIcon(IDI_RESULT_ERROR)), 0);
    ShowWindow(imgAtt_, SW_SHOW);
    if (taskbar_) taskbar_->ErrorCounted();
}

void Copie::ProcessEvents() {
    if (GetTickCount() - lastLabelShow_ >= LabelIntervalMs) ShowPendingLabels();
    // Both tests use the same intervals as the timer, so long runs without timer messages still
    // refresh.
    if (GetTickCount() - lastLogFlush_ >= LogFlushIntervalMs) FlushLog();
    ProcessPendingEvents();
}

ConfirmAnswer Copie::ConfirmReplace(const std::wstring& fileName) {
    // The log is brought up to date before the question. The taskbar shows a pause only while the
    // asking object lives.
    FlushLog();
    taskbar::PausedWhileAsking asking(taskbar_.get());
    return ::ConfirmReplace(hwnd_, fileName);
}

void Copie::ShowLineDone(int line) { host_.ShowLineDone(line); }

void Copie::BeginComparisonList() { host_.BeginComparisonList(); }

void Copie::ShowAnalysisChoice(bool shown) { ShowWindow(analyseChk_, shown ? SW_SHOW : SW_HIDE); }

void Copie::ShowCriticalMessage(const std::wstring& text, const std::wstring& title) {
    // A run nobody watches shows no box: it would wait forever for an answer.
    if (!request_.manual || request_.unattended) return;
    FlushLog();
    taskbar::PausedWhileAsking asking(taskbar_.get());
    Ui().ShowMessage(hwnd_, text, title, MB_OK | MB_ICONSTOP);
}

bool Copie::ConfirmHeldDeletions(const std::wstring& question) {
    FlushLog();
    // The answer that deletes nothing is the default one.
    return Ui().ShowMessage(hwnd_, question, Caption(), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
}

// ---- The run ----

void Copie::OnFirstActivation() {
    // WM_ACTIVATE may post several start messages before the first is handled; only the first runs
    // the engine.
    if (started_) return;
    started_ = true;
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The window is painted and its waiting messages are handled before the engine takes over.
    ProcessPendingEventsNow();
    CopyEngine engine(request_, *this, CurrentRun);
    // engine_ points at the stack engine only while it runs, so a check-box click can reach it; it
    // is cleared before the end handlers.
    engine_ = &engine;
    if (request_.mode == 2) {
        engine.ComparisonRun();
        engine_ = nullptr;
        EndOfComparison();
    } else {
        engine.BackupRun();
        engine_ = nullptr;
        EndOfRun();
    }
}

void Copie::EndOfComparison() {
    RunState& run = CurrentRun;
    // An interrupted comparison records no duration.
    if (!run.Aborted) RecordDuration();
    if (run.TotalBytes != 0 || run.FilesToCopy > 0) {
        // For example: "12 fichier(s) à copier soit …" followed by the byte count grouped as "(1
        // 234 567 octets)".
        std::wstring summary = std::to_wstring(run.FilesToCopy) + L" fichier(s) à copier soit " +
                               FormatSize(static_cast<double>(run.TotalBytes)) + L" (" + GroupDigits(run.TotalBytes) +
                               L" octets)";
        host_.SetComparisonLabel(summary);
        AppendLog(summary);
        AppendLog(L"Durée de la " + Caption() + L" : " + CurrentRun.DurationText);
    } else {
        // A reversed comparison uses the wording of mode 1, otherwise that of mode 0.
        host_.SetComparisonLabel(std::wstring(L"Aucun fichier à ") + modes::Of(request_.compareReverse ? 1 : 0).noFileTo);
    }
    host_.EndComparisonList();
    FlushLog();
    // Settings and the error log are written before the window closes.
    OnUnload();
    Close();
}

void Copie::RecordDuration() {
    CurrentRun.DurationText = FormatDuration(GetTickCount64() - static_cast<ULONGLONG>(startTime_));
}

void Copie::EndOfRun() {
    RunState& run = CurrentRun;
    RecordDuration();
    // With errors in an attended run the window stays open, with the button renamed Fermer, so the
    // log can be read.
    if (run.ErrorCount == 0 || request_.unattended) {
        FlushLog();
        OnUnload();
        Close();
        return;
    }
    finished_ = true;
    AppendLog(L"Fin de la " + Caption() + L" " + std::to_wstring(run.ErrorCount) + L" erreur(s).");
    AppendLog(L"Durée de la " + Caption() + L" : " + CurrentRun.DurationText);
    FlushLog();
    SetWindowTextW(cmd_, L"Fermer");
    EnableWindow(cmd_, TRUE);
    SetFocus(cmd_);
}

// ---- Events ----

void Copie::OnCmdClick() {
    // Once finished_ is set, the button only closes the window.
    if (finished_) {
        OnUnload();
        Close();
        return;
    }
    std::wstring question = std::wstring(L"Voulez-vous interrompre la ") + ModeWord(request_.mode) + L" ?";
    taskbar::PausedWhileAsking asking(taskbar_.get());
    if (Ui().ShowMessage(hwnd_, question, GetText(hwnd_), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // Disabling the button makes HandleMessage ignore later clicks, Escape and the close box.
        // CurrentRun.Aborted is shared run state.
        EnableWindow(cmd_, FALSE);
        CurrentRun.Aborted = true;
    }
}

void Copie::OnAnalyseChkClick() {
    followAnalysis_ = SendMessageW(analyseChk_, BM_GETCHECK, 0, 0) == BST_CHECKED;
    // With no engine running, the choice is only saved on unload.
    if (engine_) engine_->SetFollowAnalysis(followAnalysis_);
}

void Copie::OnUnload() {
    // It can be reached from EndOfComparison, EndOfRun and the Fermer button; the guard keeps its
    // work to a single time.
    if (unloaded_) return;
    unloaded_ = true;
    if (taskbar_) taskbar_->End();
    // "-1" stands for checked and "0" for unchecked.
    WriteSetting(PositionSection, L"SuiviAnalyse", followAnalysis_ ? L"-1" : L"0");
    // The file gets logText_, with the raw codes, and only when the run counted errors.
    if (CurrentRun.ErrorCount > 0) {
        WriteErrorLog(ErrorLogPathIn(request_.logDirectory, request_.configName, request_.mode), logText_);
    }
}

LRESULT Copie::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            // Posting rather than starting here lets the activation finish first.
            if (LOWORD(wParam) != WA_INACTIVE && !started_) PostMessageW(hwnd_, StartRunMessage, 0, 0);
            break;
        case StartRunMessage:
            OnFirstActivation();
            return 0;
        case WM_TIMER:
            if (wParam == LogTimerId) {
                ShowPendingLabels();
                if (GetTickCount() - lastLogFlush_ >= LogFlushIntervalMs) FlushLog();
                return 0;
            }
            break;
        case WM_COMMAND:
            // Escape (IDCANCEL) acts like the button, and a disabled button ignores both.
            if (LOWORD(wParam) == CmdId || LOWORD(wParam) == IDCANCEL) {
                if (IsWindowEnabled(cmd_)) OnCmdClick();
                return 0;
            }
            if (LOWORD(wParam) == AnalyseChkId && HIWORD(wParam) == BN_CLICKED) {
                OnAnalyseChkClick();
                return 0;
            }
            break;
        case WM_CLOSE:
            // The window's close box acts as its button: it asks before interrupting.
            if (IsWindowEnabled(cmd_)) OnCmdClick();
            // Returning 0 keeps the default handler from destroying the window; it closes only
            // through OnCmdClick or the end of the run.
            return 0;
        case WM_DESTROY:
            // The timer must stop before the window is gone; the destructor then finds nothing
            // left to kill.
            KillTimer(hwnd_, LogTimerId);
            break;
    }
    return DefaultHandling(message, wParam, lParam);
}
