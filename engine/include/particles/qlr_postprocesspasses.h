// The steps the post-process effects build their full-screen passes from:
// the render states of an image pass, the effect's screen quad in the
// pipeline's ring of dynamic vertex buffers, one pass from a texture into a
// rectangle of a render target, the texture coordinates of the quad's
// corners (vertex constants c0-c7: component t of c[corner] is u of
// texture t, of c[4 + corner] its v), sample grids and clamp rectangles
// (pixel constants), temporary targets of the screen size divided by a
// power of two, down-sizing and a nine-tap Gaussian blur. They draw on the
// current renderer (nothing without one); state goes through its caches.
#pragma once

#include "materials/qlr_postprocessclasses.h"

namespace qlr {

class MaterialSystem;
class Pipeline;
class PixelShader;
class PostProcessEffectDX9;
class Texture;
class VertexShader;

// A rectangle of texels.
struct PPRect {
    int x, y, w, h;
};

// Render states of an image pass: all colour channels written, no point
// sprites, no depth test, depth write or stencil, solid fill, no culling,
// no blending on target 0, no alpha test.
QLR_API void SetFullscreenStates();

// Makes the effect's screen quad current: rewritten into the pipeline's
// current dynamic vertex buffer only when the buffer may have overwritten
// it, then bound as stream 0 with the declaration. False (nothing bound)
// when the pipeline has no dynamic buffer or the quad cannot be written.
QLR_API bool BindScreenQuad(Pipeline* pipeline, PostProcessEffectDX9* effect, uint declaration);
// Draws the bound quad as a strip of two triangles.
QLR_API void DrawScreenQuad(const PostProcessEffectDX9* effect);
// One pass: the source on stage 0, the shaders, the target pushed as render
// target 0 with the viewport on the target rectangle, the quad drawn, a
// multisampled target resolved into its texture, the target popped. A
// missing source or a target that is no render target draws nothing.
QLR_API void RenderScreenPass(const PostProcessEffectDX9* effect, Texture* source, const PPRect& targetRect,
                              VertexShader* vs, Texture* target, PixelShader* ps);

// Corner c of the quad: 0 (ulo, vhi), 1 (ulo, vlo), 2 (uhi, vhi), 3 (uhi,
// vlo), each offset by half a texel (a whole one with `fullTexel`). Up to
// four textures; textures from `rectCount` on (or with a null rectangle)
// cover their whole size. A reference rectangle of another size trims each
// rectangle to its multiple (or by one texel when it is larger). With
// `cornerCopy` each texture's (ulo, ulo, uhi, uhi, vhi, vlo, vhi, vlo) is
// written there too.
QLR_API void SetScreenTexCoords(const PPRect* const* rects, Texture* const* textures, uint count, bool fullTexel,
                                uint rectCount, const PPRect* reference, float (*cornerCopy)[8] = nullptr);
// The same for one texture of the size given, in component x only.
QLR_API void SetRectTexCoords(const PPRect* rect, uint width, uint height);

// The size of a temporary target: the screen size divided by the power of
// two that brings it nearest above the request (a request of 0 counts as
// 1; one above the screen gives the screen size).
QLR_API uint ScaledTargetSize(uint screen, uint requested);
// A temporary A8R8G8B8 target of the scaled size from the material system's
// cache; `id` receives what gives it back (ReleaseRenderTarget). Null (id 0)
// when the cache has none.
QLR_API Texture* GetScaledRenderTarget(MaterialSystem* materials, uint screenHeight, uint width, uint height,
                                       uint screenWidth, uint* id);

// Pixel constants from `reg`: the n x n texel offsets ((start + column) /
// width, (start + row) / height), row after row, two to a register (an odd
// last register ends in zeros). n is at most 8.
QLR_API void SetSampleGrid(Texture* texture, uint n, uint reg, int start);
// Pixel constant `reg`: (u max, v max, u min, v min) of the texel centres
// the rectangle covers.
QLR_API void SetClampRect(const PPRect& rect, Texture* texture, uint reg);

// Down-sizes the source rectangle into the target rectangle with s x s
// samples a pixel (bilinear taps of (s - 1) x (s - 1) when linear); clamped
// (register 0) when the rectangle is not the whole source.
QLR_API void DownsizePass(bool linear, const PPRect& sourceRect, const PostProcessEffectDX9* effect,
                          const MatPostprocess* cls, Texture* source, Texture* target, uint samples,
                          const PPRect& targetRect, DownsizeMode mode);
// Blurs the rectangle of the texture in place, horizontally into a
// temporary target and back vertically; reads `first` (when given) in the
// first pass instead of the texture. Clamped (register 10) when the
// rectangle is not the whole texture.
QLR_API void GaussBlur9(MaterialSystem* materials, const float weights[9], const PostProcessEffectDX9* effect,
                        const MatPostprocess* cls, Texture* texture, const PPRect& rect, uint screenWidth,
                        uint screenHeight, Texture* first);

// The nine Gaussian weights of taps -4..4 around `offset` with the deviation
// given, normalised to sum 1; the centre tap alone when the offset and
// deviation leave no finite weight (not-a-number, a deviation of 0).
QLR_API void ComputeGaussWeights9(float weights[9], float offset, float deviation);

// Uploads `count` four-float registers from `reg`, a component that is no
// finite number sent as 0, so that extreme material values never reach a
// shader as not-a-number or infinity.
QLR_API void SetFiniteVSConstants(uint reg, const float* rows, uint count);
QLR_API void SetFinitePSConstants(uint reg, const float* rows, uint count);

} // namespace qlr
