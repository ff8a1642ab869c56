// Stand-in: the carrier's repair system until the strategy layer's lands.
// It keeps the context it was made with, whether repairs are enabled, the
// time it was updated by and its two change flags; its block is the
// enabled flag.
#pragma once

#include "ZeveDed/Entities/Records/RepairSystem.h"
#include "core/qlr_serialize.h"

namespace qlr {
class Instance;
}

namespace game {

class StandInRepairSystem : public RepairSystem {
public:
    explicit StandInRepairSystem(qlr::Instance* context) : m_context(context) {}

    const char* GetSaveClassName() const override { return "RepairSystem"; }
    void Write(qlr::SerializeOutputAdapter& out) const override { out.WriteBool(m_enabled); }
    bool Read(qlr::SerializeInputAdapter& in) override
    {
        const bool enabled = in.ReadBool();
        if (in.HasReadError())
            return false;
        m_enabled = enabled;
        return true;
    }

    // It counts the time it was given; a change is what a test raises.
    void Update(float dt) override { updatedTime += dt; }
    bool TakeChange(int which) override
    {
        bool& flag = changes[which & 1];
        const bool was = flag;
        flag = false;
        return was;
    }
    float updatedTime = 0.0f;
    bool changes[2] = {false, false};

    qlr::Instance* GetContext() const { return m_context; }
    bool AreRepairsEnabled() const { return m_enabled; }
    void EnableRepairs(bool on) { m_enabled = on; }

private:
    qlr::Instance* m_context = nullptr;
    bool m_enabled = false;
};

} // namespace game
