// Super shaders: options, permutations compiled through the renderer's
// shader cache as they are preloaded, and the identity the material system
// shares them by.
#include "materials/qlr_supershader.h"

#include <cstdlib>
#include <cstring>

#include "common/qlr_staticbuffer.h"
#include "materials/qlr_materialsystem.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendshader.h"

namespace qlr {

namespace {

const char* PooledLower(CStr name)
{
    if (!name.cstr())
        return nullptr;
    char buffer[256];
    std::strncpy(buffer, name.cstr(), sizeof buffer - 1);
    buffer[sizeof buffer - 1] = 0;
    for (char* c = buffer; *c; ++c)
        if (*c >= 'A' && *c <= 'Z')
            *c = static_cast<char>(*c - 'A' + 'a');
    return CStr(buffer).Static().cstr();
}

int Order(const void* a, const void* b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

uint Bits(const void* p)
{
    return static_cast<uint>(reinterpret_cast<std::uintptr_t>(p));
}

} // namespace

ISuperShader::ISuperShader(CStr name, ProfileType profile) : m_pName(PooledLower(name)), m_Profile(profile) {}

ISuperShader::ISuperShader(const ISuperShader& other) : SuperShader()
{
    *this = other;
}

ISuperShader& ISuperShader::operator=(const ISuperShader& other)
{
    if (this == &other)
        return *this;
    ScopedLock lock(&m_Lock);
    ScopedLock otherLock(&other.m_Lock);
    ReleaseShaders();
    m_pName = other.m_pName;
    m_Profile = other.m_Profile;
    m_pOwner = other.m_pOwner;
    m_iNumOptions = other.m_iNumOptions;
    std::memcpy(m_Options, other.m_Options, sizeof m_Options);
    std::memcpy(m_Strides, other.m_Strides, sizeof m_Strides);
    m_Defines = other.m_Defines;
    m_Shaders = other.m_Shaders;
    for (RenderShader* s : m_Shaders)
        if (s)
            s->AddRef();
    return *this;
}

ISuperShader::~ISuperShader()
{
    if (m_pOwner)
        m_pOwner->RemoveSuperShader(this);
    ScopedLock lock(&m_Lock);
    ReleaseShaders();
}

void ISuperShader::ReleaseShaders()
{
    for (RenderShader* s : m_Shaders)
        if (s)
            s->Release();
    m_Shaders.Clear();
}

bool ISuperShader::SetOptions(const char* const* options)
{
    if (!options)
        return true;
    uint n = 0;
    while (options[n])
        ++n;
    if (m_iNumOptions + n > MAX_OPTIONS)
        return false;
    for (uint i = 0; i < n; ++i) {
        const char* text = options[i];
        Option& o = m_Options[m_iNumOptions];
        const char* open = std::strchr(text, '[');
        if (!open || !std::strchr(open, ']')) {
            o = Option{0, 2, CStr(text).Static().cstr()};
        } else {
            const char* name = g_pStatic ? g_pStatic->AddString(text, static_cast<uint>(open - text)) : nullptr;
            const long count = std::atol(open + 1);
            o = Option{1, count <= 0 ? 1u : static_cast<uint>(count), name};
        }
        if (m_iNumOptions > 0)
            m_Strides[m_iNumOptions - 1] =
                static_cast<int>(GetStride(m_iNumOptions - 1) * m_Options[m_iNumOptions - 1].count);
        ++m_iNumOptions;
    }
    return true;
}

uint ISuperShader::GetHashValue() const
{
    uint h = CStr(m_pName).GetHashValue();
    for (uint i = 0; i < m_iNumOptions; ++i)
        h += Bits(m_Options[i].name);
    for (const Define& d : m_Defines)
        h += Bits(d.name) + Bits(d.value);
    return h;
}

int ISuperShader::Compare(const SuperShader* base) const
{
    const auto* other = static_cast<const ISuperShader*>(base);
    if (m_Profile != other->m_Profile)
        return m_Profile < other->m_Profile ? -1 : 1;
    if (m_pName != other->m_pName) {
        if (!m_pName || !other->m_pName)
            return m_pName ? 1 : -1;
        const int c = std::strcmp(m_pName, other->m_pName);
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    if (m_Defines.Count() != other->m_Defines.Count())
        return m_Defines.Count() < other->m_Defines.Count() ? -1 : 1;
    for (uint i = 0; i < m_Defines.Count(); ++i)
        if (const int c = CompareDefines(m_Defines[i], other->m_Defines[i]))
            return c;
    if (m_iNumOptions != other->m_iNumOptions)
        return m_iNumOptions < other->m_iNumOptions ? -1 : 1;
    for (uint i = 0; i < m_iNumOptions; ++i) {
        const Option& a = m_Options[i];
        const Option& b = other->m_Options[i];
        if (const int c = Order(a.name, b.name))
            return c;
        if (a.kind != b.kind)
            return a.kind < b.kind ? -1 : 1;
        if (a.count != b.count)
            return a.count < b.count ? -1 : 1;
    }
    return 0;
}

VertexShader* ISuperShader::_GetVShader(uint index) const
{
    RenderShader* s = GetEntry(index);
    return s && s->HasType(VertexShader::TYPE_ID) ? static_cast<VertexShader*>(s) : nullptr;
}

PixelShader* ISuperShader::_GetPShader(uint index) const
{
    RenderShader* s = GetEntry(index);
    return s && s->HasType(PixelShader::TYPE_ID) ? static_cast<PixelShader*>(s) : nullptr;
}

uint ISuperShader::GetNumCompiled() const
{
    ScopedLock lock(&m_Lock);
    uint n = 0;
    for (RenderShader* s : m_Shaders)
        if (s)
            ++n;
    return n;
}

RenderShader* ISuperShader::GetEntry(uint index) const
{
    ScopedLock lock(&m_Lock);
    return index < m_Shaders.Count() ? m_Shaders[index] : nullptr;
}

uint ISuperShader::MakeDefines(uint index, Define (&list)[MAX_DEFINES]) const
{
    // The fixed defines, then per option: a numbered option always gives
    // its value, a switch its name when on.
    uint n = 0;
    for (const Define& d : m_Defines)
        if (n < MAX_DEFINES)
            list[n++] = d;
    for (uint k = 0; k < m_iNumOptions && n < MAX_DEFINES; ++k) {
        const Option& o = m_Options[k];
        const uint value = index / GetStride(k) % o.count;
        if (o.kind == 1) {
            Define d;
            d.name = o.name;
            d.value = StaticBuffer::AddIntString(static_cast<int>(value));
            list[n++] = d;
        } else if (value == 1) {
            Define d;
            d.name = o.name;
            list[n++] = d;
        }
    }
    return n;
}

void ISuperShader::Preload(int max0, int max1, int max2, int max3, int max4, int max5, int max6)
{
    MaterialSystem* system = m_pOwner ? m_pOwner : GetMaterialSystem();
    IRenderer* renderer = system ? system->GetRenderer() : nullptr;
    if (!renderer)
        return;
    ScopedLock lock(&m_Lock);
    uint total = 1;
    for (uint i = 0; i < m_iNumOptions; ++i)
        total *= m_Options[i].count;
    if (m_Shaders.Count() == 0 && m_Shaders.SetCapacity(total))
        for (uint i = 0; i < total; ++i)
            m_Shaders.Insert(nullptr);
    if (m_Shaders.Count() != total)
        return;
    const int maxima[MAX_OPTIONS] = {max0, max1, max2, max3, max4, max5, max6};
    uint top[MAX_OPTIONS];
    for (uint k = 0; k < MAX_OPTIONS; ++k) {
        const uint count = k < m_iNumOptions ? m_Options[k].count : 1;
        // Values past an option's count do not exist.
        top[k] = maxima[k] < 0 ? 0 : (static_cast<uint>(maxima[k]) >= count ? count - 1 : static_cast<uint>(maxima[k]));
    }
    // Every permutation now, in one compile bracket: none is compiled while
    // drawing.
    renderer->BeginShaderCompile();
    uint value[MAX_OPTIONS] = {};
    Define list[MAX_DEFINES];
    for (value[6] = 0; value[6] <= top[6]; ++value[6])
    for (value[5] = 0; value[5] <= top[5]; ++value[5])
    for (value[4] = 0; value[4] <= top[4]; ++value[4])
    for (value[3] = 0; value[3] <= top[3]; ++value[3])
    for (value[2] = 0; value[2] <= top[2]; ++value[2])
    for (value[1] = 0; value[1] <= top[1]; ++value[1])
    for (value[0] = 0; value[0] <= top[0]; ++value[0]) {
        uint index = 0;
        for (uint k = 0; k < m_iNumOptions; ++k)
            index += value[k] * GetStride(k);
        if (m_Shaders[index])
            continue;
        const uint n = MakeDefines(index, list);
        m_Shaders[index] = renderer->GetShader(CStr(m_pName), m_Profile, list, n);
    }
    renderer->EndShaderCompile();
}

void ISuperShader::PreloadAll()
{
    int m[MAX_OPTIONS] = {};
    for (uint k = 0; k < m_iNumOptions; ++k)
        m[k] = static_cast<int>(m_Options[k].count) - 1;
    Preload(m[0], m[1], m[2], m[3], m[4], m[5], m[6]);
}

} // namespace qlr
