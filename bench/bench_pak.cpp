// Reading a large pak entry through the file system, stored and packed,
// against reading the same bytes with read() and inflating them with zlib's
// own uncompress. After the runs our time / the peer's time of each pair is printed.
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

struct Data {
    std::string dir;
    std::string pak;
    std::string raw;
    pakw::Bytes packed; // the zlib stream of the entry
    IFileSystemPosix* fs = nullptr;

    Data()
    {
        char pattern[] = "/tmp/qlr_bench_pak_XXXXXX";
        dir = ::mkdtemp(pattern);
        pak = dir + "/bench.pak";
        raw = dir + "/raw.bin";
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

BENCHMARK(BM_PakStored)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PosixRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PakPacked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter("bytes_per_second");
    RunBenchmarks(argc, argv, reporter);
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatio("stored entry / read()", "BM_PakStored", "BM_PosixRead");
    reporter.PrintRatio("packed entry / uncompress", "BM_PakPacked", "BM_ZlibUncompress");
    benchmark::Shutdown();
    return 0;
}
