// Set-up shared by the sound fuzz programs: the models' scratch data folder,
// file system and string pool, with a log that keeps nothing.
#pragma once
#include "core/qlr_logseam.h"
#include "fuzz_models_common.h"
#include "sound/qlr_xsoundsample.h"
#include "sound/qlr_xsoundstreaming.h"

#include <cstddef>
#include <vector>

namespace fuzz_sound {

inline void Setup(const char* tag)
{
    fuzz_models::Setup(tag);
    qlr::SetLogSeamSink([](int, const char*, void*) {}, nullptr);
}

// Streams the sample's file: a stream that read its header fills its
// buffers, looping, completely or ends; one that did not has no buffers.
inline void StreamFile(qlr::XSoundSample* sample, size_t fileBytes)
{
    qlr::XSoundStreaming* streaming = sample->CreateStreaming();
    if (!streaming)
        return;
    if (streaming->IsValid()) {
        qlr::CommonFormat format;
        streaming->GetFormat(format);
        if (format.channels == 0 || format.bitsPerSample == 0)
            __builtin_trap();
        // A header may ask for buffers of megabytes, which a file of a few
        // bytes fills by looping over and over: streams whose buffers hold
        // the file many times over are made and let go, not read, so every
        // input stays quick.
        if (streaming->GetBufferSize() > 64 * (fileBytes + 1024)) {
            delete streaming;
            return;
        }
        const qlr::uint n = streaming->GetBufferSize() * 8 / format.bitsPerSample;
        std::vector<uint8_t> buffer(streaming->GetBufferSize());
        for (int i = 0; i < 2; ++i) {
            qlr::uint count = 0;
            const int result = streaming->Read(buffer.data(), n, true, count);
            if (result == qlr::XSoundStreaming::READ_END)
                break;
            if (result != qlr::XSoundStreaming::READ_DATA || count != n)
                __builtin_trap();
        }
    }
    delete streaming;
}

} // namespace fuzz_sound
