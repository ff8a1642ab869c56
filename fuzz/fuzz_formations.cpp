// Reads arbitrary text as a formations file and places groups of units in
// the formations read: every formation keeps its slots numbered in order,
// a group is placed only in a formation with a slot for each unit, its
// first unit in the leader's slot, and every reference a slot took is
// given back when the holder goes, which empties the library.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "AILib/FormationHolder.h"
#include "AILib/FormationLibrary.h"
#include "AILib/FormationMember.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"

namespace {

class FuzzUnit : public FormationMember {
public:
    void AddFormationRef() override { ++refs; }
    void ReleaseFormationRef() override { --refs; }
    void GetPositionLocked(qlr::Vector3& out) const override { out = qlr::Vector3(1.0f, 2.0f, 3.0f); }
    void GetDirectionLocked(qlr::Vector3& out) const override { out = qlr::Vector3(0.0f, 1.0f, 0.0f); }
    int refs = 0;
};

void Quiet(int, const char*, void*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    qlr::SetLogSeamSink(&Quiet, nullptr);
    std::vector<FuzzUnit> units(9);
    {
        FormationLibrary library("fuzz.xml");
        qlr::CBufferInputStream stream(data, static_cast<int>(size));
        const size_t read = library.Read(stream);
        if (read != library.GetFormations().size())
            __builtin_trap();
        for (const auto& formation : library.GetFormations())
            for (size_t i = 0; i < formation->GetSlots().size(); ++i)
                if (formation->GetSlots()[i].index != static_cast<int>(i))
                    __builtin_trap();
        FormationHolder holder(library);
        for (size_t count = 0; count <= units.size(); ++count) {
            std::vector<FormationMember*> members;
            for (size_t i = 0; i < count; ++i)
                members.push_back(&units[i]);
            const int id = static_cast<int>(count % 3) - 1;
            if (holder.Assign(members, {}, id)) {
                const FormationAssignment* assignment = holder.GetAssignment();
                if (!assignment || assignment->GetSlotCount() < count ||
                    assignment->GetFreeSlotCount() != assignment->GetSlotCount() - count)
                    __builtin_trap();
                const FormationSlot* leader = assignment->GetLeaderSlot();
                if (!leader || leader->GetUnit() != members.front())
                    __builtin_trap();
            }
        }
    }
    for (const FuzzUnit& unit : units)
        if (unit.refs != 0)
            __builtin_trap();
    qlr::SetLogSeamSink(nullptr, nullptr);
    return 0;
}
