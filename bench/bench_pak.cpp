// Reading a large pak entry through the file system, stored and packed,
// against reading the same bytes with read(), against inflating the same
// zlib stream as it streams from a file with the same read sizes (16 KB of
// input at a time, 64 KB of output a call), and against zlib's whole-buffer
// uncompress. After the runs our time / the peer's time of each pair is
// printed (medians of the repetitions).
#include <benchmark/benchmark.h>

#include "bench_common.h"
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "files/qlr_ifilesystemposix.h"
#include "support/pak_writer.h"

using namespace qlr;

namespace {

constexpr size_t ENTRY_SIZE = 32 << 20;
constexpr int CHUNK = 65536;
// What the packed entry's reader takes from the archive at a time.
constexpr int INPUT_BLOCK = 16384;

struct Data {
    std::string dir;
    std::string pak;
    std::string raw;
    std::string stream; // the entry's zlib stream as a file of its own
    pakw::Bytes packed; // the zlib stream of the entry
    IFileSystemPosix* fs = nullptr;

    Data()
    {
        char pattern[] = "/tmp/qlr_bench_pak_XXXXXX";
        dir = ::mkdtemp(pattern);
        pak = dir + "/bench.pak";
        raw = dir + "/raw.bin";
        stream = dir + "/packed.z";
        pakw::Bytes bytes = pakw::Pattern(ENTRY_SIZE, 42);
        pakw::PakWriter writer;
        writer.Add("stored.bin", bytes, false);
        writer.Add("packed.bin", bytes, true);
        pakw::WriteFileBytes(pak, writer.Finish());
        pakw::WriteFileBytes(raw, bytes);
        uLongf size = compressBound(static_cast<uLong>(bytes.size()));
        packed.resize(size);
        compress2(packed.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 6);
        packed.resize(size);
        pakw::WriteFileBytes(stream, packed);
        fs = new IFileSystemPosix(nullptr, false);
        fs->Add(pak.c_str(), 0, "bench", 0);
    }
    ~Data()
    {
        delete fs;
        std::filesystem::remove_all(dir);
    }
};

Data& Shared()
{
    static Data data;
    return data;
}

void ReadEntry(benchmark::State& state, const char* name)
{
    Data& data = Shared();
    std::vector<char> buffer(CHUNK);
    for (auto _ : state) {
        VFile* file = data.fs->Open(name, FILEMODE_READ);
        if (!file) {
            state.SkipWithError("entry not found");
            return;
        }
        size_t total = 0;
        for (int n; (n = file->Read(buffer.data(), CHUNK)) > 0;)
            total += static_cast<size_t>(n);
        benchmark::DoNotOptimize(buffer.data());
        file->Close();
        if (total != ENTRY_SIZE) {
            state.SkipWithError("short read");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * ENTRY_SIZE);
}

void BM_PakStored(benchmark::State& state)
{
    ReadEntry(state, "stored.bin");
}
void BM_PakPacked(benchmark::State& state)
{
    ReadEntry(state, "packed.bin");
}

void BM_PosixRead(benchmark::State& state)
{
    Data& data = Shared();
    std::vector<char> buffer(CHUNK);
    for (auto _ : state) {
        int fd = ::open(data.raw.c_str(), O_RDONLY);
        while (::read(fd, buffer.data(), CHUNK) > 0) {}
        benchmark::DoNotOptimize(buffer.data());
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * ENTRY_SIZE);
}

// zlib inflating the stream as it is read from its file, 16 KB at a time,
// into 64 KB pieces: what the packed entry's reader does.
void BM_ZlibStream(benchmark::State& state)
{
    Data& data = Shared();
    std::vector<unsigned char> input(INPUT_BLOCK);
    std::vector<unsigned char> output(CHUNK);
    for (auto _ : state) {
        int fd = ::open(data.stream.c_str(), O_RDONLY);
        z_stream z{};
        inflateInit(&z);
        size_t total = 0;
        int result = Z_OK;
        while (result == Z_OK) {
            z.next_out = output.data();
            z.avail_out = CHUNK;
            while (z.avail_out > 0 && result == Z_OK) {
                if (z.avail_in == 0) {
                    ssize_t n = ::read(fd, input.data(), INPUT_BLOCK);
                    if (n <= 0) {
                        result = Z_DATA_ERROR;
                        break;
                    }
                    z.next_in = input.data();
                    z.avail_in = static_cast<uInt>(n);
                }
                result = inflate(&z, Z_NO_FLUSH);
            }
            total += CHUNK - z.avail_out;
            benchmark::DoNotOptimize(output.data());
        }
        inflateEnd(&z);
        ::close(fd);
        if (result != Z_STREAM_END || total != ENTRY_SIZE) {
            state.SkipWithError("stream did not inflate");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * ENTRY_SIZE);
}

void BM_ZlibUncompress(benchmark::State& state)
{
    Data& data = Shared();
    std::vector<unsigned char> out(ENTRY_SIZE);
    for (auto _ : state) {
        uLongf size = static_cast<uLongf>(out.size());
        uncompress(out.data(), &size, data.packed.data(), static_cast<uLong>(data.packed.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * ENTRY_SIZE);
}

// Real time: the page cache's reads complete on threads of their own, whose
// time the reading thread's processor time would leave out.
BENCHMARK(BM_PakStored)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PosixRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PakPacked)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZlibStream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"stored entry / read()", "BM_PakStored/real_time", "BM_PosixRead/real_time"},
        {"packed entry / streaming inflate, same read sizes", "BM_PakPacked/real_time", "BM_ZlibStream/real_time"},
        {"packed entry / whole-buffer uncompress", "BM_PakPacked/real_time", "BM_ZlibUncompress/real_time"},
    };
    return RunRatioMain(argc, argv, "bytes_per_second", pairs);
}
