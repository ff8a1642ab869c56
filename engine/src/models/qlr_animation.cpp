#include "models/qlr_animation.h"

#include <cmath>
#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/qlr_memory.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "files/qlr_filestream.h"
#include "files/qlr_filesystem.h"
#include "qlr_keyslerp.h"

namespace qlr {

namespace {

constexpr uint SET4_RECORD = 64;
constexpr uint SET3_RECORD = 68;

uint ReadBE32(const uchar* p)
{
    return (uint(p[0]) << 24) | (uint(p[1]) << 16) | (uint(p[2]) << 8) | uint(p[3]);
}
ushort ReadLE16(const uchar* p)
{
    return static_cast<ushort>(p[0] | (p[1] << 8));
}
float ReadLEFloat(const uchar* p)
{
    uint bits = uint(p[0]) | (uint(p[1]) << 8) | (uint(p[2]) << 16) | (uint(p[3]) << 24);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
bool IsHunk(const uchar* p, const char* id)
{
    return std::memcmp(p, id, 4) == 0;
}

float ScaleOf(float range)
{
    return static_cast<float>(static_cast<double>(range) * ANIM_QUANTUM_SCALE);
}

// Bytes of a translation or rotation block of c keys of n components.
uint64 BlockBytes(uint c, uint n)
{
    if (c == 0)
        return 0;
    if (c == 1)
        return 2 + 2 * n;
    return uint64(2) * c + uint64(2) * c * n;
}

// The whole stream, from where it stands to its end.
bool ReadAll(CInputStream* stream, Array<uchar>& bytes)
{
    if (!stream || !stream->IsOpen())
        return false;
    uchar chunk[16384];
    for (;;) {
        int n = stream->Read(chunk, static_cast<int>(sizeof(chunk)));
        if (n <= 0)
            return true;
        if (bytes.Count() + static_cast<uint>(n) > 0x7FFFFFFFu)
            return false;
        if (!bytes.SetCapacity(bytes.Count() + static_cast<uint>(n)))
            return false;
        for (int i = 0; i < n; ++i)
            bytes.Insert(chunk[i]);
    }
}

} // namespace

// ---- tracks and sampling -------------------------------------------------------------

namespace {

using Keys = Animation::Keys;

// The key of frame f in a track of at least two keys: 0 up to the first
// time, the last key from the last time on, else the last key whose time is
// at or before f. The answer does not depend on where the search starts; a
// hint below the count only makes it short.
inline uint LocateKey(const Keys& k, uint f, uint hint)
{
    if (f <= k.firstTime)
        return 0;
    if (f >= k.lastTime)
        return k.count - 1;
    const ushort* times = k.times;
    if (hint < k.count) {
        uint key = hint;
        if (f < times[key]) {
            while (key > 0 && f < times[key])
                --key;
        } else {
            while (key + 1 < k.count && f >= times[key + 1])
                ++key;
        }
        return key;
    }
    // times[lo] <= f < times[hi]
    uint lo = 0, hi = k.count - 1;
    while (hi - lo > 1) {
        const uint mid = (lo + hi) / 2;
        if (times[mid] <= f)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// The keys a sample blends: i at or before frameA, j at or after frameB
// (j = i when the sample takes one key).
struct KeyPair {
    uint i;
    uint j;
};

[[gnu::noinline]] KeyPair SearchKeyPair(const Keys& k, int frameA, int frameB, uint hint)
{
    const uint i = LocateKey(k, static_cast<uint>(frameA), hint);
    if (frameA == frameB)
        return KeyPair{i, i};
    // The key of frameB lies at or after i: the search starts there (the
    // answer is the same from any start).
    uint j = LocateKey(k, static_cast<uint>(frameB), static_cast<uint>(frameB) >= static_cast<uint>(frameA) ? i : hint);
    if (static_cast<int>(k.times[j]) < frameB && j + 1 < k.count)
        ++j;
    return KeyPair{i, j};
}

// The same pair. Playing frame after frame, both frames mostly lie between
// the hinted key and the next: then the pair is the hinted key and, unless
// the frames are one, the next key, as the searches find it (also where
// times repeat: a frame on the next key's time takes it only when no later
// key shares that time; a frame on the first time is left to the search).
[[gnu::always_inline]] inline KeyPair LocatePair(const Keys& k, int frameA, int frameB, uint hint)
{
    if (hint < k.count - 1) {
        const uint a = static_cast<uint>(frameA), b = static_cast<uint>(frameB);
        const uint t0 = k.times[hint], t1 = k.times[hint + 1];
        if (t0 <= a && a < t1 && a > k.firstTime) {
            if (a == b)
                return KeyPair{hint, hint};
            if (t0 < b && (b < t1 || (b == t1 && (hint + 2 == k.count || k.times[hint + 2] > t1))))
                return KeyPair{hint, hint + 1};
        }
    }
    return SearchKeyPair(k, frameA, frameB, hint);
}

// The blend weight of key j between keys i and j at time.
inline float BlendWeight(const Keys& k, KeyPair p, float time)
{
    const double ti = k.times[p.i];
    const double tj = k.times[p.j];
    return static_cast<float>((static_cast<double>(time) - ti) / (tj - ti));
}

template <uint n> inline void DecodeKey(const Keys& k, uint key, float* out)
{
    const ushort* q = k.values + key * n;
#if defined(__SSE2__)
    if constexpr (n == 4) {
        // The same double-precision products and sums, two lanes at a time.
        const __m128i quanta =
            _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)), _mm_setzero_si128());
        const __m128d scale = _mm_set1_pd(static_cast<double>(k.scale));
        const __m128d base = _mm_set1_pd(static_cast<double>(k.base));
        const __m128d low = _mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(quanta), scale), base);
        const __m128d high =
            _mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(quanta, quanta)), scale), base);
        _mm_storeu_ps(out, _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high)));
        return;
    }
#endif
    const double scale = k.scale, base = k.base;
    for (uint c = 0; c < n; ++c)
        out[c] = static_cast<float>(static_cast<double>(q[c]) * scale + base);
}

void DecodeKey(const Keys& k, uint key, uint n, float* out)
{
    for (uint c = 0; c < n; ++c)
        out[c] = k.Decode(key, n, c);
}

inline void Constant(const Keys& k, uint n, float* out)
{
    for (uint c = 0; c < n; ++c)
        out[c] = k.constant[c];
}

// A decoded rotation key.
inline void CopyRotation(const Keys& k, uint key, float* out)
{
    std::memcpy(out, k.decoded + 4 * key, 4 * sizeof(float));
}

// The rotation between keys i and j (i != j) at weight u.
inline void BlendRotation(const Keys& k, KeyPair p, float u, float* out)
{
    SlerpRotation(k.decoded + 4 * p.i, k.decoded + 4 * p.j, u, out);
}

// The translation between keys i and j (i != j) at weight u, from the
// quanta (widened to floats, which is exact: they are 16-bit).
inline void BlendTranslation(const Keys& k, KeyPair p, float u, float* out)
{
    const float v = 1.0f - u;
    const float su = k.scale * u, bu = k.base * u;
    const float sv = k.scale * v, bv = k.base * v;
    const float* qi = k.decoded + p.i * 4;
    const float* qj = k.decoded + p.j * 4;
#if defined(__SSE2__)
    // The same single-precision products and sums, the three components
    // side by side (the fourth lane is zero and dropped).
    const __m128 fromJ = _mm_add_ps(_mm_mul_ps(_mm_load_ps(qj), _mm_set1_ps(su)), _mm_set1_ps(bu));
    const __m128 fromI = _mm_add_ps(_mm_mul_ps(_mm_load_ps(qi), _mm_set1_ps(sv)), _mm_set1_ps(bv));
    const __m128 sum = _mm_add_ps(fromJ, fromI);
    _mm_storel_pi(reinterpret_cast<__m64*>(out), sum);
    _mm_store_ss(out + 2, _mm_movehl_ps(sum, sum));
#else
    for (uint c = 0; c < 3; ++c) {
        const float fromJ = qj[c] * su + bu;
        const float fromI = qi[c] * sv + bv;
        out[c] = fromJ + fromI;
    }
#endif
}

// Samples one track of n components into out; answers the key index the
// hint keeps (0 for a constant track).
template <uint n> inline uint SampleTrack(const Keys& k, int frameA, int frameB, float time, uint hint, float* out)
{
    if (k.count <= 1) {
        Constant(k, n, out);
        return 0;
    }
    const KeyPair p = LocatePair(k, frameA, frameB, hint);
    if (p.i == p.j) {
        if constexpr (n == 4)
            CopyRotation(k, p.i, out);
        else
            DecodeKey<n>(k, p.i, out);
        return p.i;
    }
    const float u = BlendWeight(k, p, time);
    if constexpr (n == 4)
        BlendRotation(k, p, u, out);
    else
        BlendTranslation(k, p, u, out);
    return p.i;
}

// Both tracks of a channel whose tracks hold keys at the same frames: one
// search and one weight serve both.
[[gnu::always_inline]] inline uint SampleShared(const Animation::Channel& ch, int frameA, int frameB, float time,
                                                uint hint, QKey& out)
{
    const KeyPair p = LocatePair(ch.quat, frameA, frameB, hint);
    if (p.i == p.j) {
        CopyRotation(ch.quat, p.i, &out.rotation.x);
        DecodeKey<3>(ch.trans, p.i, &out.translation.x);
        return p.i;
    }
    const float u = BlendWeight(ch.quat, p, time);
    // The translation first: less to keep across the calls of the rotation.
    BlendTranslation(ch.trans, p, u, &out.translation.x);
    BlendRotation(ch.quat, p, u, &out.rotation.x);
    return p.i;
}

// The keys a channel sample found, as the hint keeps them.
struct KeysFound {
    uint rotation;
    uint translation;
};

// Both tracks of a channel at time; a hint is used only when it is below
// its track's key count.
[[gnu::always_inline]] inline KeysFound SampleChannel(const Animation::Channel& ch, int frameA, int frameB,
                                                      float time, uint rotationHint, uint translationHint, QKey& out)
{
    if (ch.sharedTimes) {
        const uint key = SampleShared(ch, frameA, frameB, time, rotationHint, out);
        return KeysFound{key, key};
    }
    const uint rotation = SampleTrack<4>(ch.quat, frameA, frameB, time, rotationHint, &out.rotation.x);
    const uint translation = SampleTrack<3>(ch.trans, frameA, frameB, time, translationHint, &out.translation.x);
    return KeysFound{rotation, translation};
}

void TrackEnd(const Keys& k, uint n, bool last, float* out)
{
    if (k.count <= 1) {
        Constant(k, n, out);
        return;
    }
    DecodeKey(k, last ? k.count - 1 : 0, n, out);
}

} // namespace

uint Animation::Keys::FindKey(uint f, uint hint) const
{
    return LocateKey(*this, f, hint);
}

bool Animation::Keys::WidenTranslations()
{
    decoded = static_cast<float*>(MemoryManager::Alloc16(count * 4 * static_cast<uint>(sizeof(float))));
    if (!decoded)
        return false;
    for (uint key = 0; key < count; ++key) {
        for (uint c = 0; c < 3; ++c)
            decoded[4 * key + c] = static_cast<float>(values[3 * key + c]);
        decoded[4 * key + 3] = 0.0f;
    }
    return true;
}

bool Animation::Keys::DecodeRotations()
{
    decoded = static_cast<float*>(MemoryManager::Alloc16(count * 4 * static_cast<uint>(sizeof(float))));
    if (!decoded)
        return false;
    for (uint key = 0; key < count; ++key)
        DecodeKey<4>(*this, key, decoded + 4 * key);
    return true;
}

bool Animation::Channel::HasSharedTimes() const
{
    return quat.count >= 2 && trans.count == quat.count && quat.times && trans.times &&
           std::memcmp(quat.times, trans.times, quat.count * sizeof(ushort)) == 0;
}

void Animation::Channel::Keyframe(QKey& out, int frameA, int frameB, float time, UnpackInfo& hint) const
{
    const KeysFound found = SampleChannel(*this, frameA, frameB, time, hint.rotationKey, hint.translationKey, out);
    hint.rotationKey = static_cast<ushort>(found.rotation);
    hint.translationKey = static_cast<ushort>(found.translation);
}

void Animation::Channel::Keyframe(QKey& out, int frameA, int frameB, float time) const
{
    SampleChannel(*this, frameA, frameB, time, 0xFFFFFFFFu, 0xFFFFFFFFu, out);
}

void Animation::Channel::FirstKeyframe(QKey& out) const
{
    TrackEnd(quat, 4, false, &out.rotation.x);
    TrackEnd(trans, 3, false, &out.translation.x);
}

void Animation::Channel::LastKeyframe(QKey& out) const
{
    TrackEnd(quat, 4, true, &out.rotation.x);
    TrackEnd(trans, 3, true, &out.translation.x);
}

// ---- the animation -------------------------------------------------------------------

Animation::Animation()
{
    std::memset(m_BoneMap, 0xFF, sizeof(m_BoneMap));
}

Animation::~Animation()
{
    Animation::Unload();
}

void Animation::Init()
{
    m_pChannels = nullptr;
    m_iNumChannels = 0;
    std::memset(m_BoneMap, 0xFF, sizeof(m_BoneMap));
    m_iDataSize = 0;
    m_iNumFrames = 0;
    m_iCounted = 0;
}

void Animation::FreeChannels(Channel* channels, uint count)
{
    if (!channels)
        return;
    for (uint i = 0; i < count; ++i) {
        Keys* tracks[2] = {&channels[i].trans, &channels[i].quat};
        for (Keys* k : tracks) {
            if (k->count >= 2) {
                MemoryManager::Free(k->values);
                MemoryManager::Free(k->times);
            }
            if (k->decoded)
                MemoryManager::Free16(k->decoded);
        }
        channels[i].~Channel();
    }
    MemoryManager::Free(channels);
}

void Animation::Unload()
{
    FreeChannels(m_pChannels, m_iNumChannels);
    m_pChannels = nullptr;
    m_iNumChannels = 0;
    if (m_iCounted)
        MemoryManager::AddUsage(MEMUSAGE_ANIMATIONS, -m_iCounted);
    m_iCounted = 0;
}

uint Animation::GetSize()
{
    return m_iDataSize + static_cast<uint>(sizeof(Animation));
}

void Animation::Swap(Animation& other)
{
    std::swap(m_pChannels, other.m_pChannels);
    std::swap(m_iNumChannels, other.m_iNumChannels);
    uchar map[MAX_BONES];
    std::memcpy(map, m_BoneMap, sizeof(map));
    std::memcpy(m_BoneMap, other.m_BoneMap, sizeof(map));
    std::memcpy(other.m_BoneMap, map, sizeof(map));
    std::swap(m_iDataSize, other.m_iDataSize);
    std::swap(m_iNumFrames, other.m_iNumFrames);
    std::swap(m_iCounted, other.m_iCounted);
}

namespace {

// What one Load builds before it replaces the animation's data.
struct Parsed {
    Animation::Channel* channels = nullptr;
    uint count = 0;
    uchar map[MAX_BONES];
    uint dataSize = 0;
    uint frames = 0;
};

void ReadTrack(Keys& k, const uchar*& p, uint c, uint n, bool rotation, uint& dataSize)
{
    k.count = c;
    if (c == 0) {
        k.constant[0] = k.constant[1] = k.constant[2] = 0.0f;
        k.constant[3] = rotation ? 1.0f : 0.0f;
        k.base = k.scale = 0.0f;
        return;
    }
    if (c == 1) {
        p += 2; // the frame number
        float decoded[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (uint i = 0; i < n; ++i)
            decoded[i] = static_cast<float>(static_cast<double>(ReadLE16(p + 2 * i)) * k.scale + k.base);
        p += 2 * n;
        std::memcpy(k.constant, decoded, sizeof(decoded));
        k.base = k.scale = 0.0f;
        return;
    }
    for (uint i = 0; i < c; ++i)
        k.times[i] = ReadLE16(p + 2 * i);
    p += 2 * c;
    for (uint i = 0; i < c * n; ++i)
        k.values[i] = ReadLE16(p + 2 * i);
    p += 2 * c * n;
    k.firstTime = k.times[0];
    k.lastTime = k.times[c - 1];
    dataSize += 2 * c + 2 * c * n;
}

bool TimesAscend(const Keys& k)
{
    for (uint i = 1; i < k.count && k.count >= 2; ++i)
        if (k.times[i] < k.times[i - 1])
            return false;
    return true;
}

} // namespace

bool Animation::Load(CInputStream* stream)
{
    Array<uchar> bytes;
    if (!ReadAll(stream, bytes))
        return false;
    const uchar* data = bytes.GetData();
    const uint size = bytes.Count();
    if (size < 12 || !IsHunk(data, "FORM") || !IsHunk(data + 8, "ANIM"))
        return false;
    uint64 formEnd = 8 + uint64(ReadBE32(data + 4));
    if (formEnd > size)
        formEnd = size;

    // The first SET hunk of the form.
    uint64 pos = 12;
    uint64 setStart = 0, setEnd = 0;
    uint recordSize = 0;
    for (;;) {
        if (pos + 8 > formEnd)
            return false;
        uint64 end = pos + 8 + ReadBE32(data + pos + 4);
        if (end > formEnd)
            end = formEnd;
        if (IsHunk(data + pos, "SET4") || IsHunk(data + pos, "SET3")) {
            recordSize = IsHunk(data + pos, "SET4") ? SET4_RECORD : SET3_RECORD;
            setStart = pos + 8;
            setEnd = end;
            break;
        }
        pos = end;
    }
    const bool set4 = recordSize == SET4_RECORD;

    Parsed parsed;
    std::memset(parsed.map, 0xFF, sizeof(parsed.map));
    bool haveHead = false, haveData = false, ok = true;
    uint largestFrames = 0;
    const char* name = GetName().cstr() ? GetName().cstr() : "";
    for (pos = setStart; ok && pos + 8 <= setEnd;) {
        const uchar* hunk = data + pos;
        uint64 bodyStart = pos + 8;
        uint64 end = bodyStart + ReadBE32(hunk + 4);
        if (end > setEnd)
            end = setEnd;
        const uint length = static_cast<uint>(end - bodyStart);
        const uchar* body = data + bodyStart;
        pos = end;
        if (IsHunk(hunk, "HEAD")) {
            const uint count = length / recordSize;
            // One HEAD, before DATA, with no more records than the bone map holds.
            if (haveHead || count > MAX_CHANNELS) {
                ok = false;
                break;
            }
            haveHead = true;
            if (count) {
                parsed.channels = static_cast<Channel*>(MemoryManager::Alloc(count * uint(sizeof(Channel))));
                if (!parsed.channels) {
                    ok = false;
                    break;
                }
                for (uint i = 0; i < count; ++i)
                    new (&parsed.channels[i]) Channel();
                parsed.count = count;
                parsed.dataSize += count * uint(sizeof(Channel));
            }
            for (uint i = 0; i < count; ++i) {
                const uchar* r = body + i * recordSize;
                char boneName[33];
                std::memcpy(boneName, r, 32);
                boneName[32] = 0; // a name filling its 32 bytes
                Channel& ch = parsed.channels[i];
                ch.bone = g_pAnimationSystem ? g_pAnimationSystem->GetBoneIndex(boneName) : 0xFFFFFFFFu;
                ch.trans.base = ReadLEFloat(r + 32);
                ch.trans.scale = ScaleOf(ReadLEFloat(r + 36));
                ch.quat.base = ReadLEFloat(r + 48);
                ch.quat.scale = ScaleOf(ReadLEFloat(r + 52));
                ch.trans.count = ReadLE16(r + (set4 ? 58 : 62));
                ch.quat.count = ReadLE16(r + (set4 ? 62 : 66));
                // The scale key count stays in the record: DATA needs it.
                ch.trans.firstTime = ReadLE16(r + (set4 ? 60 : 64));
                if (set4) {
                    uint frames = ReadLE16(r + 56);
                    if (frames > largestFrames)
                        largestFrames = frames;
                }
                uint e = ch.bone != 0xFFFFFFFFu ? g_pAnimationSystem->GetBoneExternIndex(ch.bone) : 0xFFFFFFFFu;
                if (e < MAX_BONES)
                    parsed.map[e] = static_cast<uchar>(i);
                else
                    LogSeamF(4, "Animation '%s' has undefined bone '%s'", name, boneName);
            }
        } else if (IsHunk(hunk, "DATA")) {
            if (!haveHead || haveData) {
                ok = false;
                break;
            }
            haveData = true;
            uint64 needed = 0;
            for (uint i = 0; i < parsed.count; ++i) {
                const Channel& ch = parsed.channels[i];
                needed += BlockBytes(ch.trans.count, 3) + 8 * uint64(ch.trans.firstTime) + BlockBytes(ch.quat.count, 4);
            }
            if (needed != length) {
                ok = false;
                break;
            }
            // Key arrays first, so that a refused allocation leaves no track
            // half read.
            for (uint i = 0; i < parsed.count && ok; ++i) {
                Keys* tracks[2] = {&parsed.channels[i].trans, &parsed.channels[i].quat};
                for (uint t = 0; t < 2 && ok; ++t) {
                    Keys& k = *tracks[t];
                    if (k.count >= 2) {
                        const uint n = t ? 4 : 3;
                        k.times = static_cast<ushort*>(MemoryManager::Alloc(2 * k.count));
                        k.values = static_cast<ushort*>(MemoryManager::Alloc(2 * k.count * n));
                        ok = k.times && k.values;
                    }
                }
            }
            if (!ok)
                break;
            const uchar* p = body;
            for (uint i = 0; i < parsed.count; ++i) {
                Channel& ch = parsed.channels[i];
                const uint scaleKeys = ch.trans.firstTime;
                ch.trans.firstTime = 0;
                ReadTrack(ch.trans, p, ch.trans.count, 3, false, parsed.dataSize);
                p += 8 * scaleKeys;
                ReadTrack(ch.quat, p, ch.quat.count, 4, true, parsed.dataSize);
                if (!TimesAscend(ch.trans) || !TimesAscend(ch.quat))
                    ok = false;
                ch.sharedTimes = ch.HasSharedTimes();
            }
            // The keys as the sampler reads them, made once.
            for (uint i = 0; i < parsed.count && ok; ++i) {
                Keys& rotations = parsed.channels[i].quat;
                Keys& translations = parsed.channels[i].trans;
                ok = (rotations.count < 2 || rotations.DecodeRotations()) &&
                     (translations.count < 2 || translations.WidenTranslations());
            }
        } else {
            ok = false;
        }
    }
    ok = ok && haveHead && haveData;
    if (!ok) {
        // Tracks that did not get their arrays hold counts of at least 2 with
        // null arrays: freeing null is skipped.
        for (uint i = 0; i < parsed.count; ++i) {
            Keys* tracks[2] = {&parsed.channels[i].trans, &parsed.channels[i].quat};
            for (Keys* k : tracks) {
                if (k->count >= 2) {
                    if (k->values)
                        MemoryManager::Free(k->values);
                    if (k->times)
                        MemoryManager::Free(k->times);
                }
                if (k->decoded)
                    MemoryManager::Free16(k->decoded);
                k->decoded = nullptr;
                k->count = 0;
            }
        }
        FreeChannels(parsed.channels, parsed.count);
        return false;
    }

    if (set4) {
        parsed.frames = largestFrames;
    } else {
        uint latest = 0;
        for (uint i = 0; i < parsed.count; ++i) {
            const Channel& ch = parsed.channels[i];
            if (ch.trans.count >= 2 && ch.trans.lastTime > latest)
                latest = ch.trans.lastTime;
            if (ch.quat.count >= 2 && ch.quat.lastTime > latest)
                latest = ch.quat.lastTime;
        }
        parsed.frames = latest + 1;
    }

    Unload();
    m_pChannels = parsed.channels;
    m_iNumChannels = parsed.count;
    std::memcpy(m_BoneMap, parsed.map, sizeof(m_BoneMap));
    m_iDataSize = parsed.dataSize;
    m_iNumFrames = parsed.frames;
    m_iCounted = static_cast<int>(GetSize());
    MemoryManager::AddUsage(MEMUSAGE_ANIMATIONS, m_iCounted);
    return true;
}

LoadResource* Animation::CreateResourceLoader()
{
    return new LoadAnimationResource(this);
}

// ---- background load -----------------------------------------------------------------


} // namespace qlr
