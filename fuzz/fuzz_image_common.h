// Shared by the image fuzz programs: an image that refuses sizes no fuzz
// input needs (so a header may claim any size without a huge allocation),
// and one decode through a single recognizer.
#pragma once
#include <cstddef>
#include <cstdint>

#include "files/qlr_imageloader.h"
#include "common/qlr_stream.h"

namespace fuzzimage {

class BoundedImage : public qlr::MemoryImageData {
public:
    qlr::uint Create(qlr::uint width, qlr::uint height, qlr::uint levels, qlr::TextureFormat format, qlr::uint flags,
                     qlr::TextureUsage usage) override
    {
        // At most 16 bytes a pixel, a third more for the smaller levels.
        qlr::uint64 faces = (flags & qlr::IMAGE_CUBE) ? 6 : 1;
        if (static_cast<qlr::uint64>(width) * height * 16 * 2 * faces > (64u << 20))
            return qlr::IMAGE_ERR_UNSUPPORTED;
        return MemoryImageData::Create(width, height, levels, format, flags, usage);
    }
};

// Decodes through one recognizer and its decoder, then through the whole
// loader (recognizer order, size limit, level skip). The last byte picks the
// skip, the flags and the level override.
inline void DecodeWith(qlr::ImageRecognizer* (*make)(), const uint8_t* data, size_t size)
{
    uint8_t pick = size ? data[size - 1] : 0;
    qlr::uint skip = pick & 3;
    qlr::uint flags = ((pick & 4) ? qlr::IMAGE_NOSIZELIMIT : 0) | ((pick & 8) ? qlr::IMAGE_ONELEVEL : 0);
    qlr::uint override_ = (pick & 16) ? 1 : 0;

    qlr::ImageRecognizer* recognizer = make();
    {
        qlr::CBufferInputStream stream(data, static_cast<int>(size));
        qlr::ImageCodec* codec = nullptr;
        qlr::ImageInfo info{};
        BoundedImage image;
        if (recognizer->Recognize(stream, codec, info) == 0) {
            codec->Decode(stream, info, override_ ? override_ : info.Levels, flags, (pick & 32) ? 4 : 4096, &image);
            delete codec;
        }
    }
    delete recognizer;

    qlr::ImageLoader* loader = qlr::CreateImageLoader();
    qlr::CBufferInputStream stream(data, static_cast<int>(size));
    qlr::ImageInfo info{};
    BoundedImage image;
    loader->Load(stream, info, skip, override_, flags, &image);
    delete loader;
}

} // namespace fuzzimage
