#include "ZeveDed/Entities/PostProcessSlot.h"

#include "world/qlr_baseworld.h"
#include "world/qlr_postprocesseffect.h"
#include "world/qlr_postprocessmanagerbase.h"

namespace game {

void InstallPostProcessEffect(qlr::BaseWorld* world, unsigned slot, const char* effectName, qlr::Material* material,
                              int priority)
{
    qlr::PostProcessManagerBase* effects = qlr::PostProcessManagerBase::GetCurrent();
    if (!world || !effects || !material || !effectName)
        return;
    if (qlr::PostProcessEffect* effect = effects->FindOrCreate(qlr::CStr(effectName))) {
        world->SetPostprocessEffect(slot, effect, static_cast<qlr::uint>(priority), material);
        effect->Release();
    }
}

} // namespace game
