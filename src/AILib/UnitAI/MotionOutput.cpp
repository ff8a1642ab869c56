#include "AILib/UnitAI/MotionOutput.h"

#include "math/qlr_matrix.h"

namespace {

constexpr float kDegreesPerRadian = 180.0f / 3.1415927f;

} // namespace

void MotionOutput::Reset()
{
    m_state.Reset();
    m_speed = 0.0f;
    m_direction = qlr::Vector3(0.0f, 0.0f, 0.0f);
    m_axis = qlr::Vector3(0.0f, 0.0f, 0.0f);
    m_behaviour = 0;
    m_flag = 0;
}

void MotionOutput::Finish()
{
    const qlr::Vector3& velocity = m_state.velocity;
    m_speed = velocity.Length();
    m_direction = m_speed > 0.0f ? velocity * (1.0f / m_speed) : qlr::Vector3(0.0f, 0.0f, 0.0f);
    if (m_state.angle1 != 0.0f || m_state.angle2 != 0.0f) {
        qlr::Matrix33 rotation;
        rotation.SetAngles(0.0f, m_state.angle2 * kDegreesPerRadian, m_state.angle1 * kDegreesPerRadian);
        m_axis = rotation.GetRow(0);
    } else {
        m_axis = qlr::Vector3(0.0f, 0.0f, 0.0f);
    }
}
