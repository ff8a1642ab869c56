// The parts an interactive entity made from its style's entity world: pairs
// of the part entity and the index of its source in the entity data, at
// most 129 of them (indices 0 to 128).
#pragma once

#include <cstdint>
#include <vector>

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {

class GameEntity;
class InteractiveEntity;

class AttachedParts {
public:
    static constexpr unsigned MaxParts = 129;

    struct Pair {
        GameEntity* part = nullptr;
        std::uint8_t index = 0;
    };

    // An index past 128 is refused with a warning naming the owner; with
    // replace the pair of that index takes the part, else a pair is added.
    // The part learns its owner and gets engine flag 8192.
    bool PartsAdd(InteractiveEntity* owner, GameEntity* part, unsigned index, bool replace);
    // Takes the parts off the owner (see the source file).
    void PartsDetach(InteractiveEntity* owner, bool throwParts, bool deleteParts, bool always);
    bool HoldsIndex(unsigned index) const;
    const std::vector<Pair>& GetPairs() const { return m_pairs; }
    // A part that is deleted elsewhere leaves the list.
    void Forget(const GameEntity* part);

    // u32 pair count, then per pair a reference "INST" and a u8 index.
    void Write(qlr::SerializeOutputAdapter& out) const;
    // The count is capped by what the table allows; a reference names a
    // game entity of the save or none (a part the save does not hold: its
    // index is kept for the owner's entity world to make that part again,
    // see IsToRemake). False (read error, list unchanged) otherwise.
    bool Read(qlr::SerializeInputAdapter& in);
    // The indices of the parts a save named but did not hold, until the
    // owner made them again from its entity world.
    bool HasPartsToRemake() const { return !m_toRemake.empty(); }
    bool IsToRemake(unsigned index) const;
    void EndRemake() { m_toRemake.clear(); }

private:
    std::vector<Pair> m_pairs;
    std::vector<std::uint8_t> m_toRemake;
};

} // namespace game
