#include "ZeveDed/Control/RuntimeBinding.h"

void RuntimeBinding::UpdateEdge(bool down)
{
    const uint8_t level = down ? 1 : 0;
    if (edge & Suppressed) {
        if (!down) {
            edge = 0;
            state = 0;
        }
        return;
    }
    if (level == state) {
        edge = level ? Held : 0;
        return;
    }
    edge = mask & (down ? Pressed : Released);
    state = level;
}
