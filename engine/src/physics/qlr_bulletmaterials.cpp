// Physics materials, their records and the combining rule of contacts.
#include "physics/qlr_bulletmaterials.h"

#include <algorithm>

namespace qlr {

void BulletMaterialRecord::SetFactors(float longitudinal, float lateral)
{
    factors[0] = longitudinal;
    factors[1] = lateral;
    factors[2] = 1.0f;
    factors[3] = 0.0f;
    anisotropic = !(factors[0] == 1.0f && factors[1] == 1.0f && factors[2] == 1.0f);
}

bool BulletMaterialRecord::InsertPair(BulletMaterialRecord* partner, BulletMaterialRecord* combined)
{
    uint at = 0;
    while (at < pairs.Count() && pairs[at].partner < partner)
        ++at;
    if (at < pairs.Count() && pairs[at].partner == partner)
        return false;
    if (pairs.Insert(BulletMaterialPair{partner, combined}) < 0)
        return false;
    for (uint i = pairs.Count() - 1; i > at; --i)
        std::swap(pairs[i], pairs[i - 1]);
    return true;
}

BulletMaterialRecord* BulletMaterialRecord::FindPair(const BulletMaterialRecord* partner) const
{
    int lo = 0;
    int hi = static_cast<int>(pairs.Count()) - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const BulletMaterialPair& p = pairs[static_cast<uint>(mid)];
        if (p.partner == partner)
            return p.combined;
        if (partner < p.partner)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return nullptr;
}

void CombineMaterialRecords(const BulletMaterialRecord* first, const BulletMaterialRecord* second, float& friction,
                            float& restitution)
{
    if (first->combineMode == BulletMaterialRecord::COMBINE_REPLACE)
        friction = first->friction;
    else if (second->combineMode == BulletMaterialRecord::COMBINE_REPLACE)
        friction = second->friction;
    else
        friction = std::clamp(first->friction * second->friction, -10.0f, 10.0f);
    restitution = first->restitution * second->restitution;
}

BulletPhysicsMaterial::BulletPhysicsMaterial(CStr name) : PhysicsMaterial(name), m_pRecord(new BulletMaterialRecord)
{
    m_pRecord->owner = this;
}

BulletPhysicsMaterial::~BulletPhysicsMaterial()
{
    delete m_pRecord;
}

} // namespace qlr
