#include "widgets/qlr_imagewidget.h"

#include <cstring>

#include "core/qlr_logseam.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_texture.h"
#include "resources/qlr_resourcemanager.h"
#include "widgets/qlr_imageset.h"
#include "widgets/qlr_imagewidgetclass.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widgetsource.h"

namespace qlr {

namespace {

} // namespace

ImageWidget::~ImageWidget()
{
    RemoveImages();
}

void ImageWidget::RemoveImages()
{
    for (Texture*& texture : m_Textures) {
        if (texture)
            texture->Release();
        texture = nullptr;
    }
}

bool ImageWidget::LoadImageFile(uint slot, CStr name, bool noCache)
{
    if (slot >= MAX_IMAGES || !name.cstr())
        return false;
    Texture* texture = nullptr;
    const ImageDef* image = nullptr;
    if (std::strncmp(name.cstr(), "set:", 4) == 0) {
        const ImageSet* set = nullptr;
        image = GetManager() ? GetManager()->FindImage(name, set) : nullptr;
        if (!image || !set) {
            LogSeamF(4, "ImageWidget::LoadImageFile can't set image '%s'", name.cstr());
            LogSeamF(4, "ImageWidget::LoadImageFile can't load '%s'", name.cstr());
            return false;
        }
        texture = set->GetTexture();
        if (texture)
            texture->AddRef();
    } else if (g_pResources) {
        texture =
            Texture::From(g_pResources->CreateTextureFromFile(name, noCache ? TEXTURE_FLAGS_NOCACHE : TEXTURE_FLAGS,
                                                              TEXUSAGE_POSTPROCESS, 0));
    }
    if (m_Textures[slot])
        m_Textures[slot]->Release();
    m_Textures[slot] = texture;
    m_Images[slot] = image;
    if (!texture) {
        LogSeamF(4, "ImageWidget::LoadImageFile can't load '%s'", name.cstr());
        return false;
    }
    return true;
}

bool ImageWidget::SetImageTexture(uint slot, Texture* texture)
{
    if (slot >= MAX_IMAGES)
        return false;
    if (texture)
        texture->AddRef();
    if (m_Textures[slot])
        m_Textures[slot]->Release();
    m_Textures[slot] = texture;
    return texture != nullptr;
}

bool ImageWidget::SetImage(uint slot)
{
    if (slot >= MAX_IMAGES || !m_Textures[slot])
        return false;
    m_iCurrent = slot;
    return true;
}

Vector2 ImageWidget::GetImageSize(uint slot) const
{
    if (slot >= MAX_IMAGES)
        return Vector2(0.0f, 0.0f);
    if (const ImageDef* image = m_Images[slot])
        return Vector2(image->width, image->height);
    if (const Texture* texture = m_Textures[slot])
        return Vector2(static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight()));
    return Vector2(0.0f, 0.0f);
}

void ImageWidget::SetUV(const float* coordinates)
{
    if (coordinates)
        std::memcpy(m_UV, coordinates, sizeof m_UV);
}

void ImageWidget::Render(const DrawContext& ctx)
{
    Vector2 corners[4];
    const Vector2* mapping = nullptr;
    if (const ImageDef* image = m_Images[m_iCurrent]) {
        corners[0] = Vector2(image->ua, image->va);
        corners[1] = Vector2(image->ub, image->va);
        corners[2] = Vector2(image->ub, image->vb);
        corners[3] = Vector2(image->ua, image->vb);
        mapping = corners;
    } else if (IsFlagSet(WF_CUSTOMUV)) {
        for (uint i = 0; i < 4; ++i)
            corners[i] = Vector2(m_UV[2 * i], m_UV[2 * i + 1]);
        mapping = corners;
    }
    RenderImage(m_Textures[m_iCurrent], mapping, ctx);
}

uint ImageWidget::FlagsFromSource(const WidgetSource* source, const FlagProperties& at)
{
    uint flags = 0;
    if (source->GetBooleanDef(at.stretch, false))
        flags |= WF_STRETCH;
    if (source->GetBooleanDef(at.flipU, false))
        flags |= WF_FLIPU;
    if (source->GetBooleanDef(at.flipV, false))
        flags |= WF_FLIPV;
    // Only an explicit "false" turns filtering off.
    if (source->IsVariableSet(at.filter) && !source->GetBooleanDef(at.filter, true))
        flags |= WF_NOFILTER;
    if (source->GetBooleanDef(at.srcAlpha, false))
        flags |= WF_SOURCEALPHA;
    if (source->GetBooleanDef(at.noWrap, false))
        flags |= WF_NOWRAP;
    const int mode = source->GetIntegerDef(at.mode, 0);
    if (mode == RENDERMODE_BLEND)
        flags |= WF_BLEND;
    else if (mode == RENDERMODE_ADDITIVE)
        flags |= WF_BLEND | WF_ADDITIVE;
    return flags;
}

void ImageWidget::InitFromSource(const WidgetSource* source)
{
    Widget::InitFromSource(source);
    SetFlags(FlagsFromSource(source, ImageWidgetClass::FLAGS), false);
    const CStr image = source->GetStringDef(ImageWidgetClass::IMAGE0, CStr(""));
    if (image.cstr() && *image.cstr())
        LoadImageFile(0, image, source->GetBooleanDef(ImageWidgetClass::NOCACHE, false));
}

} // namespace qlr
