#include "render/qlr_vertexdeclaration.h"

#include <cstring>

#include "plat_gfx9_resources.h"

namespace qlr {

namespace {

constexpr VertexDeclaration::VertexElement END_ELEMENT = {VertexDeclaration::END_STREAM, 0, 17, 0, 0, 0};

bool IsEnd(const VertexDeclaration::VertexElement& e)
{
    return e.stream == VertexDeclaration::END_STREAM;
}

} // namespace

VertexDeclaration::VertexDeclaration(const VertexDeclaration& other)
{
    Begin();
    *this = other;
}

VertexDeclaration& VertexDeclaration::operator=(const VertexDeclaration& other)
{
    if (this == &other)
        return *this;
    for (uint i = 0; i < MAX_ELEMENTS; ++i) {
        m_Elements[i] = other.m_Elements[i];
        if (IsEnd(other.m_Elements[i]))
            break;
    }
    std::memcpy(m_Strides, other.m_Strides, sizeof(m_Strides));
    m_iHash = other.m_iHash;
    return *this;
}

VertexDeclaration::~VertexDeclaration()
{
    plat::gfx9::SafeRelease(m_pDeclaration);
}

void VertexDeclaration::SetD3DDeclaration(plat::gfx9::VertexDeclaration* declaration)
{
    if (m_pDeclaration == declaration)
        return;
    plat::gfx9::SafeRelease(m_pDeclaration);
    m_pDeclaration = declaration;
}

void VertexDeclaration::Begin()
{
    std::memset(m_Elements, 0, sizeof(m_Elements));
    m_Elements[0] = END_ELEMENT;
    plat::gfx9::SafeRelease(m_pDeclaration);
    std::memset(m_Strides, 0, sizeof(m_Strides));
    m_iHash = 0;
}

uint VertexDeclaration::GetNumElements() const
{
    uint n = 0;
    while (n < MAX_ELEMENTS && !IsEnd(m_Elements[n]))
        ++n;
    return n;
}

void VertexDeclaration::Append(uint stream, VertexDeclDataType type, VertexDeclUsage usage, uint usageIndex)
{
    const uint n = GetNumElements();
    // The new element and the end marker behind it must both fit.
    if (n + 1 >= MAX_ELEMENTS || stream >= MAX_STREAMS)
        return;
    m_Elements[n] = {static_cast<unsigned short>(stream), static_cast<unsigned short>(m_Strides[stream]),
                     static_cast<unsigned char>(type),    0,
                     static_cast<unsigned char>(usage),   static_cast<unsigned char>(usageIndex)};
    m_Elements[n + 1] = END_ELEMENT;
    m_Strides[stream] += GetTypeSize(type);
    m_iHash = 0;
}

void VertexDeclaration::Seek(uint stream, uint bytes)
{
    if (stream >= MAX_STREAMS)
        return;
    m_Strides[stream] += bytes;
    m_iHash += bytes * 65536u;
}

void VertexDeclaration::End()
{
    uint hash = 0;
    for (uint i = 0; i < MAX_ELEMENTS && !IsEnd(m_Elements[i]); ++i) {
        const VertexElement& e = m_Elements[i];
        hash += e.stream + e.type + e.method + e.usage + e.usageIndex;
    }
    m_iHash = hash;
}

bool VertexDeclaration::IsEqual(const VertexDeclaration& other) const
{
    if (m_iHash != other.m_iHash)
        return false;
    for (uint s = 0; s < MAX_STREAMS && m_Strides[s]; ++s)
        if (m_Strides[s] != other.m_Strides[s])
            return false;
    for (uint i = 0; i < MAX_ELEMENTS; ++i) {
        const VertexElement& a = m_Elements[i];
        const VertexElement& b = other.m_Elements[i];
        if (IsEnd(a) && IsEnd(b))
            return true;
        if (std::memcmp(&a, &b, sizeof(VertexElement)) != 0)
            return false;
    }
    return false;
}

uint VertexDeclaration::GetTypeSize(uint type)
{
    switch (type) {
    case DECLTYPE_FLOAT2:
    case DECLTYPE_SHORT4:
    case DECLTYPE_SHORT4N:
    case DECLTYPE_USHORT4N:
    case DECLTYPE_FLOAT16_4:
        return 8;
    case DECLTYPE_FLOAT3:
        return 12;
    case DECLTYPE_FLOAT4:
        return 16;
    default:
        return type <= DECLTYPE_FLOAT16_4 ? 4 : 0;
    }
}

uint VertexDeclaration::GetDeviceUsage(uint usage)
{
    static const uint map[] = {
        plat::gfx9::DECLUSAGE_POSITION,    plat::gfx9::DECLUSAGE_NORMAL,       plat::gfx9::DECLUSAGE_TANGENT,
        plat::gfx9::DECLUSAGE_BINORMAL,    plat::gfx9::DECLUSAGE_COLOR,        plat::gfx9::DECLUSAGE_TEXCOORD,
        plat::gfx9::DECLUSAGE_BLENDWEIGHT, plat::gfx9::DECLUSAGE_BLENDINDICES, plat::gfx9::DECLUSAGE_PSIZE,
    };
    return usage < sizeof(map) / sizeof(map[0]) ? map[usage] : 0xFFFFFFFFu;
}

} // namespace qlr
