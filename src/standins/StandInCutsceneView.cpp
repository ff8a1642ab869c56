#include "standins/StandInCutsceneView.h"

#include "standins/GameStandIns.h"

namespace gamestandins {

void StandInCutsceneView::Attach(qlr::Entity* point, bool ingame)
{
    m_point = point;
    if (!point)
        m_shown = false;
    StepLog().push_back(point ? (ingame ? "CutsceneView attach ingame" : "CutsceneView attach") : "CutsceneView detach");
}

void StandInCutsceneView::Show(bool visible)
{
    m_shown = visible;
    StepLog().push_back(visible ? "CutsceneView show" : "CutsceneView hide");
}

CutsceneView* MakeCutsceneView()
{
    return new StandInCutsceneView();
}

} // namespace gamestandins
