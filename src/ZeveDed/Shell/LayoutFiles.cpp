#include "ZeveDed/Shell/LayoutFiles.h"

#include <cstring>
#include <string>

#include "core/qlr_logseam.h"
#include "core/qlr_timer.h"
#include "files/qlr_filestream.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_layerloadcallback.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_widgetsource.h"

namespace {

// The image sets a layout names are loaded as it is read, each from
// "gui/imagesets/<name>.xml"; the layout's other news is not needed.
class ImageSetLoader : public qlr::LayerLoadCallback {
public:
    static constexpr const char* NAME_CHARACTERS =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";

    ImageSetLoader(qlr::IWidgetManager* widgets, const char* path) : m_widgets(widgets), m_path(path) {}
    void OnLoadError(int, const char*) override {}
    void OnSourceLoaded(qlr::WidgetSource*, qlr::Widget*) override {}
    void OnImageSet(const char* name) override
    {
        // A plain name only: a layout never reaches outside the folder.
        if (!name || !*name || std::strspn(name, NAME_CHARACTERS) != std::strlen(name)) {
            qlr::LogSeamF(3, "!!! Layout '%s' names an image set without a plain name", m_path);
            return;
        }
        const std::string file = std::string(IMAGE_SET_FOLDER) + name + ".xml";
        if (!m_widgets->LoadImageSet(qlr::CStr(file.c_str())))
            qlr::LogSeamF(3, "!!! Layout '%s' names the image set '%s', which does not load", m_path, name);
    }

private:
    qlr::IWidgetManager* m_widgets;
    const char* m_path;
};

} // namespace

qlr::WidgetSource* LoadLayoutFile(qlr::IWidgetManager* widgets, const char* path)
{
    if (!widgets || !path)
        return nullptr;
    qlr::BeginTimeMeasure();
    qlr::WidgetSource* source = nullptr;
    qlr::CFileInputStream stream(path);
    if (!stream.IsOpen()) {
        qlr::LogSeamF(4, "Cannot open layout '%s'", path);
    } else {
        ImageSetLoader imageSets(widgets, path);
        source = widgets->LoadLayout(stream, &imageSets);
        if (!source)
            qlr::LogSeamF(4, "Cannot load layout '%s'", path);
    }
    qlr::EndTimeMeasure("UIManager::LoadLayout");
    return source;
}

qlr::Widget* CreateLayoutFile(qlr::IWidgetManager* widgets, const char* path, bool hidden)
{
    qlr::WidgetSource* source = LoadLayoutFile(widgets, path);
    if (!source)
        return nullptr;
    if (hidden) {
        const int index = source->GetClass()->GetVariableIndex("visible");
        if (index >= 0)
            source->SetVariable(static_cast<unsigned>(index), qlr::CStr("false"));
    }
    qlr::Widget* root = widgets->CreateWidgets(source, nullptr);
    delete source;
    if (root && hidden)
        root->Show(false);
    return root;
}

qlr::Widget* AttachLayoutFile(qlr::IWidgetManager* widgets, const char* path, qlr::WidgetEventHandler* handler)
{
    qlr::Widget* root = widgets ? CreateLayoutFile(widgets, path, false) : nullptr;
    if (!root)
        return nullptr;
    widgets->AddChild(root);
    if (handler)
        root->SetHandler(handler);
    return root;
}
