#include "ZeveDed/Entities/Interactive/Units/DroneAnimator.h"

#include <cmath>

namespace game {

void DroneAnimator::TransformNode(const qlr::MeshObject* model, qlr::uint node, qlr::Matrix43& out,
                                  const qlr::QKey& key, const qlr::Matrix43& parent)
{
    qlr::MeshObjectAnimator::TransformNode(model, node, out, key, parent);
    const float phase = m_phase && std::isfinite(*m_phase) ? *m_phase : 0.0f;
    float degrees = 0.0f;
    if (int(node) == m_rotors[0])
        degrees = -360.0f * phase;
    else if (int(node) == m_rotors[1])
        degrees = 360.0f * phase;
    else
        return;
    const qlr::Matrix43 turn(qlr::Matrix33::RotationZ(degrees), qlr::Vector3(0.0f, 0.0f, 0.0f));
    out = turn * out;
}

} // namespace game
