// The small world of the management screens' model previews: rotating
// models of units and items shown inside a render-target widget. Each slot
// is a preview entity with the model of a GuiObject record; a model is
// requested from the resource manager in the background and shown once it
// has loaded, and a slot may re-fit the camera to its model then.
#pragma once

#include <cstdint>
#include <vector>

#include "ZeveDed/World/GameWorldBase.h"
#include "math/qlr_vector.h"

struct CGuiObjectTemplate;

namespace qlr {
class RenderTargetWidget;
class VObject;
} // namespace qlr

namespace game {
class Colorizable;
}

namespace strategymap {

class GuiWorld : public GameWorldBase {
public:
    static constexpr const char* ClassName = "GuiWorld";
    // Degrees a second.
    static constexpr float SpinSpeed = 30.0f;

    GuiWorld() = default;
    // Deletes the slot entities and lets the pending models go.
    ~GuiWorld() override;
    GuiWorld(const GuiWorld&) = delete;
    GuiWorld& operator=(const GuiWorld&) = delete;

    // The world's space, its light and camera 0, shown through the widget.
    void Setup(qlr::RenderTargetWidget* widget);
    // Appends `count` preview entities; with `chain` each one after the
    // first slot's is its child.
    void AddSlots(int count, bool chain);
    // Shows the record's model in the slot at `origin` (none: the slot
    // shows nothing once polled); with `fit` the camera fits the model
    // once it has loaded.
    void SetSlotModel(int index, const CGuiObjectTemplate* record, const qlr::Vector3& origin, bool fit);
    // Attaches a model that has finished loading.
    void PollSlot(int index);
    // Camera 0 at a distance d = 0.0015 m^2 + 1.5 m from the origin, m the
    // largest component of the extent, looking 30 degrees down.
    void FitCamera(const qlr::Vector3& extent);
    // Turn every slot's model about its own centre, or the first slot's
    // entity with its children, by the time slice.
    void SpinAll(float seconds);
    void SpinFirst(float seconds);

    int GetSlotCount() const { return int(m_slots.size()); }
    game::Colorizable* GetSlotEntity(int index) const;
    qlr::VObject* GetPendingModel(int index) const;
    // The ID of the record the slot shows; false for none.
    bool GetShownRecord(int index, std::int32_t& id) const;
    int GetFitIndex() const { return m_fitIndex; }
    float GetSpinAngle() const { return m_spinAngle; }

    // The distance FitCamera keeps for a largest extent m.
    static float FitDistance(float m) { return 0.0015f * m * m + 1.5f * m; }

private:
    struct Slot {
        game::Colorizable* entity = nullptr;
        qlr::VObject* pending = nullptr;
        bool hasRecord = false;
        std::int32_t recordId = -1;
    };

    Slot* At(int index);
    const Slot* At(int index) const;
    static void ReleasePending(Slot& slot);

    std::vector<Slot> m_slots;
    int m_fitIndex = -1;
    float m_spinAngle = 0.0f;
};

} // namespace strategymap
