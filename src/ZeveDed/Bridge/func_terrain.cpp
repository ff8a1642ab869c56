#include "ZeveDed/Bridge/func_terrain.h"

#include "world/qlr_entitysource.h"

namespace game {

func_terrain::func_terrain(const qlr::Class* cls, const qlr::EntitySource* source) : NonInteractiveEntity(cls, source)
{
    SetEventMask(qlr::EV_INIT);
    SetFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID, false);
    qlr::Matrix43 matrix(true);
    matrix.m[3] = source ? source->GetVectorDef(qlr::CStr("coords"), qlr::Vector3(0.0f, 0.0f, 0.0f))
                         : qlr::Vector3(0.0f, 0.0f, 0.0f);
    SetMatrix(matrix);
}

} // namespace game
