// A camera's sight among the camera cursors: the CameraCursor record's id
// and its two images (either may be missing): the primary one stays in the
// screen centre, the secondary one follows the aim.
#pragma once

namespace qlr {
class ImageWidget;
}

struct HudCursorSet {
    int key = -1;
    qlr::ImageWidget* primary = nullptr;
    qlr::ImageWidget* secondary = nullptr;
};
