// Texture writers: DDS and TGA files of device textures, DDS of image data,
// the compressed DDS variant, and textures read back into colours. Every
// level is written row by row, stepping by the pitch the lock gave, so a
// padded pitch never shears the picture.
#include "render/qlr_texturesave.h"

#include <cmath>
#include <cstring>
#include <lzo/lzo1x.h>
#include <zlib.h>

#include "common/qlr_endian.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_strings.h"
#include "common/qlr_stream.h"
#include "files/qlr_compresseddds.h"
#include "files/qlr_filesystem.h"
#include "plat_gfx9_device.h"
#include "plat_gfx9_filter.h"
#include "qlr_rendinternal.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_texture.h"

namespace qlr {

namespace gfx = plat::gfx9;

namespace {

constexpr uint LOCK_ATTEMPTS = 16;

uint AtLeast1(uint v)
{
    return v ? v : 1;
}

bool IsFloatFormat(TextureFormat format)
{
    return format >= TEXFMT_R16F && format <= TEXFMT_A32B32G32R32F;
}

// The bytes of one row of a level and the number of rows (rows of 4 x 4
// blocks for the block formats).
void LevelRows(TextureFormat format, uint width, uint height, uint& rowBytes, uint& rows)
{
    if (IsBlockFormat(format)) {
        rowBytes = GetSurfaceSize(width, 4, format);
        rows = GetBlockCount(4, height);
    } else {
        rowBytes = GetSurfaceSize(width, 1, format);
        rows = height;
    }
}

// Writes rows of rowBytes from locked memory, stepping by the pitch.
bool WriteRows(COutputStream& out, const void* bits, int pitch, uint rowBytes, uint rows)
{
    if (!bits || pitch <= 0 || uint(pitch) < rowBytes)
        return false;
    const auto* row = static_cast<const uchar*>(bits);
    for (uint y = 0; y < rows; ++y, row += pitch)
        if (out.Write(row, int(rowBytes)) != int(rowBytes))
            return false;
    return true;
}

bool WriteAll(COutputStream& out, const void* data, uint size)
{
    return size == 0 || out.Write(data, int(size)) == int(size);
}

// Big-endian byte order of a level: 32-bit words for the 32-bit colour and
// float formats, 16-bit words for A8L8, the half-float formats and blocks.
void SwapBytes(TextureFormat format, uchar* data, uint size)
{
    uint word = 0;
    switch (format) {
    case TEXFMT_A8R8G8B8:
    case TEXFMT_X8R8G8B8:
    case TEXFMT_R32F:
    case TEXFMT_G32R32F:
    case TEXFMT_A32B32G32R32F:
        word = 4;
        break;
    case TEXFMT_A8L8:
    case TEXFMT_R16F:
    case TEXFMT_G16R16F:
    case TEXFMT_A16B16G16R16F:
        word = 2;
        break;
    default:
        word = IsBlockFormat(format) ? 2 : 0;
        break;
    }
    if (word == 4) {
        for (uint i = 0; i + 4 <= size; i += 4) {
            std::swap(data[i], data[i + 3]);
            std::swap(data[i + 1], data[i + 2]);
        }
    } else if (word == 2) {
        for (uint i = 0; i + 2 <= size; i += 2)
            std::swap(data[i], data[i + 1]);
    }
}

gfx::Result LockTextureLevel(gfx::BaseTexture* texture, uint face, uint level, gfx::LockedRect& out)
{
    gfx::Result r = gfx::ERR_NOTAVAILABLE;
    for (uint i = 0; i < LOCK_ATTEMPTS && r == gfx::ERR_NOTAVAILABLE; ++i) {
        r = texture->GetType() == gfx::RTYPE_CUBETEXTURE
                ? static_cast<gfx::CubeTexture*>(texture)->LockRect(face, level, &out, nullptr, gfx::LOCK_READONLY)
                : static_cast<gfx::Texture*>(texture)->LockRect(level, &out, nullptr, gfx::LOCK_READONLY);
    }
    return r;
}

gfx::Surface* LevelSurface(gfx::BaseTexture* texture, uint face, uint level)
{
    gfx::Surface* surface = nullptr;
    gfx::Result r = texture->GetType() == gfx::RTYPE_CUBETEXTURE
                        ? static_cast<gfx::CubeTexture*>(texture)->GetCubeMapSurface(face, level, &surface)
                        : static_cast<gfx::Texture*>(texture)->GetSurfaceLevel(level, &surface);
    return r == gfx::OK ? surface : nullptr;
}

bool DescribeLevel(gfx::BaseTexture* texture, uint level, gfx::SurfaceDesc& desc)
{
    return (texture->GetType() == gfx::RTYPE_CUBETEXTURE
                ? static_cast<gfx::CubeTexture*>(texture)->GetLevelDesc(level, &desc)
                : static_cast<gfx::Texture*>(texture)->GetLevelDesc(level, &desc)) == gfx::OK;
}

// Reads the levels of a device texture: by locking them, or, for a render
// target, through a system-memory surface the level is copied into.
class LevelReader {
public:
    LevelReader(gfx::BaseTexture* texture, bool readBack) : m_pTexture(texture), m_bReadBack(readBack) {}
    ~LevelReader() { Unlock(); }

    bool Lock(uint face, uint level, gfx::LockedRect& out)
    {
        Unlock();
        if (!m_bReadBack) {
            if (LockTextureLevel(m_pTexture, face, level, out) != gfx::OK)
                return false;
            m_iFace = face;
            m_iLevel = level;
            m_bTextureLocked = true;
            return true;
        }
        gfx::Surface* source = LevelSurface(m_pTexture, face, level);
        gfx::Device* device = m_pTexture->GetDevice();
        if (!source || !device) {
            gfx::SafeRelease(source);
            return false;
        }
        gfx::Result r = device->CreateOffscreenPlainSurface(source->GetWidth(), source->GetHeight(),
                                                            source->GetFormat(), gfx::POOL_SYSTEMMEM, &m_pCopy, nullptr);
        // Only a render target can be copied into the surface.
        if (r == gfx::OK && (source->GetUsage() & gfx::USAGE_RENDERTARGET))
            r = device->GetRenderTargetData(source, m_pCopy);
        else if (r == gfx::OK)
            r = gfx::ERR_INVALIDCALL;
        source->Release();
        if (r != gfx::OK || m_pCopy->LockRect(&out, nullptr, gfx::LOCK_READONLY) != gfx::OK) {
            gfx::SafeRelease(m_pCopy);
            return false;
        }
        return true;
    }

    void Unlock()
    {
        if (m_pCopy) {
            m_pCopy->UnlockRect();
            gfx::SafeRelease(m_pCopy);
        }
        if (m_bTextureLocked) {
            if (m_pTexture->GetType() == gfx::RTYPE_CUBETEXTURE)
                static_cast<gfx::CubeTexture*>(m_pTexture)->UnlockRect(m_iFace, m_iLevel);
            else
                static_cast<gfx::Texture*>(m_pTexture)->UnlockRect(m_iLevel);
            m_bTextureLocked = false;
        }
    }

private:
    gfx::BaseTexture* m_pTexture;
    bool m_bReadBack;
    gfx::Surface* m_pCopy = nullptr;
    bool m_bTextureLocked = false;
    uint m_iFace = 0;
    uint m_iLevel = 0;
};

// Plain DDS of a device texture: the header, then every face's levels.
bool WriteDeviceDDS(COutputStream& out, gfx::BaseTexture* texture, LevelReader& reader)
{
    gfx::SurfaceDesc desc;
    if (!DescribeLevel(texture, 0, desc))
        return false;
    const bool cube = texture->GetType() == gfx::RTYPE_CUBETEXTURE;
    const uint levels = texture->GetLevelCount();
    uchar header[124];
    uint bpp = 0;
    if (!BuildDDSHeader(desc.format, desc.width, desc.height, levels, cube, header, &bpp))
        return false;
    if (!WriteAll(out, "DDS ", 4) || !WriteAll(out, header, sizeof(header)))
        return false;
    const uint faces = cube ? 6 : 1;
    for (uint face = 0; face < faces; ++face) {
        uint w = desc.width;
        uint h = desc.height;
        for (uint level = 0; level < levels; ++level, w = AtLeast1(w / 2), h = AtLeast1(h / 2)) {
            gfx::LockedRect locked;
            if (!reader.Lock(face, level, locked))
                return false;
            uint rowBytes, rows;
            LevelRows(desc.format, w, h, rowBytes, rows);
            const bool ok = WriteRows(out, locked.bits, locked.pitch, rowBytes, rows);
            reader.Unlock();
            if (!ok)
                return false;
        }
    }
    return true;
}

// TGA of level 0 (face +X of a cube).
bool WriteDeviceTGA(COutputStream& out, gfx::BaseTexture* texture, LevelReader& reader)
{
    gfx::SurfaceDesc desc;
    if (!DescribeLevel(texture, 0, desc))
        return false;
    uint depth;
    switch (desc.format) {
    case TEXFMT_A8R8G8B8:
    case TEXFMT_X8R8G8B8:
    case TEXFMT_A8L8:
        depth = 32;
        break;
    case TEXFMT_R5G6B5:
    case TEXFMT_A4R4G4B4:
        depth = 16;
        break;
    case TEXFMT_A8:
    case TEXFMT_L8:
    case TEXFMT_R32F:
        depth = 8;
        break;
    default:
        return false;
    }
    gfx::LockedRect locked;
    if (!reader.Lock(0, 0, locked))
        return false;
    const uint w = desc.width;
    const uint h = desc.height;
    uchar header[18] = {};
    header[2] = 2;
    header[12] = uchar(w);
    header[13] = uchar(w >> 8);
    header[14] = uchar(h);
    header[15] = uchar(h >> 8);
    header[16] = uchar(depth);
    header[17] = 0x20; // rows from the top
    bool ok = WriteAll(out, header, sizeof(header)) && locked.pitch > 0;
    const auto* bits = static_cast<const uchar*>(locked.bits);
    if (ok && desc.format == TEXFMT_A8L8) {
        // Each pixel as blue 0, green 0, red the luminance, then alpha.
        Array<uchar> row;
        ok = uint(locked.pitch) >= w * 2 && row.SetCapacity(w * 4);
        for (uint y = 0; ok && y < h; ++y) {
            const uchar* in = bits + size_t(y) * uint(locked.pitch);
            uchar* o = row.GetData();
            for (uint x = 0; x < w; ++x) {
                o[x * 4 + 0] = 0;
                o[x * 4 + 1] = 0;
                o[x * 4 + 2] = in[x * 2];
                o[x * 4 + 3] = in[x * 2 + 1];
            }
            ok = WriteAll(out, o, w * 4);
        }
    } else if (ok && desc.format == TEXFMT_R32F) {
        // Spread between the smallest and the largest value; a uniform
        // image is written as 0.
        ok = uint(locked.pitch) >= w * 4;
        float low = 0.0f;
        float high = 0.0f;
        bool first = true;
        for (uint y = 0; ok && y < h; ++y) {
            const uchar* in = bits + size_t(y) * uint(locked.pitch);
            for (uint x = 0; x < w; ++x) {
                float v;
                std::memcpy(&v, in + x * 4, 4);
                if (!std::isfinite(v))
                    continue;
                if (first || v < low)
                    low = v;
                if (first || v > high)
                    high = v;
                first = false;
            }
        }
        Array<uchar> row;
        ok = ok && row.SetCapacity(AtLeast1(w));
        const double range = double(high) - double(low);
        for (uint y = 0; ok && y < h; ++y) {
            const uchar* in = bits + size_t(y) * uint(locked.pitch);
            uchar* o = row.GetData();
            for (uint x = 0; x < w; ++x) {
                float v;
                std::memcpy(&v, in + x * 4, 4);
                double scaled = range > 0.0 && std::isfinite(v) ? (double(v) - low) * 255.0 / range : 0.0;
                o[x] = uchar(scaled < 0.0 ? 0 : (scaled > 255.0 ? 255 : uint(scaled)));
            }
            ok = WriteAll(out, o, w);
        }
    } else if (ok) {
        ok = WriteRows(out, bits, locked.pitch, w * (depth / 8), h);
    }
    reader.Unlock();
    return ok;
}

// Copies a 2D texture with automatic mipmaps into a system-memory texture
// with a full chain: level 0 as it is, the others filtered (box).
gfx::Texture* CopyWithMipmaps(gfx::BaseTexture* texture, const gfx::SurfaceDesc& desc)
{
    gfx::Device* device = texture->GetDevice();
    gfx::Texture* copy = nullptr;
    if (!device ||
        device->CreateTexture(desc.width, desc.height, 0, 0, desc.format, gfx::POOL_SYSTEMMEM, &copy, nullptr) != gfx::OK)
        return nullptr;
    gfx::Surface* source = LevelSurface(texture, 0, 0);
    gfx::Surface* target = nullptr;
    gfx::Result r = source ? copy->GetSurfaceLevel(0, &target) : gfx::E_FAIL;
    if (r == gfx::OK) {
        if (source->GetUsage() & gfx::USAGE_RENDERTARGET)
            r = device->GetRenderTargetData(source, target);
        else
            r = gfx::LoadSurfaceFromSurface(target, nullptr, nullptr, source, nullptr, nullptr, gfx::FILTER_NONE, 0);
    }
    gfx::SafeRelease(target);
    gfx::SafeRelease(source);
    if (r == gfx::OK && copy->GetLevelCount() > 1)
        r = gfx::FilterTexture(copy, nullptr, 0, gfx::FILTER_BOX);
    if (r != gfx::OK)
        gfx::SafeRelease(copy);
    return copy;
}

// Confines a file name to the profile folder: "$profile:" names and plain
// relative names (taken there); no other mount, no system or drive name, no
// "..", no control characters.
bool ProfileName(const char* name, char* out, uint size)
{
    static const char prefix[] = "$profile:";
    if (!name || !*name)
        return false;
    const char* rest = std::strncmp(name, prefix, sizeof(prefix) - 1) == 0 ? name + sizeof(prefix) - 1 : name;
    if (*rest == '$' || !IsConfinedRelativeName(rest))
        return false;
    const size_t length = std::strlen(rest);
    if (sizeof(prefix) - 1 + length + 1 > size)
        return false;
    std::memcpy(out, prefix, sizeof(prefix) - 1);
    std::memcpy(out + sizeof(prefix) - 1, rest, length + 1);
    return true;
}

} // namespace

// ---- Header ------------------------------------------------------------------------------

bool BuildDDSHeader(TextureFormat format, uint width, uint height, uint levels, bool cube, uchar header[124],
                    uint* bytesPerPixel)
{
    uint pf[7] = {}; // flags, code, bits, masks r g b a
    uint flags = 0x2100F;
    uint bpp = 0;
    uint pitch = 0;
    switch (format) {
    case TEXFMT_A8R8G8B8:
        pf[0] = 0x41, pf[2] = 32, pf[3] = 0xFF0000, pf[4] = 0xFF00, pf[5] = 0xFF, pf[6] = 0xFF000000;
        bpp = 4;
        break;
    case TEXFMT_X8R8G8B8:
        pf[0] = 0x40, pf[2] = 32, pf[3] = 0xFF0000, pf[4] = 0xFF00, pf[5] = 0xFF;
        bpp = 4;
        break;
    case TEXFMT_R5G6B5:
        pf[0] = 0x40, pf[2] = 16, pf[3] = 0xF800, pf[4] = 0x7E0, pf[5] = 0x1F;
        bpp = 2;
        break;
    case TEXFMT_A4R4G4B4:
        pf[0] = 0x41, pf[2] = 16, pf[3] = 0xF00, pf[4] = 0xF0, pf[5] = 0xF, pf[6] = 0xF000;
        bpp = 2;
        break;
    case TEXFMT_A8:
        pf[0] = 0x2, pf[2] = 8, pf[6] = 0xFF;
        bpp = 1;
        break;
    case TEXFMT_L8:
        pf[0] = 0x40, pf[2] = 8, pf[3] = 0xFF;
        bpp = 1;
        break;
    case TEXFMT_A8L8:
        pf[0] = 0x20001, pf[2] = 16, pf[3] = 0xFF, pf[6] = 0xFF00;
        flags = 0xA1007;
        bpp = 2;
        pitch = 2 * width * height;
        break;
    case TEXFMT_CTX1:
    case TEXFMT_DXT1:
    case TEXFMT_DXT3:
    case TEXFMT_DXT5:
        pf[0] = 0x4, pf[1] = format;
        flags = 0xA1007;
        bpp = 1;
        pitch = GetSurfaceSize(width, height, format);
        break;
    default:
        if (!IsFloatFormat(format))
            return false;
        pf[0] = 0x4, pf[1] = format;
        flags = 0x21007;
        bpp = GetFormatStride(format);
        break;
    }
    if (flags == 0x2100F)
        pitch = width * bpp;
    std::memset(header, 0, 124);
    StoreLE32(header + 0, 124);
    StoreLE32(header + 4, flags);
    StoreLE32(header + 8, height);
    StoreLE32(header + 12, width);
    StoreLE32(header + 16, pitch);
    StoreLE32(header + 24, levels);
    StoreLE32(header + 72, 32);
    for (int i = 0; i < 7; ++i)
        StoreLE32(header + 76 + 4 * i, pf[i]);
    StoreLE32(header + 104, 0x1000 | (cube ? 0x8 : 0) | (levels > 1 ? 0x400008 : 0));
    StoreLE32(header + 108, cube ? 0xFE00 : 0);
    if (bytesPerPixel)
        *bytesPerPixel = bpp;
    return true;
}

// ---- Image data ---------------------------------------------------------------------------

uint SaveDDSTexture(COutputStream& stream, MemoryImageData& image, bool bigEndian)
{
    const uint faces = image.GetNumFaces();
    const uint levels = image.GetNumLevels();
    const TextureFormat format = image.GetFormat();
    uchar header[124];
    if ((faces != 1 && faces != 6) || !levels ||
        !BuildDDSHeader(format, image.GetWidth(), image.GetHeight(), levels, faces == 6, header, nullptr))
        return Renderer::RESULT_FAILED;
    if (!WriteAll(stream, "DDS ", 4) || !WriteAll(stream, header, sizeof(header)))
        return Renderer::RESULT_FAILED;
    Array<uchar> swapped; // sized for each level as it comes
    for (uint face = 0; face < faces; ++face) {
        uint w = image.GetWidth();
        uint h = image.GetHeight();
        for (uint level = 0; level < levels; ++level, w = AtLeast1(w / 2), h = AtLeast1(h / 2)) {
            LockedRect locked;
            if (!image.Lock(face, level, locked))
                continue;
            uint rowBytes, rows;
            LevelRows(format, w, h, rowBytes, rows);
            bool ok;
            if (!bigEndian) {
                ok = WriteRows(stream, locked.pBits, locked.Pitch, rowBytes, rows);
            } else {
                const uint size = rowBytes * rows;
                ok = locked.pBits && locked.Pitch > 0 && uint(locked.Pitch) >= rowBytes &&
                     (swapped.Capacity() >= size || swapped.SetCapacity(size));
                for (uint y = 0; ok && y < rows; ++y)
                    std::memcpy(swapped.GetData() + size_t(y) * rowBytes,
                                static_cast<const uchar*>(locked.pBits) + size_t(y) * uint(locked.Pitch), rowBytes);
                if (ok) {
                    SwapBytes(format, swapped.GetData(), size);
                    ok = WriteAll(stream, swapped.GetData(), size);
                }
            }
            image.Unlock(face, level);
            if (!ok)
                return Renderer::RESULT_FAILED;
        }
    }
    return 0;
}

int SaveCompressedDDS(ImageData& image, COutputStream& stream, const CompressedDDSDesc& desc)
{
    if (!stream.IsOpen())
        return CDDS_SAVE_STREAM;
    const uint faces = image.GetNumFaces();
    const TextureFormat format = image.GetFormat();
    const uint width = image.GetWidth();
    const uint height = image.GetHeight();
    const uint imageLevels = image.GetNumLevels();
    if ((faces != 1 && faces != 6) || !imageLevels || !width || !height)
        return CDDS_SAVE_UNSUPPORTED;
    if (IsBlockFormat(format) && ((width & 3) || (height & 3)))
        return CDDS_SAVE_UNSUPPORTED;
    // No levels asked for, or more than there are: all of them.
    const uint levels = desc.maxLevels && desc.maxLevels < imageLevels ? desc.maxLevels : imageLevels;
    const uint first = imageLevels - levels; // the largest level written
    uchar header[128];
    uint bpp = 0;
    if (!BuildDDSHeader(format, AtLeast1(width >> first), AtLeast1(height >> first), levels, faces == 6, header + 4,
                        &bpp) ||
        bpp == 0)
        return CDDS_SAVE_UNSUPPORTED;
    std::memcpy(header, "DDS ", 4);
    StoreLE32(header + 4 + 32, CDDS_TAG);

    const uint method = desc.level ? desc.method : CDDS_METHOD_STORE;
    if (method == CDDS_METHOD_LZO) {
        static const bool ready = lzo_init() == LZO_E_OK;
        if (!ready)
            return CDDS_SAVE_UNSUPPORTED;
    }
    void* work = method == CDDS_METHOD_LZO ? MemoryManager::Alloc(LZO1X_999_MEM_COMPRESS) : nullptr;

    Array<uchar> table;
    MemoryBuffer packedLevels(1024);
    Array<uchar> raw;    // one level, every face, packed rows
    Array<uchar> packed; // bounded for the level's size
    int result = CDDS_SAVE_OK;
    for (uint level = imageLevels; result == CDDS_SAVE_OK && level-- > first;) {
        const uint w = AtLeast1(width >> level);
        const uint h = AtLeast1(height >> level);
        uint rowBytes, rows;
        LevelRows(format, w, h, rowBytes, rows);
        const uint faceSize = rowBytes * rows;
        const uint total = faceSize * faces;
        if (!faceSize || !raw.SetCapacity(total > raw.Capacity() ? total : raw.Capacity())) {
            result = CDDS_SAVE_UNSUPPORTED;
            break;
        }
        for (uint face = 0; face < faces && result == CDDS_SAVE_OK; ++face) {
            LockedRect locked;
            if (!image.Lock(face, level, locked)) {
                result = CDDS_SAVE_UNSUPPORTED;
                break;
            }
            if (!locked.pBits || locked.Pitch <= 0 || uint(locked.Pitch) < rowBytes) {
                result = CDDS_SAVE_UNSUPPORTED;
            } else {
                for (uint y = 0; y < rows; ++y)
                    std::memcpy(raw.GetData() + size_t(face) * faceSize + size_t(y) * rowBytes,
                                static_cast<const uchar*>(locked.pBits) + size_t(y) * uint(locked.Pitch), rowBytes);
            }
            image.Unlock(face, level);
        }
        if (result != CDDS_SAVE_OK)
            break;
        if (desc.bigEndian)
            SwapBytes(format, raw.GetData(), total);

        uint tag = CDDS_COPY;
        const uchar* data = raw.GetData();
        uint size = total;
        if (faceSize >= 100 && method == CDDS_METHOD_ZLIB) {
            uLongf bound = compressBound(total);
            if (packed.SetCapacity(uint(bound) > packed.Capacity() ? uint(bound) : packed.Capacity()) &&
                compress2(packed.GetData(), &bound, raw.GetData(), total, int(desc.level)) == Z_OK) {
                tag = CDDS_ZLIB;
                data = packed.GetData();
                size = uint(bound);
            }
        } else if (faceSize >= 100 && method == CDDS_METHOD_LZO && work) {
            const uint bound = total + total / 16 + 67;
            lzo_uint length = bound;
            if (packed.SetCapacity(bound > packed.Capacity() ? bound : packed.Capacity()) &&
                lzo1x_999_compress_level(raw.GetData(), total, packed.GetData(), &length, work, nullptr, 0, nullptr,
                                         8) == LZO_E_OK &&
                length <= bound) {
                tag = CDDS_LZO;
                data = packed.GetData();
                size = uint(length);
            }
        }
        uchar entry[8];
        StoreLE32(entry, tag);
        StoreLE32(entry + 4, size);
        for (uchar b : entry)
            table.Insert(b);
        const uint before = packedLevels.GetSize();
        packedLevels.Write(data, size);
        if (packedLevels.GetSize() != before + size)
            result = CDDS_SAVE_UNSUPPORTED;
    }
    if (work)
        MemoryManager::Free(work);
    if (result != CDDS_SAVE_OK)
        return result;
    if (!WriteAll(stream, header, sizeof(header)) || !WriteAll(stream, table.GetData(), table.Count()) ||
        !WriteAll(stream, packedLevels.GetData(), packedLevels.GetSize()))
        return CDDS_SAVE_STREAM;
    return CDDS_SAVE_OK;
}

// ---- Device textures -------------------------------------------------------------------------

bool SaveTextureToStream(COutputStream& stream, Texture* texture, ImageFileFormat format)
{
    gfx::BaseTexture* d3d = texture ? texture->GetD3DTexture() : nullptr;
    if (!d3d || (d3d->GetType() != gfx::RTYPE_TEXTURE && d3d->GetType() != gfx::RTYPE_CUBETEXTURE))
        return false;
    gfx::SurfaceDesc desc;
    if (!DescribeLevel(d3d, 0, desc))
        return false;
    const bool cube = d3d->GetType() == gfx::RTYPE_CUBETEXTURE;

    gfx::Texture* copy = nullptr;
    if (!cube && (desc.usage & gfx::USAGE_AUTOGENMIPMAP)) {
        copy = CopyWithMipmaps(d3d, desc);
        if (!copy)
            return false;
    }
    gfx::BaseTexture* source = copy ? static_cast<gfx::BaseTexture*>(copy) : d3d;
    bool readBack = false;
    if (!copy && desc.pool == gfx::POOL_DEFAULT && !(desc.usage & gfx::USAGE_DYNAMIC)) {
        // Only a render target can be read back; other default-pool
        // textures cannot be read at all.
        if (!(desc.usage & gfx::USAGE_RENDERTARGET))
            return false;
        readBack = true;
    }

    LevelReader reader(source, readBack);
    bool ok = false;
    switch (format) {
    case IMAGEFILE_TGA:
        ok = WriteDeviceTGA(stream, source, reader);
        break;
    case IMAGEFILE_DDS:
        ok = WriteDeviceDDS(stream, source, reader);
        break;
    case IMAGEFILE_COMPRESSEDDDS: {
        MemoryBuffer buffer(1u << 20);
        CMemoryOutputStream memory(&buffer);
        ok = WriteDeviceDDS(memory, source, reader);
        if (ok) {
            MemoryBufferImageData image;
            ok = image.Create(desc.width, desc.height, source->GetLevelCount(), desc.format, cube ? uint(IMAGE_CUBE) : 0u, 9,
                              buffer, 128) == 0 &&
                 SaveCompressedDDS(image, stream) == CDDS_SAVE_OK;
        }
        break;
    }
    default:
        ok = false;
        break;
    }
    reader.Unlock();
    gfx::SafeRelease(copy);
    return ok;
}

bool SaveTextureToFile(CStr name, Texture* texture, ImageFileFormat format)
{
    FileSystem* fs = GetFileSystem();
    char path[FileSystem::MAX_NAME];
    if (!fs || !texture || !ProfileName(name.cstr(), path, sizeof(path)) || !fs->CheckName(path, FILEMODE_CREATE))
        return false;
    if (format == IMAGEFILE_BYNAME)
        format = std::strstr(path, ".dds") ? IMAGEFILE_DDS : IMAGEFILE_TGA;
    return WriteFileSafely(fs, path,
                           [&](COutputStream& out) { return SaveTextureToStream(out, texture, format); });
}

bool SaveTextureToArray(Array2D<FColor>& out, gfx::BaseTexture* texture)
{
    if (!texture || texture->GetType() != gfx::RTYPE_TEXTURE)
        return false;
    gfx::SurfaceDesc desc;
    if (!DescribeLevel(texture, 0, desc))
        return false;
    uint channels;
    uint bits; // per channel; 32 is a float
    switch (desc.format) {
    case TEXFMT_A8R8G8B8:
    case TEXFMT_X8R8G8B8:
        channels = 4, bits = 8;
        break;
    case TEXFMT_A8:
    case TEXFMT_L8:
        channels = 1, bits = 8;
        break;
    case TEXFMT_A8L8:
        channels = 2, bits = 8;
        break;
    case TEXFMT_R16F:
        channels = 1, bits = 16;
        break;
    case TEXFMT_G16R16F:
        channels = 2, bits = 16;
        break;
    case TEXFMT_A16B16G16R16F:
        channels = 4, bits = 16;
        break;
    case TEXFMT_R32F:
        channels = 1, bits = 32;
        break;
    case TEXFMT_G32R32F:
        channels = 2, bits = 32;
        break;
    case TEXFMT_A32B32G32R32F:
        channels = 4, bits = 32;
        break;
    default:
        return false;
    }
    bool readBack = desc.pool == gfx::POOL_DEFAULT && !(desc.usage & gfx::USAGE_DYNAMIC);
    if (readBack && !(desc.usage & gfx::USAGE_RENDERTARGET))
        return false; // nothing could fill a read-back surface
    LevelReader reader(texture, readBack);
    LevelReader direct(texture, false);
    gfx::LockedRect locked;
    // A read-back surface that cannot be had: the texture itself.
    if (!reader.Lock(0, 0, locked) && (!readBack || !direct.Lock(0, 0, locked)))
        return false;
    if (!out.IsStatic() && !out.SetSize(desc.width, desc.height))
        return false;
    const uint pixelBytes = channels * bits / 8;
    if (locked.pitch <= 0 || uint(locked.pitch) < desc.width * pixelBytes)
        return false;
    const uint w = desc.width < out.GetSizeX() ? desc.width : out.GetSizeX();
    const uint h = desc.height < out.GetSizeY() ? desc.height : out.GetSizeY();
    for (uint y = 0; y < h; ++y) {
        const uchar* row = static_cast<const uchar*>(locked.bits) + size_t(y) * uint(locked.pitch);
        FColor* dest = out.GetRow(int(y));
        for (uint x = 0; x < w; ++x) {
            const uchar* p = row + size_t(x) * pixelBytes;
            float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (uint c = 0; c < channels; ++c) {
                if (bits == 8) {
                    v[c] = float(p[c]);
                } else if (bits == 16) {
                    ushort s;
                    std::memcpy(&s, p + c * 2, 2);
                    v[c] = float(s);
                } else {
                    std::memcpy(&v[c], p + c * 4, 4);
                }
            }
            dest[x].r = v[0];
            dest[x].g = v[1];
            dest[x].b = v[2];
            dest[x].a = v[3];
        }
    }
    return true;
}

} // namespace qlr
