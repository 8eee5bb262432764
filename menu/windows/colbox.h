// ColBoxModule: the graded frame painted inside a window.
//
// The painter draws rectangle outlines, two per step: one stepping inwards
// from the outer edge and one stepping outwards from `width` pixels inside,
// in a colour that moves from the start colour towards the end colour.
// With width 7 the outer outlines sit at insets 0..4 and the inner ones at
// 7 down to 3. Like the original routine, the call changes `width` and the
// colour parts it is given; the window paints the outlines again on every
// repaint (the persistent drawing of the original).
#pragma once

#include <vector>

namespace ColBoxModule {

struct Outline {
    int left, top, right, bottom;   // pixels, inclusive
    int red, green, blue;           // 0..255
};

// Returns the outlines in drawing order.
std::vector<Outline> frame(int left, int top, int right, int bottom, int& width,
                           int& startRed, int& startGreen, int& startBlue,
                           int endRed, int endGreen, int endBlue);

}  // namespace ColBoxModule
