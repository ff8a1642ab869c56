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

ShadingRegistry<RowFunction>& RowFunctionRegistry()
{
    static ShadingRegistry<RowFunction> registry;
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

void RegisterRowFunction(const char* shaderName, RowFunction function)
{
    RowFunctionRegistry().Set(shaderName, function);
}

RowFunction FindRowFunction(const std::string& shaderName)
{
    return RowFunctionRegistry().Find(shaderName);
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
    for (int64_t& index : m_RowIndex)
        index = -1;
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

bool PixelInputs::IsPointSampled(uint32_t stage) const
{
    if (stage >= PIXEL_SAMPLERS)
        return false;
    const StageView& view = View(stage);
    return view.top && !view.linear;
}

int64_t PixelInputs::PointColumn(uint32_t stage, float u) const
{
    int64_t x;
    PointColumns(stage, &u, 1, &x);
    return x;
}

int64_t PixelInputs::PointRow(uint32_t stage, float v) const
{
    int64_t y;
    PointRows(stage, &v, 1, &y);
    return y;
}

// The texels of point samples at coordinates c (n texels along the axis):
// ShadeAddressTexel of floor(c n), clamped addressing taken apart.
static void ShadePointTexels(const float* c, uint32_t count, int64_t n, uint32_t mode, int64_t* out)
{
    if (mode != SHADE_ADDRESS_CLAMP) {
        for (uint32_t i = 0; i < count; ++i)
            out[i] = ShadeAddressTexel(int64_t(std::floor(double(c[i]) * double(n))), n, mode);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const double x = double(c[i]) * double(n);
        // As the general form's conversion gives it on this processor: the
        // integer indefinite (below 0, so the first texel) for NaN and for
        // values past the 64-bit range.
        out[i] = x >= 0.0 ? (x < double(n) ? int64_t(x) : x < 0x1p63 ? n - 1 : 0) : 0;
    }
}

void PixelInputs::PointColumns(uint32_t stage, const float* u, uint32_t count, int64_t* out) const
{
    const StageView& view = View(stage);
    ShadePointTexels(u, count, view.top->GetWidth(), view.modeU, out);
}

void PixelInputs::PointRows(uint32_t stage, const float* v, uint32_t count, int64_t* out) const
{
    const StageView& view = View(stage);
    ShadePointTexels(v, count, view.top->GetHeight(), view.modeV, out);
}

void PixelInputs::PointTexel(const StageView& view, int64_t x, int64_t y, float out[4]) const
{
    if (x < 0 || y < 0) {
        const uint32_t border = view.border;
        out[0] = float((border >> 16) & 0xFF) / 255.0f;
        out[1] = float((border >> 8) & 0xFF) / 255.0f;
        out[2] = float(border & 0xFF) / 255.0f;
        out[3] = float(border >> 24) / 255.0f;
        return;
    }
    const Surface* top = view.top;
    ReadTexel(top->GetFormat(), top->Bits() + size_t(y) * top->Pitch() + size_t(x) * view.texelBytes, out);
}

const float* PixelInputs::DecodedRow(uint32_t stage, int64_t y) const
{
    if (stage >= PIXEL_SAMPLERS)
        return nullptr;
    const StageView& view = View(stage);
    const Surface* top = view.top;
    if (!top || y < 0 || y >= int64_t(top->GetHeight()))
        return nullptr;
    std::vector<float>& row = m_Rows[stage];
    if (m_RowIndex[stage] != y) {
        row.resize(size_t(top->GetWidth()) * 4);
        ReadTexels(top->GetFormat(), top->Bits() + size_t(y) * top->Pitch(), view.texelBytes, top->GetWidth(),
                   reinterpret_cast<float(*)[4]>(row.data()));
        m_RowIndex[stage] = y;
    }
    return row.data();
}

void PixelInputs::SampleRun(uint32_t stage, const float* u, const float* v, uint32_t count, float (*out)[4]) const
{
    if (!IsPointSampled(stage)) {
        for (uint32_t i = 0; i < count; ++i)
            Sample(stage, u[i], v[i], out[i]);
        return;
    }
    const StageView& view = View(stage);
    std::vector<int64_t> texels(size_t(count) * 2);
    int64_t* xs = texels.data();
    int64_t* ys = xs + count;
    PointColumns(stage, u, count, xs);
    PointRows(stage, v, count, ys);
    const int64_t first = count ? ys[0] : -1;
    bool oneRow = first >= 0;
    for (uint32_t i = 1; i < count && oneRow; ++i)
        oneRow = ys[i] == first;
    if (!oneRow) {
        for (uint32_t i = 0; i < count; ++i)
            PointTexel(view, xs[i], ys[i], out[i]);
        return;
    }
    const float* row = DecodedRow(stage, first);
    for (uint32_t i = 0; i < count; ++i) {
        if (xs[i] < 0)
            PointTexel(view, xs[i], first, out[i]);
        else
            std::memcpy(out[i], row + size_t(xs[i]) * 4, 4 * sizeof(float));
    }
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

    // The triangles with their pixel rectangles. Rows are shaded in order,
    // and within a row the triangles in theirs: a pixel takes the first
    // triangle that covers it, as drawing them one after another would.
    struct ShadedTriangle {
        const ShadedCorner *a, *b, *c;
        double area;
        int64_t x0, x1, y0, y1;
    };
    std::vector<ShadedTriangle> triangles;
    triangles.reserve(primitiveCount);
    int64_t top = int64_t(vp.y) + vp.height, bottom = vp.y;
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
        ShadedTriangle shaded{&a, &b, &c, area, std::max<int64_t>(vp.x, int64_t(std::floor(minX))),
                              std::min<int64_t>(int64_t(vp.x) + vp.width, int64_t(std::ceil(maxX))),
                              std::max<int64_t>(vp.y, int64_t(std::floor(minY))),
                              std::min<int64_t>(int64_t(vp.y) + vp.height, int64_t(std::ceil(maxY)))};
        if (shaded.x0 >= shaded.x1 || shaded.y0 >= shaded.y1)
            continue;
        top = std::min(top, shaded.y0);
        bottom = std::max(bottom, shaded.y1);
        triangles.push_back(shaded);
    }
    // The triangles by their first row; those a row meets, in their order.
    std::vector<uint32_t> byRow(triangles.size());
    for (uint32_t i = 0; i < byRow.size(); ++i)
        byRow[i] = i;
    std::stable_sort(byRow.begin(), byRow.end(),
                     [&](uint32_t l, uint32_t r) { return triangles[l].y0 < triangles[r].y0; });
    std::vector<uint32_t> active;
    size_t next = 0;

    PixelInputs inputs(*this, tw, th);
    const RowFunction rowFunction = FindRowFunction(m_pPixelShader->GetName());
    const uint32_t format = target->GetFormat();
    std::vector<uint8_t> covered(vp.width);
    std::vector<float> us(vp.width), vs(vp.width);
    std::vector<float> colours(size_t(vp.width) * 4);
    for (int64_t y = top; y < bottom; ++y) {
        bool added = false;
        for (; next < byRow.size() && triangles[byRow[next]].y0 <= y; ++next) {
            active.push_back(byRow[next]);
            added = true;
        }
        if (added)
            std::sort(active.begin(), active.end());
        active.erase(std::remove_if(active.begin(), active.end(), [&](uint32_t t) { return triangles[t].y1 <= y; }),
                     active.end());
        if (active.empty())
            continue;
        int64_t left = int64_t(vp.x) + vp.width, right = vp.x;
        for (uint32_t t : active) {
            left = std::min(left, triangles[t].x0);
            right = std::max(right, triangles[t].x1);
        }
        std::fill(covered.begin() + (left - vp.x), covered.begin() + (right - vp.x), uint8_t(0));
        for (uint32_t t : active) {
            const ShadedTriangle& tri = triangles[t];
            const ShadedCorner &a = *tri.a, &b = *tri.b, &c = *tri.c;
            for (int64_t x = tri.x0; x < tri.x1; ++x) {
                const double px = double(x) + 0.5, py = double(y) + 0.5;
                const double wa = ShadeEdgeSide(b, c, px, py) / tri.area;
                const double wb = ShadeEdgeSide(c, a, px, py) / tri.area;
                const double wc = 1.0 - wa - wb;
                if (wa < -1e-9 || wb < -1e-9 || wc < -1e-9)
                    continue;
                const size_t at = size_t(x - vp.x);
                if (covered[at])
                    continue;
                covered[at] = 1;
                us[at] = float(wa * a.u + wb * b.u + wc * c.u);
                vs[at] = float(wa * a.v + wb * b.v + wc * c.v);
            }
        }
        // The row's runs of covered pixels.
        uint8_t* bits = target->Bits() + size_t(y) * target->Pitch();
        for (int64_t x = left; x < right;) {
            if (!covered[size_t(x - vp.x)]) {
                ++x;
                continue;
            }
            int64_t end = x + 1;
            while (end < right && covered[size_t(end - vp.x)])
                ++end;
            const size_t at = size_t(x - vp.x);
            const uint32_t count = uint32_t(end - x);
            float(*out)[4] = reinterpret_cast<float(*)[4]>(colours.data());
            std::fill(colours.begin(), colours.begin() + size_t(count) * 4, 0.0f);
            if (rowFunction) {
                const PixelRow row{uint32_t(x), uint32_t(y), count, &us[at], &vs[at]};
                rowFunction(inputs, row, out);
            } else {
                for (uint32_t i = 0; i < count; ++i)
                    function(inputs, us[at + i], vs[at + i], out[i]);
            }
            WriteTexels(format, out, count, bits + size_t(x) * texelBytes);
            x = end;
        }
    }
    g_iShadedDraws.fetch_add(1);
}

} // namespace plat::gfx9
