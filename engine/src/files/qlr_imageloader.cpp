#include "files/qlr_imageloader.h"

#include <cstring>

#include "common/qlr_containers.h"
#include "common/qlr_endian.h"
#include "common/qlr_memorybuffer.h"
#include "files/qlr_bytestream.h"
#include "files/qlr_compresseddds.h"
#include "common/qlr_stream.h"

namespace qlr {

namespace {

uint Half(uint v)
{
    return v > 1 ? v / 2 : 1;
}

// Bytes of one level as MemoryImageData keeps it. Formats that files give no
// size (the 16-bit TGA formats) are held at their in-memory size.
uint64 LevelBytes(TextureFormat format, uint width, uint height)
{
    uint64 size = GetSourceSurfaceSize(format, 32, width, height);
    if (size == 0)
        size = GetSurfaceSize(width, height, format);
    return size;
}

// Widens w three-byte pixels that fill the front of a row of w four-byte
// pixels, in place: from the last pixel back, so no pixel is overwritten
// before it has been moved.
void Widen24InPlace(uchar* row, uint width)
{
    for (uint x = width; x-- > 0;) {
        const uchar* in = row + static_cast<size_t>(x) * 3;
        uchar* out = row + static_cast<size_t>(x) * 4;
        uchar b = in[0], g = in[1], r = in[2];
        out[0] = b;
        out[1] = g;
        out[2] = r;
        out[3] = 255;
    }
}

} // namespace

// ---- MemoryImageData ----------------------------------------------------------------

uint MemoryImageData::Layout(uint width, uint height, uint levels, TextureFormat format, uint flags)
{
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF)
        return 0;
    if (levels == 0)
        levels = 1;
    if (levels > MAX_LEVELS)
        levels = MAX_LEVELS;
    uint faces = (flags & IMAGE_CUBE) ? 6 : 1;
    uint64 total = 0;
    uint w = width;
    uint h = height;
    for (uint level = 0; level < levels; ++level) {
        uint64 size = LevelBytes(format, w, h);
        if (size == 0)
            return 0;
        m_LevelOffsets[level] = static_cast<uint>(total);
        total += size;
        w = Half(w);
        h = Half(h);
    }
    // Whole images must stay addressable by a 32-bit size.
    if (total * faces > 0x7FFFFFFFu)
        return 0;
    m_Format = format;
    m_iWidth = static_cast<ushort>(width);
    m_iHeight = static_cast<ushort>(height);
    m_iLevels = static_cast<ushort>(levels);
    m_iFaces = static_cast<ushort>(faces);
    m_iFaceSize = static_cast<uint>(total);
    m_iDataSize = static_cast<uint>(total * faces);
    std::memset(m_LockedLevels, 0, sizeof(m_LockedLevels));
    return m_iFaceSize;
}

uint MemoryImageData::Create(uint width, uint height, uint levels, TextureFormat format, uint flags, TextureUsage)
{
    Free();
    if (!Layout(width, height, levels, format, flags)) {
        Free();
        return IMAGE_ERR_UNSUPPORTED;
    }
    for (uint face = 0; face < m_iFaces; ++face) {
        m_pFaces[face] = static_cast<uchar*>(MemoryManager::Alloc(m_iFaceSize));
        if (!m_pFaces[face]) {
            Free();
            return IMAGE_ERR_UNSUPPORTED;
        }
        // A file that ends early leaves levels unread; they stay black
        // rather than showing whatever the heap held.
        std::memset(m_pFaces[face], 0, m_iFaceSize);
    }
    return IMAGE_OK;
}

void MemoryImageData::Free()
{
    for (uchar*& face : m_pFaces) {
        if (face)
            MemoryManager::Free(face);
        face = nullptr;
    }
    m_iLevels = 0;
    m_iFaces = 0;
    m_iDataSize = 0;
    m_iFaceSize = 0;
}

uint MemoryImageData::GetLevelSize(uint level) const
{
    if (level >= m_iLevels)
        return 0;
    uint end = level + 1 < m_iLevels ? m_LevelOffsets[level + 1] : m_iFaceSize;
    return end - m_LevelOffsets[level];
}

uchar* MemoryImageData::GetLevelData(uint face, uint level) const
{
    if (face >= m_iFaces || level >= m_iLevels || !m_pFaces[face])
        return nullptr;
    return m_pFaces[face] + m_LevelOffsets[level];
}

bool MemoryImageData::Lock(uint face, uint level, LockedRect& rect)
{
    uchar* data = GetLevelData(face, level);
    if (!data)
        return false;
    m_LockedLevels[face] |= 1u << level;
    rect.pBits = data;
    uint w = m_iWidth >> level;
    rect.Pitch = static_cast<int>(GetSurfaceSize(w ? w : 1, 1, m_Format));
    if (rect.Pitch == 0) {
        // Formats without a file size are held at two bytes a pixel.
        rect.Pitch = static_cast<int>(LevelBytes(m_Format, w ? w : 1, 1));
    }
    return true;
}

uint MemoryBufferImageData::Create(uint width, uint height, uint levels, TextureFormat format, uint flags,
                                   TextureUsage, const MemoryBuffer& buffer, uint offset)
{
    Free();
    if (!Layout(width, height, levels, format, flags)) {
        Free();
        return IMAGE_ERR_UNSUPPORTED;
    }
    uint64 end = static_cast<uint64>(offset) + m_iDataSize;
    if (end > buffer.GetLength() || !buffer.GetData()) {
        Free();
        return IMAGE_ERR_UNSUPPORTED;
    }
    uchar* base = const_cast<uchar*>(buffer.GetData()) + offset;
    for (uint face = 0; face < m_iFaces; ++face)
        m_pFaces[face] = base + static_cast<size_t>(face) * m_iFaceSize;
    return IMAGE_OK;
}

void MemoryBufferImageData::Free()
{
    // The buffer owns the storage.
    for (uchar*& face : m_pFaces)
        face = nullptr;
    m_iLevels = 0;
    m_iFaces = 0;
    m_iDataSize = 0;
    m_iFaceSize = 0;
}

// ---- Level reader -------------------------------------------------------------------

bool ReadImageLevel(CInputStream& stream, const LockedRect& rect, TextureFormat format, uint bits, uint width,
                    uint height)
{
    uchar* out = static_cast<uchar*>(rect.pBits);
    if (!out || rect.Pitch <= 0)
        return false;
    uint pitch = static_cast<uint>(rect.Pitch);
    uint rowBytes;
    uint rows = height;
    switch (format) {
    case TEXFMT_A8R8G8B8:
    case TEXFMT_X8R8G8B8:
        rowBytes = width * 4;
        if (bits == 24) {
            if (pitch < rowBytes)
                return false;
            // Each row is read into its own front and widened there: no
            // buffer that memory could refuse.
            int inBytes = static_cast<int>(width * 3);
            for (uint y = 0; y < height; ++y) {
                uchar* row = out + static_cast<size_t>(y) * pitch;
                if (stream.Read(row, inBytes) != inBytes)
                    return false;
                Widen24InPlace(row, width);
            }
            return true;
        }
        break;
    case TEXFMT_A4R4G4B4:
    case TEXFMT_A8L8:
        rowBytes = width * 2;
        break;
    case TEXFMT_A8:
    case TEXFMT_L8:
        rowBytes = width;
        break;
    case TEXFMT_A32B32G32R32F:
        rowBytes = width * 16;
        break;
    default:
        if (!IsBlockFormat(format))
            return true; // nothing to read for other formats
        rowBytes = GetSurfaceSize(width, 1, format);
        rows = (height + 3) / 4;
        if (rows == 0)
            rows = 1;
        break;
    }
    if (pitch < rowBytes)
        return false;
    if (pitch == rowBytes) {
        int total = static_cast<int>(rowBytes * rows);
        return stream.Read(out, total) == total;
    }
    for (uint y = 0; y < rows; ++y) {
        if (stream.Read(out + static_cast<size_t>(y) * pitch, static_cast<int>(rowBytes)) !=
            static_cast<int>(rowBytes))
            return false;
    }
    return true;
}

// ---- DDS ----------------------------------------------------------------------------

uint ReadDDSHeader(CInputStream& stream, uchar header[124])
{
    uchar magic[4];
    if (stream.Read(magic, 4) != 4 || std::memcmp(magic, "DDS ", 4) != 0) {
        stream.Seek(0);
        return IMAGE_ERR_NOTMINE;
    }
    if (stream.GetSize() < 124 || stream.Read(header, 124) != 124 || LoadLE32(header) != 124) {
        stream.Seek(0);
        return IMAGE_ERR_NOTMINE;
    }
    return IMAGE_OK;
}

uint ParseDDSHeader(const uchar header[124], ImageInfo& info)
{
    // Offsets in the header are file offsets less the four-byte magic.
    uint flags = LoadLE32(header + 4);
    if ((flags & 0x6) != 0x6)
        return IMAGE_ERR_UNSUPPORTED;
    uint height = LoadLE32(header + 8);
    uint width = LoadLE32(header + 12);
    uint mips = LoadLE32(header + 24);
    uint pfFlags = LoadLE32(header + 76);
    uint fourCC = LoadLE32(header + 80);
    uint bitCount = LoadLE32(header + 84);
    uint rMask = LoadLE32(header + 88);
    uint gMask = LoadLE32(header + 92);
    uint bMask = LoadLE32(header + 96);
    uint aMask = LoadLE32(header + 100);
    uint caps = LoadLE32(header + 104);
    uint caps2 = LoadLE32(header + 108);

    // Images are held with 16-bit sizes.
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF)
        return IMAGE_ERR_UNSUPPORTED;

    TextureFormat format = TEXFMT_UNKNOWN;
    uint bits = 0;
    bool block = false;
    if (pfFlags & 0x4) {
        switch (fourCC) {
        case TEXFMT_DXT1:
        case TEXFMT_CTX1:
            format = fourCC;
            bits = 16;
            block = true;
            break;
        case TEXFMT_A32B32G32R32F:
            format = fourCC;
            bits = 128;
            break;
        case TEXFMT_DXT2:
        case TEXFMT_DXT3:
        case TEXFMT_DXT4:
        case TEXFMT_DXT5:
            format = fourCC;
            bits = 32;
            block = true;
            break;
        default:
            break;
        }
    } else if (pfFlags & (0x2 | 0x40)) {
        if (bitCount == 8 && rMask == 0xFF && !gMask && !bMask && !aMask) {
            format = TEXFMT_L8;
        } else if (bitCount == 8 && !rMask && !gMask && !bMask && aMask == 0xFF) {
            format = TEXFMT_A8;
        } else if (bitCount == 16 && rMask == 0xF00 && gMask == 0xF0 && bMask == 0xF && aMask == 0xF000) {
            format = TEXFMT_A4R4G4B4;
        } else if (bitCount == 24 && rMask == 0xFF0000 && gMask == 0xFF00 && bMask == 0xFF) {
            format = TEXFMT_X8R8G8B8;
        } else if (bitCount == 32 && rMask == 0xFF0000 && gMask == 0xFF00 && bMask == 0xFF && aMask == 0) {
            format = TEXFMT_X8R8G8B8;
        } else if (bitCount == 32 && rMask == 0xFF0000 && gMask == 0xFF00 && bMask == 0xFF && aMask == 0xFF000000) {
            format = TEXFMT_A8R8G8B8;
        } else if (bitCount == 32 && rMask == 0xFF && gMask == 0xFF00 && bMask == 0xFF0000 && aMask == 0xFF000000) {
            format = TEXFMT_A8R8G8B8; // the bytes stay in file order
        }
        bits = bitCount;
    } else if (pfFlags & 0x20000) {
        if (!(pfFlags & 0x1) && bitCount == 8 && rMask == 0xFF && !gMask && !bMask && !aMask)
            format = TEXFMT_L8;
        else if ((pfFlags & 0x1) && bitCount == 16 && rMask == 0xFF && !gMask && !bMask && aMask == 0xFF00)
            format = TEXFMT_A8L8;
        bits = bitCount;
    }
    if (format == TEXFMT_UNKNOWN)
        return IMAGE_ERR_UNSUPPORTED;

    uint levels = 1;
    if (flags & 0x20000)
        levels = mips ? mips : 1;
    // The count comes from the file: no image holds more levels than this.
    if (levels > MemoryImageData::MAX_LEVELS)
        levels = MemoryImageData::MAX_LEVELS;

    info.Width = width;
    info.Height = height;
    info.Bits = bits;
    info.Levels = levels;
    info.Format = format;
    info.Block = block ? 1 : 0;
    info.Cube = ((flags & 0x1) && (caps & 0x8) && (caps2 & 0x200)) ? 1 : 0;
    return IMAGE_OK;
}

namespace {

class DDSCodec : public ImageCodec {
public:
    uint Decode(CInputStream& stream, const ImageInfo& info, uint levels, uint flags, uint limit,
                ImageData* image) override
    {
        uint w = info.Width;
        uint h = info.Height;
        uint m = info.Block ? 4 : 0;
        uint skipped = 0;
        if (levels != 1) {
            while (((w > m && h > m && w > limit) || h > limit) && skipped + 1 < levels) {
                w = Half(w);
                h = Half(h);
                ++skipped;
            }
        }
        uint err =
            image->Create(w, h, levels - skipped, info.Format, flags | (info.Cube ? uint(IMAGE_CUBE) : 0u), 9);
        if (err)
            return err;
        uint imageLevels = image->GetNumLevels();
        uint read = (imageLevels < info.Levels ? imageLevels : info.Levels) + skipped;
        uint faces = info.Cube ? 6 : 1;
        for (uint face = 0; face < faces; ++face) {
            uint fw = info.Width;
            uint fh = info.Height;
            uint level = 0;
            for (; level < skipped; ++level) {
                stream.Skip(static_cast<int>(GetSourceSurfaceSize(info.Format, info.Bits, fw, fh)));
                fw = Half(fw);
                fh = Half(fh);
            }
            for (; level < read; ++level) {
                uint size = GetSourceSurfaceSize(info.Format, info.Bits, fw, fh);
                if (size == 0 || static_cast<uint>(stream.GetSize()) < size)
                    break;
                LockedRect rect;
                if (image->Lock(face, level - skipped, rect)) {
                    int before = stream.GetCurrentPosition();
                    ReadImageLevel(stream, rect, info.Format, info.Bits, fw, fh);
                    image->Unlock(face, level - skipped);
                    // Keep the next level aligned whatever the reader took.
                    stream.Seek(before + static_cast<int>(size));
                } else {
                    stream.Skip(static_cast<int>(size));
                }
                fw = Half(fw);
                fh = Half(fh);
            }
            // Levels the image does not keep are passed over to reach the next face.
            for (; level < info.Levels; ++level) {
                stream.Skip(static_cast<int>(GetSourceSurfaceSize(info.Format, info.Bits, fw, fh)));
                fw = Half(fw);
                fh = Half(fh);
            }
        }
        image->Finnish();
        return IMAGE_OK;
    }
};

class DDSRecognizer : public ImageRecognizer {
public:
    uint Recognize(CInputStream& stream, ImageCodec*& codec, ImageInfo& info) override
    {
        if (stream.GetSize() < 128)
            return IMAGE_ERR_NOTMINE;
        uchar header[124];
        uint err = ReadDDSHeader(stream, header);
        if (!err)
            err = ParseDDSHeader(header, info);
        if (!err) {
            codec = new DDSCodec;
            if (!codec)
                err = IMAGE_ERR_UNSUPPORTED;
        }
        if (err)
            stream.Seek(0);
        return err;
    }
};

// ---- TGA ----------------------------------------------------------------------------

using TGAStream = CByteInputStream<8192>;

class TGACodec : public ImageCodec {
public:
    ~TGACodec() override
    {
        if (m_pMap)
            MemoryManager::Free(m_pMap);
    }

    uint m_iBytesPerPixel = 0; // as stored: of the index for colour-mapped images
    bool m_bRLE = false;
    bool m_bTopFirst = false;
    bool m_bLeftToRight = true;
    // Colour-mapped images: the map's entries, each m_iEntryBytes, with the
    // index of the first entry.
    uchar* m_pMap = nullptr;
    uint m_iMapFirst = 0;
    uint m_iMapLength = 0;
    uint m_iEntryBytes = 0;

    uint Decode(CInputStream& stream, const ImageInfo& info, uint levels, uint flags, uint,
                ImageData* image) override
    {
        if (image->Create(info.Width, info.Height, levels, info.Format, flags, 9))
            return IMAGE_ERR_UNSUPPORTED;
        LockedRect rect;
        if (!image->Lock(0, 0, rect))
            return IMAGE_ERR_UNSUPPORTED;
        uint result = DecodePixels(stream, info, rect);
        image->Unlock(0, 0);
        image->Finnish();
        return result;
    }

private:
    // Bytes of one pixel as the level holds it.
    uint OutBytes() const
    {
        uint stored = m_pMap ? m_iEntryBytes : m_iBytesPerPixel;
        return stored == 3 ? 4 : stored;
    }

    // Reads one pixel into `out` (OutBytes bytes); false at the end of the
    // data or for an index outside the colour map.
    bool ReadPixel(TGAStream& in, uchar* out) const
    {
        uchar raw[4] = {};
        if (in.GetStreamSize() < static_cast<int>(m_iBytesPerPixel))
            return false;
        if (m_iBytesPerPixel == 4 && !m_pMap) {
            out[0] = in.GetUChar();
            out[1] = in.GetUChar();
            out[2] = in.GetUChar();
            out[3] = in.GetUChar();
            return true;
        }
        for (uint i = 0; i < m_iBytesPerPixel; ++i)
            raw[i] = in.GetUChar();
        const uchar* value = raw;
        uint bytes = m_iBytesPerPixel;
        if (m_pMap) {
            uint index = raw[0] | (m_iBytesPerPixel > 1 ? static_cast<uint>(raw[1]) << 8 : 0);
            if (index < m_iMapFirst || index - m_iMapFirst >= m_iMapLength)
                return false;
            value = m_pMap + static_cast<size_t>(index - m_iMapFirst) * m_iEntryBytes;
            bytes = m_iEntryBytes;
        }
        if (bytes == 3) {
            out[0] = value[0];
            out[1] = value[1];
            out[2] = value[2];
            out[3] = 255;
        } else {
            std::memcpy(out, value, bytes);
        }
        return true;
    }

    uint DecodePixels(CInputStream& stream, const ImageInfo& info, const LockedRect& rect)
    {
        const uint w = info.Width;
        const uint h = info.Height;
        const uint outBytes = OutBytes();
        uchar* base = static_cast<uchar*>(rect.pBits);
        if (!base || rect.Pitch <= 0 || static_cast<uint>(rect.Pitch) < w * outBytes)
            return IMAGE_ERR_UNSUPPORTED;
        const size_t pitch = static_cast<size_t>(rect.Pitch);
        auto rowAt = [&](uint y) { return base + pitch * (m_bTopFirst ? y : h - 1 - y); };
        TGAStream in(stream, stream.GetSize());

        if (!m_bRLE && m_bLeftToRight && !m_pMap) {
            // 24-bit rows are read into their own front and widened there.
            uint rowBytes = w * m_iBytesPerPixel;
            for (uint y = 0; y < h; ++y) {
                uchar* row = rowAt(y);
                if (in.Read(row, rowBytes) != rowBytes)
                    return IMAGE_ERR_UNSUPPORTED;
                if (m_iBytesPerPixel == 3)
                    Widen24InPlace(row, w);
            }
            return IMAGE_OK;
        }

        // Packets run on from one row into the next; the image's end stops them.
        uint y = 0;
        uint x = 0;
        uchar* row = rowAt(0);
        const int step = m_bLeftToRight ? static_cast<int>(outBytes) : -static_cast<int>(outBytes);
        uchar* out = m_bLeftToRight ? row : row + static_cast<size_t>(w - 1) * outBytes;
        auto advance = [&] {
            out += step;
            if (++x == w) {
                x = 0;
                if (++y < h) {
                    row = rowAt(y);
                    out = m_bLeftToRight ? row : row + static_cast<size_t>(w - 1) * outBytes;
                }
            }
        };
        while (y < h) {
            uint count;
            bool run = false;
            if (m_bRLE) {
                if (in.GetStreamSize() < 1)
                    return IMAGE_ERR_UNSUPPORTED;
                uchar packet = in.GetUChar();
                count = (packet & 0x7F) + 1u;
                run = (packet & 0x80) != 0;
            } else {
                count = w; // a whole row, stored raw
            }
            if (run) {
                uchar pixel[4] = {};
                if (!ReadPixel(in, pixel))
                    return IMAGE_ERR_UNSUPPORTED;
                for (uint i = 0; i < count && y < h; ++i) {
                    std::memcpy(out, pixel, outBytes);
                    advance();
                }
            } else {
                for (uint i = 0; i < count && y < h; ++i) {
                    if (!ReadPixel(in, out))
                        return IMAGE_ERR_UNSUPPORTED;
                    advance();
                }
            }
        }
        return IMAGE_OK;
    }
};

bool TGAFormat(uint depth, TextureFormat& format, uint& bits)
{
    switch (depth) {
    case 15:
        format = TEXFMT_X1R5G5B5;
        bits = 16;
        return true;
    case 16:
        format = TEXFMT_A1R5G5B5;
        bits = 16;
        return true;
    case 24:
        format = TEXFMT_X8R8G8B8;
        bits = 24;
        return true;
    case 32:
        format = TEXFMT_A8R8G8B8;
        bits = 32;
        return true;
    default:
        return false;
    }
}

class TGARecognizer : public ImageRecognizer {
public:
    uint Recognize(CInputStream& stream, ImageCodec*& codec, ImageInfo& info) override
    {
        uint err = Inner(stream, codec, info);
        if (err)
            stream.Seek(0);
        return err;
    }

private:
    static uint Inner(CInputStream& stream, ImageCodec*& codec, ImageInfo& info)
    {
        if (stream.GetSize() < 18)
            return IMAGE_ERR_NOTMINE;
        uchar hd[18];
        if (stream.Read(hd, 18) != 18)
            return IMAGE_ERR_NOTMINE;
        uint idLength = hd[0];
        uint mapType = hd[1];
        uint type = hd[2];
        uint mapFirst = LoadLE16(hd + 3);
        uint mapLength = LoadLE16(hd + 5);
        uint entrySize = hd[7];
        uint width = LoadLE16(hd + 12);
        uint height = LoadLE16(hd + 14);
        uint depth = hd[16];
        uint descriptor = hd[17];
        if (mapType > 1 || (type & 0xF4) || width == 0 || height == 0)
            return IMAGE_ERR_NOTMINE;

        TextureFormat format = TEXFMT_UNKNOWN;
        uint bits = 0;
        switch (type & 3) {
        case 2:
            if (!TGAFormat(depth, format, bits))
                return IMAGE_ERR_NOTMINE;
            break;
        case 1:
            if (mapType != 1 || !TGAFormat(entrySize, format, bits))
                return IMAGE_ERR_NOTMINE;
            if (entrySize == 15)
                bits = 15;
            // Indices of one or two bytes into a map that holds entries.
            if ((depth != 8 && depth != 16) || mapLength == 0)
                return IMAGE_ERR_UNSUPPORTED;
            break;
        case 3:
            if (depth != 8)
                return IMAGE_ERR_NOTMINE;
            format = TEXFMT_L8;
            bits = 8;
            break;
        default:
            return IMAGE_ERR_NOTMINE;
        }

        if (idLength) {
            if (stream.GetSize() < static_cast<int>(idLength))
                return IMAGE_ERR_UNSUPPORTED;
            stream.Skip(static_cast<int>(idLength));
        }

        TGACodec* tga = new TGACodec;
        if (!tga)
            return IMAGE_ERR_UNSUPPORTED;
        // A colour map stored in the file precedes the pixels whether or not
        // the image uses it.
        if (mapType == 1) {
            uint entryBytes = (entrySize + 7) / 8;
            uint mapBytes = mapLength * entryBytes;
            if (entryBytes == 0 || entryBytes > 4 || stream.GetSize() < static_cast<int>(mapBytes)) {
                delete tga;
                return IMAGE_ERR_UNSUPPORTED;
            }
            if ((type & 3) == 1) {
                tga->m_pMap = static_cast<uchar*>(MemoryManager::Alloc(mapBytes));
                if (!tga->m_pMap ||
                    stream.Read(tga->m_pMap, static_cast<int>(mapBytes)) != static_cast<int>(mapBytes)) {
                    delete tga;
                    return IMAGE_ERR_UNSUPPORTED;
                }
                tga->m_iMapFirst = mapFirst;
                tga->m_iMapLength = mapLength;
                tga->m_iEntryBytes = entryBytes;
            } else {
                stream.Skip(static_cast<int>(mapBytes));
            }
        }
        tga->m_iBytesPerPixel = (depth + 7) / 8;
        tga->m_bRLE = (type & 0x8) != 0;
        tga->m_bTopFirst = (descriptor & 0x20) != 0;
        tga->m_bLeftToRight = (descriptor & 0x10) == 0;
        codec = tga;

        info.Width = width;
        info.Height = height;
        info.Bits = bits;
        info.Levels = 1;
        info.Format = format;
        info.Block = 0;
        info.Cube = 0;
        return IMAGE_OK;
    }
};

// ---- Loader -------------------------------------------------------------------------

class ImageLoaderImpl : public ImageLoader {
public:
    ~ImageLoaderImpl() override
    {
        for (uint i = m_Order.Count(); i-- > 0;)
            delete m_Order[i];
    }

    bool AddCodec(ImageRecognizer* recognizer) override
    {
        if (!recognizer)
            return false;
        if (m_Known.Find(recognizer) >= 0)
            return true;
        // Room in both lists first, so that a recognizer is in both or in
        // neither: one in the set alone would never be asked nor deleted.
        if (!HasRoom(m_Order) || !HasRoom(m_Known)) {
            delete recognizer;
            return false;
        }
        m_Known.Insert(recognizer);
        m_Order.Insert(recognizer);
        return true;
    }

    void RemoveCodec(ImageRecognizer* recognizer) override
    {
        if (!m_Known.Remove(recognizer))
            return;
        int at = m_Order.Find(recognizer);
        if (at >= 0)
            m_Order.RemoveAtSwap(static_cast<uint>(at));
    }

    uint Load(CInputStream& stream, ImageInfo& info, uint skip, uint levelOverride, uint flags,
              ImageData* image) override
    {
        ImageCodec* codec = nullptr;
        ImageInfo found{};
        // A damaged file of a known kind (3) is a better answer than the
        // "not mine" (4) of the recognizers asked after it.
        uint result = IMAGE_ERR_NOTMINE;
        bool recognised = false;
        for (ImageRecognizer* recognizer : m_Order) {
            found = ImageInfo{};
            codec = nullptr;
            uint err = recognizer->Recognize(stream, codec, found);
            if (err == IMAGE_OK) {
                recognised = true;
                break;
            }
            if (err != IMAGE_ERR_NOTMINE)
                result = err;
        }
        if (!recognised)
            return result;

        uint limit = 4096;
        if (!(flags & IMAGE_NOSIZELIMIT)) {
            uint largest = found.Width > found.Height ? found.Width : found.Height;
            limit = skip < 32 ? largest >> skip : 0;
            if (limit <= 16)
                limit = 16;
            else if (limit > 4095)
                limit = 4096;
        }
        uint err = codec->Decode(stream, found, levelOverride ? levelOverride : found.Levels, flags, limit, image);
        if (err == IMAGE_OK)
            info = found;
        delete codec;
        return err;
    }

private:
    template <class List> static bool HasRoom(List& list)
    {
        return list.Count() < list.Capacity() || list.SetCapacity(2 * list.Capacity() + 1);
    }

    Array<ImageRecognizer*> m_Order;
    Set<ImageRecognizer*> m_Known;
};

} // namespace

ImageRecognizer* CreateDDSRecognizer()
{
    return new DDSRecognizer;
}

ImageRecognizer* CreateTGARecognizer()
{
    return new TGARecognizer;
}

ImageLoader* CreateImageLoader()
{
    ImageLoader* loader = new ImageLoaderImpl;
    if (!loader)
        return nullptr;
    // A loader without one of them would answer "not mine" for every file of
    // that kind: all three, or no loader.
    if (!loader->AddCodec(CreateCompressedDDSRecognizer()) || !loader->AddCodec(CreateDDSRecognizer()) ||
        !loader->AddCodec(CreateTGARecognizer())) {
        delete loader;
        return nullptr;
    }
    return loader;
}

} // namespace qlr
