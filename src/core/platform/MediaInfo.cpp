/*
 * Applies the pixel aspect to the stored width first, then swaps the sides for a quarter turn.
 */
#include "MediaInfo.h"

double MediaInfo::Video::uprightWidth() const {
    const double width = this->width * pixelAspect;
    // 720x576 with aspect 1.5 and rotation 90 is 576 wide and 1080 high.
    return rotation % 180 == 0 ? width : height;
}

double MediaInfo::Video::uprightHeight() const {
    const double width = this->width * pixelAspect;
    return rotation % 180 == 0 ? height : width;
}
