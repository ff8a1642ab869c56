// The Ogg Vorbis codec's memory: its blocks come from the memory manager,
// whose statistics count them while a decoder holds them and see them go
// when it closes; a request the manager refuses, wherever in the decode it
// comes, fails the decode without a crash and without a block left over,
// and a whole-sample load whose buffer the manager refuses fails too.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/qlr_memory.h"
#include "files/qlr_vfile.h"
#include "plat_heap.h"
#include "sound/qlr_codecallocator.h"
#include "sound/qlr_oggdecoder.h"
#include "audio_fixture.h"
#include "ogg_writer.h"

using namespace qlr;

namespace {

// Refuses the heap's requests numbered [first, first + count), counting
// from when it is set.
struct Refusal {
    uint64_t seen = 0;
    uint64_t first = UINT64_MAX;
    uint64_t count = 0;
    size_t atLeast = 0; // only requests of at least this size count

    static bool Ask(size_t size, void* user)
    {
        auto* r = static_cast<Refusal*>(user);
        if (size < r->atLeast)
            return false;
        const uint64_t n = ++r->seen;
        return n >= r->first && n < r->first + r->count;
    }
};

struct HookScope {
    explicit HookScope(Refusal& r) { plat::SetHeapFaultHook(Refusal::Ask, &r); }
    ~HookScope() { plat::SetHeapFaultHook(nullptr, nullptr); }
};

// Opens and decodes the whole file; false when the decode did not finish
// as a success.
bool DecodeAll(OggDecoder& decoder, VFile* file, uint& values)
{
    values = 0;
    if (!decoder.Open(file))
        return false;
    std::vector<int16_t> out(4096);
    for (uint got; (got = decoder.Read(out.data(), uint(out.size()))) > 0;)
        values += got;
    return !decoder.HasFailed();
}

} // namespace

TEST(CodecAllocation, TheDecoderHoldsTheCodecsMemoryInTheMemoryManager)
{
    const std::string file = soundtest::EncodeOgg(2, 22050, 22050);
    ASSERT_FALSE(file.empty());
    VFileInMemory in(file.data(), int(file.size()));
    const int bytes = MemoryManager::GetTotalAllocated();
    const int blocks = MemoryManager::GetTotalAllocations();
    {
        OggDecoder decoder;
        ASSERT_TRUE(decoder.Open(&in));
        // The codec's set-up and synthesis state are tens of kilobytes.
        EXPECT_GT(MemoryManager::GetTotalAllocated() - bytes, 16 * 1024);
        EXPECT_GT(CodecAllocator::GetEngineBlocks(), 0);
        EXPECT_EQ(CodecAllocator::GetHeapBlocks(), 0);
        std::vector<int16_t> out(4096);
        EXPECT_EQ(decoder.Read(out.data(), uint(out.size())), uint(out.size()));
        EXPECT_FALSE(decoder.HasFailed());
    }
    EXPECT_EQ(MemoryManager::GetTotalAllocated(), bytes);
    EXPECT_EQ(MemoryManager::GetTotalAllocations(), blocks);
    EXPECT_EQ(CodecAllocator::GetEngineBlocks(), 0);
}

TEST(CodecAllocation, ARefusedRequestFailsTheDecodeWhereverItComes)
{
    const std::string file = soundtest::EncodeOgg(1, 8000, 6000);
    ASSERT_FALSE(file.empty());
    // The heap requests of one whole decode.
    uint64_t total = 0;
    uint fullValues = 0;
    {
        VFileInMemory in(file.data(), int(file.size()));
        OggDecoder decoder;
        Refusal count;
        HookScope hook(count);
        ASSERT_TRUE(DecodeAll(decoder, &in, fullValues));
        total = count.seen;
    }
    ASSERT_EQ(fullValues, 6000u);
    ASSERT_GT(total, 8u);
    // From the first request on (the stream's first page), from one of the
    // set-up's, of the synthesis's, from the last one: every request from
    // there on is refused, so that the memory manager's recovery (which
    // may free other memory and ask again) is refused as well.
    for (const uint64_t first : {uint64_t(1), uint64_t(2), uint64_t(3), total / 4, total / 2, total - 1, total}) {
        SCOPED_TRACE(first);
        const uint refusalsBefore = CodecAllocator::GetRefusals();
        {
            VFileInMemory in(file.data(), int(file.size()));
            OggDecoder decoder;
            bool decoded = false;
            uint values = 0;
            {
                Refusal refusal;
                refusal.first = first;
                refusal.count = UINT64_MAX / 2;
                HookScope hook(refusal);
                decoded = DecodeAll(decoder, &in, values);
            }
            EXPECT_GT(CodecAllocator::GetRefusals(), refusalsBefore);
            EXPECT_FALSE(decoded) << values << " values";
            EXPECT_TRUE(decoder.HasFailed() || !decoder.GetChannels());
            // Nothing more comes from a failed decoder.
            std::vector<int16_t> out(64);
            EXPECT_EQ(decoder.Read(out.data(), 64), 0u);
        }
        EXPECT_EQ(CodecAllocator::GetHeapBlocks(), 0) << "the C heap's blocks went back there";
        EXPECT_EQ(CodecAllocator::GetEngineBlocks(), 0) << "and the memory manager's to it";
    }
}

using audiotest::AudioTest;

TEST_F(AudioTest, AnOggSampleWhoseBufferIsRefusedCannotLoad)
{
    ASSERT_TRUE(audio->Initialize(nullptr, 0, 0, 44100, 16, true));
    WriteData("ogg/tone.ogg", soundtest::EncodeOgg(1, 22050, 30000));
    WriteData("ogg/same.ogg", soundtest::EncodeOgg(1, 22050, 30000));
    auto* sample = static_cast<XAudio2Sample*>(audio->FindOrCreateSample(CStr("ogg/tone")));
    const uint codecRefusals = CodecAllocator::GetRefusals();
    {
        // The decoded values' buffer (at least one request of 65,536
        // values) is refused; the codec's smaller blocks are not.
        Refusal refusal;
        refusal.first = 1;
        refusal.count = UINT64_MAX / 2;
        refusal.atLeast = 65536 * 2;
        HookScope hook(refusal);
        EXPECT_FALSE(audio->Load(sample, XAudio2System::LOAD_AT_ONCE));
    }
    EXPECT_EQ(CodecAllocator::GetRefusals(), codecRefusals) << "the codec's own requests were granted";
    EXPECT_TRUE(sample->IsCannotLoad());
    EXPECT_EQ(sample->GetData(), nullptr);
    sample->Release();
    // Without the refusal the same file loads.
    auto* same = static_cast<XAudio2Sample*>(audio->FindOrCreateSample(CStr("ogg/same")));
    EXPECT_TRUE(audio->Load(same, XAudio2System::LOAD_AT_ONCE));
    EXPECT_EQ(same->GetNumSamples(), 30000u);
    same->Release();
}
