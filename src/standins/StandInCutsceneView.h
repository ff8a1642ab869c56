// Stand-in: the cutscene view records its attachments and its visibility.
#pragma once

#include "ZeveDed/Shell/CutsceneView.h"

namespace gamestandins {

class StandInCutsceneView : public CutsceneView {
public:
    void Attach(qlr::Entity* point, bool ingame) override;
    void Show(bool visible) override;
    qlr::Entity* GetPoint() const { return m_point; }
    bool IsShown() const { return m_shown; }

private:
    qlr::Entity* m_point = nullptr;
    bool m_shown = false;
};

} // namespace gamestandins
