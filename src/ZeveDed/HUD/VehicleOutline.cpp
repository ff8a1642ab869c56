#include "ZeveDed/HUD/VehicleOutline.h"

#include "widgets/qlr_imagewidget.h"

VehicleOutline::VehicleOutline(qlr::ImageWidget* body, qlr::ImageWidget* turret) : m_body(body), m_turret(turret)
{
    if (!m_turret)
        return;
    m_turret->SetPos(m_body->GetPos(), true);
    const qlr::Vector2 pivot = m_turret->GetPos();
    m_pivotX = pivot.x;
    m_pivotY = pivot.y;
}

void VehicleOutline::Show(bool show)
{
    m_body->Show(show);
    if (m_turret)
        m_turret->Show(show);
}

void VehicleOutline::SetTurretAngle(float degrees)
{
    if (m_turret)
        m_turret->SetRotation(m_pivotX, m_pivotY, -degrees);
}
