// Keyframed bone animations: one channel per animated bone with quantized
// translation and rotation key tracks on an integer frame axis. Read from
// binary animation files (resource type "anm") on the resource loader thread
// and swapped in on the main thread, or built in code from key lists.
// Sampling finds the keys around a time (with a per-bone hint) and blends
// them.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_memoryallocator.h"
#include "common/qlr_strings.h"
#include "math/qlr_matrix.h"
#include "models/qlr_animationsystem.h"
#include "resources/qlr_resource.h"
#include "resources/qlr_stagedload.h"
#include "resources/qlr_vobjectresource.h"

namespace qlr {

class CInputStream;
class AnimationSource;

// The search hint of one bone in one playing animation: the keys found by
// the previous call; 0xFFFF means none.
struct UnpackInfo {
    ushort rotationKey = 0xFFFF;
    ushort translationKey = 0xFFFF;
};

// Decoded components are quantum × scale + base, with scale = range × this.
constexpr double ANIM_QUANTUM_SCALE = 1.5259021893143654e-05;

class QLR_API Animation : public VObjectResource {
    QLR_TYPE_INFO(Animation, VObjectResource, TYPEID_ANIMATION)
public:
    // One key track. With two keys or more: base, scale and the arrays;
    // with at most one: a constant value of up to four components.
    struct QLR_API Keys {
        float base = 0.0f;
        float scale = 0.0f;
        ushort* values = nullptr; // count × n quanta, key after key
        ushort* times = nullptr;  // count frame numbers, ascending
        // A track of two keys or more keeps its keys as well as the sampler
        // reads them, four floats each (16-byte aligned): a rotation track
        // its keys decoded, a translation track its three quanta as floats
        // and a zero (its blend is defined on the quanta).
        float* decoded = nullptr;
        float constant[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        uint count = 0;
        ushort firstTime = 0;
        ushort lastTime = 0;

        // Component c of key k (n components per key).
        float Decode(uint k, uint n, uint c) const
        {
            return static_cast<float>(static_cast<double>(values[k * n + c]) * scale + base);
        }
        // The key of frame f (count ≥ 2), walking from the hint when it is
        // below the count.
        uint FindKey(uint f, uint hint) const;
        // Fills `decoded` from the quanta of a rotation track of two keys or
        // more; false when its block cannot be had.
        bool DecodeRotations();
        // Fills `decoded` from the quanta of a translation track of two keys
        // or more; false when its block cannot be had.
        bool WidenTranslations();
    };

    struct QLR_API Channel {
        Keys trans;
        Keys quat;
        uint bone; // registry position, 0xFFFFFFFF when unknown
        // Both tracks hold keys at the same frames (set where the tracks are
        // filled; false only costs a second key search).
        bool sharedTimes = false;

        const Keys& GetTrans() const { return trans; }
        const Keys& GetQuat() const { return quat; }
        // The pose at time between the enclosing frames.
        void Keyframe(QKey& out, int frameA, int frameB, float time, UnpackInfo& hint) const;
        void Keyframe(QKey& out, int frameA, int frameB, float time) const;
        void FirstKeyframe(QKey& out) const;
        void LastKeyframe(QKey& out) const;
        // Whether both tracks have two keys or more at the same frames.
        bool HasSharedTimes() const;
    };

    // HEAD records an animation takes at most (the size of the bone map).
    static constexpr uint MAX_CHANNELS = MAX_BONES;

    Animation();
    ~Animation() override;
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    virtual void Init();
    void Unload() override;
    // Reads a binary animation file. On failure answers false and leaves
    // the animation as it was.
    bool Load(CInputStream* stream) override;
    LoadResource* CreateResourceLoader() override;
    uint GetSize() override;

    const Channel* GetChannel(uint externIndex) const
    {
        return m_BoneMap[externIndex] == 0xFF ? nullptr : &m_pChannels[m_BoneMap[externIndex]];
    }
    bool HasChannel(uint externIndex) const { return m_BoneMap[externIndex] != 0xFF; }
    uint GetNumChannels() const { return m_iNumChannels; }
    const Channel* GetChannelAt(uint i) const { return i < m_iNumChannels ? &m_pChannels[i] : nullptr; }
    uint GetNumFrames() const { return m_iNumFrames; }
    uint GetDataSize() const { return m_iDataSize; }

    // Exchanges channels, bone map, data size and frame count.
    void Swap(Animation& other);
    // Fills the animation from key lists (unloading what it held first);
    // false when no channel names a registered bone.
    bool Build(const AnimationSource* source);

private:
    void FreeChannels(Channel* channels, uint count);

    Channel* m_pChannels = nullptr;
    uint m_iNumChannels = 0;
    uchar m_BoneMap[MAX_BONES];
    uint m_iDataSize = 0;
    uint m_iNumFrames = 0;
    // What this animation added to the animation memory statistic.
    int m_iCounted = 0;
};

// The background load of an animation: reads into a private animation on
// the loader thread and swaps it into the target on the main thread.
class QLR_API LoadAnimationResource : public StagedLoadResource<Animation> {
public:
    static constexpr uint TYPE_ID = TYPEID_LOADANIMATIONRESOURCE;
    bool HasType(uint id) const override { return id == TYPE_ID || LoadVObjectResource::HasType(id); }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "LoadAnimationResource"; }

    using StagedLoadResource::StagedLoadResource;
    uint GetDataSize() override { return m_Staging.GetSize(); }
    Animation* GetAnimation() const { return m_pTarget; }
};

// The keys of one bone for building an animation in code.
class QLR_API AnimChannelSource {
public:
    QLR_SMALLBLOCK_OPERATORS
    explicit AnimChannelSource(CStr name);
    AnimChannelSource(const AnimChannelSource&) = default;
    AnimChannelSource& operator=(const AnimChannelSource&) = default;

    // Appends the key at the frame (kept as its low 16 bits).
    void AddKeyframe(const QKey& key, uint frame);
    void Reserve(uint n);

    CStr GetName() const { return CStr(m_Name.cstr()); }
    const Array<QKey>& GetKeys() const { return m_Keys; }
    const Array<ushort>& GetFrames() const { return m_Frames; }

private:
    String m_Name;
    Array<QKey> m_Keys;
    Array<ushort> m_Frames;
};

// The channels to build an animation from; owns them.
class QLR_API AnimationSource {
public:
    QLR_MEMORY_OPERATORS
    AnimationSource() = default;
    ~AnimationSource();
    // The channels belong to one source.
    AnimationSource(const AnimationSource&) = delete;
    AnimationSource& operator=(const AnimationSource&) = delete;

    // Null when a channel of exactly this name is present.
    AnimChannelSource* AddChannel(CStr name);
    const Array<AnimChannelSource*>& GetChannels() const { return m_Channels; }

private:
    Array<AnimChannelSource*> m_Channels;
};

} // namespace qlr
