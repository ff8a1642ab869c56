// The pixel stage of the headless device, for the shaders that have one.
// The device shades nothing by itself; a caller may register a C++ function
// under a shader name, and then every successful DrawPrimitive or
// DrawPrimitiveUP whose bound pixel shader's blob names that shader runs the
// function for each pixel the draw covers on render target 0. The draw's
// triangles (lists or strips) are read from stream 0 (or the user data):
// the position (float3, or float4 divided by w) through the viewport, and
// texture coordinate 0 (float2) interpolated at the pixel centres
// (x + 0.5, y + 0.5), so a full-screen quad whose corners carry (0, 0) to
// (1, 1) hands texel centres to the function. A vertex function registered
// under the bound vertex shader's name takes the place of that reading: it
// gives each vertex's clip-space position and texture coordinate from the
// vertex's elements and the vertex shader's constants. Each pixel is shaded
// at most once per draw. The function's four floats are stored in the
// target's format (halves rounded to nearest for the 16-bit float formats,
// packed channels clamped to 0..1); a target of a format the device cannot
// write, or a draw without stream 0 or a position, is left unshaded.
// Indexed draws are never shaded. A row function registered beside a pixel
// function shades the pixels of a row that the draw covers in one call (the
// row's runs of consecutive pixels, each pixel with the texture coordinate
// the pixel function would get); it must give each pixel what the pixel
// function gives it.
#pragma once
#include "plat_gfx9.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace plat::gfx9 {

class BaseTexture;
class Device;
class Surface;

// What a row function keeps from one row of a draw to the next.
class RowState {
public:
    virtual ~RowState() = default;
};

// What a pixel function reads: the pixel shader's float constants and the
// textures bound to the pixel samplers, sampled with their sampler states.
class PixelInputs {
public:
    PixelInputs(const Device& device, uint32_t targetWidth, uint32_t targetHeight);

    uint32_t TargetWidth() const { return m_iWidth; }
    uint32_t TargetHeight() const { return m_iHeight; }
    // Pixel shader float register `reg` (four floats; zeros past the file).
    const float* Constant(uint32_t reg) const;
    // Samples pixel sampler `stage` (0-15) at (u, v): point or linear as its
    // magnification filter says, wrapped, mirrored, clamped or bordered as
    // its address states say, from the top level. An unbound stage or a
    // format the device cannot read gives (0, 0, 0, 0).
    void Sample(uint32_t stage, float u, float v, float out[4]) const;
    // The texel (x, y) of the top level of `stage`, clamped to its edges.
    void Fetch(uint32_t stage, int64_t x, int64_t y, float out[4]) const;
    // Width and height of the texture bound to `stage` (0 when none).
    uint32_t StageWidth(uint32_t stage) const;
    uint32_t StageHeight(uint32_t stage) const;

    // Whether the samples of `stage` read single texels: a top level the
    // device can read, magnified by point filtering.
    bool IsPointSampled(uint32_t stage) const;
    // The texel column and row that a point sample of `stage` at u (v)
    // reads under its address states; -1 for the border. Only for a
    // point-sampled stage.
    int64_t PointColumn(uint32_t stage, float u) const;
    int64_t PointRow(uint32_t stage, float v) const;
    // The same for count coordinates.
    void PointColumns(uint32_t stage, const float* u, uint32_t count, int64_t* out) const;
    void PointRows(uint32_t stage, const float* v, uint32_t count, int64_t* out) const;
    // Sample for count coordinates: out[i] as Sample(stage, u[i], v[i])
    // gives it. On a point-sampled stage the format is looked at once, and a
    // run of samples within one texel row reads that row as decoded once for
    // the draw (DecodedRow).
    void SampleRun(uint32_t stage, const float* u, const float* v, uint32_t count, float (*out)[4]) const;
    // Row y (0 ... height - 1) of the top level of `stage`, four floats a
    // texel as Fetch gives them, decoded once for the draw (the last row
    // asked of each stage is kept); null without a readable top level.
    const float* DecodedRow(uint32_t stage, int64_t y) const;
    // What a row function keeps for the rest of the draw (null at its first
    // row): what it derives once from the draw's constant inputs.
    std::unique_ptr<RowState>& DrawState() const { return m_pDrawState; }

private:
    // What a stage's samples read of the device: its texture's top level
    // and its sampler states. The device's state stays as it is for the
    // whole draw, so each stage is looked up once, at its first sample.
    struct StageView {
        bool known = false;
        uint32_t texelBytes = 0;
        const Surface* top = nullptr;
        uint32_t modeU = 0, modeV = 0, border = 0;
        bool linear = false;
    };
    const StageView& View(uint32_t stage) const;

    // The texel of a point sample at texel (x, y), -1 for the border.
    void PointTexel(const StageView& view, int64_t x, int64_t y, float out[4]) const;

    const Device& m_Device;
    uint32_t m_iWidth;
    uint32_t m_iHeight;
    mutable StageView m_Stages[PIXEL_SAMPLERS];
    // The decoded row of each stage and its index (-1: none).
    mutable std::vector<float> m_Rows[PIXEL_SAMPLERS];
    mutable int64_t m_RowIndex[PIXEL_SAMPLERS];
    mutable std::unique_ptr<RowState> m_pDrawState;
};

// (u, v) is texture coordinate 0 at the pixel centre; out receives the
// colour (r, g, b, a).
using PixelFunction = void (*)(const PixelInputs& inputs, float u, float v, float out[4]);

// Pixels x ... x + count - 1 of target row y, and their texture
// coordinates.
struct PixelRow {
    uint32_t x, y, count;
    const float* u;
    const float* v;
};
// out receives the colours of the row's pixels in order (zeros on entry).
using RowFunction = void (*)(const PixelInputs& inputs, const PixelRow& row, float (*out)[4]);

// What a vertex function reads: the vertex shader's float constants and one
// vertex of the draw, element by element as the bound declaration lays out
// stream 0.
class VertexInputs {
public:
    VertexInputs(const Device& device, const uint8_t* vertex);
    // Vertex shader float register `reg` (four floats; zeros past the file).
    const float* Constant(uint32_t reg) const;
    // The vertex's element of that usage and usage index: FLOAT1 to FLOAT4
    // filled up with (0, 0, 0, 1), D3DCOLOR as red, green, blue and alpha
    // in 0..1; false (and zeros) when the declaration has none the device
    // reads.
    bool Element(uint32_t usage, uint32_t usageIndex, float out[4]) const;
    // Whether the bound vertex shader was compiled with that macro.
    bool Defines(const char* macro) const;

private:
    const Device& m_Device;
    const uint8_t* m_pVertex;
};

// position receives the clip-space position (x, y, z, w), texcoord texture
// coordinate 0.
using VertexFunction = void (*)(const VertexInputs& inputs, float position[4], float texcoord[2]);

// Registers `function` for the pixel shaders whose blob names `shaderName`
// (the name without macros); registering a name again replaces its
// function, a null function removes it. The registry is process-wide.
void RegisterPixelFunction(const char* shaderName, PixelFunction function);
// The function registered for a shader name, or null.
PixelFunction FindPixelFunction(const std::string& shaderName);
// Registers the row form of the pixel function of that name, as
// RegisterPixelFunction does; it shades only where a pixel function is
// registered too.
void RegisterRowFunction(const char* shaderName, RowFunction function);
RowFunction FindRowFunction(const std::string& shaderName);
// Registers `function` for the vertex shaders whose blob names
// `shaderName`, as RegisterPixelFunction does for pixel shaders.
void RegisterVertexFunction(const char* shaderName, VertexFunction function);
VertexFunction FindVertexFunction(const std::string& shaderName);
// How many draws ran a registered function since the process started.
uint64_t GetShadedDrawCount();

} // namespace plat::gfx9
