// What the strategic map's pointer takes from the controls in a frame:
// scrolling, the held direction keys as a heading, the edge scroll and the
// drag of the middle button.
#pragma once

#include <cstdint>

struct MapInput {
    float scrollX = 0.0f, scrollY = 0.0f;
    uint8_t keys[4] = {};
    // Left -1, right +1; forward +1, backward -1.
    float headingX = 0.0f, headingY = 0.0f;
    // The edge scroll's heading in degrees.
    float edgeHeading = 0.0f;
    bool verticalEdge = false, horizontalEdge = false;
    bool dragging = false;

    void Clear() { *this = MapInput(); }
};
