#include <cstring>
#include <new>

#include "models/qlr_animation.h"

namespace qlr {

AnimChannelSource::AnimChannelSource(CStr name) : m_Name(name.cstr() ? name.cstr() : "") {}

void AnimChannelSource::AddKeyframe(const QKey& key, uint frame)
{
    // Insert copies a key of this very array before the array moves.
    m_Keys.Insert(key);
    m_Frames.Insert(static_cast<ushort>(frame & 0xFFFF));
}

void AnimChannelSource::Reserve(uint n)
{
    if (m_Keys.Capacity() < n)
        m_Keys.SetCapacity(n);
    if (m_Frames.Capacity() < n)
        m_Frames.SetCapacity(n);
}

AnimationSource::~AnimationSource()
{
    for (AnimChannelSource* channel : m_Channels)
        delete channel;
}

AnimChannelSource* AnimationSource::AddChannel(CStr name)
{
    for (AnimChannelSource* channel : m_Channels)
        if (qlr::strcmp(channel->GetName().cstr(), name.cstr() ? name.cstr() : "") == 0)
            return nullptr;
    auto* channel = new AnimChannelSource(name);
    if (m_Channels.Insert(channel) < 0) {
        delete channel;
        return nullptr;
    }
    return channel;
}

namespace {

// The quantum of value in a track of base and step factor f (65535 / range).
// A zero range gives 0 without forming 0 × infinity.
ushort Quantize(float value, float base, float range, float f)
{
    if (range == 0.0f)
        return 0;
    float q = static_cast<float>((static_cast<double>(value) - base) * f);
    if (!(q > 0.0f)) // below 0, and anything that is no number
        return 0;
    if (q > 65535.0f)
        return 65535;
    return static_cast<ushort>(q);
}

struct Range {
    float lo = 0.0f, hi = 0.0f;
    bool any = false;
    void Add(float v)
    {
        if (!any || v < lo)
            lo = v;
        if (!any || v > hi)
            hi = v;
        any = true;
    }
};

// Fills a track of n components from the keys; false when an array cannot be
// allocated.
bool FillTrack(Animation::Keys& k, const Array<QKey>& keys, const Array<ushort>& frames, uint n, const Range& range,
               uint& dataSize)
{
    const uint count = keys.Count();
    k.count = count;
    auto component = [n](const QKey& key, uint c) {
        return n == 4 ? (&key.rotation.x)[c] : (&key.translation.x)[c];
    };
    if (count == 1) {
        for (uint c = 0; c < 4; ++c)
            k.constant[c] = c < n ? component(keys[0], c) : 0.0f;
        k.firstTime = k.lastTime = 0;
    } else {
        const float rangeValue = static_cast<float>(static_cast<double>(range.hi) - range.lo);
        k.base = range.lo;
        k.scale = static_cast<float>(static_cast<double>(rangeValue) * ANIM_QUANTUM_SCALE);
        const float f = rangeValue != 0.0f ? static_cast<float>(65535.0 / rangeValue) : 0.0f;
        k.times = static_cast<ushort*>(MemoryManager::Alloc(2 * count));
        k.values = static_cast<ushort*>(MemoryManager::Alloc(2 * count * n));
        if (!k.times || !k.values) {
            if (k.times)
                MemoryManager::Free(k.times);
            if (k.values)
                MemoryManager::Free(k.values);
            k.times = k.values = nullptr;
            k.count = 0;
            return false;
        }
        for (uint i = 0; i < count; ++i) {
            k.times[i] = frames[i];
            for (uint c = 0; c < n; ++c)
                k.values[i * n + c] = Quantize(component(keys[i], c), k.base, rangeValue, f);
        }
        k.firstTime = frames[0];
        k.lastTime = frames[count - 1];
        if (!(n == 4 ? k.DecodeRotations() : k.WidenTranslations()))
            return false; // the channel's arrays go with the channels
    }
    dataSize += count * (n == 4 ? 10 : 8);
    return true;
}

} // namespace

bool Animation::Build(const AnimationSource* source)
{
    if (!source || !source->GetChannels().Count() || !g_pAnimationSystem)
        return false;
    uchar map[MAX_BONES];
    std::memset(map, 0xFF, sizeof(map));
    const AnimChannelSource* mapped[256];
    uint bones[256];
    uint numMapped = 0;
    for (const AnimChannelSource* channel : source->GetChannels()) {
        if (!channel->GetKeys().Count() || numMapped == 256)
            continue;
        uint bone = g_pAnimationSystem->GetBoneIndex(channel->GetName());
        if (bone == 0xFFFFFFFFu)
            continue;
        uint e = g_pAnimationSystem->GetBoneExternIndex(bone);
        if (e >= MAX_BONES)
            continue; // a bone without an extern index cannot be mapped
        map[e] = static_cast<uchar>(numMapped);
        bones[numMapped] = bone;
        mapped[numMapped++] = channel;
    }
    if (!numMapped)
        return false;

    int frames = 0;
    Range trans[256], rot[256];
    for (uint i = 0; i < numMapped; ++i) {
        const Array<QKey>& keys = mapped[i]->GetKeys();
        const Array<ushort>& keyFrames = mapped[i]->GetFrames();
        int last = keyFrames[keyFrames.Count() - 1];
        if (last > frames)
            frames = last;
        for (const QKey& key : keys) {
            trans[i].Add(key.translation.x);
            trans[i].Add(key.translation.y);
            trans[i].Add(key.translation.z);
            rot[i].Add(key.rotation.x);
            rot[i].Add(key.rotation.y);
            rot[i].Add(key.rotation.z);
            rot[i].Add(key.rotation.w);
        }
        if (trans[i].lo > trans[i].hi || rot[i].lo > rot[i].hi)
            return false;
    }

    auto* channels = static_cast<Channel*>(MemoryManager::Alloc(numMapped * uint(sizeof(Channel))));
    if (!channels)
        return false;
    for (uint i = 0; i < numMapped; ++i)
        new (&channels[i]) Channel();
    uint dataSize = 0;
    for (uint i = 0; i < numMapped; ++i) {
        Channel& ch = channels[i];
        ch.bone = bones[i];
        if (!FillTrack(ch.trans, mapped[i]->GetKeys(), mapped[i]->GetFrames(), 3, trans[i], dataSize) ||
            !FillTrack(ch.quat, mapped[i]->GetKeys(), mapped[i]->GetFrames(), 4, rot[i], dataSize)) {
            FreeChannels(channels, numMapped);
            return false;
        }
    }
    // A filled animation gives its data back first.
    Unload();
    m_pChannels = channels;
    m_iNumChannels = numMapped;
    std::memcpy(m_BoneMap, map, sizeof(map));
    m_iDataSize = dataSize;
    m_iNumFrames = static_cast<uint>(frames);
    return true;
}

} // namespace qlr
