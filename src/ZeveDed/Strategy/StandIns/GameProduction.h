// A side's production as far as the player needs it: kind 4, the storage it
// draws from and fills, the resources mined into it, its per-frame step,
// and a saved record of its own (UInt32 kind, Float mined total).
#pragma once

#include <cstdint>

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

class GameStorage;

class GameProduction {
public:
    static constexpr std::uint32_t Kind = 4;

    GameProduction() = default;
    GameProduction(const GameProduction&) = delete;
    GameProduction& operator=(const GameProduction&) = delete;

    void SetStorage(GameStorage* storage) { m_storage = storage; }
    GameStorage* GetStorage() const { return m_storage; }

    // Resources mined on the side's islands; a negative or non-numeric
    // amount adds nothing.
    void AddMinedResources(float amount);
    float GetMinedTotal() const { return m_mined; }
    void ResetMinedTotal() { m_mined = 0.0f; }

    // The per-frame step: counted.
    void Update(float) { ++m_updates; }
    unsigned GetUpdateCount() const { return m_updates; }

    void Write(qlr::SerializeOutputAdapter& out) const;
    // False for a record of another kind, a mined total that is no
    // non-negative number, or a short read.
    bool Read(qlr::SerializeInputAdapter& in);

private:
    GameStorage* m_storage = nullptr;
    float m_mined = 0.0f;
    unsigned m_updates = 0;
};
