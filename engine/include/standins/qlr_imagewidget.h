// Stand-in: a widget of up to MAX_IMAGES images, one of them shown.
#pragma once

#include "standins/qlr_standinwidget.h"

namespace qlr {

class QLR_API ImageWidget : public StandInWidget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_IMAGE;
    static constexpr int MAX_IMAGES = 8;
    // Texture coordinates: u and v of the four corners.
    static constexpr uint UV_FLOATS = 8;
    explicit ImageWidget(StandInWidgetHost* manager = nullptr) : StandInWidget(WIDGET_TYPE, manager) {}
    // False for an index outside the images or an empty name.
    bool LoadImageFile(int index, const char* file, bool flag);
    bool IsImageLoaded(int index) const { return index >= 0 && index < MAX_IMAGES && !m_Images[index].IsEmpty(); }
    const char* GetImage(int index) const { return IsImageLoaded(index) ? m_Images[index].cstr() : ""; }
    void SetUV(const float* coordinates);
    int m_iShown = 0;
    float m_UV[UV_FLOATS] = {};
    uint m_iUVSets = 0;

private:
    String m_Images[MAX_IMAGES];
};

} // namespace qlr
