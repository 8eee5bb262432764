#include "colbox.h"

#include <algorithm>
#include <cmath>

namespace ColBoxModule {

namespace {
// Halves go to the even neighbour, as the original's integer conversion does.
int roundHalfEven(double value) {
    double lower = std::floor(value);
    double fraction = value - lower;
    if (fraction > 0.5) return static_cast<int>(lower) + 1;
    if (fraction < 0.5) return static_cast<int>(lower);
    return static_cast<int>(lower) % 2 == 0 ? static_cast<int>(lower) : static_cast<int>(lower) + 1;
}

int part(int value) { return std::clamp(value, 0, 255); }
}  // namespace

std::vector<Outline> frame(int left, int top, int right, int bottom, int& width,
                           int& startRed, int& startGreen, int& startBlue,
                           int endRed, int endGreen, int endBlue) {
    std::vector<Outline> outlines;
    const int n = width / 2;
    if (width < n || n == 0) return outlines;
    const int incRed = roundHalfEven(double(endRed - startRed) / n);
    const int incGreen = roundHalfEven(double(endGreen - startGreen) / n);
    const int incBlue = roundHalfEven(double(endBlue - startBlue) / n);
    for (int k = 0; width >= n; ++k) {
        const int r = part(startRed), g = part(startGreen), b = part(startBlue);
        outlines.push_back({left + k, top + k, right - k, bottom - k, r, g, b});
        outlines.push_back({left + width, top + width, right - width, bottom - width, r, g, b});
        width -= 1;
        startRed += incRed;
        startGreen += incGreen;
        startBlue += incBlue;
    }
    return outlines;
}

}  // namespace ColBoxModule
