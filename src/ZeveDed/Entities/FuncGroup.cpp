#include "ZeveDed/Entities/FuncGroup.h"

namespace game {

void FuncGroup::InitFromSource(const qlr::EntitySource* source)
{
    SetEventMask(qlr::EV_INIT);
    if (source)
        SetOrigin(ReadVector(source, s_coordsKey, "coords", qlr::Vector3(0.0f, 0.0f, 0.0f)));
    SetFlags(qlr::TFL_VISIBLE);
    Update();
}

} // namespace game
