// One sector of the radial command menu: its background and icon images
// (image 0 plain, 1 focused), its order, whether it is enabled, focused and
// shown, its fade after an order and its focus blend, and its home place in
// the layout.
#pragma once

#include "math/qlr_vector.h"

namespace qlr {
class ImageWidget;
}

class RadialSector {
public:
    RadialSector(qlr::ImageWidget* background, qlr::ImageWidget* icon);
    void RememberPosition();
    // Visible when shown with an icon; alpha 1.
    void Show(bool show);
    // Switches both images to their focused (1) or plain (0) form.
    void SetFocus(bool focus);
    // Loads the four images and keeps the order.
    void SetOrder(int order, const char* background, const char* focusedBackground, const char* icon,
                  const char* focusedIcon);
    // Both widgets white with alpha (enabled ? 255 : 64) * x.
    void SetAlpha(float x);
    void SetPosition(const qlr::Vector2& position);
    void Reset();

    qlr::ImageWidget* background;
    qlr::ImageWidget* icon;
    bool focused = false;
    bool visible = false;
    bool hasIcon = false;
    bool enabled = false;
    float fade = 0.0f;
    float focusBlend = 0.0f;
    int order = 0;
    qlr::Vector2 home{0.0f, 0.0f};
};
