// Physics materials over Bullet: the engine material with its friction,
// restitution, stiffness and type, the record handed to the physics library
// (one per material; shapes carry its number), the combiners that name what
// two materials do together, and the rule that combines the two records of a
// contact point.
#pragma once
#include "common/qlr_containers.h"
#include "physicsapi/qlr_physics.h"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <LinearMath/btAlignedAllocator.h>
#include <LinearMath/btScalar.h>

namespace qlr {

struct BulletMaterialRecord;

// The material record number a shape carries; 0 for none.
inline int RecordNumber(const btCollisionShape* shape)
{
    return shape && shape->getUserIndex() > 0 ? shape->getUserIndex() : 0;
}

// One partner of a record and what the two do together.
struct BulletMaterialPair {
    BulletMaterialRecord* partner;
    BulletMaterialRecord* combined;
};

// The form in which a material reaches the physics library. Allocated
// 16-byte aligned through the library's allocator.
struct QLR_API BulletMaterialRecord {
    BT_DECLARE_ALIGNED_ALLOCATOR();

    enum { COMBINE_NORMAL = 0, COMBINE_REPLACE = 2 };

    float factors[4] = {1.0f, 1.0f, 1.0f, 0.0f}; // longitudinal, lateral, 1, 0
    float friction = 0.5f;
    float restitution = 0.0f;
    int combineMode = COMBINE_NORMAL;
    PhysicsMaterial* owner = nullptr;
    bool anisotropic = false;
    bool singleSided = false;
    // Sorted by the partner's address, one pair per partner.
    Array<BulletMaterialPair> pairs;
    // The number shapes carry (setUserIndex); 0 is no record.
    int number = 0;

    void SetFactors(float longitudinal, float lateral);
    // False when the partner already has a pair: that one stays.
    bool InsertPair(BulletMaterialRecord* partner, BulletMaterialRecord* combined);
    // The combined record for a partner, or null.
    BulletMaterialRecord* FindPair(const BulletMaterialRecord* partner) const;
};

// Friction and restitution of a contact point from the records of its two
// sides: a replacing record gives its friction (the first side first),
// otherwise the product limited to -10..10; restitution is the product.
QLR_API void CombineMaterialRecords(const BulletMaterialRecord* first, const BulletMaterialRecord* second,
                                    float& friction, float& restitution);

class QLR_API BulletPhysicsMaterial : public PhysicsMaterial {
public:
    explicit BulletPhysicsMaterial(CStr name);
    BulletPhysicsMaterial(const BulletPhysicsMaterial&) = delete;
    BulletPhysicsMaterial& operator=(const BulletPhysicsMaterial&) = delete;
    ~BulletPhysicsMaterial() override;

    BulletMaterialRecord* GetRecord() const { return m_pRecord; }
    void SetTypeIndex(uint type) { m_iFlags = type << TYPE_SHIFT; }

    float m_fRestitution = 0.0f;
    float m_fFriction = 0.0f;
    float m_fLateralStiffness = 1.0f;
    float m_fLongitudinalStiffness = 1.0f;
    bool m_bSingleSided = false;

protected:
    BulletMaterialRecord* m_pRecord;
};

// What two named materials do when they touch; found through the pairs of
// their records, never by name.
class QLR_API BulletMaterialCombiner : public BulletPhysicsMaterial {
public:
    BulletMaterialCombiner() : BulletPhysicsMaterial(CStr()) {}

    BulletPhysicsMaterial* m_pFirst = nullptr;
    BulletPhysicsMaterial* m_pOther = nullptr;
};

} // namespace qlr
