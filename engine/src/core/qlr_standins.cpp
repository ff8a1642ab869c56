#include "core/qlr_standins.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "core/qlr_engine.h"
#include "files/qlr_stream.h"
#include "files/qlr_vfile.h"

namespace qlr {

void StandInScriptContext::Frame(void*)
{
    Record("Frame");
    Engine* engine = GetEngine();
    double slice = engine ? engine->GetTimeSlice() : 0.0;
    m_dLastTimeSlice = slice > 0.0 ? slice : 1.0;
}

bool StandInScriptContext::GetCallStack(char* buffer, uint size)
{
    if (!m_pCallStack || !buffer || !size)
        return false;
    std::snprintf(buffer, size, "%s", m_pCallStack);
    return true;
}

StandInRenderer::StandInRenderer(uint width, uint height)
{
    m_Setup.width = width;
    m_Setup.height = height;
}

void StandInRenderer::SetBrightness(int brightness, int)
{
    Record("SetBrightness");
    m_iBrightness = brightness;
}

void StandInRenderer::MakeScreenshot(void*, COutputStream& out)
{
    Record("MakeScreenshot");
    out << "screenshot";
}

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

StandInFileSystem::StandInFileSystem(const char* profileFolder)
{
    std::snprintf(m_szProfile, sizeof(m_szProfile), "%s", profileFolder ? profileFolder : ".");
}

bool StandInFileSystem::GetAbsoluteName(const char* name, char* out, bool mustExist)
{
    out[0] = 0;
    if (!name)
        return false;
    char path[256];
    int n;
    if (std::strncmp(name, "$profile:", 9) == 0)
        n = std::snprintf(path, sizeof(path), "%s/%s", m_szProfile, name + 9);
    else
        n = std::snprintf(path, sizeof(path), "%s", name);
    if (n < 0 || n >= static_cast<int>(sizeof(path)))
        return false;
    struct stat info;
    if (mustExist && stat(path, &info) != 0)
        return false;
    std::memcpy(out, path, static_cast<size_t>(n) + 1);
    return true;
}

const char* StandInFileSystem::GetFreeFileName(const char* format, char* buffer, uint count)
{
    for (uint i = 0; i < count; ++i) {
        std::snprintf(buffer, 256, format, i);
        char path[256];
        struct stat info;
        if (!GetAbsoluteName(buffer, path, false) || stat(path, &info) != 0)
            return buffer;
    }
    return nullptr;
}

VFile* StandInFileSystem::Open(const char* name, uint mode)
{
    char path[256];
    if (!GetAbsoluteName(name, path, false))
        return nullptr;
    return OpenPlainFile(path, mode);
}

} // namespace qlr
