// The node animator of a carrier drone's animated model: the first rotor
// bone turns about its z axis by -360 x phase degrees, the second by
// +360 x phase, each on top of the bone's animated transform; every other
// node keeps its animated transform. The phase is the drone's, read each
// time a node is transformed.
#pragma once

#include "models/qlr_meshanimator.h"

namespace game {

class DroneAnimator : public qlr::MeshObjectAnimator {
public:
    static constexpr int NoNode = -1;

    void TransformNode(const qlr::MeshObject* model, qlr::uint node, qlr::Matrix43& out, const qlr::QKey& key,
                       const qlr::Matrix43& parent) override;

    // The two rotors' nodes (NoNode: none) and the phase they follow.
    void SetRotors(int first, int second)
    {
        m_rotors[0] = first;
        m_rotors[1] = second;
    }
    void SetPhaseSource(const float* phase) { m_phase = phase; }

private:
    int m_rotors[2] = {NoNode, NoNode};
    const float* m_phase = nullptr;
};

} // namespace game
