// The shared one-pixel colour textures of the material system: one texture
// per renderer, colour and flags & 0x500, made by the renderer on first use
// and kept until ReleaseColorTextures (a renderer releases its own when it
// goes). The resource manager's cube placeholders are
// copies of them, so they live here, below the material system, until that
// system exists to hold them.
#pragma once
#include "qlr_api.h"

namespace qlr {

class RendererService;
class Texture;

// The caller takes no reference; null without a renderer or when the
// texture cannot be made.
QLR_API Texture* GetColorTexture(RendererService* renderer, float r, float g, float b, float a, uint flags);
// Those of one renderer, or all for null.
QLR_API void ReleaseColorTextures(RendererService* renderer = nullptr);

} // namespace qlr
