#include "ZeveDed/Shell/LayoutFiles.h"

#include "core/qlr_logseam.h"
#include "core/qlr_timer.h"
#include "files/qlr_filestream.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_widgetsource.h"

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
        source = widgets->LoadLayout(stream, nullptr);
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
