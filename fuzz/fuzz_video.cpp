// Reads arbitrary bytes as a video container: the stream refuses it, or it
// plays it to its end (or for a bounded number of calls) into 64 x 64
// textures (the picture, or its three planes) with its sound going into the stream's own ring, which is read
// between the calls; the ring never holds more than its capacity, and no
// picture or sound is read or written outside its buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "files/qlr_vfile.h"
#include "fuzz_render_common.h"
#include "render/qlr_texture.h"
#include "sound/qlr_wmvaudiodatasource.h"
#include "sound/qlr_wmvstream.h"

using namespace qlr;

namespace {

// A stream is handed a set of three textures: a packed picture takes the
// first, a planar one (Y, U, V) all three.
Texture** VideoTextures()
{
    static Texture* textures[3] = {fuzzrender::MakeTargetTexture("fuzzvideo", 64, 64, 0xD9),
                                   fuzzrender::MakeTargetTexture("fuzzvideo_u", 64, 64, 0xD9),
                                   fuzzrender::MakeTargetTexture("fuzzvideo_v", 64, 64, 0xD9)};
    return textures;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzzrender::InputLines inputLines;
    Texture** textures = VideoTextures();
    VFileInMemory file(data, static_cast<int>(size));
    WMVStream stream;
    if (!stream.Open(&file))
        return 0;
    VideoStreamInfo video;
    AudioStreamInfo audio;
    stream.GetVideoInfo(&video);
    stream.GetAudioInfo(&audio);
    XAudioDataSource* source = stream.CreateAudioDataSource();
    if (!source)
        std::abort();
    const uint capacity = static_cast<WMVAudioDataSource*>(source)->GetCapacity();
    std::vector<short> out(4096);
    double time = 0.0;
    for (int call = 0; call < 64; ++call) {
        double current = 0.0;
        const VideoPlayResult result = stream.Play(&file, textures, source, time, current);
        if (source->DataReady(0xFFFFFFFFu) > capacity)
            std::abort();
        const uint want = static_cast<uint>(size % out.size());
        if (source->ReadAudio(out.data(), want) > want)
            std::abort();
        if (result == VIDEO_END)
            break;
        time += 25.0;
    }
    source->Release();
    return 0;
}
