// Reads arbitrary bytes as a video container: the stream refuses it, or it
// plays it to its end (or for a bounded number of calls) into a 64 x 64
// texture with its sound going into the stream's own ring, which is read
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

Texture* VideoTexture()
{
    static Texture* texture = fuzzrender::MakeTargetTexture("fuzzvideo", 64, 64, 0xD9);
    return texture;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzzrender::InputLines inputLines;
    Texture* texture = VideoTexture();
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
        const VideoPlayResult result = stream.Play(&file, &texture, source, time, current);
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
