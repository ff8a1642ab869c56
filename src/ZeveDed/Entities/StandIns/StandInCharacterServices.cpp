#include "ZeveDed/Entities/StandIns/StandInCharacterServices.h"

#include "ZeveDed/Shell/UIManager.h"

namespace game {

void StandInCharacterServices::SetHUDAngles(float yaw, float pitch, float roll)
{
    hudAngles.emplace_back(yaw, pitch, roll);
    if (UIManager* ui = GetUIManager())
        ui->SetHudMotion(qlr::Vector3(yaw, pitch, roll), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

namespace {
// The token a burning effect stands for: never dereferenced.
char s_burnToken;
} // namespace

qlr::Entity* StandInCharacterServices::MakeBurnEffect(GameEntity*, int particleRow)
{
    if (particleRow <= 0)
        return nullptr;
    ++burnMade;
    return reinterpret_cast<qlr::Entity*>(&s_burnToken);
}

} // namespace game
