#include "ZeveDed/GUI/GuiWorldView.h"

#include "ZeveDed/StrategyMap/GuiWorld.h"
#include "widgets/qlr_rendertargetwidget.h"

GuiWorldView::~GuiWorldView()
{
    Release();
}

void GuiWorldView::Create(int slotCount, bool chain)
{
    Release();
    m_world = new strategymap::GuiWorld();
    m_world->Setup(m_widget);
    m_world->AddSlots(slotCount, chain);
}

void GuiWorldView::SpinAll(float seconds)
{
    if (m_world)
        m_world->SpinAll(seconds);
}

void GuiWorldView::SpinFirst(float seconds)
{
    if (m_world)
        m_world->SpinFirst(seconds);
}

void GuiWorldView::Release()
{
    if (!m_world)
        return;
    if (m_widget && m_widget->GetWorld() == m_world)
        m_widget->SetWorld(nullptr, 0, nullptr);
    delete m_world;
    m_world = nullptr;
}
