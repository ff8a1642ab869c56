// Image loading: DDS (plain and the engine's compressed variant) and TGA files
// decoded into a caller's ImageData, optionally without the largest mip
// levels so that a texture stays under a size limit.
#pragma once
#include "common/qlr_memoryallocator.h"
#include "files/qlr_textureformat.h"

namespace qlr {

class CInputStream;
class MemoryBuffer;

// Image flags understood by the loader and the image data.
enum : uint {
    IMAGE_FIRSTLEVELONLY = 0x40,
    IMAGE_CUBE = 0x400,
    IMAGE_ONELEVEL = 0x800, // the compressed decoder reads the largest level alone
    IMAGE_NOSIZELIMIT = 0x2000,
};

// Error codes of the loader.
enum : uint {
    IMAGE_OK = 0,
    IMAGE_ERR_UNSUPPORTED = 3, // the right kind of file, but unsupported or damaged
    IMAGE_ERR_NOTMINE = 4,     // not this kind of file, too short, or not supported here
};

struct LockedRect {
    int Pitch;
    void* pBits;
};

class QLR_API ImageData {
public:
    virtual ~ImageData() = default;
    virtual void Free() = 0;
    virtual uint GetDataSize() = 0;
    virtual uint GetNumLevels() = 0;
    // 0 on success.
    virtual uint Create(uint width, uint height, uint levels, TextureFormat format, uint flags,
                        TextureUsage usage) = 0;
    virtual bool Lock(uint face, uint level, LockedRect& rect) = 0;
    virtual void Unlock(uint face, uint level) = 0;
    virtual void Finnish() = 0;
    virtual TextureFormat GetFormat() = 0;
    virtual uint GetWidth() = 0;
    virtual uint GetHeight() = 0;
    virtual uint GetNumFaces() = 0;
};

// An image held in memory-manager blocks, one block per face.
class QLR_API MemoryImageData : public ImageData {
public:
    QLR_SMALLBLOCK_OPERATORS

    static constexpr uint MAX_LEVELS = 16;
    static constexpr uint MAX_FACES = 6;

    MemoryImageData() = default;
    ~MemoryImageData() override { MemoryImageData::Free(); }
    MemoryImageData(const MemoryImageData&) = delete;
    MemoryImageData& operator=(const MemoryImageData&) = delete;

    void Free() override;
    uint GetDataSize() override { return m_iDataSize; }
    uint GetNumLevels() override { return m_iLevels; }
    // More than MAX_LEVELS levels are cut to MAX_LEVELS; a size or format
    // that cannot be held answers 3.
    uint Create(uint width, uint height, uint levels, TextureFormat format, uint flags, TextureUsage usage) override;
    bool Lock(uint face, uint level, LockedRect& rect) override;
    void Unlock(uint, uint) override {}
    void Finnish() override {}
    TextureFormat GetFormat() override { return m_Format; }
    uint GetWidth() override { return m_iWidth; }
    uint GetHeight() override { return m_iHeight; }
    uint GetNumFaces() override { return m_iFaces; }

    // Which levels of a face were locked since Create (bit n for level n).
    uint GetLockedMask(uint face) const { return face < MAX_FACES ? m_LockedLevels[face] : 0; }
    // Bytes of one level of one face; 0 out of range.
    uint GetLevelSize(uint level) const;
    // The level's first byte, null out of range.
    uchar* GetLevelData(uint face, uint level) const;

protected:
    // Lays the levels out; answers the bytes of one face, 0 when unsupported.
    uint Layout(uint width, uint height, uint levels, TextureFormat format, uint flags);

    TextureFormat m_Format = TEXFMT_UNKNOWN;
    ushort m_iWidth = 0;
    ushort m_iHeight = 0;
    ushort m_iLevels = 0;
    ushort m_iFaces = 0;
    uchar* m_pFaces[MAX_FACES] = {};
    uint m_LockedLevels[MAX_FACES] = {};
    uint m_LevelOffsets[MAX_LEVELS] = {}; // [0] is always 0
    uint m_iFaceSize = 0;
    uint m_iDataSize = 0;
};

// A MemoryImageData whose faces lie in a caller's MemoryBuffer.
class QLR_API MemoryBufferImageData : public MemoryImageData {
public:
    ~MemoryBufferImageData() override { MemoryBufferImageData::Free(); }
    // Not supported: answers 4.
    uint Create(uint, uint, uint, TextureFormat, uint, TextureUsage) override { return IMAGE_ERR_NOTMINE; }
    // Lays the faces one after another in the buffer from `offset`; 3 when
    // they do not fit.
    uint Create(uint width, uint height, uint levels, TextureFormat format, uint flags, TextureUsage usage,
                const MemoryBuffer& buffer, uint offset);
    void Free() override;
};

struct ImageInfo {
    uint Width;
    uint Height;
    uint Bits; // block formats: 16 for DXT1 and CTX1, 32 for DXT2 to DXT5
    uint Levels;
    TextureFormat Format;
    uchar Block;
    uchar Cube;
};

class CInputStream;

class QLR_API ImageCodec {
public:
    QLR_SMALLBLOCK_OPERATORS
    virtual ~ImageCodec() = default;
    virtual uint Decode(CInputStream& stream, const ImageInfo& info, uint levels, uint flags, uint sizeLimit,
                        ImageData* image) = 0;
};

class QLR_API ImageRecognizer {
public:
    QLR_SMALLBLOCK_OPERATORS
    virtual ~ImageRecognizer() = default;
    // 0 with the stream after the header, the info filled and a new decoder,
    // or an error code.
    virtual uint Recognize(CInputStream& stream, ImageCodec*& codec, ImageInfo& info) = 0;
};

class QLR_API ImageLoader {
public:
    QLR_SMALLBLOCK_OPERATORS
    virtual ~ImageLoader() = default;
    // The loader owns what it holds. False when the recognizer could not be
    // entered: it is deleted then. Adding one that is held already does
    // nothing and answers true.
    virtual bool AddCodec(ImageRecognizer* recognizer) = 0;
    virtual void RemoveCodec(ImageRecognizer* recognizer) = 0;
    virtual uint Load(CInputStream& stream, ImageInfo& info, uint levelSkip, uint levelOverride, uint flags,
                      ImageData* image) = 0;
};

// A loader with the compressed DDS, plain DDS and TGA recognizers, in that
// order; null when memory for it or for any of them is refused.
QLR_API ImageLoader* CreateImageLoader();

QLR_API ImageRecognizer* CreateDDSRecognizer();
QLR_API ImageRecognizer* CreateTGARecognizer();

// Shared by the DDS recognizers. Reads and checks the magic and the 124-byte
// header (the stream goes back to 0 on failure), then the pixel format.
QLR_API uint ReadDDSHeader(CInputStream& stream, uchar header[124]);
QLR_API uint ParseDDSHeader(const uchar header[124], ImageInfo& info);

// Reads one level of w x h pixels as a file stores it into a locked level;
// 24-bit pixels are widened to four bytes with 255. False when the lock's
// pitch cannot hold a row or the stream ends early.
QLR_API bool ReadImageLevel(CInputStream& stream, const LockedRect& rect, TextureFormat format, uint bits,
                            uint width, uint height);

} // namespace qlr
