#include "AILib/AIMountComponent.h"

#include <algorithm>
#include <cmath>

AIMountComponent::AIMountComponent(int id, const qlr::Vector3& position, const qlr::Vector3& direction,
                                   float halfArc, float verticalMin, float verticalMax)
    : m_id(id), m_position(position), m_direction(direction), m_halfArc(halfArc), m_verticalMin(verticalMin),
      m_verticalMax(verticalMax)
{
}

void AIMountComponent::AddServed(unsigned serial)
{
    if (std::find(m_served.begin(), m_served.end(), serial) == m_served.end())
        m_served.push_back(serial);
}

void AIMountComponent::SetTarget(int index, qlr::Instance* item, const qlr::Vector3& aimPoint)
{
    m_targetIndex = index;
    m_targetItem = item;
    m_aimPoint = aimPoint;
}

void AIMountComponent::ClearTarget()
{
    m_targetIndex = -1;
    m_targetItem = nullptr;
    m_aimPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
}

bool AIMountComponent::Covers(const qlr::Vector3& localDirection) const
{
    const float length = std::sqrt(localDirection.x * localDirection.x + localDirection.y * localDirection.y);
    const float facing = std::sqrt(m_direction.x * m_direction.x + m_direction.y * m_direction.y);
    if (length <= 0.0f || facing <= 0.0f)
        return true;
    const float cosine = (localDirection.x * m_direction.x + localDirection.y * m_direction.y) / (length * facing);
    return std::acos(std::clamp(cosine, -1.0f, 1.0f)) <= m_halfArc + 1.0e-5f;
}
