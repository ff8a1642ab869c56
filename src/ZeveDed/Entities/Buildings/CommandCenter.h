// The command centre of an island. Building or capturing it hands the
// island to the player; a ruined centre is the construction site the units
// deliver their construction items to; the game keeps one centre, whose
// state decides whether interactive entities regenerate.
#pragma once

#include <cstdint>
#include <deque>

#include "ZeveDed/Entities/Buildings/Building.h"

namespace game {

class CommandCenter : public Building {
public:
    static constexpr int TemplateList = 107;
    // The construction items a unit rebuilds a ruin with.
    static constexpr int ConstructionItems[3] = {BuildItem, 3520, 3521};
    // A building row's range columns count in units of this many world
    // units.
    static constexpr float RangeUnit = 32.0f;

    CommandCenter(const qlr::Class* cls, const qlr::EntitySource* source);
    ~CommandCenter() override;

    // ---- the building's operations
    void EOnFrame(qlr::Entity* other, int extra) override;
    void OnComplexEnabled() override;
    void Use(GameEntity* user, bool flag) override;
    void ApplyModel(const CComponentTemplate* model, std::uint32_t flags) override;
    int GetTemplateListId() override { return TemplateList; }
    void OnHacked(qlr::Instance* player, bool notify) override;
    void OnBuilt(qlr::Instance* player, bool notify) override;
    bool IsInBuildRange(const qlr::Vector3& point, bool force) override;
    bool IsAlwaysActive() override { return true; }
    bool IsOwnerLocal() override { return true; }
    bool IsOwnerRemote() override { return true; }

    // ---- the centre's own questions
    bool CanBeCapturedBy(GameEntity*) override { return false; }
    bool CanBeHackedBy(GameEntity* unit) override;
    bool CanBeRebuiltBy(GameEntity* unit) override;
    // Standing or under construction up to the shield's lowering.
    bool SupportsRegeneration() const override;
    // The island changed hands through the centre: "OnCaptured" on the
    // centre, then "OnIslandCaptured" on the world entity, each with the
    // centre's player.
    void AnnounceCapture();

    // ---- the scripts' methods: each posts its body on the game's
    // deferred-call queue.
    void BuildWith(GameEntity* unit);
    void BuildByPlayer(qlr::Instance* player);
    void Hack(GameEntity* unit);
    void HackByPlayer(qlr::Instance* player);

private:
    enum class Posted : std::uint8_t { BuildUnit, BuildPlayer, HackUnit, HackPlayer };
    struct PostedCall {
        Posted kind = Posted::BuildUnit;
        // The unit by its entity ID (it may be gone when the call runs).
        qlr::uint unitId = 0;
        qlr::Instance* player = nullptr;
    };
    void Post(const PostedCall& call);
    void RunPostedCall();
    GameEntity* FindUnit(qlr::uint id) const;

    std::deque<PostedCall> m_posted;
};

} // namespace game
