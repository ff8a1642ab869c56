// Ogg Vorbis decoding: a whole sample decoded into memory, and the same file
// decoded buffer by buffer as a stream, against libvorbisfile's ov_read
// (16-bit little-endian signed, the same request sizes). One stereo file of
// ten seconds at 44.1 kHz, written by the Vorbis encoder. Items are 16-bit
// values produced.
#include <vorbis/vorbisfile.h>

#include <cstring>

#include "bench_common.h"
#include "files/qlr_vfile.h"
#include "sound/qlr_oggstreaming.h"
#include "sound/qlr_xaudio2sample.h"
#include "sound/qlr_xaudio2system.h"
#include "sound/ogg_writer.h"

namespace {

using namespace qlr;

constexpr int kChannels = 2;
constexpr long kRate = 44100;
constexpr long kFrames = 10 * kRate;
constexpr long kValues = kFrames * kChannels;

struct Data {
    std::string file = soundtest::EncodeOgg(kChannels, kRate, kFrames);
    XAudio2System* system = new XAudio2System();
};

Data& Shared()
{
    static Data data;
    return data;
}

// ov_read over the file in memory.
struct MemoryReader {
    const std::string* file;
    size_t position = 0;
};

size_t ReadMemory(void* out, size_t size, size_t count, void* source)
{
    auto* reader = static_cast<MemoryReader*>(source);
    const size_t wanted = size * count;
    const size_t n = std::min(wanted, reader->file->size() - reader->position);
    std::memcpy(out, reader->file->data() + reader->position, n);
    reader->position += n;
    return size ? n / size : 0;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence)
{
    auto* reader = static_cast<MemoryReader*>(source);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(reader->position) : int64_t(reader->file->size());
    const int64_t target = base + offset;
    if (target < 0 || target > int64_t(reader->file->size()))
        return -1;
    reader->position = size_t(target);
    return 0;
}

long TellMemory(void* source) { return long(static_cast<MemoryReader*>(source)->position); }

// Decodes the whole file with ov_read in requests of 65,536 values into a
// buffer that grows by a request at a time; answers the values decoded.
size_t PeerDecode(const std::string& file, std::vector<int16_t>& out)
{
    constexpr size_t kRequest = 65536;
    MemoryReader reader{&file};
    OggVorbis_File vf;
    const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, callbacks) != 0)
        return 0;
    size_t used = 0;
    int section = 0;
    for (;;) {
        if (out.size() - used < kRequest)
            out.resize(out.size() + kRequest);
        size_t filled = 0;
        while (filled < kRequest) {
            const long got = ov_read(&vf, reinterpret_cast<char*>(out.data() + used + filled),
                                     int((kRequest - filled) * 2), 0, 2, 1, &section);
            if (got <= 0)
                break;
            filled += size_t(got) / 2;
        }
        used += filled;
        if (filled < kRequest)
            break;
    }
    ov_clear(&vf);
    return used;
}

void BM_OursWhole(benchmark::State& state)
{
    Data& data = Shared();
    size_t values = 0;
    for (auto _ : state) {
        XAudio2Sample sample(data.system, "bench");
        VFileInMemory file(data.file.data(), int(data.file.size()));
        sample.LoadOGG(&file);
        values = sample.GetDataSize() / 2;
        benchmark::DoNotOptimize(sample.GetData());
    }
    if (values != size_t(kValues))
        state.SkipWithError("wrong sample count");
    state.SetItemsProcessed(int64_t(state.iterations()) * kValues);
}

void BM_PeerWhole(benchmark::State& state)
{
    Data& data = Shared();
    size_t values = 0;
    for (auto _ : state) {
        std::vector<int16_t> out;
        values = PeerDecode(data.file, out);
        std::vector<int16_t> exact(out.begin(), out.begin() + ptrdiff_t(values));
        benchmark::DoNotOptimize(exact.data());
    }
    if (values != size_t(kValues))
        state.SkipWithError("wrong sample count");
    state.SetItemsProcessed(int64_t(state.iterations()) * kValues);
}

// One stream buffer: 2 × rate × 16 / 8 bytes.
constexpr size_t kStreamValues = 2 * kRate;

void BM_OursStream(benchmark::State& state)
{
    Data& data = Shared();
    size_t values = 0;
    std::vector<int16_t> buffer(kStreamValues);
    for (auto _ : state) {
        // The stream owns its file and closes (deletes) it.
        OggStreaming stream(data.system, nullptr, new VFileInMemory(data.file.data(), int(data.file.size())));
        values = 0;
        uint count = 0;
        while (stream.Read(reinterpret_cast<uint8_t*>(buffer.data()), uint(kStreamValues), false, count) ==
               XSoundStreaming::READ_DATA) {
            values += count;
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    if (values != size_t(kValues))
        state.SkipWithError("wrong sample count");
    state.SetItemsProcessed(int64_t(state.iterations()) * kValues);
}

void BM_PeerStream(benchmark::State& state)
{
    Data& data = Shared();
    size_t values = 0;
    std::vector<int16_t> buffer(kStreamValues);
    for (auto _ : state) {
        MemoryReader reader{&data.file};
        OggVorbis_File vf;
        const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
        if (ov_open_callbacks(&reader, &vf, nullptr, 0, callbacks) != 0)
            break;
        values = 0;
        int section = 0;
        for (;;) {
            size_t filled = 0;
            while (filled < kStreamValues) {
                const long got = ov_read(&vf, reinterpret_cast<char*>(buffer.data() + filled),
                                         int((kStreamValues - filled) * 2), 0, 2, 1, &section);
                if (got <= 0)
                    break;
                filled += size_t(got) / 2;
            }
            values += filled;
            benchmark::DoNotOptimize(buffer.data());
            if (filled < kStreamValues)
                break;
        }
        ov_clear(&vf);
    }
    if (values != size_t(kValues))
        state.SkipWithError("wrong sample count");
    state.SetItemsProcessed(int64_t(state.iterations()) * kValues);
}

BENCHMARK(BM_OursWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerStream)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    const std::vector<RatioPair> pairs = {
        {"whole sample / ov_read", "BM_OursWhole", "BM_PeerWhole", 1.05},
        {"streamed buffers / ov_read", "BM_OursStream", "BM_PeerStream", 1.05},
    };
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
