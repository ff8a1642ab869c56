// The record's equipment natives: they hand the scripts' calls to the
// record's equipment block.
#include "ZeveDed/Entities/Records/EntityBasic.h"

namespace game {

void EntityBasic::SetEquipment(int item)
{
    m_equip.PostSetEquipment(*this, item);
}

void EntityBasic::SetEquipmentForce(int item)
{
    m_equip.SetEquipmentNow(*this, item, false, true);
}

void EntityBasic::SafeSetEquipment(int item)
{
    m_equip.SafeSetEquipment(*this, item);
}

void EntityBasic::SafeClearEquipment()
{
    m_equip.SafeClearEquipment();
}

void EntityBasic::SafeCommitEquipment()
{
    m_equip.PostSafeCommit(*this);
}

void EntityBasic::ClearAllEquipment()
{
    m_equip.PostClearAll(*this);
}

void EntityBasic::GetEquipCombatStats(float& attackAir, float& attackGround, float& rizirDefence, float& defence,
                                      float& support, float& heal) const
{
    float out[6];
    m_equip.GetEquipCombatStats(IsRizir(), IsRoridu(), out);
    attackAir = out[0];
    attackGround = out[1];
    rizirDefence = out[2];
    defence = out[3];
    support = out[4];
    heal = out[5];
}

} // namespace game
