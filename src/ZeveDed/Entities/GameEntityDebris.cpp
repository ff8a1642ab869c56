// The pieces an entity throws off.
#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Entities/DebrisPart.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "core/qlr_logseam.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitymanager.h"

namespace game {

GameEntity* GameEntity::SpawnDebris(float effect, float lifetime, const CComponentTemplate* style,
                                    const qlr::Vector3& point, const qlr::Vector3& impulse)
{
    // The class of loose pieces is chosen by its name: the class table
    // makes its native part.
    qlr::EntityManager* manager = qlr::g_pEntityManager;
    qlr::BaseWorld* world = GetWorld();
    qlr::Entity* made = manager && world ? manager->CreateEntity(world, nullptr, qlr::CStr("Component")) : nullptr;
    auto* piece = dynamic_cast<GameEntity*>(made);
    auto* part = dynamic_cast<DebrisPart*>(made);
    if (!piece || !part) {
        qlr::LogSeamF(4, "Entity '%s' cannot throw off a piece: no Component is made", GetSourceName().cstr());
        if (made)
            made->Delete();
        return nullptr;
    }
    piece->SetMatrix(IGetMatrix());
    part->SetStyle(style);
    part->SetPartFlags(1u | 2u);
    const float r = 0.5f * float(RandomValue()) / 32768.0f;
    part->SetExpire((1.0f - r) * lifetime);
    if (piece->GetVObject())
        part->StartEffect(effect, 1, 4u);
    part->PostPush(point, impulse);
    piece->SetRootLink(nullptr);
    return piece;
}

} // namespace game
