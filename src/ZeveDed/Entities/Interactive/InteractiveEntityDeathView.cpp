#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"

namespace game {

qlr::Matrix43& InteractiveEntity::FinishDeathView(qlr::Matrix43& out, const qlr::Matrix43&, int) const
{
    out = qlr::Matrix43(true);
    return out;
}

} // namespace game
