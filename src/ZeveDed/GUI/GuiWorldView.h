// The model preview of a management screen: the render-target widget the
// screen's layout holds and the preview world it shows, which the view
// makes and owns. The screens fill the world's slots; the view turns their
// models each frame.
#pragma once

namespace qlr {
class RenderTargetWidget;
}

namespace strategymap {
class GuiWorld;
}

class GuiWorldView {
public:
    explicit GuiWorldView(qlr::RenderTargetWidget* widget = nullptr) : m_widget(widget) {}
    ~GuiWorldView();
    GuiWorldView(const GuiWorldView&) = delete;
    GuiWorldView& operator=(const GuiWorldView&) = delete;

    // The widget the next world is shown in (not owned).
    void SetWidget(qlr::RenderTargetWidget* widget) { m_widget = widget; }
    qlr::RenderTargetWidget* GetWidget() const { return m_widget; }

    // A new preview world shown in the widget, with `slotCount` preview
    // entities (chained to the first one's entity with `chain`). A world
    // made before is released first.
    void Create(int slotCount, bool chain);
    // Turns the models by the time slice; nothing without a world.
    void SpinAll(float seconds);
    void SpinFirst(float seconds);
    // Takes the world off the widget and deletes it with its preview
    // entities; nothing without a world.
    void Release();

    strategymap::GuiWorld* GetWorld() const { return m_world; }

private:
    qlr::RenderTargetWidget* m_widget;
    strategymap::GuiWorld* m_world = nullptr;
};
