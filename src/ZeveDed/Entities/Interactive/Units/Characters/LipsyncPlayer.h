// Moves the mouth of a character's face while it speaks: binds to the
// entity's animated mesh, maps the phoneme channels of a lip-sync definition
// onto the mesh's morph targets and, for a time, sets every morph target's
// weight from the keys that cover it. Subtitles advance it from the game
// clock; cutscenes evaluate it on their own time line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/qlr_hashmap.h"

namespace qlr {
class Entity;
class LipsyncDef;
class MeshObject;
class MeshObjectAnimatedInstance;
} // namespace qlr

namespace game {

class LipsyncPlayer {
public:
    // The morph targets a player drives at most; a mesh with more keeps the
    // first ones (in the mesh's order).
    static constexpr unsigned MAX_MORPHS = 64;

    LipsyncPlayer() = default;
    ~LipsyncPlayer();
    LipsyncPlayer(const LipsyncPlayer&) = delete;
    LipsyncPlayer& operator=(const LipsyncPlayer&) = delete;

    // Prepares for the entity: its morph targets in name order and the
    // phonemes of each. False, with nothing changed, when the entity shows
    // no animated mesh or its mesh has no morph targets.
    bool Bind(qlr::Entity* entity);
    bool IsBound() const { return m_entity != nullptr; }
    // Loads the definition of that name and starts it; without `immediate`
    // it loads in the background and the player waits for it. Without
    // `reportMissing` a missing definition is not logged. False for an
    // empty name, no bound entity, a mesh without morph targets or a
    // definition that cannot be had.
    bool Play(const char* name, bool autoAdvance, bool reportMissing, bool immediate);
    bool IsPlaying() const { return m_definition != nullptr; }
    // Sets every morph target for the time (milliseconds).
    void Evaluate(float timeMs);
    // One tick of the owner's clock (seconds): evaluates the time before the
    // tick, moves on and stops at the line's end.
    void Advance(float dt);
    // Clears the mouth and lets the definition go.
    void Stop();
    // Stops and forgets the entity, its morph targets and phonemes.
    void Reset();

    const char* GetDefinitionName() const { return m_definitionName.c_str(); }
    // The line's length in hundredths of a second (0 until it is loaded).
    float GetLength() const { return m_length; }
    bool IsAutoAdvance() const { return m_autoAdvance; }

    // ---- lookups (what Evaluate does for each channel)
    // The morph entry a phoneme drives, or -1 (names without case).
    int FindPhoneme(const char* name) const;
    // The morph entry of that exact name, or -1.
    int FindMorph(const char* name) const;
    unsigned GetNumMorphs() const { return static_cast<unsigned>(m_morphs.size()); }
    const char* GetMorphName(unsigned entry) const { return m_morphs[entry].name.c_str(); }
    bool IsMorphDriven(unsigned entry) const { return m_morphs[entry].driven; }

private:
    struct MorphEntry {
        std::string name;
        int morphIndex = 0;
        bool driven = false;
    };

    qlr::MeshObjectAnimatedInstance* Instance() const;
    void Rewind();
    void ReleaseDefinition();

    // Phoneme names are short: a name of at most four characters, folded
    // to lower case (A-Z only) and packed into a word, is the map's key.
    static bool PackName(const char* name, std::uint32_t& key);

    qlr::HashMap<std::uint32_t, int> m_phonemeMap;
    std::vector<MorphEntry> m_morphs; // sorted by name
    qlr::Entity* m_entity = nullptr;
    qlr::LipsyncDef* m_definition = nullptr; // counted
    float m_length = 0.0f;
    std::string m_definitionName;
    std::vector<std::uint32_t> m_channelCursor;
    float m_clock = 0.0f;
    bool m_autoAdvance = false;
    // Per morph entry: the sum and count of the weights of one evaluation.
    std::vector<float> m_sum;
    std::vector<std::uint32_t> m_count;
};

} // namespace game
