// What the tele-control asks of the game: the orders, the controller's
// designated entity and the strategic interface's context menu.
#include "ZeveDed/Entities/PlayerOrders.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/PlayerController.h"
#include "ZeveDed/Shell/StrategicView.h"

game::PlayerOrders* CGame::GetTeleOrders()
{
    return m_playerOrders.get();
}

qlr::Entity* CGame::GetTeleDesignatedEntity()
{
    return m_playerController ? m_playerController->GetDesignatedEntity() : nullptr;
}

void CGame::SetTeleContextMenu(bool on)
{
    if (StrategicView* view = GetScreenInterface())
        view->SetContextMenu(on);
}
