// Sound slots and handles, the emitter registry and the shader lookups of the
// sound system.
#include "sound_fixture.h"

#include "sound/qlr_soundshadersource.h"
#include "sound/qlr_xsoundstreaming.h"

using namespace qlr;
using soundtest::RecordingEmitter;
using soundtest::SoundTest;

namespace {

// A shader of that name with one sample, registered in the system.
XSoundShader* MakeShader(soundtest::RecordingSystem& system, const char* name, const char* sample = "a")
{
    auto* cls = static_cast<SoundShaderClass*>(system.FindShaderClass("SoundShaderClass"));
    SoundShaderSource source(cls, name);
    source.GetSamples().Insert(String(sample));
    XSoundShader* shader = system.CreateShader(name);
    shader->InitFromSource(&source);
    return shader;
}

} // namespace

TEST(SoundSlot, HandlePackingAndGenerationWrap)
{
    struct Case {
        uint generation;
        uint next;
    } cases[] = {{1, 2}, {2, 3}, {8388606, 8388607}, {8388607, 1}};
    for (const Case& c : cases) {
        XSoundRef ref;
        ref.identity = c.generation | 5u << 23;
        ref.NextGeneration();
        EXPECT_EQ(ref.GetGeneration(), c.next) << c.generation;
        EXPECT_EQ(ref.GetScene(), 5u) << "the scene bits stay";
    }
    XSoundRef fresh;
    EXPECT_EQ(fresh.GetGeneration(), 1u);
    EXPECT_EQ(fresh.GetScene(), 511u);
}

TEST_F(SoundTest, HandlesPackIndexAndGenerationAndGoStaleWhenTheSlotIsReused)
{
    struct Case {
        uint index;
        uint generation;
        uint handle;
    } cases[] = {{0, 1, 0x200}, {1, 1, 0x201}, {511, 1, 0x3FF}, {3, 8388607, 3u | 8388607u << 9}};
    for (const Case& c : cases) {
        XSoundRef* ref = system->GetSoundRef(c.index);
        ref->identity = c.generation;
        EXPECT_EQ(system->ToHandle(ref), c.handle);
        // The slot found is the one of the handle's index and generation.
        EXPECT_EQ(system->ToHandle(system->ToSoundRef(c.handle)), c.handle);
    }
    system->GetSoundRef(3)->identity = 1;

    MakeShader(*system, "gun");
    const uint first = system->Play(0, "gun", 0, nullptr, 1.0f);
    ASSERT_NE(first, SOUND_NOT_PLAYING);
    EXPECT_EQ(first & 511u, 0u) << "the head of the free list";
    EXPECT_TRUE(system->SetVolume(first, 0.5f));
    EXPECT_TRUE(system->EndSound(first));
    // The slot went to the tail with its generation moved on: the old
    // handle names nothing, also once the slot plays again.
    EXPECT_FALSE(system->SetVolume(first, 0.5f));
    EXPECT_FALSE(system->EndSound(first));
    ASSERT_NE(system->GetFreeList().tail, nullptr);
    EXPECT_EQ(system->ToHandle(system->GetFreeList().tail) & 511u, 0u);
    EXPECT_EQ(system->ToHandle(system->GetSoundRef(0)), 0u | 2u << 9);
    for (uint handle : {SOUND_NOT_PLAYING, SOUND_NO_SHADER}) {
        EXPECT_EQ(system->ToSoundRef(handle), nullptr) << handle;
        EXPECT_FALSE(system->EndSound(handle)) << handle;
    }
    // A slot at the last generation still refuses the all-ones handle.
    system->GetSoundRef(511)->identity = 8388607;
    EXPECT_EQ(system->ToSoundRef(SOUND_NO_SHADER), nullptr);
}

TEST_F(SoundTest, ScriptFunctionsReachHandlesThroughPointerSizedValues)
{
    MakeShader(*system, "gun");
    const uint handle = system->Play(1, "gun", 0, nullptr, 1.0f);
    void* asPointer = reinterpret_cast<void*>(static_cast<std::uintptr_t>(handle));
    SoundSystemService* service = system;
    EXPECT_FLOAT_EQ(service->GetLength(asPointer), 1.5f);
    EXPECT_TRUE(service->SetFrequency(asPointer, 22050));
    // The system seen through its type is the one that plays the sound.
    SoundSystemService* cast = SoundSystemService::SafeCast(static_cast<BaseItem*>(system));
    ASSERT_NE(cast, nullptr);
    EXPECT_TRUE(cast->SetFrequency(asPointer, 11025));
    EXPECT_TRUE(service->EndSound(asPointer));
    EXPECT_FALSE(service->EndSound(asPointer));
    EXPECT_TRUE(system->HasType(8501) && system->HasType(8500) && system->HasType(100000));
}

TEST_F(SoundTest, AnEmitterHoldsSixteenSoundsAndTheSeventeenthIsRefused)
{
    RecordingEmitter emitter;
    std::vector<uint> handles;
    for (uint i = 0; i < 16; ++i)
        ASSERT_TRUE(system->AddSourceRef(&emitter, 1000 - i)) << i;
    EXPECT_FALSE(system->AddSourceRef(&emitter, 5));
    EXPECT_EQ(emitter.GetNumSoundRefs(), 16u);
    const uint* held = nullptr;
    ASSERT_EQ(system->GetSourceHandles(&emitter, &held), 16u);
    for (uint i = 0; i < 16; ++i)
        EXPECT_EQ(held[i], 985 + i) << "ascending";

    // Unknown handles and unknown emitters change nothing.
    RecordingEmitter stranger;
    EXPECT_FALSE(system->RemoveSourceRef(&emitter, 5));
    EXPECT_FALSE(system->RemoveSourceRef(&stranger, 990));
    EXPECT_EQ(emitter.GetNumSoundRefs(), 16u);

    EXPECT_TRUE(system->RemoveSourceRef(&emitter, 990));
    EXPECT_TRUE(system->AddSourceRef(&emitter, 5));
    ASSERT_EQ(system->GetSourceHandles(&emitter, &held), 16u);
    EXPECT_EQ(held[0], 5u);
}

TEST_F(SoundTest, EmitterRecordsRunOutAtFiveHundredTwelveAndComeBack)
{
    std::vector<RecordingEmitter> emitters(513);
    for (uint i = 0; i < 512; ++i)
        ASSERT_TRUE(system->AddSourceRef(&emitters[i], 0x200 + i)) << i;
    EXPECT_EQ(system->GetNumFreeEmitterRecords(), 0u);
    EXPECT_FALSE(system->AddSourceRef(&emitters[512], 7));
    EXPECT_EQ(emitters[512].GetNumSoundRefs(), 0u);
    // An emitter that has a record still takes more sounds.
    EXPECT_TRUE(system->AddSourceRef(&emitters[3], 9));

    EXPECT_TRUE(system->RemoveSourceRef(&emitters[100], 0x200 + 100));
    EXPECT_EQ(system->GetNumFreeEmitterRecords(), 1u);
    EXPECT_TRUE(system->AddSourceRef(&emitters[512], 7));
}

TEST_F(SoundTest, PlayingWithAnEmitterRegistersAndEndingTellsIt)
{
    MakeShader(*system, "gun");
    RecordingEmitter emitter;
    std::vector<uint> handles;
    for (int i = 0; i < 16; ++i)
        handles.push_back(system->Play(0, "gun", 0, &emitter, 1.0f));
    EXPECT_EQ(system->Play(0, "gun", 0, &emitter, 1.0f), SOUND_NOT_PLAYING) << "the seventeenth";
    ASSERT_TRUE(system->EndSound(handles[4]));
    EXPECT_EQ(emitter.ended, std::vector<uint>{handles[4]});
    EXPECT_EQ(emitter.GetNumSoundRefs(), 15u);
    EXPECT_NE(system->Play(0, "gun", 0, &emitter, 1.0f), SOUND_NOT_PLAYING);
    for (uint handle : handles)
        system->EndSound(handle);
}

TEST_F(SoundTest, ShaderLookupsByNameIgnoreCaseAndReportMissingOnes)
{
    XSoundShader* gun = MakeShader(*system, "Gun");
    EXPECT_TRUE(system->ExistsShader("GUN"));
    XSoundShader* found = system->GetShader("gUn", 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found->GetName().cstr()), "Gun");
    EXPECT_EQ(gun->RefCount(), 2) << "the lookup referenced the shader made";
    found->Release();

    log.lines.clear();
    EXPECT_EQ(system->GetShader("cannon", SSL_QUIET), nullptr);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(system->GetShader("cannon", 0), nullptr);
    EXPECT_EQ(log.lines, std::vector<std::string>{"4 Missing sound shader cannon"});
    EXPECT_EQ(system->Play(0, "cannon", 0, nullptr, 1.0f), SOUND_NO_SHADER);
}

TEST_F(SoundTest, LoadingAShaderAtOnceLoadsItsSamplesUnlessItStreams)
{
    auto* cls = static_cast<SoundShaderClass*>(system->FindShaderClass("soundshaderclass"));
    ASSERT_TRUE(cls);
    SoundShaderSource plain(cls, "plain");
    plain.GetSamples().Insert(String("p1"));
    plain.GetSamples().Insert(String("p2"));
    plain.SetVariable(SoundShaderClass::TYPE, "ambient");
    SoundShaderSource streamed(cls, "streamed");
    streamed.GetSamples().Insert(String("s1"));
    streamed.SetVariable(SoundShaderClass::STREAM, "true");
    system->CreateShader("plain")->InitFromSource(&plain);
    system->CreateShader("streamed")->InitFromSource(&streamed);

    XSoundShader* shader = system->GetShader("streamed", SSL_LOADNOW);
    EXPECT_TRUE(system->loads.empty());
    EXPECT_TRUE(system->Sample("s1")->IsFlagsSet(XSoundSample::FLAG_STREAMED));
    shader->Release();
    shader = system->GetShader("plain", SSL_LOADNOW | 0x1);
    // The lookup's load flags, or-ed with the shader's own (ambient: 0x2).
    EXPECT_EQ(system->loads, (std::vector<std::string>{"p1/1026", "p2/1026"}));
    system->loads.clear();
    system->Load(shader, 0);
    EXPECT_TRUE(system->loads.empty()) << "loaded samples are left alone";
    shader->Release();
}

TEST_F(SoundTest, ASecondShaderClassOfTheSameTypeNameIsIgnored)
{
    SoundShaderClass* first = system->GetShaderClass(0);
    SoundShaderClass second;
    system->AddShaderClass(&second);
    EXPECT_EQ(system->GetNumShaderClasses(), 1u);
    EXPECT_EQ(system->FindShaderClass("SoundShaderClass"), first);
}

TEST_F(SoundTest, CleanupListsTheShadersStillReferenced)
{
    XSoundShader* kept = MakeShader(*system, "kept");
    MakeShader(*system, "dropped");
    kept->AddRef();
    log.lines.clear();
    system->Cleanup();
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"4 --- Sound shaders leaks: ---", "4 kept", "4 --- end ---"}));
    EXPECT_EQ(system->GetNumShaders(), 0u);
    EXPECT_EQ(system->GetNumShaderClasses(), 0u);
    // The forgotten shader outlives the system harmlessly.
    delete system;
    system = nullptr;
    kept->Release();
}

TEST_F(SoundTest, ShadersOfOneNameDoNotUnregisterEachOther)
{
    XSoundShader* first = MakeShader(*system, "twin");
    XSoundShader* second = MakeShader(*system, "TWIN");
    EXPECT_EQ(system->GetNumShaders(), 2u);
    second->Release();
    XSoundShader* found = system->GetShader("twin", 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found->GetName().cstr()), "twin");
    EXPECT_EQ(first->RefCount(), 2) << "the lookup referenced the first shader";
    found->Release();
}

TEST_F(SoundTest, SoundRecordsHoldTheirSampleAndStreamingStateAndTheirList)
{
    struct CountedStreaming : XSoundStreaming {
        explicit CountedStreaming(int* alive) : XSoundStreaming(nullptr), live(alive) { ++*live; }
        ~CountedStreaming() override { --*live; }
        int Read(uint8_t*, uint, bool, uint& count) override
        {
            count = 0;
            return READ_END;
        }
        int* live;
    };
    XSoundSample* sample = system->FindOrCreateSample("shot");
    int streams = 0;
    XSoundList list;
    XSoundRef* a = system->TakeFreeSlot();
    XSoundRef* b = system->TakeFreeSlot();
    {
        XSound first(0, 0x4, SSF_LOOP);
        first.SetSample(sample);
        first.SetStreaming(new CountedStreaming(&streams));
        first.SetStreaming(new CountedStreaming(&streams));
        EXPECT_EQ(streams, 1) << "a replaced state is deleted";
        EXPECT_EQ(sample->RefCount(), 2);
        XSound copy(first);
        EXPECT_EQ(sample->RefCount(), 3);
        EXPECT_EQ(copy.GetStreaming(), nullptr) << "the state stays the original's";
        EXPECT_TRUE(copy.IsFlagsSet(0x4) && copy.IsShaderFlagsSet(SSF_LOOP));

        first.InsertToList(a, &list);
        copy.InsertToList(b, &list);
        EXPECT_EQ(list.count, 2u);
        // Slots told apart by their handles (index and generation).
        ASSERT_NE(list.head, nullptr);
        EXPECT_EQ(system->ToHandle(list.head), system->ToHandle(a));
        first.RemoveFromList(a);
        EXPECT_EQ(list.count, 1u);
        ASSERT_NE(list.head, nullptr);
        ASSERT_NE(list.tail, nullptr);
        EXPECT_EQ(system->ToHandle(list.head), system->ToHandle(b));
        EXPECT_EQ(system->ToHandle(list.tail), system->ToHandle(b));
        copy.RemoveFromList(b);
        EXPECT_EQ(list.head, nullptr);
    }
    EXPECT_EQ(streams, 0);
    EXPECT_EQ(sample->RefCount(), 1);
    system->ReturnSlot(a);
    system->ReturnSlot(b);
    sample->Release();
}

TEST_F(SoundTest, CopyingAShaderSourceTakesItsSampleNames)
{
    auto* cls = static_cast<SoundShaderClass*>(system->GetShaderClass(0));
    SoundShaderSource from(cls, "from");
    from.GetSamples().Insert(String("x"));
    from.SetVariable(SoundShaderClass::VOLUME, "0.25");
    SoundShaderSource to(cls, "to");
    to.GetSamples().Insert(String("old"));
    static_cast<BaseSource&>(from).CopyData(&to);
    EXPECT_STREQ(to.GetName().cstr(), "from");
    ASSERT_EQ(to.GetSamples().Count(), 1u);
    EXPECT_STREQ(to.GetSamples()[0].cstr(), "x");
    EXPECT_FLOAT_EQ(to.GetScalar(SoundShaderClass::VOLUME), 0.25f);
}
