#include "widgets/qlr_imageset.h"

#include "render/qlr_texture.h"

namespace qlr {

ImageSet::ImageSet(CStr fileName, CStr name, CStr imageFile, Texture* texture)
    : m_FileName(fileName.cstr() ? fileName.cstr() : ""), m_Name(name.cstr() ? name.cstr() : ""),
      m_ImageFile(imageFile.cstr() ? imageFile.cstr() : ""), m_pTexture(texture)
{
    if (m_pTexture)
        m_pTexture->AddRef();
    m_Images.Insert(ImageDef());
}

ImageSet::~ImageSet()
{
    Cleanup();
}

void ImageSet::Cleanup()
{
    m_ImageTable.Clear();
    m_Images.Clear();
    if (m_pTexture)
        m_pTexture->Release();
    m_pTexture = nullptr;
}

const ImageDef* ImageSet::GetImage(CStr name) const
{
    const uint index = GetImageIndex(name);
    return index == NO_IMAGE ? nullptr : &m_Images[index];
}

uint ImageSet::GetImageIndex(CStr name) const
{
    uint index = NO_IMAGE;
    if (name.cstr() && m_ImageTable.Find(name.cstr(), index))
        return index;
    return NO_IMAGE;
}

uint ImageSet::AddImage(const ImageDef& image)
{
    const uint index = m_Images.Count();
    m_Images.Insert(image);
    if (image.name)
        m_ImageTable.Insert(image.name, index);
    return index;
}

} // namespace qlr
