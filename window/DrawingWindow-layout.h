// DrawingWindow-layout.h -- the drawing window's layout data: the window itself, the table of
// its 31 controls, one row per control in the order the window creates them, and its four
// margin fields.
#pragma once

#include "rb/controls.h"
#include "rb/window.h"

#include <span>

extern const rb::WindowLayout kDrawingWindowLayout;
extern const std::span<const rb::ControlLayout> kDrawingWindowControls;

// The margin fields in the order the settings file keeps them (top, bottom, left, right), with
// the name the user knows each by.
struct MarginField {
    const char *control;
    const char *name;
};
inline constexpr MarginField kMarginFields[] = {{"EditTopMargin", "the top margin"},
                                                {"EditBottomMargin", "the bottom margin"},
                                                {"EditLeftMargin", "the left margin"},
                                                {"EditRightMargin", "the right margin"}};
