// Which part of the bitmap is stretched into the 182 x 273 display box.
#include "imaging/image_display.h"

namespace imaging {

SourceWindow ChooseSourceWindow(int displayWidth, int displayHeight) {
    if (displayWidth <= 0 || displayHeight <= 0) return {};
    SourceWindow w;
    // Integer arithmetic with rounding, so the window's aspect ratio is the box's
    // to within a pixel and the window never exceeds the bitmap.
    if (displayHeight * kBoxWidth > displayWidth * kBoxHeight) {
        w.width = displayWidth;  // relatively taller than the box: cut top and bottom
        w.height = (displayWidth * kBoxHeight + kBoxWidth / 2) / kBoxWidth;
    } else {
        w.height = displayHeight;  // relatively wider: cut left and right
        w.width = (displayHeight * kBoxWidth + kBoxHeight / 2) / kBoxHeight;
    }
    w.left = (displayWidth - w.width) / 2;
    w.bottom = (displayHeight - w.height) / 2;
    return w;
}

}  // namespace imaging
