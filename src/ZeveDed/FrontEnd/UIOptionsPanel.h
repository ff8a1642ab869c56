// The options menu: the video, render, audio, controls, keys and controller
// preset tabs over the settings document. It reads a snapshot of the
// settings as it is made, applies each change at once (only the changed
// value is written), and on leaving asks whether to keep the changes: Yes
// writes the settings file and applies the screen mode, the language and
// the controller preset; No puts every value back. The keys tab edits
// working copies of the controls module's bindings, written only on Yes.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ZeveDed/FrontEnd/MenuScreen.h"
#include "ZeveDed/Shell/InputManager.h"

namespace qlr {
class TextListboxWidget;
class TiXmlElement;
} // namespace qlr

class MainMenu;
class OptionsHost;

// The 31 values the menu edits, in their fixed order.
struct OptionsSnapshot {
    enum Field {
        ScreenWidth, ScreenHeight, Fullscreen, VSync, TextureFilter, MaxAniso, TextureDetail, Shadow, LightLevel,
        Gamma, OceanDetail, TerrainDetail, GrassLevel, Postprocess, Fxaa, Reflections, GeometricDetail,
        EffectsVolume, MusicVolume, Subtitles, Language, Autoaim, MouseHorizontal, MouseVertical, PadHorizontal,
        PadVertical, Invert, Aircraft, JoypadPreferred, Preset, JoypadOnScreenHints, FieldCount
    };
    std::array<int, FieldCount> v{};
    OptionsSnapshot();
    int& operator[](int field) { return v[static_cast<size_t>(field)]; }
    int operator[](int field) const { return v[static_cast<size_t>(field)]; }
    bool operator==(const OptionsSnapshot& other) const { return v == other.v; }
};

// Reads every field but the language from the settings elements that the
// lookup gives by name (null when missing). A missing or garbled attribute
// reads as its default (0; 2 for "geometricdetail"); a missing "mousespeed"
// or "sensitivity" child leaves its two fields.
void ReadOptionsSnapshot(const std::function<const qlr::TiXmlElement*(const char*)>& element,
                         OptionsSnapshot& snapshot);

// One listed action of the keys tab: its bindings when the list was filled
// and the ones being edited.
struct KeyBindingRow {
    InputAction* action = nullptr;
    std::vector<KeyBinding> savedKeys;
    std::vector<KeyBinding> workingKeys;
};

// A display mode the menu offers: the renderer's mode index and its size.
struct ResolutionEntry {
    int mode = 0;
    int width = 0;
    int height = 0;
};

class UIOptionsPanel : public MenuScreen {
public:
    explicit UIOptionsPanel(MenuScreen* parent);
    ~UIOptionsPanel() override;

    bool OnClick(const qlr::WidgetEventClick& event) override;
    bool OnModalResult(const qlr::WidgetEventModalResult& event) override;
    bool OnDoubleClick(const qlr::WidgetEventMouseDoubleClick& event) override;
    bool OnKeyDown(const qlr::WidgetEventKeyDown& event) override;
    bool OnChange(const qlr::WidgetEventChange& event) override;
    bool OnController(const qlr::WidgetEventController& event) override;
    bool Create() override;
    void Destroy() override;
    void Update(float timeSlice) override;
    void SetVisible(bool visible) override;
    bool CanClose() const override;
    bool IsVisible() const override;
    virtual bool LoadLayout();

    void ReadSettings(OptionsSnapshot& snapshot);
    bool ApplySettings(const OptionsSnapshot& next, const OptionsSnapshot& old, bool applyScreenMode, bool saveKeys);
    void SelectTab(int index);
    void SelectResolution(int index);
    void SetTextureFilter(int item, bool apply);
    void ApplyPreset(int row);
    void SetWidgets(const OptionsSnapshot& snapshot);
    void ShowGammaImage(int index);
    void LoadPresetLayout(int vehicle, bool alternative);

    // The keys tab.
    void FillKeyList();
    void RefreshKeyList();
    void FreeKeyRows();
    bool BindingsChanged() const;
    void ResetKeyRows();
    void SaveKeyControls();
    void RestoreDefaultKeys();
    void RemoveSelectedKey();
    void OpenBindingDialog(int x, int y, bool byKeyboard);
    InputAction* FindKeyOwner(const KeyBinding& key, std::vector<KeyBinding>** list);
    // 0 refused, 1 conflict with the owner, 2 done.
    int TryAssignKey(const KeyBinding& key, KeyBindingRow* row, InputAction** owner, int index);
    void ReassignKey(const KeyBinding& key, KeyBindingRow* row, int index);
    static void PutKeyAt(std::vector<KeyBinding>& list, const KeyBinding& key, int index);
    void FocusKeyList();
    // A binding as the list shows it: "ctrl+", "alt+", "shift+", then the
    // translated key name.
    std::string BindingText(const KeyBinding& key) const;

    const OptionsSnapshot& GetSavedSettings() const { return m_savedSettings; }
    const OptionsSnapshot& GetCurrentSettings() const { return m_currentSettings; }
    const std::vector<ResolutionEntry>& GetResolutions() const { return m_resolutions; }
    int GetResolutionIndex() const { return m_resolutionIndex; }
    const std::vector<KeyBindingRow*>& GetKeyRows() const { return m_keyRows; }
    qlr::Widget* GetPresetWidget() const { return m_presetWidget; }
    static int GetLastTab() { return s_lastTab; }
    static void SetLastTab(int tab) { s_lastTab = tab; }
    // The ratio text of a display size ("16 : 10 <WSXGA+>").
    static std::string RatioText(int width, int height);

private:
    qlr::TextListboxWidget* KeyList() const;
    void Apply(int field, int value);
    std::string Translate(const char* text) const;

    OptionsSnapshot m_savedSettings;
    OptionsSnapshot m_currentSettings;
    OptionsSnapshot m_previousSettings;
    std::vector<ResolutionEntry> m_resolutions;
    int m_resolutionIndex = 0;
    bool m_updatingWidgets = false;
    MainMenu* m_mainMenu = nullptr;
    qlr::Widget* m_joypadPreferredCheckbox = nullptr;
    qlr::Widget* m_presetWidget = nullptr;
    std::vector<KeyBindingRow*> m_keyRows;

    static int s_lastTab;
};
