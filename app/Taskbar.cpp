#include "app/Taskbar.h"

#include "common/com/ComPtr.h"

#include <shobjidl.h>

#include <algorithm>

namespace taskbar {
namespace {

using bastide::com::ComPtr;

class SystemButton : public Button {
public:
    explicit SystemButton(HWND window) : window_(window) {
        // Created where it is used: a system without the interface (an old Windows, Wine
        // without it, COM not started) leaves the button without progress, nothing else.
        HRESULT hr = CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                      list_.PutVoid());
        if (FAILED(hr) || !list_ || FAILED(list_->HrInit())) list_.Reset();
    }

    void Show(State state, int percent) override {
        if (!list_ || !window_) return;
        static const TBPFLAG flags[] = {TBPF_NOPROGRESS, TBPF_INDETERMINATE, TBPF_NORMAL, TBPF_ERROR, TBPF_PAUSED};
        list_->SetProgressState(window_, flags[static_cast<int>(state)]);
        if (state != State::None && state != State::Indeterminate) list_->SetProgressValue(window_, percent, 100);
    }

private:
    HWND window_;
    ComPtr<ITaskbarList3> list_;
};

Factory& CurrentFactory() {
    static Factory factory;
    return factory;
}

}  // namespace

std::unique_ptr<Button> ButtonOf(HWND window) {
    if (CurrentFactory()) return CurrentFactory()(window);
    return std::make_unique<SystemButton>(window);
}

void SetFactory(Factory factory) { CurrentFactory() = std::move(factory); }

RunProgress::RunProgress(std::unique_ptr<Button> button) : button_(std::move(button)) {}

RunProgress::~RunProgress() { End(); }

void RunProgress::SetPercent(int percent) {
    percent_ = std::clamp(percent, 0, 100);
    Update();
}

void RunProgress::SetPreparing(bool preparing) {
    preparing_ = preparing;
    Update();
}

void RunProgress::ErrorCounted() {
    error_ = true;
    Update();
}

void RunProgress::QuestionShown() {
    ++questions_;
    Update();
}

void RunProgress::QuestionAnswered() {
    if (questions_ > 0) --questions_;
    Update();
}

void RunProgress::End() {
    ended_ = true;
    Update();
}

void RunProgress::Update() {
    State state = State::Normal;
    if (ended_) state = State::None;
    else if (questions_ > 0) state = State::Paused;
    else if (error_) state = State::Error;
    else if (preparing_) state = State::Indeterminate;
    // A state without a bar keeps no value: a later bar starts from the present one.
    int percent = state == State::None || state == State::Indeterminate ? 0 : percent_;
    if (shown_ && state == shownState_ && percent == shownPercent_) return;
    // Nothing is shown before the run has shown something.
    if (!shown_ && state == State::None) return;
    shown_ = true;
    shownState_ = state;
    shownPercent_ = percent;
    if (button_) button_->Show(state, percent);
}

}  // namespace taskbar
