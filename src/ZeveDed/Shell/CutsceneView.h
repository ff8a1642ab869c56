// The game's cutscene view: the widget that shows a cutscene point's world
// through camera 3. Attached to a point (or to none, which takes it down)
// and shown once the cutscene started.
#pragma once

namespace qlr {
class Entity;
}

class CutsceneView {
public:
    virtual ~CutsceneView() = default;
    virtual void Attach(qlr::Entity* point, bool ingame) = 0;
    virtual void Show(bool visible) = 0;
    // Its step with each frame of the cutscenes.
    virtual void Update(float) {}
};
