#include "ZeveDed/FrontEnd/UIOptionsPanel.h"
#include "ZeveDed/Shell/SessionMenus.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ZeveDed/FrontEnd/KeyBindingDialog.h"
#include "ZeveDed/FrontEnd/MainMenu.h"
#include "ZeveDed/FrontEnd/ModalDialog.h"
#include "ZeveDed/FrontEnd/OptionsHost.h"
#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/Shell/DefaultKeyTable.h"
#include "ZeveDed/Shell/LayoutFiles.h"
#include "core/qlr_logseam.h"
#include "files/qlr_xml.h"
#include "widgets/qlr_buttonwidget.h"
#include "widgets/qlr_checkboxwidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_sliderwidget.h"
#include "widgets/qlr_textlistboxwidget.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_widgetevent.h"
#include "widgets/qlr_xcomboboxwidget.h"

int UIOptionsPanel::s_lastTab = 0;

namespace {

using F = OptionsSnapshot;

// Where each field lives and which widget edits it. A child names the
// element under the main one; flag: 1 read as "value > 0" and written as
// 0 or 1, 2 a check box, 4 a slider.
struct FieldInfo {
    int field;
    const char* element;
    const char* child;
    const char* attribute;
    const char* widget;
    unsigned flags;
};

const FieldInfo kFields[] = {
    {F::ScreenWidth, "video", nullptr, "screenwidth", "ScreenResXCombo", 0},
    {F::ScreenHeight, "video", nullptr, "screenheight", "ScreenResXCombo", 0},
    {F::Fullscreen, "video", nullptr, "fullscreen", "FullscreenCheckbox", 2},
    {F::VSync, "video", nullptr, "vsync", "VSyncCheckbox", 2},
    {F::TextureFilter, "video", nullptr, "texturefilter", "FilterXCombo", 0},
    {F::MaxAniso, "video", nullptr, "maxaniso", "AnisoProgress", 4},
    {F::TextureDetail, "video", nullptr, "texturedetail", "TextureDetailProgress", 4},
    {F::Shadow, "video", nullptr, "shadow", "ShadowDetailProgress", 4},
    {F::LightLevel, "video", nullptr, "llevel", "DynLightProgress", 4},
    {F::Gamma, "video", nullptr, "gamma", "GammaProgress", 4},
    {F::OceanDetail, "render", nullptr, "oceandetail", "WaterDetailProgress", 4},
    {F::TerrainDetail, "render", nullptr, "terraindetail", "TerrainDetailProgress", 4},
    {F::GrassLevel, "render", nullptr, "grasslod", "GrassLODProgress", 4},
    {F::Postprocess, "render", nullptr, "postprocess", "PostprocessProgress", 4},
    {F::Fxaa, "render", nullptr, "fxaa", "FXAAQuality", 4},
    {F::Reflections, "render", nullptr, "reflections", "Reflections", 4},
    {F::GeometricDetail, "render", nullptr, "geometricdetail", "GeomDetailProgress", 4},
    {F::EffectsVolume, "audio", nullptr, "effectsvolume", "SoundVolumeProgress", 4},
    {F::MusicVolume, "audio", nullptr, "musicvolume", "MusicVolumeProgress", 4},
    {F::Subtitles, "misc", nullptr, "subtitles", "SubtitlesCheckbox", 2},
    {F::Language, "misc", nullptr, "currlanguage", "LanguageXCombo", 0},
    {F::Autoaim, "controls", nullptr, "autoaim", "AutoaimCheckbox", 3},
    {F::MouseHorizontal, "controls", "mousespeed", "horizontal", "MouseHorProgress", 4},
    {F::MouseVertical, "controls", "mousespeed", "vertical", "MouseVerProgress", 4},
    {F::PadHorizontal, "controls", "sensitivity", "padhorsens", "PadHorProgress", 4},
    {F::PadVertical, "controls", "sensitivity", "padversens", "PadVerProgress", 4},
    {F::Invert, "controls", nullptr, "invert", "InvertCheckbox", 3},
    {F::Aircraft, "controls", nullptr, "aircraft", "AircraftCheckbox", 3},
    {F::JoypadPreferred, "controls", nullptr, "joypadpreferred", "JoypadPreferredCheckbox", 2},
    {F::Preset, "controls", nullptr, "preset", "PresetCheckbox", 2},
    {F::JoypadOnScreenHints, "controls", nullptr, "joypadonscreenhints", "JoypadOnScreenHints", 2},
};

const FieldInfo* FieldByWidget(const std::string& name)
{
    for (const FieldInfo& info : kFields)
        if (name == info.widget)
            return &info;
    return nullptr;
}

const FieldInfo& FieldOf(int field)
{
    return kFields[field];
}

// A whole number within the int range; false for anything else.
bool ParseWhole(const char* text, int& out)
{
    if (!text || !*text)
        return false;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (errno || end == text || *end || value < INT32_MIN || value > INT32_MAX)
        return false;
    out = static_cast<int>(value);
    return true;
}

int ReadInt(const qlr::TiXmlElement* element, const char* name, int fallback)
{
    int value = fallback;
    if (element && !ParseWhole(element->Attribute(name, static_cast<const char*>(nullptr)).cstr(), value))
        value = fallback;
    return value;
}

const struct {
    const char* name;
    int width, height;
    const char* ratio;
} kNamedModes[] = {
    {"XGA", 1024, 768, "4 : 3"},      {"WXGA", 1280, 720, "16 : 9"},    {"WXGA", 1280, 768, "5 : 3"},
    {"WXGA", 1280, 800, "16 : 10"},   {"SXGA-", 1280, 960, "4 : 3"},    {"SXGA", 1280, 1024, "5 : 4"},
    {"WXGA", 1360, 768, "~16 : 9"},   {"WXGA", 1366, 768, "~16 : 9"},   {"XGA+", 1152, 864, "4 : 3"},
    {"XGA+", 1152, 900, "5 : 4"},     {"SXGA+", 1400, 1050, "4 : 3"},   {"WXGA+", 1440, 900, "16 : 10"},
    {"HD+", 1600, 900, "16 : 9"},     {"WSXGA", 1600, 1024, "25 : 16"}, {"UXGA", 1600, 1200, "4 : 3"},
    {"WSXGA+", 1680, 1050, "16 : 10"}, {"WUXGA", 1920, 1200, "16 : 10"}, {"FHD", 1920, 1080, "16 : 9"},
    {"QWXGA", 2048, 1152, "16 : 9"},  {"QXGA", 2048, 1536, "4 : 3"},    {"QHD", 2560, 1440, "16 : 9"},
    {"WQXGA", 2560, 1600, "16 : 10"}, {"QSXGA", 2560, 2048, "5 : 4"},   {"WQSXGA", 3200, 2048, "25 : 16"},
    {"QUXGA", 3200, 2400, "4 : 3"},   {"QFHD", 3840, 2160, "16 : 9"},   {"WQUXGA", 3840, 2400, "16 : 10"},
};

const int kPresets[4][12] = {
    {1, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 1},
    {1, 0, 0, 2, 1, 1, 2, 2, 1, 1, 1, 2},
    {2, 8, 0, 2, 2, 1, 3, 3, 2, 2, 2, 3},
    {2, 16, 0, 3, 2, 1, 3, 5, 3, 2, 3, 4},
};
const int kPresetFields[12] = {F::TextureFilter, F::MaxAniso,      F::TextureDetail, F::Shadow,
                               F::LightLevel,    F::OceanDetail,   F::TerrainDetail, F::GrassLevel,
                               F::Postprocess,   F::Fxaa,          F::Reflections,   F::GeometricDetail};

const struct {
    const char* window;
    const char* button;
    const char* focus;
} kTabs[] = {
    {"VideoWindow", "VideoButton", "ScreenResXCombo"},       {"RenderWindow", "RenderButton", "TerrainDetailProgress"},
    {"AudioWindow", "AudioButton", "SoundVolumeProgress"},   {"ControlsWindow", "ControlsButton", "MouseHorProgress"},
    {"KeyWindow", "KeyButton", "KeyListBox"},                {"PresetWindow", "PresetButton", "PresetCheckbox"},
};

const char* const kVehicles[] = {"global", "roridu", "rizir", "character", "carrier"};

// A check box's state: a check box widget, or an item list of two items.
bool IsChecked(qlr::Widget* widget)
{
    if (auto* box = qlr::CheckBoxWidget::SafeCast(widget))
        return box->IsChecked();
    if (auto* combo = qlr::XComboBoxWidget::SafeCast(widget))
        return combo->GetCurrentItem() != 0;
    return false;
}

void SetChecked(qlr::Widget* widget, bool checked)
{
    if (auto* box = qlr::CheckBoxWidget::SafeCast(widget))
        box->SetChecked(checked);
    else if (auto* combo = qlr::XComboBoxWidget::SafeCast(widget))
        combo->SetCurrentItem(checked ? 1 : 0);
}

int SliderField(int field, float value)
{
    const int truncated = static_cast<int>(value);
    return field == F::TextureDetail ? 2 - truncated : truncated;
}

float SliderValue(int field, int value)
{
    return static_cast<float>(field == F::TextureDetail ? 2 - value : value);
}

float VolumeFactor(int volume)
{
    return volume == 0 || volume == 1 ? 0.0f : static_cast<float>(volume) * 0.01f;
}

} // namespace

OptionsSnapshot::OptionsSnapshot()
{
    for (int i = 0; i < 4; ++i)
        v[static_cast<size_t>(i)] = -1;
}

void ReadOptionsSnapshot(const std::function<const qlr::TiXmlElement*(const char*)>& element,
                         OptionsSnapshot& snapshot)
{
    for (const FieldInfo& info : kFields) {
        if (info.field == F::Language || info.field == F::GrassLevel)
            continue;
        const qlr::TiXmlElement* parent = element(info.element);
        if (info.child) {
            // A missing child leaves its fields as they are.
            const qlr::TiXmlElement* child = parent ? parent->FirstChildElement(info.child) : nullptr;
            if (child)
                snapshot[info.field] = ReadInt(child, info.attribute, 0);
            continue;
        }
        const int value = ReadInt(parent, info.attribute, info.field == F::GeometricDetail ? 2 : 0);
        snapshot[info.field] = (info.flags & 1) ? (value > 0 ? 1 : 0) : value;
    }
    const qlr::TiXmlElement* render = element("render");
    int level = ReadInt(render, "grasslod", 0);
    if (level == 3)
        level += std::clamp((std::clamp(ReadInt(render, "grassdist", 0), 10, 20) - 10) / 3, 0, 3);
    snapshot[F::GrassLevel] = level;
}

UIOptionsPanel::UIOptionsPanel(MenuScreen* parent) : MenuScreen(parent, 5)
{
    frontend::UIManagerImpl* ui = UI();
    m_mainMenu = ui ? ui->GetMainMenu() : nullptr;
}

UIOptionsPanel::~UIOptionsPanel()
{
    Destroy();
}

std::string UIOptionsPanel::Translate(const char* text) const
{
    frontend::UIManagerImpl* ui = UI();
    qlr::IWidgetManager* widgets = ui ? ui->GetWidgetManager() : nullptr;
    if (!widgets)
        return text;
    qlr::WString out;
    widgets->TranslateString(out, text, nullptr);
    std::string narrow;
    for (const qlr::wchar* c = out.cstr(); c && *c; ++c)
        narrow += *c < 0x80 ? static_cast<char>(*c) : '?';
    return narrow;
}

bool UIOptionsPanel::LoadLayout()
{
    FreeKeyRows();
    if (m_root) {
        frontend::UIManagerImpl* ui = UI();
        if (qlr::IWidgetManager* widgets = ui ? ui->GetWidgetManager() : nullptr)
            widgets->RemoveChild(m_root);
        m_root->DestroyWithChildren();
        m_root = nullptr;
        m_presetWidget = nullptr;
    }
    if (!LoadRoot("gui/layouts/optionsmenu.layout"))
        return false;
    m_joypadPreferredCheckbox = Find("JoypadPreferredCheckbox");
    if (qlr::Widget* window = Find("OptionsWindow")) {
        ClearFades();
        AddFade(window, 1.0f, 1.0f);
    }
    return true;
}

bool UIOptionsPanel::Create()
{
    if (!LoadLayout())
        return false;
    ReadSettings(m_savedSettings);
    m_currentSettings = m_savedSettings;
    OptionsHost* host = GetOptionsHost();
    auto* modes = qlr::XComboBoxWidget::SafeCast(Find("ScreenResXCombo"));
    if (modes)
        modes->ClearAll();
    m_resolutions.clear();
    m_resolutionIndex = 0;
    int width = 0, height = 0;
    for (int i = 0; i < 999 && host->GetMode(i, width, height); ++i) {
        if (width <= 1023 || height <= 719)
            continue;
        const bool known = std::any_of(m_resolutions.rbegin(), m_resolutions.rend(), [&](const ResolutionEntry& e) {
            return e.width == width && e.height == height;
        });
        if (known)
            continue;
        m_resolutions.push_back({i, width, height});
        if (modes)
            modes->AddItem(qlr::CStr(""));
        if (width == m_currentSettings[F::ScreenWidth] && height == m_currentSettings[F::ScreenHeight])
            m_resolutionIndex = static_cast<int>(m_resolutions.size()) - 1;
    }
    if (modes)
        modes->SetCurrentItem(static_cast<qlr::uint>(m_resolutionIndex));
    if (auto* languages = qlr::XComboBoxWidget::SafeCast(Find("LanguageXCombo"))) {
        languages->ClearAll();
        for (int i = 0; i < host->GetLanguageCount(); ++i) {
            std::string name = host->GetLanguageName(i);
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            languages->AddItem(qlr::CStr(("#langname_" + name).c_str()));
        }
        languages->SetCurrentItem(static_cast<qlr::uint>(std::max(0, m_currentSettings[F::Language])));
    }
    if (auto* filter = qlr::XComboBoxWidget::SafeCast(Find("FilterXCombo")))
        filter->SetCurrentItem(static_cast<qlr::uint>(std::max(0, m_currentSettings[F::TextureFilter])));
    SetWidgets(m_currentSettings);
    return true;
}

void UIOptionsPanel::Destroy()
{
    FreeKeyRows();
    MenuScreen::Destroy();
    m_joypadPreferredCheckbox = nullptr;
    m_presetWidget = nullptr;
}

void UIOptionsPanel::Update(float timeSlice)
{
    MenuScreen::Update(timeSlice);
    frontend::UIManagerImpl* ui = UI();
    Enable(m_joypadPreferredCheckbox, ui && ui->IsJoystickConnected());
}

void UIOptionsPanel::SetVisible(bool visible)
{
    MenuScreen::SetVisible(visible);
    if (m_root)
        m_root->Show(visible);
    if (visible)
        SelectTab(s_lastTab);
}

bool UIOptionsPanel::IsVisible() const
{
    return m_root && m_root->IsVisible();
}

void UIOptionsPanel::ReadSettings(OptionsSnapshot& snapshot)
{
    OptionsHost* host = GetOptionsHost();
    ReadOptionsSnapshot([host](const char* name) -> const qlr::TiXmlElement* { return host->GetSettingsElement(name); },
                        snapshot);
    snapshot[F::Language] = host->GetCurrentLanguage();
}

bool UIOptionsPanel::ApplySettings(const OptionsSnapshot& next, const OptionsSnapshot& old, bool applyScreenMode,
                                   bool saveKeys)
{
    OptionsHost* host = GetOptionsHost();
    bool written = false, applied = false, changeSettings = false;
    // The game's ambient occlusion follows the post-processing level at once.
    const int postprocess = next[F::Postprocess];
    if (postprocess != old[F::Postprocess] && (postprocess == 2 || postprocess == 3))
        if (SessionMenus* game = GetSessionMenus()) {
            game->ApplySSAOMaterial(postprocess == 2 ? "postprocess/ssao_medium" : "postprocess/ssao_high", false,
                                    postprocess == 3 ? 1 : 0);
            game->ReapplyCutsceneSSAO();
        }
    for (const FieldInfo& info : kFields) {
        const int field = info.field;
        if (field <= F::VSync || next[field] == old[field])
            continue;
        qlr::TiXmlElement* element = host->GetSettingsElement(info.element);
        if (!element)
            continue;
        if (info.child) {
            qlr::TiXmlElement* child = element->FirstChildElement(info.child);
            if (!child && std::strcmp(info.child, "mousespeed") == 0)
                child = element->FindOrCreateChildElement(info.child);
            if (!child)
                continue;
            element = child;
        }
        const int value = next[field];
        if (field == F::GrassLevel) {
            element->SetAttribute("grasslod", std::clamp(value, 0, 3));
            element->SetAttribute("grassdist", value > 3 ? 3 * value + 1 : 10);
        } else if (field == F::Language) {
            element->SetAttribute("currlanguage", host->GetLanguageName(value).c_str());
        } else {
            element->SetAttribute(info.attribute, (info.flags & 1) ? (value ? 1 : 0) : value);
        }
        written = true;
        if (std::strcmp(info.element, "audio") != 0)
            changeSettings = true;
    }
    if (applyScreenMode) {
        const bool modeChanged = std::any_of(kFields, kFields + 4, [this](const FieldInfo& info) {
            return m_currentSettings[info.field] != m_savedSettings[info.field];
        });
        if (modeChanged) {
            if (qlr::TiXmlElement* video = host->GetSettingsElement("video"))
                for (int field = F::ScreenWidth; field <= F::VSync; ++field)
                    video->SetAttribute(FieldOf(field).attribute, m_currentSettings[field]);
            host->ChangeSettings();
            written = true;
        }
    }
    if (saveKeys || (applyScreenMode && BindingsChanged())) {
        SaveKeyControls();
        changeSettings = true;
        written = true;
    }
    if (changeSettings)
        host->ChangeSettings();
    if (next[F::Gamma] != old[F::Gamma]) {
        host->SetBrightness(std::clamp(next[F::Gamma] / 2 + 50, 0, 100));
        applied = true;
    }
    if (next[F::EffectsVolume] != old[F::EffectsVolume]) {
        host->SetEffectsVolume(VolumeFactor(next[F::EffectsVolume]));
        applied = true;
    }
    if (next[F::MusicVolume] != old[F::MusicVolume]) {
        host->SetMusicVolume(VolumeFactor(next[F::MusicVolume]));
        applied = true;
    }
    return written || applied;
}

void UIOptionsPanel::Apply(int field, int value)
{
    m_previousSettings = m_currentSettings;
    m_currentSettings[field] = value;
    ApplySettings(m_currentSettings, m_previousSettings, false, false);
}

void UIOptionsPanel::SelectTab(int index)
{
    if (index < 0 || index > 5)
        return;
    frontend::UIManagerImpl* ui = UI();
    qlr::IWidgetManager* widgets = ui ? ui->GetWidgetManager() : nullptr;
    for (int tab = 0; tab < 6; ++tab) {
        if (qlr::Widget* window = Find(kTabs[tab].window)) {
            if (tab == index)
                window->SetFlags(qlr::WF_VISIBLE, true);
            else
                window->ClearFlags(qlr::WF_VISIBLE);
        }
        if (auto* button = qlr::ButtonWidget::SafeCast(Find(kTabs[tab].button)))
            button->SetState(tab == index);
    }
    if (qlr::Widget* focus = Find(kTabs[index].focus); focus && widgets)
        widgets->SetFocus(focus, true);
    if (index == 5) {
        auto* vehicle = qlr::XComboBoxWidget::SafeCast(Find("PresetFilterXCombo"));
        LoadPresetLayout(vehicle ? static_cast<int>(vehicle->GetCurrentItem()) : 0, IsChecked(Find("PresetCheckbox")));
    }
    s_lastTab = index;
}

std::string UIOptionsPanel::RatioText(int width, int height)
{
    char text[64];
    for (const auto& mode : kNamedModes)
        if (mode.width == width && mode.height == height) {
            std::snprintf(text, sizeof(text), "%s <%s>", mode.ratio, mode.name);
            return text;
        }
    if (height > 0) {
        const float ratio = static_cast<float>(width) / static_cast<float>(height);
        for (int j = 2; j <= height / 2; ++j) {
            const float x = static_cast<float>(j) * ratio;
            if (x == std::floor(x)) {
                int a = static_cast<int>(x), b = j;
                if (a == 8 && b == 5)
                    a = 16, b = 10;
                std::snprintf(text, sizeof(text), "%d : %d", a, b);
                return text;
            }
        }
    }
    std::snprintf(text, sizeof(text), "%d : %d", width, height);
    return text;
}

void UIOptionsPanel::SelectResolution(int index)
{
    m_previousSettings = m_currentSettings;
    // Without any mode offered the saved size stays.
    if (index >= 0 && index < static_cast<int>(m_resolutions.size())) {
        m_currentSettings[F::ScreenWidth] = m_resolutions[static_cast<size_t>(index)].width;
        m_currentSettings[F::ScreenHeight] = m_resolutions[static_cast<size_t>(index)].height;
        m_resolutionIndex = index;
    }
    const int width = m_currentSettings[F::ScreenWidth], height = m_currentSettings[F::ScreenHeight];
    char text[64];
    std::snprintf(text, sizeof(text), "%d x %d", width, height);
    if (auto* size = qlr::TextWidget::SafeCast(Find("ScreenResText")))
        size->SetText(text);
    if (auto* ratio = qlr::TextWidget::SafeCast(Find("ScreenRatioText")))
        ratio->SetText(RatioText(width, height).c_str());
    ApplySettings(m_currentSettings, m_previousSettings, false, false);
}

void UIOptionsPanel::SetTextureFilter(int item, bool apply)
{
    if (apply)
        m_previousSettings = m_currentSettings;
    m_currentSettings[F::TextureFilter] = item;
    Enable(Find("AnisoProgress"), item == 2);
    if (apply)
        ApplySettings(m_currentSettings, m_previousSettings, false, false);
}

void UIOptionsPanel::ApplyPreset(int row)
{
    if (row < 0 || row > 3)
        return;
    m_previousSettings = m_currentSettings;
    for (int i = 0; i < 12; ++i)
        m_currentSettings[kPresetFields[i]] = kPresets[row][i];
    m_updatingWidgets = true;
    for (int field : kPresetFields) {
        if (auto* slider = qlr::SliderWidget::SafeCast(Find(FieldOf(field).widget)))
            slider->SetCurrent(SliderValue(field, m_currentSettings[field]));
    }
    SetTextureFilter(m_currentSettings[F::TextureFilter], false);
    ApplySettings(m_currentSettings, m_previousSettings, false, false);
    if (auto* filter = qlr::XComboBoxWidget::SafeCast(Find("FilterXCombo")))
        filter->SetCurrentItem(static_cast<qlr::uint>(std::max(0, m_currentSettings[F::TextureFilter])));
    m_updatingWidgets = false;
}

void UIOptionsPanel::SetWidgets(const OptionsSnapshot& snapshot)
{
    m_updatingWidgets = true;
    for (const FieldInfo& info : kFields) {
        qlr::Widget* widget = Find(info.widget);
        if (!widget)
            continue;
        if (info.flags & 2)
            SetChecked(widget, snapshot[info.field] != 0);
        else if (auto* slider = qlr::SliderWidget::SafeCast(widget); slider && (info.flags & 4))
            slider->SetCurrent(SliderValue(info.field, snapshot[info.field]));
    }
    m_updatingWidgets = false;
    SetTextureFilter(snapshot[F::TextureFilter], false);
    if (auto* filter = qlr::XComboBoxWidget::SafeCast(Find("FilterXCombo")))
        filter->SetCurrentItem(static_cast<qlr::uint>(std::max(0, snapshot[F::TextureFilter])));
    SelectResolution(m_resolutionIndex);
    SelectTab(s_lastTab);
    ShowGammaImage(m_mainMenu ? m_mainMenu->GetGammaImageIndex() : 0);
    FillKeyList();
}

void UIOptionsPanel::ShowGammaImage(int index)
{
    const char* const images[] = {"GammaTextImage", "GammaBWImage", "GammaColorImage"};
    const char* const texts[] = {"GammaHelpText", "GammaHelpBW", "GammaHelpColor"};
    for (int i = 0; i < 3; ++i) {
        if (qlr::Widget* image = Find(images[i]))
            image->Show(i == index);
        if (qlr::Widget* text = Find(texts[i]))
            text->Show(i == index);
    }
    if (m_mainMenu)
        m_mainMenu->SetGammaImageIndex(index);
}

void UIOptionsPanel::LoadPresetLayout(int vehicle, bool alternative)
{
    if (m_presetWidget) {
        m_presetWidget->DestroyWithChildren();
        m_presetWidget = nullptr;
    }
    if (vehicle < 0 || vehicle > 4)
        return;
    char path[128];
    std::snprintf(path, sizeof(path), "gui/layouts/ctrl_preset_%s_%s.layout", kVehicles[vehicle],
                  alternative ? "alter" : "default");
    frontend::UIManagerImpl* ui = UI();
    qlr::Widget* window = Find("PresetWindow");
    if (!ui || !window)
        return;
    qlr::Widget* preset = ui->CreateLayout(path);
    if (!preset)
        return;
    preset->Show(true);
    window->AddChild(preset, true);
    m_presetWidget = preset;
}

bool UIOptionsPanel::OnChange(const qlr::WidgetEventChange& event)
{
    if (m_updatingWidgets)
        return true;
    const std::string name = event.m_pWidget ? event.m_pWidget->GetName().cstr() : "";
    const FieldInfo* info = FieldByWidget(name);
    if (!info)
        return false;
    if (auto* slider = qlr::SliderWidget::SafeCast(event.m_pWidget); slider && (info->flags & 4))
        Apply(info->field, SliderField(info->field, slider->GetCurrent()));
    else if ((info->flags & 2) && !event.m_pWidget->IsFlagSet(qlr::WF_DISABLED) &&
             (IsChecked(event.m_pWidget) ? 1 : 0) != m_currentSettings[info->field])
        Apply(info->field, IsChecked(event.m_pWidget) ? 1 : 0);
    return false;
}

bool UIOptionsPanel::OnClick(const qlr::WidgetEventClick& event)
{
    if (event.m_iButton != 0)
        return true;
    qlr::Widget* widget = event.m_pWidget;
    const std::string name = widget ? widget->GetName().cstr() : "";
    const FieldInfo* info = FieldByWidget(name);
    if (info && (info->flags & 2)) {
        if (widget->IsFlagSet(qlr::WF_DISABLED))
            return true;
        Apply(info->field, IsChecked(widget) ? 1 : 0);
        if (name == "PresetCheckbox") {
            auto* vehicle = qlr::XComboBoxWidget::SafeCast(Find("PresetFilterXCombo"));
            LoadPresetLayout(vehicle ? static_cast<int>(vehicle->GetCurrentItem()) : 0, IsChecked(widget));
        }
        return true;
    }
    auto* combo = qlr::XComboBoxWidget::SafeCast(widget);
    if (name == "ScreenResXCombo" && combo) {
        SelectResolution(static_cast<int>(combo->GetCurrentItem()));
    } else if (name == "FilterXCombo" && combo) {
        SetTextureFilter(static_cast<int>(combo->GetCurrentItem()), true);
    } else if (name == "LanguageXCombo" && combo) {
        m_currentSettings[F::Language] = static_cast<int>(combo->GetCurrentItem());
    } else if (name == "KeyDefault") {
        RestoreDefaultKeys();
    } else if (name.size() == 5 && name.rfind("Back", 0) == 0 && name[4] >= '1' && name[4] <= '6') {
        Close();
    } else if (name == "GammaImMinus" || name == "GammaImPlus") {
        const int index = m_mainMenu ? m_mainMenu->GetGammaImageIndex() : 0;
        ShowGammaImage(((index + (name == "GammaImPlus" ? 1 : -1)) % 3 + 3) % 3);
    } else if (name == "PresetLow" || name == "PresetMedium" || name == "PresetHigh" || name == "PresetUltra") {
        ApplyPreset(name == "PresetLow" ? 0 : name == "PresetMedium" ? 1 : name == "PresetHigh" ? 2 : 3);
    } else if (name == "PresetFilterXCombo" && combo) {
        LoadPresetLayout(static_cast<int>(combo->GetCurrentItem()), IsChecked(Find("PresetCheckbox")));
    } else {
        for (int tab = 0; tab < 6; ++tab)
            if (name == kTabs[tab].button) {
                SelectTab(tab);
                return true;
            }
        return MenuScreen::OnClick(event);
    }
    return true;
}

bool UIOptionsPanel::OnController(const qlr::WidgetEventController& event)
{
    if (event.m_iCode == 4 && event.m_iValue < 0) {
        SelectTab((s_lastTab + 1) % 6);
        return true;
    }
    return MenuScreen::OnController(event);
}

bool UIOptionsPanel::CanClose() const
{
    if (dynamic_cast<KeyBindingDialog*>(m_child.get()))
        return false;
    if (m_savedSettings == m_currentSettings && !BindingsChanged())
        return true;
    if (frontend::UIManagerImpl* ui = UI())
        ui->ShowDialog("#dialog_options_title", "#dialog_options_question", nullptr, 2, 667,
                       const_cast<UIOptionsPanel*>(this));
    return false;
}

bool UIOptionsPanel::OnModalResult(const qlr::WidgetEventModalResult& event)
{
    const int userId = static_cast<int>(event.m_Words[0]);
    const int answer = static_cast<int>(event.m_Words[1]);
    frontend::UIManagerImpl* ui = UI();
    if (answer == ModalDialog::CodeCancel)
        return true;
    if (answer == ModalDialog::CodeYes && userId == 667) {
        ApplySettings(m_currentSettings, m_savedSettings, true, false);
        if (m_currentSettings[F::Language] != m_savedSettings[F::Language] && ui) {
            const int language = m_currentSettings[F::Language];
            ui->PostDeferredCall([ui, language]() { ui->ApplyLanguageWithBusyScreen(language); }, ui, false);
        }
        if (m_currentSettings[F::Preset] != m_savedSettings[F::Preset] && ui)
            ui->PostDeferredCall([ui]() { ui->RefreshControlHintsWithBusyScreen(); }, ui, false);
        m_savedSettings = m_currentSettings;
        if (BindingsChanged()) {
            SaveKeyControls();
            ResetKeyRows();
        }
        if (ui)
            ui->PostDeferredCall(
                [this]() {
                    GetOptionsHost()->SaveSettings();
                    Close();
                },
                this, false);
        return true;
    }
    const bool keys = BindingsChanged();
    if (keys)
        ResetKeyRows();
    ApplySettings(m_savedSettings, m_currentSettings, false, keys);
    m_currentSettings = m_savedSettings;
    Close();
    return false;
}

bool UIOptionsPanel::OnDoubleClick(const qlr::WidgetEventMouseDoubleClick& event)
{
    if (event.m_iButton != 0)
        return true;
    if (!event.m_pWidget || event.m_pWidget->GetName() != qlr::CStr("KeyListBox"))
        return false;
    OpenBindingDialog(event.m_iX, event.m_iY, false);
    return true;
}

bool UIOptionsPanel::OnKeyDown(const qlr::WidgetEventKeyDown& event)
{
    qlr::TextListboxWidget* list = KeyList();
    if (!list || event.m_pWidget != list)
        return false;
    switch (event.m_iKey) {
    case 28:
        OpenBindingDialog(-1, -1, true);
        return true;
    case 33:
    case 34: {
        const int rows = static_cast<int>(list->GetNumItems());
        const int step = event.m_iKey == 33 ? -13 : 13;
        const int selected = list->GetSelectedRow();
        if (selected >= 0 && selected < rows) {
            const int row = std::clamp(selected + step, 0, rows - 1);
            list->SetSelected(static_cast<qlr::uint>(row), 0);
            list->EnsureVisible(static_cast<qlr::uint>(row));
        } else {
            const int first = static_cast<int>(list->GetPosition()) + step;
            list->SetPosition(static_cast<qlr::uint>(std::clamp(first, 0, std::max(0, rows - 13))));
        }
        return false;
    }
    case 211:
        RemoveSelectedKey();
        return true;
    default:
        return false;
    }
}

// ---- the keys tab

qlr::TextListboxWidget* UIOptionsPanel::KeyList() const
{
    return qlr::TextListboxWidget::SafeCast(Find("KeyListBox"));
}

void UIOptionsPanel::FreeKeyRows()
{
    for (KeyBindingRow* row : m_keyRows)
        delete row;
    m_keyRows.clear();
    if (qlr::TextListboxWidget* list = KeyList())
        list->ClearItems();
}

void UIOptionsPanel::FillKeyList()
{
    FreeKeyRows();
    qlr::TextListboxWidget* list = KeyList();
    InputManager* input = GetInputManager();
    if (!list || !input)
        return;
    for (InputAction& action : input->GetActions()) {
        if (action.flags & InputAction::HIDDEN)
            continue;
        auto* row = new KeyBindingRow{&action, action.bindings, action.bindings};
        m_keyRows.push_back(row);
        list->AddItem(qlr::WString(), row, 0);
    }
    RefreshKeyList();
}

std::string UIOptionsPanel::BindingText(const KeyBinding& key) const
{
    std::string text;
    if (key.ctrl)
        text += "ctrl+";
    if (key.alt)
        text += "alt+";
    if (key.shift)
        text += "shift+";
    return text + Translate(key.name.c_str());
}

void UIOptionsPanel::RefreshKeyList()
{
    qlr::TextListboxWidget* list = KeyList();
    if (!list)
        return;
    frontend::UIManagerImpl* ui = UI();
    qlr::IWidgetManager* widgets = ui ? ui->GetWidgetManager() : nullptr;
    for (qlr::uint i = 0; i < list->GetNumItems(); ++i) {
        auto* row = static_cast<KeyBindingRow*>(list->GetItemData(i, 0));
        if (!row || !widgets)
            continue;
        qlr::WString name, key;
        widgets->TranslateString(name, row->action->name.c_str(), nullptr);
        const std::string binding =
            row->workingKeys.empty() ? Translate("#key_none") : BindingText(row->workingKeys.front());
        widgets->TranslateString(key, binding.c_str(), nullptr);
        list->SetItem(i, name, row, 0);
        list->SetItem(i, key, row, 1);
    }
}

bool UIOptionsPanel::BindingsChanged() const
{
    return std::any_of(m_keyRows.begin(), m_keyRows.end(),
                       [](const KeyBindingRow* row) { return row->workingKeys != row->savedKeys; });
}

void UIOptionsPanel::ResetKeyRows()
{
    for (KeyBindingRow* row : m_keyRows)
        row->workingKeys = row->savedKeys;
    RefreshKeyList();
}

void UIOptionsPanel::SaveKeyControls()
{
    qlr::TiXmlElement* controls = GetOptionsHost()->GetSettingsElement("controls");
    if (!controls || !KeyList())
        return;
    qlr::TiXmlElement* groups[4];
    const char* const names[4] = {"general", "action", "shortcut", "debug"};
    for (int i = 0; i < 4; ++i)
        groups[i] = controls->FindOrCreateChildElement(names[i]);
    for (const KeyBindingRow* row : m_keyRows) {
        qlr::TiXmlElement* group = nullptr;
        for (int i = 0; i < 4; ++i)
            if (row->action->group == names[i])
                group = groups[i];
        if (!group) {
            qlr::LogSeamF(0, "UIOptionsPanel::SaveKeyControls - Cannot find xml element %s", row->action->name.c_str());
            continue;
        }
        for (qlr::TiXmlElement* key = group->FirstChildElement("key"); key;) {
            qlr::TiXmlElement* next = key->NextSiblingElement("key");
            const char* action = key->Attribute("action", static_cast<const char*>(nullptr)).cstr();
            if (action && row->action->name == action)
                group->RemoveChild(key);
            key = next;
        }
        for (const KeyBinding& binding : row->workingKeys) {
            auto* key = new qlr::TiXmlElement("key");
            key->SetAttribute("code", binding.name.c_str());
            key->SetAttribute("action", row->action->name.c_str());
            if (binding.ctrl || binding.alt || binding.shift) {
                std::string also;
                if (binding.ctrl)
                    also += "ctrl ";
                if (binding.shift)
                    also += "shift ";
                if (binding.alt)
                    also += "alt ";
                key->SetAttribute("also", also.c_str());
            }
            group->LinkEndChild(key);
        }
    }
}

void UIOptionsPanel::RestoreDefaultKeys()
{
    InputManager* input = GetInputManager();
    for (KeyBindingRow* row : m_keyRows) {
        row->workingKeys.clear();
        if (!input)
            continue;
        for (const DefaultKeyRow& entry : DefaultKeyTable()) {
            if (row->workingKeys.size() == 2)
                break;
            if (row->action->name != entry.action)
                continue;
            KeyBinding key = input->FindKey(entry.key, KeyBinding::KEY_HELD);
            key.ctrl = entry.modifiers & 0x20;
            key.alt = entry.modifiers & 0x40;
            key.shift = entry.modifiers & 0x80;
            row->workingKeys.push_back(key);
        }
    }
    RefreshKeyList();
}

void UIOptionsPanel::RemoveSelectedKey()
{
    qlr::TextListboxWidget* list = KeyList();
    const int selected = list ? list->GetSelectedRow() : -1;
    if (selected < 0 || selected >= static_cast<int>(list->GetNumItems()))
        return;
    auto* row = static_cast<KeyBindingRow*>(list->GetItemData(static_cast<qlr::uint>(selected), 0));
    if (row && !row->workingKeys.empty())
        row->workingKeys.pop_back();
    RefreshKeyList();
}

void UIOptionsPanel::OpenBindingDialog(int x, int, bool byKeyboard)
{
    qlr::TextListboxWidget* list = KeyList();
    const int selected = list ? list->GetSelectedRow() : -1;
    if (selected < 0 || selected >= static_cast<int>(list->GetNumItems()))
        return;
    auto* row = static_cast<KeyBindingRow*>(list->GetItemData(static_cast<qlr::uint>(selected), 0));
    if (!row)
        return;
    int column = 1;
    if (!byKeyboard) {
        const qlr::Rect2D& rect = list->GetPhysicalRect();
        float left = rect.x;
        column = -1;
        for (qlr::uint c = 0; c < list->GetNumColumns(); ++c) {
            const float width = list->GetColumnWidth(c);
            const float right = width < 1.0f ? rect.x + rect.width : left + width;
            if (static_cast<float>(x) >= left && static_cast<float>(x) <= right) {
                column = static_cast<int>(c);
                break;
            }
            left = right;
        }
        if (column < 0)
            return;
    }
    auto* dialog = new KeyBindingDialog(this, row, column);
    m_child.reset(dialog);
    dialog->Create();
    dialog->SetVisible(true);
}

InputAction* UIOptionsPanel::FindKeyOwner(const KeyBinding& key, std::vector<KeyBinding>** list)
{
    if (!key.code)
        return nullptr;
    for (KeyBindingRow* row : m_keyRows)
        for (const KeyBinding& binding : row->workingKeys)
            if (binding == key) {
                if (list)
                    *list = &row->workingKeys;
                return row->action;
            }
    return nullptr;
}

int UIOptionsPanel::TryAssignKey(const KeyBinding& key, KeyBindingRow* row, InputAction** owner, int index)
{
    *owner = nullptr;
    InputManager* input = GetInputManager();
    InputAction* hidden = input ? input->FindHiddenActionByKey(key) : nullptr;
    if (hidden && !(hidden->flags & InputAction::UNRESERVED)) {
        *owner = hidden;
        return 0;
    }
    InputAction* holder = FindKeyOwner(key, nullptr);
    if (!holder || (holder->flags & InputAction::SHARED)) {
        PutKeyAt(row->workingKeys, key, index);
        RefreshKeyList();
        return 2;
    }
    if (holder == row->action)
        return 2;
    *owner = holder;
    return 1;
}

void UIOptionsPanel::ReassignKey(const KeyBinding& key, KeyBindingRow* row, int index)
{
    std::vector<KeyBinding>* list = nullptr;
    while (FindKeyOwner(key, &list) && list)
        list->erase(std::find(list->begin(), list->end(), key));
    PutKeyAt(row->workingKeys, key, index);
    RefreshKeyList();
}

void UIOptionsPanel::PutKeyAt(std::vector<KeyBinding>& list, const KeyBinding& key, int index)
{
    if (list.size() == 2) {
        if (index == 0 || index == 1)
            list[static_cast<size_t>(index)] = key;
    } else if (list.size() == 1 && index == 0) {
        list[0] = key;
    } else {
        list.push_back(key);
    }
}

void UIOptionsPanel::FocusKeyList()
{
    frontend::UIManagerImpl* ui = UI();
    qlr::IWidgetManager* widgets = ui ? ui->GetWidgetManager() : nullptr;
    if (qlr::TextListboxWidget* list = KeyList(); list && widgets)
        widgets->SetFocus(list, true);
}
