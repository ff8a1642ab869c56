// The cargo hook under a Rizir: a gear that lowers a hook on four ropes
// and raises it again, each in a second of its opening animation, and
// remembers where the cargo's front and back attachment points are. After
// an instant grab the four rope bones reach those points (the right-hand
// ropes at the points mirrored across the cargo's length); after a grab in
// flight they stay where the lowering left them. The Rizir carries the
// cargo itself and tells the hook through Attach.
#pragma once

#include <cstdint>

#include "ZeveDed/Entities/Items/GearAncestor.h"
#include "common/qlr_bitfield.h"
#include "math/qlr_matrix.h"
#include "models/qlr_meshanimator.h"
#include "world/qlr_entityref.h"

namespace qlr {
class Animation;
class MeshObjectAnimatedInstance;
} // namespace qlr

namespace game {

class RizirHook : public GearAncestor {
public:
    enum HookState : std::int32_t { RAISED = 0, LOWERING = 1, LOWERED = 2, RAISING = 3 };
    static constexpr std::uint8_t HOOK_ROPES_IDLE = 0x1;
    static constexpr std::uint8_t HOOK_SHOWN = 0x2;
    static constexpr std::uint8_t HOOK_CARRYING = 0x4;
    static constexpr std::uint8_t HOOK_ATTACH_PENDING = 0x8;
    static constexpr std::uint8_t HOOK_LOWER = 0x10;
    // The hook's bones in the game's bone-name table: the hook's position,
    // then the front left, front right, back left and back right ropes.
    static constexpr unsigned FIRST_BONE = 13;
    static constexpr unsigned ROPES = 4;
    // The visual instance's flags while the ropes are animated.
    static constexpr qlr::uint ROPE_INSTANCE_FLAGS = 529;

    RizirHook(const qlr::Class* cls, const qlr::EntitySource* source);
    ~RizirHook() override;
    RizirHook(const RizirHook&) = delete;
    RizirHook& operator=(const RizirHook&) = delete;

    // ---- what RizirHook overrides
    using GearAncestor::Serialize;
    // The gear record, the state, the five flags, the lowering and the
    // extent, the two attachment points, the cargo and the ropes' rest
    // frames.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    // The animation let go, then the gear's clean-up.
    void CleanUp() override;
    // The gear's, then entity flag 0x2 cleared.
    void SetItem(int id, bool fill) override;
    // The gear's step, then the hook lowered or raised by the frame's
    // seconds.
    void Simulate(bool byPlayer) override;
    bool IsGearActive() override { return m_cargo.Get() != nullptr; }
    // The opening animation, loaded when missing.
    void PrepareGear() override;
    // Flags 0x1 and 0x2 set or cleared, then the part's.
    void Activate() override;
    void Deactivate() override;
    // Fully lowered: the ropes' rest frames kept and the ropes animated;
    // fully raised: the cargo forgotten.
    void OnGearOpened() override;
    void OnGearClosed() override;

    // ---- what RizirHook adds
    // The game entity's, and the shown flag kept.
    void SetEditorFlag(bool show) override;
    // The two engage hooks: the hook carries, and no longer does.
    void Engage();
    void Disengage();
    // A cargo to carry (its Cargo row's attachment points kept): lowered at
    // once and carrying when instant, else lowered over a second and
    // carrying once down. Null lets the cargo go: the hook rises from an
    // instant grab (or when asked at once).
    void Attach(GameEntity* cargo, bool instant);
    // Raised or lowered, not moving.
    bool IsHookSteady() const { return m_hookState == RAISED || m_hookState == LOWERED; }

    // ---- state
    std::int32_t GetHookState() const { return m_hookState; }
    std::uint8_t GetHookFlags() const { return m_hookFlags; }
    bool HasHookFlag(std::uint8_t bit) const { return (m_hookFlags & bit) != 0; }
    float GetLowering() const { return m_lowering; }
    float GetExtent() const { return m_extent; }
    const qlr::Vector3& GetFrontPoint() const { return m_frontPoint; }
    const qlr::Vector3& GetBackPoint() const { return m_backPoint; }
    GameEntity* GetCargo() const;
    const qlr::Matrix43& GetRopeRest(unsigned rope) const { return m_ropeRest[rope]; }
    qlr::Animation* GetAnimation() const { return m_animation; }
    // Where the rope's bone stands in the hook's frame for its rest frame:
    // the rest origin moved toward the rope's end on the cargo by the
    // extent (rope 0 front left, 1 front right, 2 back left, 3 back right).
    qlr::Vector3 RopeOrigin(unsigned rope) const;

protected:
    bool ReadPartTail(qlr::SerializeInputAdapter& in) override;
    void TakePartTail() override;

private:
    // The ropes' bones, posed each frame while the ropes are not idle.
    class RopeAnimator : public qlr::MeshObjectAnimator {
    public:
        explicit RopeAnimator(RizirHook& hook) : m_hook(hook) {}
        void TransformNode(const qlr::MeshObject* model, qlr::uint node, qlr::Matrix43& out, const qlr::QKey& key,
                           const qlr::Matrix43& parent) override;

    private:
        RizirHook& m_hook;
    };

    void SetHookFlag(std::uint8_t bit, bool on)
    {
        m_hookFlags = static_cast<std::uint8_t>(on ? (m_hookFlags | bit) : (m_hookFlags & ~bit));
    }
    void LoadAnimation();
    void ReleaseAnimation();
    // The hook's bones as nodes of the instance's model (-1 where it has
    // none), position first.
    void FindNodes(const qlr::MeshObjectAnimatedInstance& instance, int nodes[ROPES + 1]) const;
    void InstallRopes();
    void RemoveRopes();
    // The rope's index of a node of the instance's model; -1 for another.
    int RopeOfNode(const qlr::MeshObject* model, qlr::uint node) const;

    RopeAnimator m_ropeAnimator;
    std::int32_t m_hookState = RAISED;
    qlr::Animation* m_animation = nullptr;
    std::uint8_t m_hookFlags = HOOK_ROPES_IDLE;
    float m_lowering = 0.0f;
    float m_extent = 0.0f;
    qlr::Vector3 m_frontPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_backPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::EntityRef m_cargo;
    qlr::Matrix43 m_ropeRest[ROPES];

    // The record's own fields as read, before they are taken.
    struct SavedHook {
        std::int32_t state = RAISED;
        std::uint8_t flags = HOOK_ROPES_IDLE;
        float lowering = 0.0f;
        float extent = 0.0f;
        qlr::Vector3 front = qlr::Vector3(0.0f, 0.0f, 0.0f);
        qlr::Vector3 back = qlr::Vector3(0.0f, 0.0f, 0.0f);
        void* cargo = nullptr;
        qlr::Matrix43 rest[ROPES];
    };
    SavedHook m_savedHook;
};

} // namespace game
