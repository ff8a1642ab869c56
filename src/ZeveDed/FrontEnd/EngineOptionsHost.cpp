#include "ZeveDed/FrontEnd/EngineOptionsHost.h"

#include "ZeveDed/Shell/Framework.h"
#include "render/qlr_rendadapters.h"
#include "render/qlr_renderer.h"
#include "shell/qlr_engine.h"
#include "sound/qlr_xsoundsystem.h"

namespace {

OptionsHost* g_host = nullptr;

qlr::Engine* ShellEngine()
{
    Framework* framework = GetFramework();
    return framework ? framework->GetShellEngine() : nullptr;
}

} // namespace

OptionsHost* GetOptionsHost()
{
    static EngineOptionsHost engineHost;
    return g_host ? g_host : &engineHost;
}

void SetOptionsHost(OptionsHost* host)
{
    g_host = host;
}

qlr::TiXmlElement* EngineOptionsHost::GetSettingsElement(const char* name)
{
    qlr::Engine* engine = ShellEngine();
    return engine ? engine->GetSettingsElement(qlr::CStr(name)) : nullptr;
}

void EngineOptionsHost::ChangeSettings()
{
    if (qlr::Engine* engine = ShellEngine())
        engine->ChangeSettings();
}

void EngineOptionsHost::SaveSettings()
{
    if (qlr::Engine* engine = ShellEngine())
        engine->SaveSettings();
}

bool EngineOptionsHost::GetMode(int index, int& width, int& height)
{
    qlr::Engine* engine = ShellEngine();
    qlr::Renderer* renderer = engine ? engine->GetRender() : nullptr;
    qlr::RenderModeInfo info{};
    if (!renderer || index < 0 || !renderer->GetMode(0, ~0u, static_cast<qlr::uint>(index), &info))
        return false;
    width = static_cast<int>(info.width);
    height = static_cast<int>(info.height);
    return true;
}

void EngineOptionsHost::SetBrightness(int brightness)
{
    qlr::Engine* engine = ShellEngine();
    if (qlr::Renderer* renderer = engine ? engine->GetRender() : nullptr)
        renderer->SetBrightness(brightness, 50);
}

void EngineOptionsHost::SetEffectsVolume(float volume)
{
    if (qlr::XSoundSystem* sound = qlr::XSoundSystem::GetCurrent())
        sound->SetMasterEffectsVolume(volume);
}

void EngineOptionsHost::SetMusicVolume(float volume)
{
    if (qlr::XSoundSystem* sound = qlr::XSoundSystem::GetCurrent())
        sound->SetMasterMusicVolume(volume);
}

int EngineOptionsHost::GetLanguageCount() const
{
    const Framework* framework = GetFramework();
    return framework ? framework->GetLanguageCount() : 0;
}

std::string EngineOptionsHost::GetLanguageName(int index) const
{
    const Framework* framework = GetFramework();
    return framework ? framework->GetLanguageName(index) : "English";
}

int EngineOptionsHost::GetCurrentLanguage() const
{
    const Framework* framework = GetFramework();
    return framework ? framework->m_misc.selectedLanguage : 0;
}
