// The Rizir's engine bones: the thruster turned by the flight angles and
// scaled by the engine load, the fixes, rings and nozzles of both engines
// turned by the engine values, and the scales that shrink the engines at
// low load. The animated model asks it for the nodes of its bone mask.
#pragma once

#include "common/qlr_bitfield.h"
#include "models/qlr_meshanimator.h"

namespace qlr {
class Skeleton;
}

namespace game {

class RizirAnimator : public qlr::MeshObjectAnimator {
public:
    // The entries of the game's bone-name table (SessionTables::BoneNames)
    // that the Rizir poses (indices 0 to 12).
    enum Bone {
        FixR, RingR, ThrusterR, ScaleR, FixL, RingL, ThrusterL, ScaleL, Thruster, Leg1L, Leg1R, Leg2R, Leg2L, BoneCount
    };
    // What the pose reads: the engine values (indices 0 to 10), the flight
    // angles (heading, elevation, roll) and the engine load.
    struct Pose {
        const float* values = nullptr;
        qlr::Vector3 angles = qlr::Vector3(0.0f, 0.0f, 0.0f);
        float engineLoad = 0.0f;
    };

    // The bone whose name the node has (-1: none of the posed ones).
    static int BoneOfName(const char* name);
    // The transform composed before the bone's bind transform; the identity
    // for a bone the Rizir does not pose.
    static qlr::Matrix43 BoneTransform(int bone, const Pose& pose);
    // The mask of the nine engine bones in that skeleton.
    static qlr::BitField64<128> EngineMask(const qlr::Skeleton& skeleton);

    void SetPose(const Pose& pose) { m_pose = pose; }
    void TransformNode(const qlr::MeshObject* model, qlr::uint node, qlr::Matrix43& out, const qlr::QKey& key,
                       const qlr::Matrix43& parent) override;

private:
    Pose m_pose;
};

} // namespace game
