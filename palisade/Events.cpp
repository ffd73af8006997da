/*
 * Maps each Event value to the name, DISPID and parameter types with which it is fired, in one
 * table read through EntryOf. The rows must follow the order of the Event enumeration, because
 * EntryOf indexes by the enum's integer value. kEventCount sizes the table, so more rows than that
 * fail to compile, while fewer leave zeroed rows at the end.
 */
#include "palisade/Events.h"

#include "palisade/DispIds.h"

namespace palisade {

namespace {

// The MouseDown row matches what the mouse handler in ControlOle.cpp builds: button and shift as
// VT_I2, then x and y as longs.
const EventEntry kEvents[kEventCount] = {
    {L"ToolClick", DISPID_PL_TOOLCLICK, 1, {VT_DISPATCH}},
    {L"ToolDblClick", DISPID_PL_TOOLDBLCLICK, 1, {VT_DISPATCH}},
    {L"ToolEnter", DISPID_PL_TOOLENTER, 1, {VT_DISPATCH}},
    {L"ToolExit", DISPID_PL_TOOLEXIT, 1, {VT_DISPATCH}},
    {L"ToolBarEnter", DISPID_PL_TOOLBARENTER, 1, {VT_DISPATCH}},
    {L"ToolBarExit", DISPID_PL_TOOLBAREXIT, 1, {VT_DISPATCH}},
    {L"ToolDropDown", DISPID_PL_TOOLDROPDOWN, 3, {VT_DISPATCH, VT_I4, VT_I4}},
    {L"ToolGotFocus", DISPID_PL_TOOLGOTFOCUS, 1, {VT_DISPATCH}},
    {L"ToolLostFocus", DISPID_PL_TOOLLOSTFOCUS, 1, {VT_DISPATCH}},
    {L"ToolKeyDown", DISPID_PL_TOOLKEYDOWN, 3, {VT_DISPATCH, VT_I2, VT_I2}},
    {L"ToolKeyPress", DISPID_PL_TOOLKEYPRESS, 2, {VT_DISPATCH, VT_DISPATCH}},
    {L"ToolKeyUp", DISPID_PL_TOOLKEYUP, 3, {VT_DISPATCH, VT_I2, VT_I2}},
    {L"ComboCloseUp", DISPID_PL_COMBOCLOSEUP, 1, {VT_DISPATCH}},
    {L"ComboDropDown", DISPID_PL_COMBODROPDOWN, 1, {VT_DISPATCH}},
    {L"OnCustomize", DISPID_PL_ONCUSTOMIZE, 1, {VT_DISPATCH}},
    {L"ToolBarModified", DISPID_PL_TOOLBARMODIFIED, 3, {VT_I4, VT_DISPATCH, VT_DISPATCH}},
    {L"ToolChange", DISPID_PL_TOOLCHANGE, 1, {VT_DISPATCH}},
    {L"CtlClick", DISPID_PL_CTLCLICK, 1, {VT_DISPATCH}},
    {L"ToolCloseUp", DISPID_PL_TOOLCLOSEUP, 1, {VT_DISPATCH}},
    {L"IconSizeChanged", DISPID_PL_ICONSIZECHANGED, 0, {}},
    {L"AfterCustomize", DISPID_PL_AFTERCUSTOMIZE, 0, {}},
    {L"BeforeToolKeyDown", DISPID_PL_BEFORETOOLKEYDOWN, 2, {VT_DISPATCH, VT_DISPATCH}},
    {L"Click", DISPID_CLICK, 0, {}},
    {L"DblClick", DISPID_DBLCLICK, 0, {}},
    {L"MouseDown", DISPID_MOUSEDOWN, 4, {VT_I2, VT_I2, VT_I4, VT_I4}},
    {L"MouseMove", DISPID_MOUSEMOVE, 4, {VT_I2, VT_I2, VT_I4, VT_I4}},
    {L"MouseUp", DISPID_MOUSEUP, 4, {VT_I2, VT_I2, VT_I4, VT_I4}},
};

} // namespace

// e must be below kEventCount, since its value indexes the table directly.
const EventEntry& EntryOf(Event e) { return kEvents[static_cast<size_t>(e)]; }

} // namespace palisade
