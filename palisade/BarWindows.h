#pragma once
// The windows that show a control's bars, and what the user does in them: the
// control's own window holds the docked bars, each floating bar has a small tool
// window of its own. Tools light up under the mouse, press, show their tips; menu
// tools drop their menus, and a menu bar is also worked from the keyboard (Alt or
// F10, the arrows, access keys).

#include "palisade/BarPaint.h"
#include "palisade/Model.h"
#include "palisade/PopupMenu.h"

#include <memory>
#include <string>
#include <vector>

namespace palisade {

class BarWindows : public MenuBarLink {
public:
    explicit BarWindows(Control& control);
    ~BarWindows();
    BarWindows(const BarWindows&) = delete;
    BarWindows& operator=(const BarWindows&) = delete;

    // The control's window came, or is going.
    void Attach(HWND controlWindow);
    void Detach();
    // After a change of the model: floating windows follow their bars, tips their
    // tools, and every window is drawn again.
    void Sync();
    // Messages of the control's window; true when handled, with the result.
    bool Handle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);

    // Floating bars, in the client coordinates of the control's window.
    ToolBar* FloatingBarAt(POINT p) const;
    Tool* FloatingToolAt(POINT p) const;
    bool FloatingToolRect(const Tool* tool, RECT* r) const;

    // A key seen by the keyboard hook while no menu is open; true when it is taken.
    bool Key(UINT vk, LPARAM flags);
    void LeaveKeyboardMode();

    void MenuLeft(int step) override;

    static LRESULT CALLBACK FloatingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

    struct Surface;  // one window of bars

private:
    enum class Exit { None, Step, Escape, Switch };

    Surface* SurfaceOf(HWND hwnd) const;
    const Surface* FloatingAt(POINT p, POINT* inside) const;
    BarLayout LayoutOf(const Surface& s) const;
    bool Dispatch(Surface& s, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
    void Paint(Surface& s, HDC dc);
    void Mouse(Surface& s, UINT msg, POINT p);
    void SetHot(Surface& s, Tool* tool);
    void RefreshTips(Surface& s, const BarLayout& layout);
    std::wstring TipOf(Tool& tool) const;
    void PlaceFloating(Surface& s);
    void Closed(Surface& s);
    void Invalidate();

    // Menus dropped from bars.
    bool ScreenRect(const Tool* tool, RECT* r, ToolBar** bar) const;
    std::vector<Tool*> ItemsOf(ToolBar* bar) const;
    void Activate(Tool* item, bool fromKeyboard);
    void Drop(Tool* item, bool fromKeyboard);
    void SwitchTo(Tool* item);
    ToolBar* MenuBar() const;
    void EnterKeyboardMode(Tool* item);
    void BarKey(UINT vk);
    void MoveKeyboardItem(int step);

    Control& control_;
    HWND window_ = nullptr;
    std::vector<std::unique_ptr<Surface>> surfaces_;   // the control's window first
    std::vector<std::unique_ptr<Surface>> leaving_;    // closed while their messages ran
    int busy_ = 0;
    bool syncing_ = false;

    ComPtr<Tool> dropped_;   // whose menu is open
    ToolBar* droppedBar_ = nullptr;
    Exit exit_ = Exit::None;
    int step_ = 0;
    ComPtr<Tool> next_;

    bool keyboardMode_ = false, altAlone_ = false;
    ComPtr<Tool> keyboardItem_, pending_;
    UINT swallowUp_ = 0;
};

} // namespace palisade
