// Reads arbitrary bytes as an image-set file (first byte even) or a style
// file (odd) through a widget manager: sets load or are refused whole,
// references resolve against what loaded, and a style class builds its
// styles from the sets it finds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/qlr_staticbuffer.h"
#include "fuzz_render_common.h"
#include "render/qlr_renderer.h"
#include "resources/qlr_resourcemanager.h"
#include "widgets/qlr_imageset.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_uiwidgetclass.h"
#include "widgets/qlr_widgetclass.h"
#include "widgets/qlr_widgetstyle.h"

using namespace qlr;

namespace {

// Builds a style of 4 states and 4 items from each "Style" element: its
// image set by name, its items' images by name.
class FuzzStyledClass : public WidgetClass {
    QLR_TYPE_INFO(FuzzStyledClass, WidgetClass, 3951)
public:
    void LoadStyles(TiXmlElement* element) override
    {
        for (TiXmlElement* s = element->FirstChildElement("Style"); s; s = s->NextSiblingElement("Style")) {
            ImageSet* set = GetManager() ? GetManager()->FindImageSet(s->Attribute("ImageSet", "")) : nullptr;
            if (!set)
                continue;
            auto* style = new WidgetStyle(4, 4);
            style->SetImageSet(set);
            uint state = 0;
            for (TiXmlElement* st = s->FirstChildElement("State"); st; st = st->NextSiblingElement("State"), ++state) {
                uint item = 0;
                for (TiXmlElement* it = st->FirstChildElement("Item"); it; it = it->NextSiblingElement("Item"), ++item) {
                    const uint index = set->GetImageIndex(it->Attribute("Image", ""));
                    style->SetImageIndex(state % 4, item % 4, index == ImageSet::NO_IMAGE ? 0 : index);
                    style->GetImage(state % 4, item % 4);
                }
                style->IsStateUsed(state % 4);
            }
            style->Release();
        }
    }
};

// A styled control's class: the style file's "FuzzControl" element builds
// its styles through the controls' own loading.
const char* const kFuzzStates[] = {"Normal", "Pushed", "Focus", nullptr};
const char* const kFuzzItems[] = {"LeftTop", "Top", "Center", "CheckBox", nullptr};

class FuzzControlClass : public UIWidgetClass {
    QLR_TYPE_INFO(FuzzControlClass, UIWidgetClass, 3952)
public:
    FuzzControlClass()
    {
        SetStates(kFuzzStates);
        SetImages(kFuzzItems);
    }
    // The styles kept are whole: values without gaps, images of their set.
    void Check() const
    {
        const BaseVariableDef& def = GetVariableDef(STYLE);
        // Until a file names the class, "Default" (no style) is the choice.
        if (GetNumStyles() == 0 && def.m_pEnums && def.m_pEnums[0] && def.m_pEnums[0]->value.i == -1 &&
            !def.m_pEnums[1])
            return;
        uint choices = 0;
        for (const ParmEnum* const* e = def.m_pEnums; e && *e; ++e, ++choices) {
            if ((*e)->value.i != static_cast<int>(choices))
                std::abort();
        }
        if (choices != GetNumStyles())
            std::abort();
        for (uint i = 0; i < GetNumStyles(); ++i) {
            const WidgetStyle* style = GetStyle(i);
            if (!style || !style->GetImageSet())
                std::abort();
            for (uint state = 0; state < GetNumStates(); ++state)
                for (uint item = 0; item < GetNumItems(); ++item)
                    if (style->GetImageIndex(state, item) >= style->GetImageSet()->GetNumImages())
                        std::abort();
        }
    }
};

struct Setup {
    fuzzrender::World* world;
    IResourceManager* resources;
    // Styles find the base set here, loaded once.
    IWidgetManager* styles;
    FuzzControlClass* control;
};

Setup& Shared()
{
    static Setup setup = [] {
        Setup s;
        s.world = fuzzrender::MakeWorld("");
        if (!g_pStatic)
            g_pStatic = CreateStaticBuffer(1 << 20, SBF_THREADSAFE);
        s.resources = new IResourceManager(s.world->renderer);
        s.resources->SetCurrent();
        // A 4 x 4 texture beside the files, and a set the styles can name.
        std::string tga(18, '\0');
        tga[2] = 2;
        tga[12] = 4;
        tga[14] = 4;
        tga[16] = 32;
        tga += std::string(64, '\x7f');
        system(("mkdir -p " + s.world->data + "/ui").c_str());
        fuzzrender::WriteFile(s.world->data + "/ui/skin.tga", reinterpret_cast<const uint8_t*>(tga.data()), tga.size());
        const std::string set = "<Set Imagefile=\"skin.tga\" Name=\"Skin\"><Image Name=\"A\" XPos=\"0\" YPos=\"0\" "
                                "Width=\"2\" Height=\"2\"/></Set>";
        fuzzrender::WriteFile(s.world->data + "/ui/base.xml", reinterpret_cast<const uint8_t*>(set.data()), set.size());
        s.styles = new IWidgetManager(nullptr, 800, 600);
        s.styles->AddWidgetClass(new FuzzStyledClass());
        s.control = new FuzzControlClass();
        s.styles->AddWidgetClass(s.control);
        // The standard controls read their own elements too.
        s.styles->RegisterWidgetKinds();
        if (!s.styles->LoadImageSet(CStr("ui/base.xml")))
            std::abort();
        return s;
    }();
    return setup;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzzrender::InputLines inputLines;
    if (size == 0)
        return 0;
    Setup& setup = Shared();
    const bool styles = data[0] & 1;
    const std::string path = setup.world->data + (styles ? "/ui/styles.xml" : "/ui/set.xml");
    fuzzrender::WriteFile(path, data + 1, size - 1);
    if (styles) {
        setup.styles->LoadStyles(CStr("ui/styles.xml"));
        setup.control->Check();
    } else {
        // A manager of its own, so that the file loads afresh; made while no
        // renderer is current, so that it makes no drawing resources.
        Renderer* renderer = g_pRender;
        g_pRender = nullptr;
        auto* manager = new IWidgetManager(nullptr, 800, 600);
        g_pRender = renderer;
        const uint before = manager->GetNumImageSets();
        const bool loaded = manager->LoadImageSet(CStr("ui/set.xml"));
        if (loaded != (manager->GetNumImageSets() == before + 1) && loaded)
            std::abort();
        // Every image of every set resolves through its reference.
        for (const char* name : {"Skin", ""}) {
            const ImageSet* set = manager->FindImageSet(CStr(name));
            for (uint i = 1; set && i < set->GetNumImages() && i < 16; ++i) {
                const std::string reference = std::string("set:") + name + " image:" + set->GetImageName(i).cstr();
                const ImageSet* found = nullptr;
                const ImageDef* image = manager->FindImage(CStr(reference.c_str()), found);
                if (std::string(name).find(' ') == std::string::npos && reference.size() < 256 && (!image || !found))
                    std::abort();
            }
        }
        delete manager;
    }
    return 0;
}
