#include "standins/qlr_standins.h"

#include <cstdio>
#include <cstring>

#include "common/qlr_stream.h"

namespace qlr {

bool StandInConsoleWidget::LoadImageFile(int, const char* image, bool)
{
    Record("LoadImageFile");
    Record(image ? image : "");
    return true;
}

void StandInConsoleWidget::AddString(const char* line)
{
    m_LastLine = line ? line : "";
    ++m_iLines;
}

StandInWidgetManager::StandInWidgetManager()
{
    m_iWorkspaceWidth = 1024;
    m_iWorkspaceHeight = 768;
}

StandInWidgetManager::~StandInWidgetManager()
{
    DestroyWidgets();
    delete m_pConsole;
}

void StandInWidgetManager::UpdateWidgets(uint width, uint height)
{
    Record("UpdateWidgets");
    m_iWorkspaceWidth = static_cast<int>(width);
    m_iWorkspaceHeight = static_cast<int>(height);
}

RenderFont* StandInWidgetManager::LoadDefaultFont(const char* name)
{
    Record("LoadDefaultFont");
    Record(name ? name : "");
    // Any non-null token stands for the font.
    return reinterpret_cast<RenderFont*>(this);
}

WidgetService* StandInWidgetManager::CreateWidget(uint type, WidgetService*, const WidgetRect& rect, uint flags,
                                                  uint colour, int sort)
{
    Record("CreateWidget");
    if (type != ConsoleWidgetService::WIDGET_TYPE || m_pConsole)
        return nullptr;
    m_pConsole = new StandInConsoleWidget();
    m_ConsoleRect = rect;
    m_iConsoleFlags = flags;
    m_iConsoleColour = colour;
    m_iConsoleSort = sort;
    return m_pConsole;
}

} // namespace qlr
