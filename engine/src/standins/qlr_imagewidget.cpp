#include "standins/qlr_imagewidget.h"

#include <cstring>

namespace qlr {

bool ImageWidget::LoadImageFile(int index, const char* file, bool)
{
    if (index < 0 || index >= MAX_IMAGES || !file || !*file)
        return false;
    m_Images[index] = file;
    return true;
}

void ImageWidget::SetUV(const float* coordinates)
{
    std::memcpy(m_UV, coordinates, sizeof m_UV);
    ++m_iUVSets;
}

} // namespace qlr
