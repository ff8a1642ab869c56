// The widget manager's fonts, image sets and style files.
#include <cstdlib>
#include <cstring>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "files/qlr_filestream.h"
#include "files/qlr_xml.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_texture.h"
#include "resources/qlr_resourcemanager.h"
#include "widgets/qlr_fontfile.h"
#include "widgets/qlr_imageset.h"
#include "widgets/qlr_irenderfont.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widgetclass.h"
#include "widgets/qlr_widgetlock.h"

namespace qlr {

namespace {

// Names and paths are built in buffers of this size.
constexpr uint kNameRoom = 256;
constexpr uint kFontTextureFlags = 0x2046;
constexpr uint kImageSetTextureFlags = 0x2045;

Texture* LoadWidgetTexture(const char* name, uint flags)
{
    if (!g_pResources)
        return nullptr;
    return Texture::From(g_pResources->CreateTextureFromFile(CStr(name), flags, TEXUSAGE_POSTPROCESS, 0));
}

// A required number of an "Image" element: false when absent or empty.
bool ImageNumber(const TiXmlElement* e, const char* name, float& out)
{
    const CStr text = e->Attribute(name, static_cast<const char*>(nullptr));
    if (!text.cstr() || !*text.cstr())
        return false;
    out = std::strtof(text.cstr(), nullptr);
    return true;
}

float OptionalNumber(const TiXmlElement* e, const char* name)
{
    const CStr text = e->Attribute(name, static_cast<const char*>(nullptr));
    return text.cstr() ? std::strtof(text.cstr(), nullptr) : 0.0f;
}

bool IsTrue(const TiXmlElement* e, const char* name)
{
    const CStr text = e->Attribute(name, static_cast<const char*>(nullptr));
    return text.cstr() && qlr_strcmpi(text.cstr(), "true") == 0;
}

} // namespace

void IWidgetManager::ReleaseResources()
{
    if (m_pDefaultFont)
        m_pDefaultFont->Release();
    m_pDefaultFont = nullptr;
    // Fonts still held elsewhere go too: each release takes one reference
    // until the font leaves the list.
    while (m_Fonts.Count())
        m_Fonts[m_Fonts.Count() - 1]->Release();
    m_FontTable.Clear();
    for (uint i = 0; i < m_ImageSets.Count(); ++i)
        m_ImageSets[i]->Release();
    m_ImageSets.Clear();
    m_ImageSetNames.Clear();
    m_ImageSetFiles.Clear();
}

// ---- Fonts ----------------------------------------------------------------

RenderFont* IWidgetManager::GetFont(CStr name, float scale)
{
    if (!name.cstr() || !*name.cstr())
        return nullptr;
    IRenderFont* found = nullptr;
    if (m_FontTable.Find(name, found)) {
        found->AddRef();
        return found;
    }
    char path[kNameRoom];
    const size_t length = std::strlen(name.cstr());
    if (length + 4 >= kNameRoom)
        return nullptr;
    std::memcpy(path, name.cstr(), length);
    std::memcpy(path + length, ".fnt", 5);
    FontFile file;
    {
        CFileInputStream stream(path);
        if (!stream.IsOpen() || !file.Read(stream))
            return nullptr;
    }
    Texture* texture = LoadWidgetTexture(name.cstr(), kFontTextureFlags);
    if (!texture)
        return nullptr;
    IRenderFont* font = IRenderFont::Create(this, texture, file, scale);
    if (!font)
        return nullptr;
    m_Fonts.Insert(font);
    m_FontTable.Insert(font->GetName(), font);
    return font;
}

bool IWidgetManager::HasFont(const void* address) const
{
    for (uint i = 0; i < m_Fonts.Count(); ++i) {
        if (static_cast<const void*>(static_cast<const RenderFont*>(m_Fonts[i])) == address)
            return true;
    }
    return false;
}

void IWidgetManager::RemoveFont(IRenderFont* font)
{
    for (uint i = 0; i < m_Fonts.Count(); ++i) {
        if (m_Fonts[i] == font) {
            m_Fonts.RemoveAt(i);
            break;
        }
    }
    IRenderFont* listed = nullptr;
    if (m_FontTable.Find(font->GetName(), listed) && listed == font)
        m_FontTable.Remove(font->GetName());
    if (m_pDefaultFont == font)
        m_pDefaultFont = nullptr;
}

RenderFont* IWidgetManager::LoadDefaultFont(const char* name)
{
    WidgetLock scope(m_Mutex);
    RenderFont* font = GetFont(CStr(name), 0.0f);
    RenderFont* before = m_pDefaultFont;
    m_pDefaultFont = font;
    if (before)
        before->Release();
    if (m_pDefaultFont)
        m_pDefaultFont->AddRef();
    return m_pDefaultFont;
}

void IWidgetManager::ReleaseFont(FontService* font)
{
    if (font)
        RenderFont::From(font)->Release();
}

// ---- Image sets ---------------------------------------------------------------

bool IWidgetManager::LoadImageSet(CStr fileName)
{
    if (!fileName.cstr())
        return false;
    WidgetLock scope(m_Mutex);
    char fixed[kNameRoom];
    if (std::strlen(fileName.cstr()) >= kNameRoom)
        return false;
    ResourceManager::FixName(fileName, fixed);
    ImageSet* present = nullptr;
    if (m_ImageSetFiles.Find(CStr(fixed), present))
        return true;
    TiXmlDocument document;
    {
        CFileInputStream stream(fixed);
        if (!stream.IsOpen() || !document.LoadFile(stream))
            return false;
    }
    const TiXmlElement* root = document.RootElement();
    const CStr imageFile = root ? root->Attribute("Imagefile", static_cast<const char*>(nullptr)) : CStr(nullptr);
    if (!imageFile.cstr() || !*imageFile.cstr())
        return false;
    // The texture lies beside the image-set file.
    char path[kNameRoom];
    const char* slash = std::strrchr(fixed, '/');
    const size_t folder = slash ? size_t(slash - fixed) + 1 : 0;
    const size_t length = std::strlen(imageFile.cstr());
    if (folder + length >= kNameRoom)
        return false;
    std::memcpy(path, fixed, folder);
    std::memcpy(path + folder, imageFile.cstr(), length + 1);
    Texture* texture = LoadWidgetTexture(path, kImageSetTextureFlags);
    if (!texture)
        return false;
    const CStr setName = root->Attribute("Name", "");
    auto* set = new ImageSet(CStr(fixed), setName, imageFile, texture);
    const float tw = float(texture->GetWidth()), th = float(texture->GetHeight());
    for (const TiXmlElement* e = root->FirstChildElement("Image"); e; e = e->NextSiblingElement("Image")) {
        const CStr name = e->Attribute("Name", static_cast<const char*>(nullptr));
        ImageDef image;
        float x = 0, y = 0;
        if (!name.cstr() || !*name.cstr() || !ImageNumber(e, "XPos", x) || !ImageNumber(e, "YPos", y) ||
            !ImageNumber(e, "Width", image.width) || !ImageNumber(e, "Height", image.height))
            continue;
        image.name = g_pStatic ? g_pStatic->AddString(name.cstr()) : nullptr;
        if (!image.name)
            continue;
        image.flags = (IsTrue(e, "HorizTile") ? IMAGE_TILE_H : 0u) | (IsTrue(e, "VertTile") ? IMAGE_TILE_V : 0u);
        image.ua = tw > 0 ? x / tw + 0.5f / tw : 0.0f;
        image.va = th > 0 ? y / th + 0.5f / th : 0.0f;
        image.ub = tw > 0 ? (image.width - 1.0f) / tw + image.ua : 0.0f;
        image.vb = th > 0 ? (image.height - 1.0f) / th + image.va : 0.0f;
        image.xOffset = OptionalNumber(e, "XOffset");
        image.yOffset = OptionalNumber(e, "YOffset");
        set->AddImage(image);
    }
    m_ImageSets.Insert(set);
    m_ImageSetNames.Insert(set->GetName(), set);
    m_ImageSetFiles.Insert(set->GetFileName(), set);
    texture->Release();
    return true;
}

ImageSet* IWidgetManager::FindImageSet(CStr name) const
{
    if (!name.cstr())
        return nullptr;
    WidgetLock scope(m_Mutex);
    ImageSet* set = nullptr;
    return m_ImageSetNames.Find(name, set) ? set : nullptr;
}

const ImageDef* IWidgetManager::FindImage(CStr reference, const ImageSet*& out) const
{
    const char* text = reference.cstr();
    if (!text || std::strncmp(text, "set:", 4) != 0)
        return nullptr;
    // References come from rich-text markup: one that does not fit the
    // buffer is refused, never cut.
    char buffer[kNameRoom];
    const size_t length = std::strlen(text + 4);
    if (length >= kNameRoom)
        return nullptr;
    std::memcpy(buffer, text + 4, length + 1);
    // The set's name runs to the first space, the image's from the first
    // "image:" to the end.
    const char* image = std::strstr(buffer, "image:");
    char* space = std::strchr(buffer, ' ');
    if (!space || !image)
        return nullptr;
    image += 6;
    char setName[kNameRoom];
    std::memcpy(setName, buffer, size_t(space - buffer));
    setName[space - buffer] = 0;
    WidgetLock scope(m_Mutex);
    const ImageSet* set = FindImageSet(CStr(setName));
    if (!set)
        return nullptr;
    const ImageDef* def = set->GetImage(CStr(image));
    if (def)
        out = set;
    return def;
}

// ---- Styles -------------------------------------------------------------------

void IWidgetManager::LoadStyles(CStr fileName)
{
    WidgetLock scope(m_Mutex);
    const char* name = fileName.cstr() ? fileName.cstr() : "";
    TiXmlDocument document;
    bool loaded = false;
    {
        CFileInputStream stream(name);
        loaded = stream.IsOpen() && document.LoadFile(stream);
    }
    TiXmlElement* root = loaded ? document.RootElement() : nullptr;
    if (!root) {
        LogSeamF(4, "Can't load widget styles %s", name);
        return;
    }
    for (TiXmlElement* e = root->FirstChildElement("Widget"); e; e = e->NextSiblingElement("Widget")) {
        const CStr className = e->Attribute("Name", static_cast<const char*>(nullptr));
        WidgetClass* cls = className.cstr() ? FindWidgetClass(className) : nullptr;
        if (cls)
            cls->LoadStyles(e);
        else
            LogSeamF(4, "%s(%d) Can't load style for unknown class %s", name, e->Row(),
                     className.cstr() ? className.cstr() : "");
    }
}

} // namespace qlr
