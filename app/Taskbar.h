#pragma once
// The progress of a run on the program's taskbar button (ITaskbarList3): normal while it
// copies, the error colour once an error was counted, paused while a question waits, and
// nothing once the run has ended. Where the system has no such button, nothing changes.
#include <windows.h>

#include <functional>
#include <memory>

namespace taskbar {

enum class State { None, Indeterminate, Normal, Error, Paused };

// The taskbar button of one window.
class Button {
public:
    virtual ~Button() = default;
    // percent (0 to 100) counts for Normal, Error and Paused only.
    virtual void Show(State state, int percent) = 0;
};

// The system's button of window; one that shows nothing when the system has none.
std::unique_ptr<Button> ButtonOf(HWND window);

// The buttons handed out by ButtonOf from now on (an empty one: the system's again).
using Factory = std::function<std::unique_ptr<Button>(HWND window)>;
void SetFactory(Factory factory);

// What a run shows on its button. Only a change reaches the button.
class RunProgress {
public:
    explicit RunProgress(std::unique_ptr<Button> button);
    ~RunProgress();
    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;

    void SetPercent(int percent);
    // A pass of unknown length (the tree, the surplus files, the analysis).
    void SetPreparing(bool preparing);
    void ErrorCounted();
    // Around a question that waits for the user; questions may nest.
    void QuestionShown();
    void QuestionAnswered();
    // The run is over: the button shows nothing from now on.
    void End();

private:
    void Update();

    std::unique_ptr<Button> button_;
    int percent_ = 0;
    bool preparing_ = false;
    bool error_ = false;
    int questions_ = 0;
    bool ended_ = false;
    bool shown_ = false;
    State shownState_ = State::None;
    int shownPercent_ = 0;
};

// Pauses a run's button for the lifetime of the object (a question box).
class PausedWhileAsking {
public:
    explicit PausedWhileAsking(RunProgress* progress) : progress_(progress) {
        if (progress_) progress_->QuestionShown();
    }
    ~PausedWhileAsking() {
        if (progress_) progress_->QuestionAnswered();
    }
    PausedWhileAsking(const PausedWhileAsking&) = delete;
    PausedWhileAsking& operator=(const PausedWhileAsking&) = delete;

private:
    RunProgress* progress_;
};

}  // namespace taskbar
