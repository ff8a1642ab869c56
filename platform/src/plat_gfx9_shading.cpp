// The registered pixel functions and the rasteriser that runs them.
#include "plat_gfx9_shading.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "plat_gfx9_internal.h"

namespace plat::gfx9 {

namespace {

template <class Function> struct ShadingRegistry {
    std::mutex mutex;
    std::map<std::string, Function> functions;

    void Set(const char* name, Function function)
    {
        if (!name)
            return;
        std::lock_guard<std::mutex> lock(mutex);
        if (function)
            functions[name] = function;
        else
            functions.erase(name);
    }
    Function Find(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = functions.find(name);
        return it == functions.end() ? nullptr : it->second;
    }
};

ShadingRegistry<PixelFunction>& PixelFunctionRegistry()
{
    static ShadingRegistry<PixelFunction> registry;
    return registry;
}

ShadingRegistry<VertexFunction>& VertexFunctionRegistry()
{
    static ShadingRegistry<VertexFunction> registry;
    return registry;
}

std::atomic<uint64_t> g_iShadedDraws{0};

const float g_ZeroRegister[4] = {0.0f, 0.0f, 0.0f, 0.0f};

// Sampler state values the pixel stage reads.
enum : uint32_t {
    SHADE_ADDRESS_WRAP = 1,
    SHADE_ADDRESS_MIRROR = 2,
    SHADE_ADDRESS_CLAMP = 3,
    SHADE_ADDRESS_BORDER = 4,
    SHADE_ADDRESS_MIRRORONCE = 5,
    SHADE_FILTER_LINEAR = 2,
};

// A texel index under an address mode (wrap 1, mirror 2, clamp 3, border 4,
// mirror once 5); -1 for a border texel.
int64_t ShadeAddressTexel(int64_t i, int64_t n, uint32_t mode)
{
    switch (mode) {
    case SHADE_ADDRESS_MIRROR: {
        const int64_t m = ((i % (2 * n)) + 2 * n) % (2 * n);
        return m < n ? m : 2 * n - 1 - m;
    }
    case SHADE_ADDRESS_CLAMP:
        return i < 0 ? 0 : i >= n ? n - 1 : i;
    case SHADE_ADDRESS_BORDER:
        return i < 0 || i >= n ? -1 : i;
    case SHADE_ADDRESS_MIRRORONCE: {
        const int64_t m = i < 0 ? -i - 1 : i;
        return m >= n ? n - 1 : m;
    }
    default:
        return ((i % n) + n) % n;
    }
}

// One corner of a triangle in pixels, with its texture coordinate.
struct ShadedCorner {
    double x, y;
    float u, v;
};

double ShadeEdgeSide(const ShadedCorner& a, const ShadedCorner& b, double px, double py)
{
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

} // namespace

void RegisterPixelFunction(const char* shaderName, PixelFunction function)
{
    PixelFunctionRegistry().Set(shaderName, function);
}

PixelFunction FindPixelFunction(const std::string& shaderName)
{
    return PixelFunctionRegistry().Find(shaderName);
}

void RegisterVertexFunction(const char* shaderName, VertexFunction function)
{
    VertexFunctionRegistry().Set(shaderName, function);
}

VertexFunction FindVertexFunction(const std::string& shaderName)
{
    return VertexFunctionRegistry().Find(shaderName);
}

uint64_t GetShadedDrawCount()
{
    return g_iShadedDraws.load();
}

// ---- PixelInputs -----------------------------------------------------------------------

PixelInputs::PixelInputs(const Device& device, uint32_t targetWidth, uint32_t targetHeight)
    : m_Device(device), m_iWidth(targetWidth), m_iHeight(targetHeight)
{
}

const float* PixelInputs::Constant(uint32_t reg) const
{
    const float* row = m_Device.PeekPixelConstant(reg);
    return row ? row : g_ZeroRegister;
}

// The top level of the texture bound to a pixel stage, when the stage has
// one the device can read.
static const Surface* StageTopLevel(const Device& device, uint32_t stage, uint32_t* texelBytes)
{
    const BaseTexture* t = stage < PIXEL_SAMPLERS ? device.PeekTexture(stage) : nullptr;
    const Surface* top = t ? t->PeekLevel(0, 0) : nullptr;
    *texelBytes = top ? TexelBytes(top->GetFormat()) : 0;
    return *texelBytes && top->GetWidth() && top->GetHeight() ? top : nullptr;
}

uint32_t PixelInputs::StageWidth(uint32_t stage) const
{
    uint32_t bytes;
    const Surface* top = StageTopLevel(m_Device, stage, &bytes);
    return top ? top->GetWidth() : 0;
}

uint32_t PixelInputs::StageHeight(uint32_t stage) const
{
    uint32_t bytes;
    const Surface* top = StageTopLevel(m_Device, stage, &bytes);
    return top ? top->GetHeight() : 0;
}

const PixelInputs::StageView& PixelInputs::View(uint32_t stage) const
{
    StageView& view = m_Stages[stage];
    if (!view.known) {
        view.known = true;
        view.top = StageTopLevel(m_Device, stage, &view.texelBytes);
        if (view.top) {
            view.modeU = m_Device.PeekSamplerState(stage, SAMP_ADDRESSU);
            view.modeV = m_Device.PeekSamplerState(stage, SAMP_ADDRESSV);
            view.border = m_Device.PeekSamplerState(stage, SAMP_BORDERCOLOR);
            view.linear = m_Device.PeekSamplerState(stage, SAMP_MAGFILTER) == SHADE_FILTER_LINEAR;
        }
    }
    return view;
}

void PixelInputs::Fetch(uint32_t stage, int64_t x, int64_t y, float out[4]) const
{
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (stage >= PIXEL_SAMPLERS)
        return;
    const StageView& view = View(stage);
    const Surface* top = view.top;
    const uint32_t bytes = view.texelBytes;
    if (!top)
        return;
    x = ShadeAddressTexel(x, top->GetWidth(), SHADE_ADDRESS_CLAMP);
    y = ShadeAddressTexel(y, top->GetHeight(), SHADE_ADDRESS_CLAMP);
    ReadTexel(top->GetFormat(), top->Bits() + size_t(y) * top->Pitch() + size_t(x) * bytes, out);
}

void PixelInputs::Sample(uint32_t stage, float u, float v, float out[4]) const
{
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (stage >= PIXEL_SAMPLERS)
        return;
    const StageView& view = View(stage);
    const Surface* top = view.top;
    if (!top)
        return;
    const uint32_t bytes = view.texelBytes;
    const int64_t w = top->GetWidth(), h = top->GetHeight();
    const uint32_t modeU = view.modeU, modeV = view.modeV, border = view.border;
    auto texel = [&](int64_t x, int64_t y, float c[4]) {
        x = ShadeAddressTexel(x, w, modeU);
        y = ShadeAddressTexel(y, h, modeV);
        if (x < 0 || y < 0) {
            c[0] = float((border >> 16) & 0xFF) / 255.0f;
            c[1] = float((border >> 8) & 0xFF) / 255.0f;
            c[2] = float(border & 0xFF) / 255.0f;
            c[3] = float(border >> 24) / 255.0f;
            return;
        }
        ReadTexel(top->GetFormat(), top->Bits() + size_t(y) * top->Pitch() + size_t(x) * bytes, c);
    };
    const double x = double(u) * double(w), y = double(v) * double(h);
    if (!view.linear) {
        texel(int64_t(std::floor(x)), int64_t(std::floor(y)), out);
        return;
    }
    const double fx = x - 0.5, fy = y - 0.5;
    const double x0 = std::floor(fx), y0 = std::floor(fy);
    const double ax = fx - x0, ay = fy - y0;
    float c00[4], c10[4], c01[4], c11[4];
    texel(int64_t(x0), int64_t(y0), c00);
    texel(int64_t(x0) + 1, int64_t(y0), c10);
    texel(int64_t(x0), int64_t(y0) + 1, c01);
    texel(int64_t(x0) + 1, int64_t(y0) + 1, c11);
    for (int c = 0; c < 4; ++c)
        out[c] = float((c00[c] * (1 - ax) + c10[c] * ax) * (1 - ay) + (c01[c] * (1 - ax) + c11[c] * ax) * ay);
}

// ---- VertexInputs ------------------------------------------------------------------------

VertexInputs::VertexInputs(const Device& device, const uint8_t* vertex) : m_Device(device), m_pVertex(vertex) {}

const float* VertexInputs::Constant(uint32_t reg) const
{
    const float* row = m_Device.PeekVertexConstant(reg);
    return row ? row : g_ZeroRegister;
}

bool VertexInputs::Element(uint32_t usage, uint32_t usageIndex, float out[4]) const
{
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    const VertexDeclaration* declaration = m_Device.PeekDeclaration();
    if (!declaration || !m_pVertex)
        return false;
    for (const VertexElement& e : declaration->Elements()) {
        if (e.stream == 0xFF)
            break;
        if (e.stream != 0 || e.usage != usage || e.usageIndex != usageIndex)
            continue;
        const uint8_t* at = m_pVertex + e.offset;
        if (e.type <= DECLTYPE_FLOAT4) {
            std::memcpy(out, at, size_t(e.type + 1) * sizeof(float));
            return true;
        }
        if (e.type == DECLTYPE_D3DCOLOR) {
            // Stored as blue, green, red, alpha bytes.
            out[0] = float(at[2]) / 255.0f;
            out[1] = float(at[1]) / 255.0f;
            out[2] = float(at[0]) / 255.0f;
            out[3] = float(at[3]) / 255.0f;
            return true;
        }
        break;
    }
    out[3] = 0.0f;
    return false;
}

bool VertexInputs::Defines(const char* macro) const
{
    const VertexShader* shader = m_Device.PeekVertexShader();
    if (!shader || !macro || !*macro)
        return false;
    // "NAME NAME=value ...".
    const std::string& macros = shader->GetMacros();
    const size_t length = std::strlen(macro);
    for (size_t at = 0; at < macros.size();) {
        size_t end = macros.find(' ', at);
        if (end == std::string::npos)
            end = macros.size();
        const size_t equals = macros.find('=', at);
        const size_t nameEnd = equals < end ? equals : end;
        if (nameEnd - at == length && macros.compare(at, length, macro) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

// ---- The draw ----------------------------------------------------------------------------

void Device::ShadeDraw(uint32_t type, const uint8_t* vertices, uint32_t stride, uint32_t primitiveCount)
{
    if (!m_pPixelShader || m_pPixelShader->GetName().empty() || (type != PT_TRIANGLELIST && type != PT_TRIANGLESTRIP))
        return;
    const PixelFunction function = FindPixelFunction(m_pPixelShader->GetName());
    Surface* target = m_RenderTargets[0];
    const uint32_t texelBytes = target ? TexelBytes(target->GetFormat()) : 0;
    if (!function || !texelBytes || !vertices || !stride || !m_pDeclaration)
        return;
    const VertexFunction vertexFunction =
        m_pVertexShader && !m_pVertexShader->GetName().empty() ? FindVertexFunction(m_pVertexShader->GetName())
                                                               : nullptr;
    const VertexElement* position = nullptr;
    const VertexElement* coordinate = nullptr;
    for (const VertexElement& e : m_pDeclaration->Elements()) {
        if (e.stream == 0xFF)
            break;
        if (e.stream != 0 || e.usageIndex != 0)
            continue;
        if (e.usage == DECLUSAGE_POSITION && (e.type == DECLTYPE_FLOAT3 || e.type == DECLTYPE_FLOAT4))
            position = &e;
        else if (e.usage == DECLUSAGE_TEXCOORD && e.type == DECLTYPE_FLOAT2)
            coordinate = &e;
    }
    if (!position && !vertexFunction)
        return;

    // The corners in pixels. The draw was range checked already.
    const uint32_t vertexCount = type == PT_TRIANGLELIST ? primitiveCount * 3 : primitiveCount + 2;
    Viewport vp = m_Viewport;
    const uint32_t tw = target->GetWidth(), th = target->GetHeight();
    if (vp.x >= tw || vp.y >= th)
        return;
    vp.width = vp.width > tw - vp.x ? tw - vp.x : vp.width;
    vp.height = vp.height > th - vp.y ? th - vp.y : vp.height;
    std::vector<ShadedCorner> corners(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const uint8_t* vertex = vertices + size_t(i) * stride;
        float p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        float uv[2] = {0.0f, 0.0f};
        if (vertexFunction) {
            vertexFunction(VertexInputs(*this, vertex), p, uv);
        } else {
            std::memcpy(p, vertex + position->offset, position->type == DECLTYPE_FLOAT4 ? 16 : 12);
            if (coordinate)
                std::memcpy(uv, vertex + coordinate->offset, 8);
        }
        if (p[3] == 0.0f)
            p[3] = 1.0f;
        ShadedCorner& c = corners[i];
        c.x = vp.x + (double(p[0]) / p[3] + 1.0) * 0.5 * vp.width;
        c.y = vp.y + (1.0 - double(p[1]) / p[3]) * 0.5 * vp.height;
        c.u = uv[0];
        c.v = uv[1];
    }

    PixelInputs inputs(*this, tw, th);
    std::vector<uint8_t> covered(size_t(vp.width) * vp.height, 0);
    const uint32_t format = target->GetFormat();
    for (uint32_t t = 0; t < primitiveCount; ++t) {
        const uint32_t first = type == PT_TRIANGLELIST ? t * 3 : t;
        const ShadedCorner& a = corners[first];
        const ShadedCorner& b = corners[first + 1];
        const ShadedCorner& c = corners[first + 2];
        const double area = ShadeEdgeSide(a, b, c.x, c.y);
        if (std::fabs(area) < 1e-12)
            continue;
        const double minX = std::fmin(a.x, std::fmin(b.x, c.x)), maxX = std::fmax(a.x, std::fmax(b.x, c.x));
        const double minY = std::fmin(a.y, std::fmin(b.y, c.y)), maxY = std::fmax(a.y, std::fmax(b.y, c.y));
        const int64_t x0 = std::max<int64_t>(vp.x, int64_t(std::floor(minX)));
        const int64_t x1 = std::min<int64_t>(int64_t(vp.x) + vp.width, int64_t(std::ceil(maxX)));
        const int64_t y0 = std::max<int64_t>(vp.y, int64_t(std::floor(minY)));
        const int64_t y1 = std::min<int64_t>(int64_t(vp.y) + vp.height, int64_t(std::ceil(maxY)));
        for (int64_t y = y0; y < y1; ++y) {
            for (int64_t x = x0; x < x1; ++x) {
                const double px = double(x) + 0.5, py = double(y) + 0.5;
                const double wa = ShadeEdgeSide(b, c, px, py) / area;
                const double wb = ShadeEdgeSide(c, a, px, py) / area;
                const double wc = 1.0 - wa - wb;
                if (wa < -1e-9 || wb < -1e-9 || wc < -1e-9)
                    continue;
                uint8_t& done = covered[size_t(y - vp.y) * vp.width + size_t(x - vp.x)];
                if (done)
                    continue;
                done = 1;
                const float u = float(wa * a.u + wb * b.u + wc * c.u);
                const float v = float(wa * a.v + wb * b.v + wc * c.v);
                float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                function(inputs, u, v, colour);
                WriteTexel(format, colour, target->Bits() + size_t(y) * target->Pitch() + size_t(x) * texelBytes);
            }
        }
    }
    g_iShadedDraws.fetch_add(1);
}

} // namespace plat::gfx9
