// A widget that renders into a texture, as the visual-object instances of
// entities keep it (Entity::SetRTTexture): the widget library's
// render-target texture widget implements it.
#pragma once

#include "qlr_api.h"

namespace qlr {

class Texture;

class QLR_API RTTextureSource {
public:
    virtual ~RTTextureSource() = default;
    // The texture the widget renders into (null before its first drawing);
    // asking for it has the widget draw into it at the next drawing pass.
    virtual Texture* GetTexture() = 0;
};

} // namespace qlr
