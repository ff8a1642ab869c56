// A vertex layout described element by element. The renderer turns a layout
// into a device declaration once and hands out a small handle
// (IRenderer::CreateVertexDeclaration); equal layouts share one device
// declaration for the renderer's life.
#pragma once
#include "qlr_api.h"

namespace plat::gfx9 {
class VertexDeclaration;
}

namespace qlr {

// Data types, device numbering.
enum VertexDeclDataType : uint {
    DECLTYPE_FLOAT1 = 0,
    DECLTYPE_FLOAT2 = 1,
    DECLTYPE_FLOAT3 = 2,
    DECLTYPE_FLOAT4 = 3,
    DECLTYPE_D3DCOLOR = 4,
    DECLTYPE_UBYTE4 = 5,
    DECLTYPE_SHORT2 = 6,
    DECLTYPE_SHORT4 = 7,
    DECLTYPE_UBYTE4N = 8,
    DECLTYPE_SHORT2N = 9,
    DECLTYPE_SHORT4N = 10,
    DECLTYPE_USHORT2N = 11,
    DECLTYPE_USHORT4N = 12,
    DECLTYPE_UDEC3 = 13,
    DECLTYPE_DEC3N = 14,
    DECLTYPE_FLOAT16_2 = 15,
    DECLTYPE_FLOAT16_4 = 16,
};

// Usages, engine numbering.
enum VertexDeclUsage : uint {
    DECLUSAGE_POSITION = 0,
    DECLUSAGE_NORMAL = 1,
    DECLUSAGE_TANGENT = 2,
    DECLUSAGE_BINORMAL = 3,
    DECLUSAGE_COLOR = 4,
    DECLUSAGE_TEXCOORD = 5,
    DECLUSAGE_BLENDWEIGHT = 6,
    DECLUSAGE_BLENDINDICES = 7,
    DECLUSAGE_PSIZE = 8,
};

class QLR_API VertexDeclaration {
public:
    static constexpr uint MAX_ELEMENTS = 16;
    static constexpr uint MAX_STREAMS = 4;
    static constexpr unsigned short END_STREAM = 255;

    // The byte layout of a device vertex element.
    struct VertexElement {
        unsigned short stream; // 255 ends the list
        unsigned short offset;
        unsigned char type;
        unsigned char method;
        unsigned char usage;
        unsigned char usageIndex;
    };

    VertexDeclaration() { Begin(); }
    VertexDeclaration(const VertexDeclaration& other);
    VertexDeclaration& operator=(const VertexDeclaration& other);
    // Releases the device declaration it holds.
    ~VertexDeclaration();

    // An empty list.
    void Begin();
    // Appends an element at the stream's current stride; a full list stays
    // as it is.
    void Append(uint stream, VertexDeclDataType type, VertexDeclUsage usage, uint usageIndex);
    // Skips bytes no element describes.
    void Seek(uint stream, uint bytes);
    // Computes the hash.
    void End();
    bool IsEqual(const VertexDeclaration& other) const;

    uint GetStride(uint stream) const { return stream < MAX_STREAMS ? m_Strides[stream] : 0; }
    uint GetHash() const { return m_iHash; }
    const VertexElement& GetElement(uint i) const { return m_Elements[i]; }
    // Elements before the end marker.
    uint GetNumElements() const;
    plat::gfx9::VertexDeclaration* GetD3DDeclaration() const { return m_pDeclaration; }
    // Takes over a device declaration (the renderer's cache does).
    void SetD3DDeclaration(plat::gfx9::VertexDeclaration* declaration);

    // Bytes of a data type (0 above the known types).
    static uint GetTypeSize(uint type);
    // The device usage of an engine usage.
    static uint GetDeviceUsage(uint usage);

private:
    VertexElement m_Elements[MAX_ELEMENTS];
    plat::gfx9::VertexDeclaration* m_pDeclaration = nullptr;
    uint m_Strides[MAX_STREAMS];
    uint m_iHash;
};

} // namespace qlr
