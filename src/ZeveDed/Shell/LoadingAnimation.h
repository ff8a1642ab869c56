// The loading animation: a small overlay of two counter-rotating images and
// a text, shown while the engine loads. It nests: it shows at the first
// Begin and goes at the End that matches it.
#pragma once

#include <string>

namespace qlr {
class IWidgetManager;
class Widget;
} // namespace qlr

class LoadingAnimation {
public:
    explicit LoadingAnimation(qlr::IWidgetManager* widgets) : m_widgets(widgets) {}
    ~LoadingAnimation();

    void Begin();
    // An End without a Begin is ignored.
    void End();
    // Turns the spinner by the step (hundredths of a second).
    void Update(float step);
    void SetText(const char* text);
    int GetDepth() const { return m_depth; }
    bool IsShown() const;
    float GetAngle() const { return m_angle; }
    qlr::Widget* GetRoot() const { return m_root; }

private:
    void SetSpinner();

    qlr::IWidgetManager* m_widgets;
    int m_depth = 0;
    bool m_tried = false;
    qlr::Widget* m_root = nullptr;
    qlr::Widget* m_layer1 = nullptr;
    qlr::Widget* m_layer2 = nullptr;
    qlr::Widget* m_text = nullptr;
    qlr::Widget* m_textBack = nullptr;
    std::string m_loadingText;
    float m_angle = 0.0f;
};
