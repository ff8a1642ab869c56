#include "ZeveDed/Entities/StandIns/StandInCarrierViewServices.h"

#include "ZeveDed/Shell/UIManager.h"
#include "datalib/DataTemplateStore.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/UnitOwner.h"

namespace game {

void StandInCarrierViewServices::SwitchHUDLayout(int cameraId)
{
    layouts.push_back(cameraId);
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CCameraTemplateList* cameras = store ? store->GetCameraList() : nullptr;
    const CCameraTemplate* row = cameras && cameraId >= 0 ? cameras->GetById(cameraId) : nullptr;
    if (UIManager* ui = GetUIManager()) {
        const bool known = row && row->ID != -1;
        ui->SelectHudPanel(known && row->HudRef ? row->HudRef->ID : -1);
        ui->SelectHudCursorSet(known && row->CursorRef ? row->CursorRef->ID : -1);
    }
}

void StandInCarrierViewServices::GetMouseDeltas(const UnitOwner* owner, float& dx, float& dy)
{
    dx = owner ? mouseX : 0.0f;
    dy = owner ? mouseY : 0.0f;
}

void StandInCarrierViewServices::ShowEngineDisplay(float left, float right, float rudder, float speed, float depth)
{
    engineDisplays.push_back({left, right, rudder, speed, depth});
    // Beyond the panel's collision range: nothing ahead.
    constexpr float kNothingAhead = 1.0e6f;
    if (UIManager* ui = GetUIManager())
        ui->SetHudNavalValues(nullptr, left, right, rudder, kNothingAhead, depth);
}

void StandInCarrierViewServices::RefreshCourseDisplay()
{
    ++courseRefreshes;
    if (UIManager* ui = GetUIManager())
        ui->RefreshHudCourse();
}

void StandInCarrierViewServices::SwitchCamera(GameEntity*, const char* name)
{
    cameras.push_back(name ? name : "");
}

std::uint32_t StandInCarrierViewServices::StartParticle(GameEntity* owner, int particle, const qlr::Matrix43& at)
{
    const std::uint32_t handle = m_nextHandle++;
    particles[handle] = {owner ? owner->GetSerial() : 0u, particle, at, 0u};
    started.push_back(particle);
    return handle;
}

void StandInCarrierViewServices::PlaceParticle(std::uint32_t effect, const qlr::Matrix43& at)
{
    const auto it = particles.find(effect);
    if (it == particles.end())
        return;
    it->second.at = at;
    ++it->second.moves;
}

void StandInCarrierViewServices::EndParticle(std::uint32_t effect, bool remove)
{
    const auto it = particles.find(effect);
    if (it == particles.end())
        return;
    ended.push_back(std::to_string(it->second.row) + (remove ? " deleted" : " fades"));
    particles.erase(it);
}

void StandInCarrierViewServices::Reset()
{
    *this = StandInCarrierViewServices();
}

} // namespace game
