#include "LipsyncPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/qlr_logseam.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "resources/qlr_lipsyncdef.h"
#include "resources/qlr_resourcemanager.h"
#include "world/qlr_entity.h"

namespace game {

namespace {

// The phonemes each morph target of a face shows, as the definitions'
// channels name them.
struct PhonemeRow {
    const char* morph;
    const char* phonemes[11];
};
const PhonemeRow kPhonemes[] = {
    {"aa", {"AA", "AH", "h"}},
    {"ao", {"AO", "AW", "OW", "OY", "UH", "UW"}},
    {"eh", {"EH", "AE", "IH", "AY"}},
    {"l", {"l"}},
    {"m", {"f", "v", "m", "b", "p"}},
    {"n", {"n", "NG", "DH", "d", "g", "t", "TH", "z", "s", "k"}},
    {"r", {"r", "ER"}},
    {"w", {"w", "CH", "j", "SH", "ZH"}},
    {"y", {"y", "IY", "EY"}},
    {"x", {"x"}},
};

const qlr::MeshObject* MeshOf(const qlr::MeshObjectAnimatedInstance* instance)
{
    return instance ? dynamic_cast<const qlr::MeshObject*>(instance->GetVObject()) : nullptr;
}

qlr::MeshObjectAnimatedInstance* AnimatedOf(const qlr::Entity* entity)
{
    return entity ? qlr::MeshObjectAnimatedInstance::SafeCast(entity->GetInstance()) : nullptr;
}

// The key's weight at time t (milliseconds) after `before` (the previous
// key's weight), or a negative value when it gives none: a key that is not
// finite gives none, and one that ends at or before its start only its own
// weight at its start.
float KeyWeight(const qlr::PhoenemeKey& key, float before, float timeMs, int t)
{
    const float w1 = key.weight;
    if (!std::isfinite(w1))
        return -1.0f;
    if (!std::isfinite(before))
        before = 0.0f;
    float u;
    if (key.end > key.start) {
        u = (timeMs - static_cast<float>(key.start)) / static_cast<float>(key.end - key.start);
        u = std::clamp(u, 0.0f, 1.0f);
    } else {
        if (t != key.start)
            return -1.0f;
        u = 1.0f;
    }
    return std::clamp(before + (w1 - before) * u, 0.0f, 1.0f);
}

} // namespace

LipsyncPlayer::~LipsyncPlayer()
{
    ReleaseDefinition();
}

qlr::MeshObjectAnimatedInstance* LipsyncPlayer::Instance() const
{
    return AnimatedOf(m_entity);
}

bool LipsyncPlayer::Bind(qlr::Entity* entity)
{
    qlr::MeshObjectAnimatedInstance* instance = AnimatedOf(entity);
    const qlr::MeshObject* mesh = MeshOf(instance);
    if (!mesh || mesh->GetMorphCount() == 0)
        return false;
    if (entity != m_entity)
        Stop();
    m_entity = entity;
    m_morphs.clear();
    m_phonemeMap.Clear();
    const unsigned count = mesh->GetMorphCount();
    if (count > MAX_MORPHS)
        qlr::LogSeamF(2, "!!! LipsyncPlayer: %s has %u morph targets, the first %u are kept",
                      mesh->GetName().cstr() ? mesh->GetName().cstr() : "a mesh", count, MAX_MORPHS);
    for (unsigned i = 0; i < count && i < MAX_MORPHS; ++i) {
        const char* name = mesh->GetMorphName(i);
        MorphEntry entry;
        entry.name = name ? name : "";
        entry.morphIndex = static_cast<int>(i);
        auto at = std::lower_bound(m_morphs.begin(), m_morphs.end(), entry.name,
                                   [](const MorphEntry& e, const std::string& n) { return e.name < n; });
        if (at == m_morphs.end() || at->name != entry.name)
            m_morphs.insert(at, std::move(entry));
    }
    for (const PhonemeRow& row : kPhonemes) {
        const int entry = FindMorph(row.morph);
        if (entry < 0)
            continue;
        std::uint32_t key = 0;
        for (const char* phoneme : row.phonemes)
            if (phoneme && PackName(phoneme, key))
                m_phonemeMap.Insert(key, entry);
        m_morphs[static_cast<size_t>(entry)].driven = true;
    }
    m_sum.assign(m_morphs.size(), 0.0f);
    m_count.assign(m_morphs.size(), 0u);
    return true;
}

bool LipsyncPlayer::PackName(const char* name, std::uint32_t& key)
{
    key = 0;
    if (!name)
        return false;
    for (unsigned i = 0; i < 5; ++i) {
        unsigned c = static_cast<unsigned char>(name[i]);
        if (c == 0)
            return i > 0;
        if (i == 4)
            return false; // longer than any phoneme
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        key |= c << (8 * i);
    }
    return false;
}

int LipsyncPlayer::FindPhoneme(const char* name) const
{
    std::uint32_t key;
    int entry = -1;
    if (PackName(name, key) && m_phonemeMap.Find(key, entry))
        return entry;
    return -1;
}

int LipsyncPlayer::FindMorph(const char* name) const
{
    if (!name)
        return -1;
    size_t lo = 0, hi = m_morphs.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const int c = std::strcmp(m_morphs[mid].name.c_str(), name);
        if (c == 0)
            return static_cast<int>(mid);
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

bool LipsyncPlayer::Play(const char* name, bool autoAdvance, bool reportMissing, bool immediate)
{
    if (!name || !*name || !m_entity)
        return false;
    const qlr::MeshObject* mesh = MeshOf(Instance());
    if (!mesh || mesh->GetMorphCount() == 0)
        return false;
    Stop();
    m_length = 0.0f;
    m_autoAdvance = autoAdvance;
    m_clock = 0.0f;
    m_definitionName.clear();
    if (!qlr::g_pResources)
        return false;
    const qlr::uint flags = (reportMissing ? 0u : qlr::VOBJ_QUIET) | (immediate ? 0u : qlr::VOBJ_ASYNC);
    qlr::VObjectResource* object = qlr::g_pResources->GetVObject(qlr::CStr(name), flags);
    m_definition = qlr::LipsyncDef::SafeCast(object);
    if (!m_definition) {
        if (object)
            object->Release();
        return false;
    }
    if (immediate && !m_definition->IsLoading())
        Rewind();
    m_definitionName = name;
    return true;
}

void LipsyncPlayer::Rewind()
{
    m_length = static_cast<float>(m_definition->GetTimeLength()) * 0.1f;
    m_channelCursor.assign(m_definition->GetNumChannels(), 0u);
}

void LipsyncPlayer::Evaluate(float timeMs)
{
    if (!m_definition || m_definition->IsLoading() || m_definition->GetNumChannels() == 0)
        return;
    if (m_length == 0.0f || m_channelCursor.size() != m_definition->GetNumChannels())
        Rewind();
    qlr::MeshObjectAnimatedInstance* instance = Instance();
    const qlr::MeshObject* mesh = MeshOf(instance);
    if (!mesh || mesh->GetMorphCount() == 0)
        return;
    // Times run within the keys' 16 bits; one beyond either end matches
    // nothing.
    if (!std::isfinite(timeMs))
        return;
    timeMs = std::clamp(timeMs, -1.0f, 65536.0f);
    const int t = static_cast<int>(timeMs);

    std::fill(m_sum.begin(), m_sum.end(), 0.0f);
    std::fill(m_count.begin(), m_count.end(), 0u);
    const unsigned channels = m_definition->GetNumChannels();
    for (unsigned c = 0; c < channels; ++c) {
        const unsigned n = m_definition->GetNumChannelKeys(c);
        if (n == 0)
            continue;
        unsigned k = std::min<unsigned>(m_channelCursor[c], n - 1);
        const qlr::PhoenemeKey* key = &m_definition->GetChannelKey(c, k);
        bool match = false;
        if (key->end < t) {
            while (k + 1 < n) {
                key = &m_definition->GetChannelKey(c, ++k);
                if (t < key->start)
                    break;
                if (key->end >= t) {
                    match = true;
                    break;
                }
            }
        } else if (t < key->start) {
            while (k > 0) {
                key = &m_definition->GetChannelKey(c, --k);
                if (key->end < t)
                    break;
                if (t >= key->start) {
                    match = true;
                    break;
                }
            }
        } else {
            match = true;
        }
        m_channelCursor[c] = k;
        if (!match)
            continue;
        const char* channel = m_definition->GetChannelName(c).cstr();
        int entry = FindPhoneme(channel);
        if (entry < 0)
            entry = FindMorph(channel);
        if (entry < 0)
            continue;
        const float before = k > 0 ? m_definition->GetChannelKey(c, k - 1).weight : 0.0f;
        const float weight = KeyWeight(*key, before, timeMs, t);
        if (weight < 0.0f)
            continue;
        m_sum[static_cast<size_t>(entry)] += weight;
        ++m_count[static_cast<size_t>(entry)];
    }
    for (size_t e = 0; e < m_morphs.size(); ++e)
        instance->SetMorphState(static_cast<qlr::uint>(m_morphs[e].morphIndex),
                                m_count[e] ? m_sum[e] / static_cast<float>(m_count[e]) : 0.0f);
}

void LipsyncPlayer::Advance(float dt)
{
    Evaluate(m_clock * 10.0f);
    if (std::isfinite(dt) && dt > 0.0f)
        m_clock += dt * 100.0f;
    if (m_clock >= m_length) {
        m_clock = m_length;
        if (m_length != 0.0f)
            Stop();
    }
}

void LipsyncPlayer::Stop()
{
    qlr::MeshObjectAnimatedInstance* instance = Instance();
    if (m_definition && instance)
        for (const MorphEntry& entry : m_morphs)
            if (entry.driven)
                instance->SetMorphState(static_cast<qlr::uint>(entry.morphIndex), 0.0f);
    ReleaseDefinition();
    m_definitionName.clear();
    m_length = 0.0f;
    m_channelCursor.clear();
}

void LipsyncPlayer::ReleaseDefinition()
{
    if (m_definition)
        m_definition->Release();
    m_definition = nullptr;
}

void LipsyncPlayer::Reset()
{
    Stop();
    m_phonemeMap.Clear();
    m_morphs.clear();
    m_sum.clear();
    m_count.clear();
    m_entity = nullptr;
}

} // namespace game
