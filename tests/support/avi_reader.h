// A small reader of the AVI files the video recorder writes: it walks the
// RIFF structure, checks the headers against each other and gives the frames
// by the index.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace avitest {

struct AviFile {
    uint32_t width = 0, height = 0, rate = 0, scale = 0, totalFrames = 0, streamLength = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0xFFFFFFFF;
    std::string streamType, handler, streamName;
    std::vector<std::vector<uint8_t>> frames; // by the index, in order
    std::string error;                        // empty when the file is sound
};

inline uint32_t Get32(const uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t Get16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

inline AviFile ReadAvi(const std::string& path)
{
    AviFile avi;
    std::vector<uint8_t> data;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            data.insert(data.end(), buffer, buffer + n);
        std::fclose(f);
    } else {
        avi.error = "cannot open";
        return avi;
    }
    auto fail = [&](const char* why) {
        avi.error = why;
        return avi;
    };
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) || std::memcmp(data.data() + 8, "AVI ", 4))
        return fail("not a RIFF AVI file");
    if (Get32(&data[4]) + 8 != data.size())
        return fail("RIFF size does not match the file");

    size_t moviStart = 0, moviEnd = 0;
    const uint8_t* idx = nullptr;
    uint32_t idxSize = 0;
    // Walks the chunks of [pos, end); lists are entered.
    std::vector<std::pair<size_t, size_t>> todo{{12, data.size()}};
    while (!todo.empty()) {
        auto [pos, end] = todo.back();
        todo.pop_back();
        while (pos + 8 <= end) {
            const uint8_t* c = &data[pos];
            uint32_t size = Get32(c + 4);
            if (pos + 8 + size > end)
                return fail("chunk runs past its parent");
            std::string id(reinterpret_cast<const char*>(c), 4);
            if (id == "LIST") {
                std::string type(reinterpret_cast<const char*>(c + 8), 4);
                if (type == "movi") {
                    moviStart = pos + 8;
                    moviEnd = pos + 8 + size;
                } else {
                    todo.push_back({pos + 12, pos + 8 + size});
                }
            } else if (id == "avih" && size >= 56) {
                avi.totalFrames = Get32(c + 8 + 16);
                avi.width = Get32(c + 8 + 32);
                avi.height = Get32(c + 8 + 36);
            } else if (id == "strh" && size >= 56) {
                avi.streamType.assign(reinterpret_cast<const char*>(c + 8), 4);
                avi.handler.assign(reinterpret_cast<const char*>(c + 12), 4);
                avi.scale = Get32(c + 8 + 20);
                avi.rate = Get32(c + 8 + 24);
                avi.streamLength = Get32(c + 8 + 32);
            } else if (id == "strf" && size >= 40) {
                if (Get32(c + 12) != avi.width || Get32(c + 16) != avi.height)
                    return fail("bitmap size differs from the main header");
                avi.bitCount = Get16(c + 8 + 14);
                avi.compression = Get32(c + 8 + 16);
            } else if (id == "strn") {
                avi.streamName.assign(reinterpret_cast<const char*>(c + 8),
                                      strnlen(reinterpret_cast<const char*>(c + 8), size));
            } else if (id == "idx1") {
                idx = c + 8;
                idxSize = size;
            }
            pos += 8 + size + (size & 1);
        }
    }
    if (!moviStart)
        return fail("no frame list");
    if (!idx)
        return fail("no index");
    uint32_t frameSize = avi.width * avi.height * (avi.bitCount / 8);
    for (uint32_t i = 0; i + 16 <= idxSize; i += 16) {
        size_t at = moviStart + Get32(idx + i + 8);
        uint32_t size = Get32(idx + i + 12);
        if (at + 8 + size > moviEnd || std::memcmp(&data[at], idx + i, 4) || Get32(&data[at + 4]) != size)
            return fail("index entry does not match its chunk");
        if (size != frameSize)
            return fail("frame of the wrong size");
        avi.frames.emplace_back(data.begin() + long(at + 8), data.begin() + long(at + 8 + size));
    }
    if (avi.frames.size() != avi.totalFrames || avi.streamLength != avi.totalFrames)
        return fail("frame counts disagree");
    return avi;
}

} // namespace avitest
