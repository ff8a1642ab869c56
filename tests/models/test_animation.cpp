// Binary animations, their sampling, animations built in code and their
// background load.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/qlr_stream.h"
#include "models/anim_writer.h"
#include "models/models_fixture.h"
#include "models/qlr_animation.h"
#include "support/alloc_sweep.h"

namespace qlr_test {
namespace {

namespace aw = anim_writer;

class AnimationTest : public AnimTest {
protected:
    void SetUp() override
    {
        AnimTest::SetUp();
        Skeletons("<skeleton name='A'><bone name='Spine' index='0'/><bone name='Head' index='1'/>"
                  "<bone name='Arm' index='2'/></skeleton>");
        ASSERT_TRUE(system->LoadSkeletons("anm/skeletons.xml"));
        log.lines.clear();
    }
    static bool LoadBytes(Animation& animation, const aw::Bytes& bytes)
    {
        CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
        return animation.Load(&stream);
    }
    static aw::Channel Still(const std::string& name)
    {
        aw::Channel c;
        c.name = name;
        return c;
    }
    // A channel with two translation and two rotation keys.
    static aw::Channel Moving(const std::string& name, uint16_t frames, uint16_t last)
    {
        aw::Channel c;
        c.name = name;
        c.transBase = 1.0f;
        c.transRange = 4.0f;
        c.rotBase = -1.0f;
        c.rotRange = 2.0f;
        c.frames = frames;
        c.trans = aw::Keys({{0, 0, 0, 0}, {last, 65535, 0, 65535}});
        c.rot = aw::Keys({{0, 32768, 32768, 32768, 65535}, {last, 32768, 32768, 32768, 65535}});
        return c;
    }
};

} // namespace

TEST_F(AnimationTest, FilesLoadWithTheirFrameCountsAndBoneMap)
{
    Animation anim;
    EXPECT_EQ(anim.GetTypeID(), 2005u);
    EXPECT_STREQ(anim.GetTypeName(), "Animation");
    EXPECT_TRUE(anim.HasType(2001));
    const aw::Bytes fileHunk = aw::Hunk("FILE", {1, 2, 3});
    struct Case {
        const char* what;
        aw::Bytes bytes;
        uint frames;
    } cases[] = {
        {"SET4 after FILE", aw::File({Moving("spine", 10, 9), Moving("head", 31, 30), Moving("arm", 12, 7)}, true,
                                     fileHunk),
         31},
        {"SET3", aw::File({Moving("spine", 0, 30), Moving("head", 0, 20), Moving("arm", 0, 7)}, false), 31},
        {"SET3 without two keys", aw::File({Still("spine")}, false), 1},
        {"SET4 without records", aw::File({}, true), 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(LoadBytes(anim, c.bytes)) << c.what;
        EXPECT_EQ(anim.GetNumFrames(), c.frames) << c.what;
    }
    ASSERT_TRUE(LoadBytes(anim, cases[0].bytes));
    EXPECT_EQ(anim.GetNumChannels(), 3u);
    for (uint e = 0; e < 3; ++e) {
        ASSERT_TRUE(anim.HasChannel(e));
        EXPECT_EQ(system->GetBoneExternIndex(anim.GetChannel(e)->bone), e);
    }
    EXPECT_FALSE(anim.HasChannel(3));
    EXPECT_EQ(anim.GetChannel(3), nullptr);
    // Three channel records and 2 × (2 + 6) + 2 × (2 + 8) bytes of keys each.
    EXPECT_EQ(anim.GetDataSize(), 3 * uint(sizeof(Animation::Channel)) + 3 * 36);
    EXPECT_TRUE(log.lines.empty()) << LogText();
}

TEST_F(AnimationTest, TracksDecodeWithTheirScaleAndConstants)
{
    aw::Channel one;
    one.name = "spine";
    one.transBase = 10.0f;
    one.transRange = 65535.0f;
    one.rotBase = 0.0f;
    one.rotRange = 1.0f;
    one.trans = aw::Keys({{7, 1, 2, 3}});
    one.scaleKeys = 2; // dropped
    one.rot = aw::Keys({{7, 0, 0, 0, 65535}});
    aw::Channel none;
    none.name = "head";
    Animation anim;
    ASSERT_TRUE(LoadBytes(anim, aw::File({one, none})));
    QKey key;
    const Animation::Channel* spine = anim.GetChannel(0);
    spine->Keyframe(key, 3, 4, 3.5f);
    const float scale = static_cast<float>(65535.0 * 1.5259021893143654e-05);
    EXPECT_FLOAT_EQ(key.translation.x, static_cast<float>(1.0 * scale + 10.0));
    EXPECT_FLOAT_EQ(key.translation.z, static_cast<float>(3.0 * scale + 10.0));
    EXPECT_FLOAT_EQ(key.rotation.w, static_cast<float>(65535.0 * static_cast<float>(1.5259021893143654e-05)));
    EXPECT_EQ(spine->GetTrans().count, 1u);
    anim.GetChannel(1)->Keyframe(key, 0, 0, 0.0f);
    EXPECT_EQ(key.translation, Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(key.rotation.IsIdentity());
}

TEST_F(AnimationTest, TheLaterChannelOfABoneWinsAndUnknownBonesAreReported)
{
    aw::Channel first = Moving("Spine", 5, 4), second = Moving("SPINE", 5, 4), stray = Moving("tail", 5, 4);
    const std::string full(32, 'n'); // fills its 32 bytes without a terminator
    aw::Channel filled = Moving(full, 5, 4);
    Animation anim;
    anim.SetName("anm/walk.anm");
    ASSERT_TRUE(LoadBytes(anim, aw::File({first, second, stray, filled})));
    EXPECT_EQ(anim.GetChannel(0), anim.GetChannelAt(1));
    EXPECT_EQ(anim.GetChannelAt(2)->bone, 0xFFFFFFFFu);
    EXPECT_EQ(Logged(4), (std::vector<std::string>{"Animation 'anm/walk.anm' has undefined bone 'tail'",
                                                   "Animation 'anm/walk.anm' has undefined bone '" + full + "'"}));
}

TEST_F(AnimationTest, DamagedFilesAreRefusedAndLeaveTheAnimationAsItWas)
{
    const aw::Channel good = Moving("spine", 5, 4);
    const aw::Bytes head = aw::Hunk("HEAD", aw::Head({good}, true));
    const aw::Bytes data = aw::Hunk("DATA", aw::Data({good}));
    aw::Bytes shortData = aw::Data({good});
    shortData.pop_back();
    aw::Bytes longData = aw::Data({good});
    longData.push_back(0);
    std::vector<aw::Channel> many(97, good);
    aw::Channel descending = good;
    descending.rot = aw::Keys({{4, 0, 0, 0, 0}, {2, 0, 0, 0, 0}});
    auto set = [](std::initializer_list<aw::Bytes> hunks) { return aw::Form(aw::Hunk("SET4", aw::Cat(hunks))); };
    aw::Bytes wrongForm = aw::File({good});
    wrongForm[8] = 'X';
    const struct {
        const char* what;
        aw::Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"wrong form", wrongForm},
        {"no set", aw::Form(aw::Hunk("FILE", {}))},
        {"97 records", aw::File(many)},
        {"two HEADs", set({head, head, data})},
        {"DATA before HEAD", set({data, head})},
        {"no DATA", set({head})},
        {"short DATA", set({head, aw::Hunk("DATA", shortData)})},
        {"long DATA", set({head, aw::Hunk("DATA", longData)})},
        {"two DATAs", set({head, data, data})},
        {"unknown hunk", set({head, data, aw::Hunk("XTRA", {})})},
        {"descending times", aw::File({descending})},
    };
    Animation anim;
    ASSERT_TRUE(LoadBytes(anim, aw::File({Moving("head", 40, 39)})));
    const int stat = MemoryManager::GetUsage(MEMUSAGE_ANIMATIONS);
    for (const auto& c : cases) {
        EXPECT_FALSE(LoadBytes(anim, c.bytes)) << c.what;
        EXPECT_EQ(anim.GetNumFrames(), 40u) << c.what;
        EXPECT_TRUE(anim.HasChannel(1)) << c.what;
        EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_ANIMATIONS), stat) << c.what;
    }
    anim.Unload();
    EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_ANIMATIONS), stat - static_cast<int>(anim.GetSize()));
}

TEST_F(AnimationTest, SamplingFindsAndBlendsTheKeysAroundATime)
{
    aw::Channel c;
    c.name = "spine";
    c.transRange = 65535.0f / static_cast<float>(65535.0 * 1.5259021893143654e-05); // one unit per quantum
    c.rotRange = 1.0f;
    c.trans = aw::Keys({{0, 0, 0, 0}, {10, 100, 0, 0}});
    c.rot = aw::Keys({{0, 0, 0, 0, 65535}, {4, 0, 0, 65535, 0}, {8, 65535, 0, 0, 0}});
    Animation anim;
    ASSERT_TRUE(LoadBytes(anim, aw::File({c})));
    const Animation::Channel* ch = anim.GetChannel(0);
    const float unit = ch->GetTrans().scale;
    QKey key;
    UnpackInfo hint;
    EXPECT_EQ(hint.rotationKey, 0xFFFF);
    ch->Keyframe(key, 2, 3, 2.5f, hint); // translation keys 0 and 10: u = 0.25
    EXPECT_NEAR(key.translation.x, 25.0f * unit, 1e-3f);
    EXPECT_EQ(hint.translationKey, 0u);
    EXPECT_EQ(hint.rotationKey, 0u); // the key at or before frame 2, not the one after
    ch->Keyframe(key, 4, 4, 4.0f, hint); // rotation keys 0, 4, 8 at 4: key 1, not blended
    EXPECT_EQ(hint.rotationKey, 1u);
    EXPECT_NEAR(key.rotation.z, 1.0f, 1e-4f);
    EXPECT_EQ(key.rotation.w, 0.0f);
    ch->Keyframe(key, 6, 7, 6.0f, hint);
    EXPECT_EQ(hint.rotationKey, 1u);
    ch->Keyframe(key, 1, 2, 1.0f, hint); // backwards: the hint walks down
    EXPECT_EQ(hint.rotationKey, 0u);
    UnpackInfo far;
    far.rotationKey = 2;
    ch->Keyframe(key, 5, 6, 5.0f, far);
    EXPECT_EQ(far.rotationKey, 1u);
    QKey without;
    ch->Keyframe(without, 5, 6, 5.0f);
    EXPECT_EQ(without.rotation, key.rotation);
    EXPECT_EQ(without.translation, key.translation);
    // Clamped at both ends.
    ch->Keyframe(key, 20, 21, 20.5f);
    EXPECT_NEAR(key.translation.x, 100.0f * unit, 1e-3f);
    EXPECT_NEAR(key.rotation.x, 1.0f, 1e-4f);
    QKey first, last;
    ch->FirstKeyframe(first);
    ch->LastKeyframe(last);
    EXPECT_EQ(first.translation.x, 0.0f);
    EXPECT_NEAR(last.rotation.x, 1.0f, 1e-4f);
    EXPECT_NEAR(first.rotation.w, 1.0f, 1e-4f);
}

TEST_F(AnimationTest, TracksKeyedAtTheSameFramesSampleAsTracksSearchedApart)
{
    // Spine: both tracks keyed at the same frames (one search serves both);
    // Head: the same rotation keys with translation keys elsewhere.
    aw::Channel spine;
    spine.name = "Spine";
    spine.transBase = -3.0f;
    spine.transRange = 7.0f;
    spine.rotBase = -1.0f;
    spine.rotRange = 2.0f;
    uint16_t seed = 7;
    auto next = [&seed] { return seed = static_cast<uint16_t>(seed * 25173 + 13849); };
    const uint16_t times[] = {0, 3, 3, 9, 10, 17, 30, 31, 50};
    for (uint16_t t : times) {
        spine.trans.times.push_back(t);
        spine.trans.quanta.push_back({next(), next(), next()});
        spine.rot.times.push_back(t);
        spine.rot.quanta.push_back({next(), next(), next(), next()});
    }
    aw::Channel head = spine;
    head.name = "Head";
    head.trans.times = {1, 4, 8, 12, 20, 25, 33, 40, 45};
    Animation anim;
    ASSERT_TRUE(LoadBytes(anim, aw::File({spine, head})));
    const Animation::Channel* shared = anim.GetChannel(0);
    ASSERT_TRUE(shared->sharedTimes);
    EXPECT_FALSE(anim.GetChannel(1)->sharedTimes);

    // The same tracks without the shortcut: each searched on its own.
    Animation::Channel apart = *shared;
    apart.sharedTimes = false;
    UnpackInfo hintShared, hintApart;
    auto same = [](const QKey& a, const QKey& b) { return std::memcmp(&a, &b, sizeof(float) * 7) == 0; };
    // Forwards in small steps, a jump back, exact frames, both ends clamped,
    // and frames before the first key.
    std::vector<float> sweep;
    for (float t = -2.0f; t < 55.0f; t += 0.37f)
        sweep.push_back(t);
    for (float t : {20.5f, 2.25f, 3.0f, 31.0f, 49.99f, 50.0f, 70.5f, 0.0f, 9.5f})
        sweep.push_back(t);
    for (float t : sweep) {
        const int a = static_cast<int>(std::floor(t));
        for (int b : {a + 1, a}) {
            const float time = b == a ? static_cast<float>(a) : t;
            QKey fromShared, fromApart, noHint;
            shared->Keyframe(fromShared, a, b, time, hintShared);
            apart.Keyframe(fromApart, a, b, time, hintApart);
            shared->Keyframe(noHint, a, b, time);
            EXPECT_TRUE(same(fromShared, fromApart)) << t << " " << b;
            EXPECT_TRUE(same(noHint, fromApart)) << t << " " << b;
            EXPECT_EQ(hintShared.rotationKey, hintApart.rotationKey) << t;
            EXPECT_EQ(hintShared.translationKey, hintApart.translationKey) << t;
        }
    }
    // A key taken exactly decodes as its quanta do, component by component.
    for (uint k = 0; k < shared->quat.count; ++k) {
        const int frame = shared->quat.times[k];
        if (k + 1 < shared->quat.count && shared->quat.times[k + 1] == frame)
            continue; // the later of two keys at one frame is the one found
        QKey key;
        shared->Keyframe(key, frame, frame, static_cast<float>(frame));
        const float rotation[4] = {key.rotation.x, key.rotation.y, key.rotation.z, key.rotation.w};
        const float translation[3] = {key.translation.x, key.translation.y, key.translation.z};
        for (uint c = 0; c < 4; ++c)
            EXPECT_EQ(rotation[c], shared->quat.Decode(k, 4, c)) << k << " " << c;
        for (uint c = 0; c < 3; ++c)
            EXPECT_EQ(translation[c], shared->trans.Decode(k, 3, c)) << k << " " << c;
    }
    // Between keys the translation is formed from the quanta in single
    // precision: quanta × (scale × u) + base × u for the later key plus the
    // same with 1 - u for the earlier one.
    const Animation::Keys& tr = shared->trans;
    for (float t : {10.5f, 12.0f, 16.75f}) {
        QKey key;
        const int a = static_cast<int>(std::floor(t));
        shared->Keyframe(key, a, a + 1, t);
        const float u = static_cast<float>((double(t) - 10.0) / (17.0 - 10.0));
        const float v = 1.0f - u;
        const float got[3] = {key.translation.x, key.translation.y, key.translation.z};
        for (uint c = 0; c < 3; ++c) {
            const float fromLater = static_cast<float>(tr.values[5 * 3 + c]) * (tr.scale * u) + tr.base * u;
            const float fromEarlier = static_cast<float>(tr.values[4 * 3 + c]) * (tr.scale * v) + tr.base * v;
            EXPECT_EQ(got[c], fromLater + fromEarlier) << t << " " << c;
        }
    }
}

TEST_F(AnimationTest, HintedSamplesFindTheKeysTheSearchFindsForAnyPairOfFrames)
{
    // Repeated times, at the start, inside and at the end; pairs of frames
    // a step, several steps, no step and a step back apart.
    aw::Channel c;
    c.name = "Spine";
    c.transRange = 4.0f;
    c.rotBase = -1.0f;
    c.rotRange = 2.0f;
    const uint16_t times[] = {2, 2, 5, 6, 6, 6, 9, 14, 14};
    uint16_t q = 1;
    for (uint16_t t : times) {
        q = static_cast<uint16_t>(q * 40503u + 7);
        c.trans.times.push_back(t);
        c.trans.quanta.push_back({q, static_cast<uint16_t>(q / 3), static_cast<uint16_t>(q ^ 0x5555)});
        c.rot.times.push_back(t);
        c.rot.quanta.push_back({static_cast<uint16_t>(q / 5), q, static_cast<uint16_t>(q / 7), 40000});
    }
    Animation anim;
    ASSERT_TRUE(LoadBytes(anim, aw::File({c})));
    const Animation::Channel* ch = anim.GetChannel(0);
    for (int step : {1, 0, 2, 4, 9, -1, -3}) {
        UnpackInfo hint;
        for (int pass = 0; pass < 2; ++pass) {
            for (int a = 0; a <= 16; ++a) {
                const int frameA = pass ? 16 - a : a; // forwards, then backwards
                const int frameB = frameA + step;
                const float time = static_cast<float>(frameA) + (step ? 0.4f : 0.0f);
                QKey hinted, searched;
                ch->Keyframe(hinted, frameA, frameB, time, hint);
                ch->Keyframe(searched, frameA, frameB, time);
                EXPECT_EQ(std::memcmp(&hinted, &searched, sizeof(float) * 7), 0) << frameA << " " << frameB;
                UnpackInfo fresh;
                QKey unused;
                ch->Keyframe(unused, frameA, frameB, time, fresh);
                EXPECT_EQ(hint.rotationKey, fresh.rotationKey) << frameA << " " << frameB;
                EXPECT_EQ(hint.translationKey, fresh.translationKey) << frameA << " " << frameB;
            }
        }
    }
}

TEST_F(AnimationTest, OppositeQuaternionsBlendWithoutAFlip)
{
    // q and -q: the second is negated and the linear path taken.
    aw::Channel c;
    c.name = "spine";
    c.rotBase = -1.0f;
    c.rotRange = 2.0f;
    c.rot = aw::Keys({{0, 32768, 32768, 32768, 65535}, {10, 32768, 32768, 32768, 0}});
    Animation anim;
    ASSERT_TRUE(LoadBytes(anim, aw::File({c})));
    QKey key;
    anim.GetChannel(0)->Keyframe(key, 5, 6, 5.0f);
    EXPECT_NEAR(key.rotation.w, 1.0f, 1e-3f);
    EXPECT_NEAR(key.rotation.x, 0.0f, 1e-3f);
}

TEST_F(AnimationTest, BuildQuantizesKeysIntoTheSameTracks)
{
    AnimationSource source;
    AnimChannelSource* spine = source.AddChannel("SPINE"); // the bone without regard to case
    ASSERT_TRUE(spine);
    EXPECT_EQ(source.AddChannel("SPINE"), nullptr);
    QKey a, b;
    a.SetIdentity();
    b.SetIdentity();
    a.translation = Vector3(1.0f, 2.0f, 3.0f);
    b.translation = Vector3(1.0f, 2.0f, 5.0f);
    spine->AddKeyframe(a, 0);
    spine->AddKeyframe(b, 30);
    AnimChannelSource* head = source.AddChannel("head");
    QKey still;
    still.SetIdentity();
    still.translation = Vector3(7.0f, 7.0f, 7.0f);
    head->AddKeyframe(still, 3); // a zero range once it has two equal keys
    head->AddKeyframe(head->GetKeys()[0], 9); // a key of its own array
    AnimChannelSource* lone = source.AddChannel("arm");
    lone->AddKeyframe(b, 2);
    source.AddChannel("tail")->AddKeyframe(a, 50); // unknown: left out
    source.AddChannel("empty");

    Animation anim;
    ASSERT_TRUE(LoadBytes(anim, aw::File({Moving("spine", 3, 2)}))); // built over: unloaded first
    ASSERT_TRUE(anim.Build(&source));
    EXPECT_EQ(anim.GetNumFrames(), 30u);
    EXPECT_EQ(anim.GetNumChannels(), 3u);
    const Animation::Keys& t = anim.GetChannel(0)->GetTrans();
    EXPECT_EQ(t.base, 1.0f);
    EXPECT_FLOAT_EQ(t.scale, static_cast<float>(4.0 * 1.5259021893143654e-05));
    EXPECT_EQ(t.values[0], 0u);     // x of the first key
    EXPECT_EQ(t.values[3 + 2], 65535u); // z of the second
    EXPECT_EQ(t.times[1], 30u);
    QKey out;
    const Animation::Channel* flat = anim.GetChannel(1);
    EXPECT_EQ(flat->GetTrans().values[0], 0u);
    flat->Keyframe(out, 5, 6, 5.5f);
    EXPECT_EQ(out.translation, Vector3(7.0f, 7.0f, 7.0f));
    anim.GetChannel(2)->Keyframe(out, 0, 1, 0.5f);
    EXPECT_EQ(out.translation, b.translation); // a single key is a constant
    EXPECT_EQ(anim.GetDataSize(), 2u * 18 + 2u * 18 + 18);

    AnimationSource unknown;
    unknown.AddChannel("tail")->AddKeyframe(a, 1);
    Animation empty;
    EXPECT_FALSE(empty.Build(&unknown));
    EXPECT_EQ(empty.GetNumChannels(), 0u);
    AnimationSource none;
    EXPECT_FALSE(empty.Build(&none));
}

TEST_F(AnimationTest, BackgroundLoadsReadOnTheLoaderThreadAndSwapOnTheMainThread)
{
    WriteBytes("anm/walk.anm", aw::File({Moving("spine", 12, 11)}));
    Write("anm/bad.anm", "not an animation");
    const int stat = MemoryManager::GetUsage(MEMUSAGE_ANIMATIONS);
    auto* walk = Animation::SafeCast(Manager().GetVObject("anm/walk.anm", VOBJ_ASYNC));
    auto* bad = Animation::SafeCast(Manager().GetVObject("anm/bad.anm", VOBJ_ASYNC));
    ASSERT_TRUE(walk && bad);
    ASSERT_TRUE(walk->IsLoading());
    LoadResource* request = walk->GetPendingRequest();
    EXPECT_STREQ(request->GetTypeName(), "LoadAnimationResource");
    for (uint id : {9010u, 9006u, 9001u})
        EXPECT_TRUE(request->HasType(id)) << id;
    EXPECT_EQ(walk->GetNumFrames(), 0u); // nothing before the main thread applies it
    ASSERT_TRUE(FinishLoads(2));
    EXPECT_FALSE(walk->IsLoading());
    EXPECT_EQ(walk->GetNumFrames(), 12u);
    EXPECT_TRUE(walk->HasChannel(0));
    EXPECT_EQ(bad->GetNumFrames(), 0u);
    EXPECT_EQ(Logged(4), std::vector<std::string>{"Failed to load 'anm/bad.anm'"});
    EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_ANIMATIONS), stat + static_cast<int>(walk->GetSize()));

    // At once, through the manager.
    auto* now = Animation::SafeCast(Manager().GetVObject("anm/walk.anm", 0));
    ASSERT_TRUE(now);
    EXPECT_EQ(now->GetHandleSerial(), walk->GetHandleSerial()); // the one loaded above, not a new load
    EXPECT_EQ(now->GetNumFrames(), 12u);
    now->Release();
    walk->Release(true);
    bad->Release(true);
    EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_ANIMATIONS), stat);
}

// A load of an animation file that memory refuses fails, or reads the same
// channels and keys as the unfailed load; everything it took goes back
// with the animation.
TEST_F(AnimationTest, AllocationSweepOfLoadingAnAnimation)
{
    const aw::Bytes bytes = aw::File({Moving("spine", 10, 9), Moving("head", 31, 30), Moving("arm", 12, 7)}, true,
                                     aw::Hunk("FILE", {1, 2, 3}));
    auto load = [&]() -> SweepOutcome {
        Animation anim;
        if (!LoadBytes(anim, bytes))
            return SweepOutcome::Failed();
        std::string text = std::to_string(anim.GetNumFrames()) + " frames, " +
                           std::to_string(anim.GetNumChannels()) + " channels, " +
                           std::to_string(anim.GetDataSize()) + " bytes;";
        for (uint e = 0; e < 4; ++e)
            text += anim.HasChannel(e) ? " bone " + std::to_string(system->GetBoneExternIndex(anim.GetChannel(e)->bone))
                                       : " none";
        return SweepOutcome::Result(text);
    };
    ExpectCleanSweep("animation load", load);
}

} // namespace qlr_test
