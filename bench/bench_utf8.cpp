// UTF-8 to UTF-16 and back: the engine's conversions against the C library's
// iconv, on a mixed text of one-, two- and three-byte sequences. After the
// runs our time / iconv's time of each direction is printed (medians of the
// repetitions).
#include <benchmark/benchmark.h>

#include "bench_common.h"

#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <map>
#include <string>
#include <vector>

#include "common/qlr_strings.h"
#include "files/qlr_utf8.h"

using namespace qlr;

namespace {

// About 64 KiB of localised-looking text.
const std::string& Utf8Text()
{
    static const std::string text = [] {
        const char* parts[] = {"Start game ", "Caf\xC3\xA9 cr\xC3\xA8me ", "\xE2\x82\xAC 12,50 ",
                               "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ", "\xE6\xB5\xB7\xE6\xB4\x8B "};
        std::string s;
        for (int i = 0; s.size() < 65536; ++i)
            s += parts[i % 5];
        return s;
    }();
    return text;
}

const std::u16string& Utf16Text()
{
    static const std::u16string text = [] {
        BaseString<WStrTraits> wide;
        UTF8::ToUnicode(wide, Utf8Text().c_str());
        return std::u16string(wide.cstr(), wide.Length());
    }();
    return text;
}

void BM_EngineToUnicode(benchmark::State& state)
{
    const std::string& in = Utf8Text();
    std::vector<wchar> out(in.size() + 1);
    for (auto _ : state) {
        int n = UTF8::ToUnicode(out.data(), in.c_str(), static_cast<unsigned>(out.size()));
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
}

void BM_EngineToUTF8(benchmark::State& state)
{
    const std::u16string& in = Utf16Text();
    std::vector<char> out(in.size() * 3 + 1);
    for (auto _ : state) {
        int n = UTF8::ToUTF8(out.data(), in.c_str(), static_cast<unsigned>(out.size()));
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Utf8Text().size()));
}

void IconvRun(benchmark::State& state, const char* to, const char* from, const char* data, size_t bytes,
              size_t outBytes)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv_open failed");
        return;
    }
    std::vector<char> out(outBytes);
    for (auto _ : state) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* inp = const_cast<char*>(data);
        size_t inLeft = bytes;
        char* outp = out.data();
        size_t outLeft = out.size();
        size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        benchmark::DoNotOptimize(r);
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Utf8Text().size()));
}

void BM_IconvToUnicode(benchmark::State& state)
{
    const std::string& in = Utf8Text();
    IconvRun(state, "UTF-16LE", "UTF-8", in.data(), in.size(), (in.size() + 1) * 2);
}

void BM_IconvToUTF8(benchmark::State& state)
{
    const std::u16string& in = Utf16Text();
    IconvRun(state, "UTF-8", "UTF-16LE", reinterpret_cast<const char*>(in.data()), in.size() * 2, in.size() * 3 + 1);
}

BENCHMARK(BM_EngineToUnicode);
BENCHMARK(BM_IconvToUnicode);
BENCHMARK(BM_EngineToUTF8);
BENCHMARK(BM_IconvToUTF8);

} // namespace

// Both sides convert the same text, so the ratio of the median rates is the
// ratio of the times: engine / iconv, lower is better.
int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"UTF-8 to UTF-16, engine / iconv", "BM_EngineToUnicode", "BM_IconvToUnicode"},
        {"UTF-16 to UTF-8, engine / iconv", "BM_EngineToUTF8", "BM_IconvToUTF8", 1.0},
    };
    return RunRatioMain(argc, argv, "bytes_per_second", pairs);
}
