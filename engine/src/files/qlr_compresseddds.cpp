#include "files/qlr_compresseddds.h"

#include <cstring>
#include <lzo/lzo1x.h>
#include <zlib.h>

#include "common/qlr_memorybuffer.h"
#include "files/qlr_bytestream.h"
#include "common/qlr_stream.h"

namespace qlr {

namespace {

using ByteStream = CByteInputStream<8192>;

uint AtLeast1(uint v)
{
    return v ? v : 1;
}

bool InitLZO()
{
    static const bool ready = lzo_init() == LZO_E_OK;
    return ready;
}

voidpf ZAlloc(voidpf, uInt items, uInt size)
{
    uint64 bytes = static_cast<uint64>(items) * size;
    return bytes > 0x7FFFFFFFu ? nullptr : MemoryManager::Alloc(static_cast<uint>(bytes));
}

void ZFree(voidpf, voidpf block)
{
    MemoryManager::Free(block);
}

class CompressedDDSCodec : public ImageCodec {
public:
    ~CompressedDDSCodec() override { FreeBuffer(); }

    uint Decode(CInputStream& stream, const ImageInfo& info, uint levels, uint flags, uint limit,
                ImageData* image) override
    {
        uint wanted = levels ? levels : info.Levels;
        if (flags & IMAGE_ONELEVEL)
            wanted = 1;
        uint floor = info.Block ? 4 : 1;
        uint w = info.Width < floor ? floor : info.Width;
        uint h = info.Height < floor ? floor : info.Height;
        uint m = limit <= 4 ? 4 : limit;
        uint available = info.Levels;
        if (wanted != 1) {
            // The largest levels lie at the end of the file and are dropped;
            // the smallest one always stays.
            while ((w > m || h > m) && w > 4 && h > 4 && available > 1) {
                w /= 2;
                h /= 2;
                --available;
            }
        }
        if (wanted > available)
            wanted = available;
        const uint faces = info.Cube ? 6 : 1;
        uint err = image->Create(w, h, wanted, info.Format, flags | (info.Cube ? uint(IMAGE_CUBE) : 0u), 9);
        if (err)
            return err;

        const uint n = info.Levels;
        uchar table[MemoryImageData::MAX_LEVELS * 8];
        if (static_cast<uint>(stream.GetSize()) < n * 8 ||
            stream.Read(table, static_cast<int>(n * 8)) != static_cast<int>(n * 8))
            return IMAGE_ERR_UNSUPPORTED;

        uint64 skip = 0;
        for (uint k = 0; k < available - wanted; ++k)
            skip += LoadLE32(table + k * 8 + 4);
        if (skip > static_cast<uint64>(stream.GetSize()))
            return IMAGE_ERR_UNSUPPORTED;
        stream.Skip(static_cast<int>(skip));

        m_iBufferSize = faces * GetSourceSurfaceSize(info.Format, info.Bits, w, h) + 128;
        uint result = IMAGE_OK;
        for (uint k = available - wanted; k < available; ++k) {
            uint level = available - 1 - k;
            uint method = LoadLE32(table + k * 8);
            uint stored = LoadLE32(table + k * 8 + 4);
            if (stored > static_cast<uint>(stream.GetSize())) {
                result = IMAGE_ERR_UNSUPPORTED;
                break;
            }
            int start = stream.GetCurrentPosition();
            bool ok = DecodeLevel(stream, info, image, level, AtLeast1(w >> level), AtLeast1(h >> level), faces,
                                  method, stored);
            stream.Seek(start + static_cast<int>(stored));
            if (!ok) {
                result = IMAGE_ERR_UNSUPPORTED;
                break;
            }
        }
        FreeBuffer();
        image->Finnish();
        return result;
    }

private:
    bool DecodeLevel(CInputStream& stream, const ImageInfo& info, ImageData* image, uint level, uint w, uint h,
                     uint faces, uint method, uint stored)
    {
        const uint expected = GetSourceSurfaceSize(info.Format, info.Bits, w, h);
        const uint rowSize = info.Block ? GetSourceSurfaceSize(info.Format, info.Bits, w, 4)
                                        : GetSourceSurfaceSize(info.Format, info.Bits, w, 1);
        const uint rows = info.Block ? (h + 3) / 4 : h;
        if (expected == 0)
            return false;

        if (method == CDDS_COPY) {
            if (stored != faces * expected)
                return false;
            for (uint face = 0; face < faces; ++face) {
                LockedRect rect;
                if (!image->Lock(face, level, rect))
                    return false;
                bool ok = ReadImageLevel(stream, rect, info.Format, info.Bits, w, h);
                image->Unlock(face, level);
                if (!ok)
                    return false;
            }
            return true;
        }

        if (method == CDDS_LZO) {
            if (!InitLZO())
                return false;
            LockedRect rect;
            if (!image->Lock(0, level, rect))
                return false;
            uchar* packed = static_cast<uchar*>(MemoryManager::Alloc(stored ? stored : 1));
            ByteStream in(stream, static_cast<int>(stored));
            bool ok = packed && in.Read(packed, stored) == stored;
            if (ok && faces == 1 && rect.Pitch > 0 && static_cast<uint>(rect.Pitch) == rowSize) {
                lzo_uint length = static_cast<lzo_uint>(rowSize) * rows;
                ok = lzo1x_decompress_safe(packed, stored, static_cast<uchar*>(rect.pBits), &length, nullptr) ==
                         LZO_E_OK &&
                     length == expected;
                image->Unlock(0, level);
            } else if (ok) {
                ok = EnsureBuffer();
                lzo_uint length = m_iBufferSize;
                ok = ok && lzo1x_decompress_safe(packed, stored, m_pBuffer, &length, nullptr) == LZO_E_OK &&
                     length == static_cast<lzo_uint>(faces) * expected;
                if (ok)
                    ok = PlaceFaces(image, info, level, w, h, faces, expected, rect);
                else
                    image->Unlock(0, level);
            } else {
                image->Unlock(0, level);
            }
            if (packed)
                MemoryManager::Free(packed);
            return ok;
        }

        if (method == CDDS_ZLIB) {
            ByteStream in(stream, static_cast<int>(stored));
            if (info.Bits == 24)
                return InflateToBuffer(in, faces * expected) &&
                       PlaceFaces(image, info, level, w, h, faces, expected, LockFirst(image, level));
            return InflateToLevel(in, image, level, faces, rowSize, rows);
        }
        return false;
    }

    static LockedRect LockFirst(ImageData* image, uint level)
    {
        LockedRect rect{0, nullptr};
        if (!image->Lock(0, level, rect))
            rect.pBits = nullptr;
        return rect;
    }

    // Copies faces out of the buffer with the level reader; face 0 arrives
    // locked and every face leaves unlocked.
    bool PlaceFaces(ImageData* image, const ImageInfo& info, uint level, uint w, uint h, uint faces, uint expected,
                    LockedRect first)
    {
        if (!first.pBits)
            return false;
        for (uint face = 0; face < faces; ++face) {
            LockedRect rect = first;
            if (face > 0 && !image->Lock(face, level, rect))
                return false;
            CBufferInputStream source(m_pBuffer + static_cast<size_t>(face) * expected, static_cast<int>(expected));
            bool ok = ReadImageLevel(source, rect, info.Format, info.Bits, w, h);
            image->Unlock(face, level);
            if (!ok)
                return false;
        }
        return true;
    }

    bool InflateToBuffer(ByteStream& in, uint expected)
    {
        if (!EnsureBuffer())
            return false;
        z_stream zs{};
        zs.zalloc = ZAlloc;
        zs.zfree = ZFree;
        if (inflateInit(&zs) != Z_OK)
            return false;
        uchar chunk[4096];
        zs.next_out = m_pBuffer;
        zs.avail_out = m_iBufferSize;
        bool ok = true;
        for (;;) {
            if (zs.avail_in == 0) {
                uint got = in.Read(chunk, sizeof(chunk));
                if (got == 0)
                    break;
                zs.next_in = chunk;
                zs.avail_in = got;
            }
            int r = inflate(&zs, Z_NO_FLUSH);
            if (r == Z_STREAM_END)
                break;
            if (r != Z_OK) {
                ok = false;
                break;
            }
        }
        ok = ok && zs.total_out == expected;
        inflateEnd(&zs);
        return ok;
    }

    // Inflates row after row into the locked levels of each face in turn.
    static bool InflateToLevel(ByteStream& in, ImageData* image, uint level, uint faces, uint rowSize, uint rows)
    {
        LockedRect rect;
        if (!image->Lock(0, level, rect))
            return false;
        if (!rect.pBits || rect.Pitch <= 0 || static_cast<uint>(rect.Pitch) < rowSize) {
            image->Unlock(0, level);
            return false;
        }
        z_stream zs{};
        zs.zalloc = ZAlloc;
        zs.zfree = ZFree;
        if (inflateInit(&zs) != Z_OK) {
            image->Unlock(0, level);
            return false;
        }
        uchar chunk[4096];
        uint face = 0;
        uint row = 0;
        bool locked = true;
        bool ok = true;
        zs.next_out = static_cast<uchar*>(rect.pBits);
        zs.avail_out = rowSize;
        for (;;) {
            if (zs.avail_in == 0) {
                uint got = in.Read(chunk, sizeof(chunk));
                if (got == 0)
                    break;
                zs.next_in = chunk;
                zs.avail_in = got;
            }
            int r = inflate(&zs, Z_NO_FLUSH);
            if (r != Z_OK && r != Z_STREAM_END) {
                ok = false;
                break;
            }
            bool done = false;
            while (zs.avail_out == 0 && !done) {
                if (++row == rows) {
                    image->Unlock(face, level);
                    locked = false;
                    row = 0;
                    if (++face == faces) {
                        done = true;
                        break;
                    }
                    if (!image->Lock(face, level, rect)) {
                        ok = false;
                        done = true;
                        break;
                    }
                    if (!rect.pBits || rect.Pitch <= 0 || static_cast<uint>(rect.Pitch) < rowSize) {
                        image->Unlock(face, level);
                        ok = false;
                        done = true;
                        break;
                    }
                    locked = true;
                }
                zs.next_out = static_cast<uchar*>(rect.pBits) + static_cast<size_t>(row) * rect.Pitch;
                zs.avail_out = rowSize;
            }
            if (done || r == Z_STREAM_END)
                break;
        }
        if (locked)
            image->Unlock(face, level);
        inflateEnd(&zs);
        // A block whose input ends before every row of every face is filled
        // leaves part of the level unwritten: that is a damaged block.
        return ok && face == faces;
    }

    bool EnsureBuffer()
    {
        if (!m_pBuffer)
            m_pBuffer = static_cast<uchar*>(MemoryManager::Alloc(m_iBufferSize));
        return m_pBuffer != nullptr;
    }

    void FreeBuffer()
    {
        if (m_pBuffer)
            MemoryManager::Free(m_pBuffer);
        m_pBuffer = nullptr;
    }

    uchar* m_pBuffer = nullptr;
    uint m_iBufferSize = 0;
};

class CompressedDDSRecognizer : public ImageRecognizer {
public:
    uint Recognize(CInputStream& stream, ImageCodec*& codec, ImageInfo& info) override
    {
        if (stream.GetSize() < 128)
            return IMAGE_ERR_NOTMINE;
        uchar header[124];
        uint err = ReadDDSHeader(stream, header);
        if (err)
            return err;
        // The tag sits in the second reserved word, file offset 36.
        if (LoadLE32(header + 32) != CDDS_TAG) {
            stream.Seek(0);
            return IMAGE_ERR_NOTMINE;
        }
        err = ParseDDSHeader(header, info);
        if (!err) {
            codec = new CompressedDDSCodec;
            if (!codec)
                err = IMAGE_ERR_UNSUPPORTED;
        }
        if (err)
            stream.Seek(0);
        return err;
    }
};

} // namespace

ImageRecognizer* CreateCompressedDDSRecognizer()
{
    return new CompressedDDSRecognizer;
}

} // namespace qlr
