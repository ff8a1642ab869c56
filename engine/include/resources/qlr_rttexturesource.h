// A widget that renders into a texture, as the visual-object instances of
// entities keep it (Entity::SetRTTexture). The widget library's
// render-target texture widget implements it; until that library exists the
// stand-in RTTextureWidget does. Nothing asks it anything yet.
#pragma once

#include "qlr_api.h"

namespace qlr {

class QLR_API RTTextureSource {
public:
    virtual ~RTTextureSource() = default;
};

} // namespace qlr
