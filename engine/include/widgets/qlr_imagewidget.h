// A widget that shows one of up to eight images, each a texture file or an
// image of an image set, over its rectangle. The image flags of the widget's
// flag word choose the render mode, the filtering, wrapping, stretching and
// flips; with WF_CUSTOMUV the widget's own corner coordinates map the
// texture. The base of the console widget.
#pragma once
#include "math/qlr_vector.h"
#include "widgets/qlr_widget.h"

namespace qlr {

struct ImageDef;
class Texture;
class WidgetSource;

class QLR_API ImageWidget : public Widget {
    QLR_TYPE_INFO(ImageWidget, Widget, WIDGETTYPE_IMAGEWIDGET)
public:
    static constexpr uint MAX_IMAGES = 8;
    // Texture coordinates: u and v of the top-left, top-right, bottom-right
    // and bottom-left corners.
    static constexpr uint UV_FLOATS = 8;
    static constexpr uint CLASS_TYPE_ID = 3005;
    // Texture flags of a cached image and of one that bypasses the cache.
    static constexpr uint TEXTURE_FLAGS = 0x2045;
    static constexpr uint TEXTURE_FLAGS_NOCACHE = 0x6045;

    // The positions of the properties that set the image flags, in the
    // class of the widget kind that reads them.
    struct FlagProperties {
        uint stretch, flipU, flipV, filter, srcAlpha, noWrap, mode;
    };

    ImageWidget() = default;
    ~ImageWidget() override;

    void Render(const DrawContext& ctx) override;
    uint GetClassTypeID() const override { return CLASS_TYPE_ID; }
    void InitFromSource(const WidgetSource* source) override;

    // "set:<set> image:<image>" names an image of a loaded image set (the
    // slot is left as it was when there is none); any other name a texture
    // file (the slot's texture is released first, so a failed load leaves
    // it empty). The current slot stays. False for a slot past the last.
    bool LoadImageFile(uint slot, CStr name, bool noCache);
    bool LoadImageFile(uint slot, const char* name) override { return LoadImageFile(slot, CStr(name), false); }
    // The slot's texture becomes this one (a reference of its own); its
    // image definition stays. Whether the texture is non-null.
    bool SetImageTexture(uint slot, Texture* texture);
    // Shows the slot: false, nothing changed, for one past the last or one
    // without a texture.
    bool SetImage(uint slot);
    uint GetImage() const { return m_iCurrent; }
    Texture* GetImageTexture(uint slot) const { return slot < MAX_IMAGES ? m_Textures[slot] : nullptr; }
    const ImageDef* GetImageDef(uint slot) const { return slot < MAX_IMAGES ? m_Images[slot] : nullptr; }
    // The image's size in its set, else the texture's in texels, else 0.
    Vector2 GetImageSize(uint slot) const;
    // Copies UV_FLOATS coordinates (used while WF_CUSTOMUV is set).
    void SetUV(const float* coordinates);
    const float* GetUV() const { return m_UV; }

    // The image flags that a source sets for properties at these positions.
    static uint FlagsFromSource(const WidgetSource* source, const FlagProperties& at);

protected:
    // Releases every slot's texture; the image definitions stay.
    void RemoveImages();

private:
    Texture* m_Textures[MAX_IMAGES] = {};
    const ImageDef* m_Images[MAX_IMAGES] = {};
    uint m_iCurrent = 0;
    float m_UV[UV_FLOATS] = {};
};

} // namespace qlr
