#include "ZeveDed/Entities/Interactive/Units/RizirAnimator.h"

#include <algorithm>
#include <cstring>

#include "ZeveDed/Shell/SessionTables.h"
#include "models/qlr_meshobject.h"
#include "models/qlr_skeleton.h"

namespace game {

static_assert(RizirAnimator::BoneCount <= SessionTables::BoneCount, "the Rizir's bones lead the game's table");

namespace {

// The engine bones in the order of the mask.
constexpr int MaskBones[9] = {8, 4, 5, 6, 7, 0, 1, 2, 3};

// A turn of heading h about the bone's z axis and elevation e about its y
// axis, roll 0.
qlr::Matrix43 Turn(float elevation, float heading)
{
    return qlr::Matrix43(qlr::Matrix33::FromAngles(0.0f, elevation, heading, 1.0f), qlr::Vector3(0.0f, 0.0f, 0.0f));
}

qlr::Matrix43 Scaled(qlr::Matrix43 m, float s)
{
    for (int i = 0; i < 3; ++i)
        m.m[i] = m.m[i] * s;
    return m;
}

} // namespace

int RizirAnimator::BoneOfName(const char* name)
{
    if (!name)
        return -1;
    for (int i = 0; i < BoneCount; ++i)
        if (std::strcmp(SessionTables::BoneNames[i], name) == 0)
            return i;
    return -1;
}

qlr::Matrix43 RizirAnimator::BoneTransform(int bone, const Pose& pose)
{
    const float* v = pose.values;
    if (!v)
        return qlr::Matrix43(true);
    switch (bone) {
    case Thruster:
        return Scaled(Turn(std::clamp(pose.angles.y, -22.0f, 22.0f), std::clamp(pose.angles.z, -22.0f, 22.0f)),
                      pose.engineLoad);
    case FixL:
        return Turn(0.0f, v[6]);
    case FixR:
        return Turn(0.0f, -v[6]);
    case RingL:
        return Turn(0.0f, v[7]);
    case RingR:
        return Turn(0.0f, v[8]);
    case ThrusterL:
        return Turn(v[9], v[10]);
    case ThrusterR:
        return Turn(-v[9], -v[10]);
    case ScaleL:
    case ScaleR:
        return Scaled(qlr::Matrix43(true), std::max(0.5f, pose.engineLoad));
    default:
        return qlr::Matrix43(true);
    }
}

qlr::BitField64<128> RizirAnimator::EngineMask(const qlr::Skeleton& skeleton)
{
    qlr::BitField64<128> mask;
    for (int bone : MaskBones) {
        const int node = skeleton.FindNode(qlr::CStr(SessionTables::BoneNames[bone]));
        if (node >= 0 && node < 128)
            mask.SetBit(qlr::uint(node));
    }
    return mask;
}

void RizirAnimator::TransformNode(const qlr::MeshObject* model, qlr::uint node, qlr::Matrix43& out,
                                  const qlr::QKey& key, const qlr::Matrix43& parent)
{
    const int bone = model ? BoneOfName(model->GetSkeleton().GetNodeName(node).cstr()) : -1;
    if (bone < 0) {
        out = qlr::Matrix43::FromQKey(key) * parent;
        return;
    }
    out = BoneTransform(bone, m_pose) * qlr::Matrix43::FromQKey(key) * parent;
}

} // namespace game
