// The options menu and its keys tab over a settings document the test
// holds: what each change writes and applies at once, what leaving asks,
// and what Yes, No and Cancel leave behind; the binding dialog capturing
// keys from a keyboard the test presses.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ZeveDed/Control/CInputManager.h"
#include "ZeveDed/FrontEnd/KeyBindingDialog.h"
#include "ZeveDed/FrontEnd/MainMenu.h"
#include "ZeveDed/FrontEnd/ModalDialog.h"
#include "ZeveDed/FrontEnd/OptionsHost.h"
#include "ZeveDed/FrontEnd/ProfileNames.h"
#include "ZeveDed/FrontEnd/UIOptionsPanel.h"
#include "ZeveDed/Shell/DefaultKeyTable.h"
#include "files/qlr_xml.h"
#include "frontend_fixture.h"
#include "support/bench_game.h"
#include "support/log_capture.h"
#include "widgets/qlr_checkboxwidget.h"
#include "widgets/qlr_sliderwidget.h"
#include "widgets/qlr_textlistboxwidget.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_xcomboboxwidget.h"

using namespace fronttest;

namespace {

// The settings document, the display modes and what the menu applied.
class FakeOptionsHost : public OptionsHost {
public:
    qlr::TiXmlDocument doc;
    std::vector<std::pair<int, int>> modes;
    std::vector<std::string> languages = {"English", "German"};
    int language = 0;
    int changes = 0, saves = 0;
    std::vector<int> brightness;
    std::vector<float> effects, music;

    qlr::TiXmlElement* GetSettingsElement(const char* name) override
    {
        return doc.RootElement() ? doc.RootElement()->FindOrCreateChildElement(name) : nullptr;
    }
    // The modules re-read their settings, as the engine has them do.
    std::function<void()> onChange;
    void ChangeSettings() override
    {
        ++changes;
        if (onChange)
            onChange();
    }
    void SaveSettings() override { ++saves; }
    bool GetMode(int index, int& width, int& height) override
    {
        if (index < 0 || index >= static_cast<int>(modes.size()))
            return false;
        width = modes[static_cast<size_t>(index)].first;
        height = modes[static_cast<size_t>(index)].second;
        return true;
    }
    void SetBrightness(int value) override { brightness.push_back(value); }
    void SetEffectsVolume(float volume) override { effects.push_back(volume); }
    void SetMusicVolume(float volume) override { music.push_back(volume); }
    int GetLanguageCount() const override { return static_cast<int>(languages.size()); }
    std::string GetLanguageName(int index) const override
    {
        return index >= 0 && index < GetLanguageCount() ? languages[static_cast<size_t>(index)] : "English";
    }
    int GetCurrentLanguage() const override { return language; }

    std::string Attr(const char* element, const char* name)
    {
        const qlr::TiXmlElement* e = doc.RootElement()->FirstChildElement(element);
        const char* value = e ? e->Attribute(name, static_cast<const char*>(nullptr)).cstr() : nullptr;
        return value ? value : "-";
    }
};

const char* const kSliders[] = {"AnisoProgress",       "TextureDetailProgress", "ShadowDetailProgress",
                                "DynLightProgress",    "GammaProgress",         "WaterDetailProgress",
                                "TerrainDetailProgress", "GrassLODProgress",    "PostprocessProgress",
                                "FXAAQuality",         "Reflections",           "GeomDetailProgress",
                                "SoundVolumeProgress", "MusicVolumeProgress",   "MouseHorProgress",
                                "MouseVerProgress",    "PadHorProgress",        "PadVerProgress"};
const char* const kChecks[] = {"FullscreenCheckbox", "VSyncCheckbox",  "SubtitlesCheckbox",       "AutoaimCheckbox",
                               "InvertCheckbox",     "AircraftCheckbox", "JoypadPreferredCheckbox", "PresetCheckbox",
                               "JoypadOnScreenHints"};

std::string OptionsLayout()
{
    std::string body = Widget("XComboBoxWidget", "ScreenResXCombo") + Widget("TextWidget", "ScreenResText") +
                       Widget("TextWidget", "ScreenRatioText") + Widget("XComboBoxWidget", "FilterXCombo") +
                       Widget("XComboBoxWidget", "LanguageXCombo") + Widget("XComboBoxWidget", "PresetFilterXCombo") +
                       Widget("TextListboxWidget", "KeyListBox",
                              Prop("size", "400 300") + Prop("colums", "Action;200;Key;0")) +
                       Widget("ButtonWidget", "KeyDefault") + Widget("ButtonWidget", "Back1") +
                       Widget("ButtonWidget", "PresetHigh");
    for (const char* name : kSliders)
        body += Widget("SliderWidget", name, Prop("minimum", "0") + Prop("maximum", "100"));
    for (const char* name : kChecks)
        body += Widget("CheckBoxWidget", name);
    for (const char* tab : {"Video", "Render", "Audio", "Controls", "Key", "Preset"})
        body += Widget("WindowWidget", (std::string(tab) + "Window").c_str()) +
                Widget("ButtonWidget", (std::string(tab) + "Button").c_str());
    return Widget("WindowWidget", "Options", Widget("WindowWidget", "OptionsWindow", body));
}

// The default bindings as "key" elements of their actions' groups under
// the settings' "controls" element.
void WriteDefaultBindings(control::CInputManager& controls, qlr::TiXmlElement* element)
{
    for (const DefaultKeyRow& row : DefaultKeyTable()) {
        const control::InputAction* action = controls.FindAction(row.action);
        if (!action)
            continue;
        auto* key = new qlr::TiXmlElement("key");
        key->SetAttribute("code", row.key);
        key->SetAttribute("action", row.action);
        if (row.modifiers)
            key->SetAttribute("also", (row.modifiers & 0x20) ? "ctrl" : (row.modifiers & 0x40) ? "alt" : "shift");
        element->FindOrCreateChildElement(action->group.c_str())->LinkEndChild(key);
    }
}

// The game's controls module over the keys the test holds, its bindings
// the defaults written to the settings.
struct Options : FrontEnd {
    FakeOptionsHost host;
    control::CInputManager controls;
    std::map<unsigned, bool> down;
    UIOptionsPanel* menu = nullptr;

    void SetUp() override
    {
        FrontEnd::SetUp();
        WriteLayout("mainmenu_full", Widget("WindowWidget", "MainMenu", Widget("ButtonWidget", "Options")));
        WriteLayout("optionsmenu", OptionsLayout());
        WriteLayout("actionsbinding", Widget("WindowWidget", "Binding",
                                             Widget("TextWidget", "Title") + Widget("TextWidget", "Keys") +
                                                 Widget("MultilineTextWidget", "Highlight")));
        host.doc.Parse("<settings><video screenwidth=\"1280\" screenheight=\"720\" fullscreen=\"1\" vsync=\"0\" "
                       "gamma=\"20\"/><render grasslod=\"2\" grassdist=\"10\"/><audio effectsvolume=\"80\" "
                       "musicvolume=\"60\"/><misc currlanguage=\"English\"/><controls><mousespeed horizontal=\"5\" "
                       "vertical=\"6\"/></controls></settings>");
        host.modes = {{800, 600}, {1024, 600}, {1280, 720}, {1280, 720}, {1920, 1080}};
        SetOptionsHost(&host);
        controls.SetKeySource([](void* self, unsigned scan) { return static_cast<Options*>(self)->down[scan]; }, this);
        WriteDefaultBindings(controls, host.GetSettingsElement("controls"));
        controls.ReadSettings(host.GetSettingsElement("controls"));
        host.onChange = [this]() { controls.ReadSettings(host.GetSettingsElement("controls")); };
        SetInputManager(&controls);
        UIOptionsPanel::SetLastTab(0);
    }
    void TearDown() override
    {
        if (ui->GetMainMenu())
            ui->GetMainMenu()->CloseChild();
        SetInputManager(nullptr);
        SetOptionsHost(nullptr);
        FrontEnd::TearDown();
    }
    void Open()
    {
        ui->GetMainMenu()->SetVisible(true);
        ASSERT_TRUE(Click(ui->GetMainMenu(), FindIn(ui->GetMainMenu()->GetRoot(), "Options")));
        menu = dynamic_cast<UIOptionsPanel*>(ui->GetMainMenu()->GetChild());
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->IsVisible());
    }
    bool Open_()
    {
        return menu && ScreenSerial(ui->GetMainMenu()->GetChild()) == ScreenSerial(menu) && menu->IsVisible();
    }
    qlr::Widget* In(const char* name) { return FindIn(menu->GetRoot(), name); }
    // The action as the menus see it.
    ::InputAction* Face(const char* name)
    {
        InputManager& face = controls;
        return face.FindAction(name);
    }
    std::string Document()
    {
        const std::string path = root / "settings.xml";
        host.doc.SaveFile(path.c_str());
        return fsfix::ReadFileText(path);
    }
    // Moves the slider as the player would: its value, then its change.
    void Slide(const char* name, float value)
    {
        auto* slider = qlr::SliderWidget::SafeCast(In(name));
        ASSERT_NE(slider, nullptr) << name;
        slider->SetCurrent(value);
        menu->OnEvent(qlr::WidgetEventChange(slider, 0, 0));
    }
    void Pick(const char* name, unsigned item)
    {
        auto* combo = qlr::XComboBoxWidget::SafeCast(In(name));
        ASSERT_NE(combo, nullptr) << name;
        combo->SetCurrentItem(item);
        Click(menu, combo);
    }
    void Leave() { Click(menu, In("Back1")); }
    ModalDialog* Question() { return ui->GetDialog()->IsShown() ? ui->GetDialog() : nullptr; }
    void Answer(const char* button)
    {
        ModalDialog* dialog = Question();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(Click(dialog, FindIn(dialog->GetRoot(), button)));
    }
};

} // namespace

TEST_F(Options, ModesAreFilteredMergedAndTheSavedSizeChosen)
{
    Open();
    ASSERT_EQ(menu->GetResolutions().size(), 2u);
    EXPECT_EQ(menu->GetResolutions()[0].mode, 2);
    EXPECT_EQ(menu->GetResolutions()[0].width, 1280);
    EXPECT_EQ(menu->GetResolutions()[1].mode, 4);
    EXPECT_EQ(menu->GetResolutionIndex(), 0);
    EXPECT_EQ(qlr::XComboBoxWidget::SafeCast(In("ScreenResXCombo"))->GetNumItems(), 2u);
    EXPECT_EQ(profilenames::Narrow(qlr::TextWidget::SafeCast(In("ScreenRatioText"))->GetText()), "16 : 9 <WXGA>");
    // Nothing changed: leaving closes without a question.
    const std::string before = Document();
    Leave();
    EXPECT_EQ(Question(), nullptr);
    EXPECT_EQ(ui->GetMainMenu()->GetChild(), nullptr);
    EXPECT_TRUE(ui->GetMainMenu()->IsVisible());
    EXPECT_EQ(Document(), before);
    EXPECT_EQ(host.saves, 0);
}

TEST_F(Options, ASavedSizeNotOfferedAsksOnLeavingAndNoModesKeepTheSavedSize)
{
    host.modes = {{1920, 1080}, {1600, 900}};
    Open();
    EXPECT_EQ(menu->GetCurrentSettings()[OptionsSnapshot::ScreenWidth], 1920);
    Leave();
    ASSERT_NE(Question(), nullptr);
    EXPECT_EQ(Question()->GetRoot()->GetUserID(), 667u);
    EXPECT_EQ(Question()->GetKind(), 2);
    Answer("bCancel");
    ui->GetMainMenu()->CloseChild();

    host.modes.clear();
    Open();
    EXPECT_EQ(menu->GetCurrentSettings()[OptionsSnapshot::ScreenWidth], 1280);
    EXPECT_EQ(menu->GetCurrentSettings()[OptionsSnapshot::ScreenHeight], 720);
    Leave();
    EXPECT_EQ(Question(), nullptr);
    EXPECT_EQ(ui->GetMainMenu()->GetChild(), nullptr);
}

TEST_F(Options, ASliderAppliesAtOnceAndNoPutsItBackWithoutSaving)
{
    Open();
    const struct Case {
        const char* slider;
        float value;
        const char* element;
        const char* attribute;
        const char* written;
        const char* restored;
    } cases[] = {
        {"GammaProgress", 60.0f, "video", "gamma", "60", "20"},
        {"SoundVolumeProgress", 2.7f, "audio", "effectsvolume", "2", "80"},
        {"MusicVolumeProgress", 1.0f, "audio", "musicvolume", "1", "60"},
        {"TextureDetailProgress", 0.0f, "video", "texturedetail", "2", "0"},
    };
    auto mouse = [this]() {
        return std::string(host.doc.RootElement()->FirstChildElement("controls")->FirstChildElement("mousespeed")
                               ->Attribute("horizontal", "")
                               .cstr());
    };
    for (const Case& c : cases) {
        Slide(c.slider, c.value);
        EXPECT_EQ(host.Attr(c.element, c.attribute), c.written) << c.slider;
    }
    Slide("MouseHorProgress", 9.0f);
    EXPECT_EQ(mouse(), "9");
    EXPECT_EQ(host.brightness, (std::vector<int>{80})) << "gamma 60: 60 / 2 + 50";
    EXPECT_EQ(host.effects, (std::vector<float>{0.02f}));
    EXPECT_EQ(host.music, (std::vector<float>{0.0f})) << "volume 1 is sent as silence";
    Leave();
    Answer("bNo");
    for (const Case& c : cases)
        EXPECT_EQ(host.Attr(c.element, c.attribute), c.restored) << c.slider;
    EXPECT_EQ(mouse(), "5");
    EXPECT_EQ(host.brightness.back(), 60) << "gamma 20 is brightness 60";
    EXPECT_FLOAT_EQ(host.effects.back(), 0.8f);
    EXPECT_FLOAT_EQ(host.music.back(), 0.6f);
    EXPECT_EQ(ui->GetMainMenu()->GetChild(), nullptr);
    EXPECT_EQ(host.saves, 0);
    ui->Update(0.0f);
    EXPECT_EQ(host.saves, 0);
}

TEST_F(Options, CancelStaysWithTheChangeAppliedYesWritesAndSaves)
{
    Open();
    Slide("GammaProgress", 100.0f);
    Leave();
    Answer("bCancel");
    EXPECT_TRUE(Open_());
    EXPECT_EQ(host.Attr("video", "gamma"), "100");
    EXPECT_EQ(host.brightness, (std::vector<int>{100}));
    Leave();
    Answer("bYes");
    EXPECT_EQ(host.saves, 0) << "the file is written at the end of the frame";
    EXPECT_TRUE(Open_());
    ui->Update(0.0f);
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(ui->GetMainMenu()->GetChild(), nullptr);
    EXPECT_EQ(host.Attr("video", "gamma"), "100");
}

TEST_F(Options, AScreenModeIsWrittenOnlyOnYesWithFullscreenAndVsync)
{
    Open();
    const int changes = host.changes;
    Pick("ScreenResXCombo", 1);
    EXPECT_EQ(profilenames::Narrow(qlr::TextWidget::SafeCast(In("ScreenResText"))->GetText()), "1920 x 1080");
    EXPECT_EQ(profilenames::Narrow(qlr::TextWidget::SafeCast(In("ScreenRatioText"))->GetText()), "16 : 9 <FHD>");
    EXPECT_EQ(host.Attr("video", "screenwidth"), "1280");
    EXPECT_EQ(host.changes, changes);
    auto* vsync = qlr::CheckBoxWidget::SafeCast(In("VSyncCheckbox"));
    vsync->SetChecked(true);
    Click(menu, vsync);
    EXPECT_EQ(host.Attr("video", "vsync"), "0") << "the mode's four values wait for Yes";
    Leave();
    Answer("bYes");
    EXPECT_EQ(host.Attr("video", "screenwidth"), "1920");
    EXPECT_EQ(host.Attr("video", "screenheight"), "1080");
    EXPECT_EQ(host.Attr("video", "fullscreen"), "1");
    EXPECT_EQ(host.Attr("video", "vsync"), "1");
    EXPECT_GT(host.changes, changes);
    ui->Update(0.0f);
    EXPECT_EQ(host.saves, 1);
}

TEST_F(Options, TheLanguageIsAppliedOnlyOnYes)
{
    Open();
    Pick("LanguageXCombo", 1);
    EXPECT_EQ(host.Attr("misc", "currlanguage"), "English");
    EXPECT_EQ(ui->GetDeferredCallCount(), 0u);
    Leave();
    Answer("bYes");
    EXPECT_EQ(host.Attr("misc", "currlanguage"), "German");
    // The language's busy job and the file's save wait for the frame's end.
    EXPECT_EQ(ui->GetDeferredCallCount(), 2u);
}

TEST_F(Options, GrassLevelsAreTwoAttributes)
{
    const struct Case {
        int level;
        const char* lod;
        const char* dist;
    } cases[] = {{0, "0", "10"}, {3, "3", "10"}, {4, "3", "13"}, {5, "3", "16"}, {6, "3", "19"}};
    for (const Case& c : cases) {
        Open();
        Slide("GrassLODProgress", static_cast<float>(c.level));
        EXPECT_EQ(host.Attr("render", "grasslod"), c.lod) << c.level;
        EXPECT_EQ(host.Attr("render", "grassdist"), c.dist) << c.level;
        OptionsSnapshot read;
        menu->ReadSettings(read);
        EXPECT_EQ(read[OptionsSnapshot::GrassLevel], c.level);
        Leave();
        Answer("bYes");
        ui->Update(0.0f);
    }
}

TEST_F(Options, MissingAndGarbledAttributesReadAsTheirDefaults)
{
    qlr::TiXmlDocument doc;
    doc.Parse("<s><render geometricdetail=\"x7\" grasslod=\"3\" grassdist=\"99999999999999999999\" shadow=\" 2\"/>"
              "<controls autoaim=\"5\" invert=\"-3\"><sensitivity padhorsens=\"4\"/></controls></s>");
    OptionsSnapshot snapshot;
    snapshot[OptionsSnapshot::MouseHorizontal] = 7;
    ReadOptionsSnapshot([&doc](const char* name) -> const qlr::TiXmlElement* {
        return doc.RootElement()->FirstChildElement(name);
    }, snapshot);
    EXPECT_EQ(snapshot[OptionsSnapshot::GeometricDetail], 2);
    EXPECT_EQ(snapshot[OptionsSnapshot::GrassLevel], 3);
    EXPECT_EQ(snapshot[OptionsSnapshot::Shadow], 0);
    EXPECT_EQ(snapshot[OptionsSnapshot::Autoaim], 1);
    EXPECT_EQ(snapshot[OptionsSnapshot::Invert], 0);
    EXPECT_EQ(snapshot[OptionsSnapshot::PadHorizontal], 4);
    EXPECT_EQ(snapshot[OptionsSnapshot::PadVertical], 0);
    EXPECT_EQ(snapshot[OptionsSnapshot::MouseHorizontal], 7) << "no \"mousespeed\": left alone";
    EXPECT_EQ(snapshot[OptionsSnapshot::ScreenWidth], 0);
}

TEST(OptionsRatio, NamedModesAndFoundRatios)
{
    const struct Case {
        int width, height;
        const char* text;
    } cases[] = {{1680, 1050, "16 : 10 <WSXGA+>"}, {1920, 1080, "16 : 9 <FHD>"}, {1600, 1000, "16 : 10"},
                 {1200, 900, "4 : 3"},             {2000, 1001, "2000 : 1001"}, {1366, 768, "~16 : 9 <WXGA>"}};
    for (const Case& c : cases)
        EXPECT_EQ(UIOptionsPanel::RatioText(c.width, c.height), c.text) << c.width << "x" << c.height;
}

TEST_F(Options, APresetSetsTheDetailsAndTheAnisotropySlider)
{
    Open();
    Click(menu, In("PresetHigh"));
    const OptionsSnapshot& now = menu->GetCurrentSettings();
    EXPECT_EQ(now[OptionsSnapshot::TextureFilter], 2);
    EXPECT_EQ(now[OptionsSnapshot::MaxAniso], 8);
    EXPECT_EQ(now[OptionsSnapshot::GeometricDetail], 3);
    EXPECT_FALSE(In("AnisoProgress")->IsFlagSet(qlr::WF_DISABLED));
    EXPECT_FLOAT_EQ(qlr::SliderWidget::SafeCast(In("TerrainDetailProgress"))->GetCurrent(), 3.0f);
    EXPECT_EQ(host.Attr("video", "maxaniso"), "8");
    EXPECT_EQ(host.Attr("render", "grasslod"), "3");
    Pick("FilterXCombo", 1);
    EXPECT_TRUE(In("AnisoProgress")->IsFlagSet(qlr::WF_DISABLED));
}

TEST_F(Options, TabsRememberTheLastOne)
{
    Open();
    Click(menu, In("AudioButton"));
    EXPECT_TRUE(In("AudioWindow")->IsFlagSet(qlr::WF_VISIBLE));
    EXPECT_FALSE(In("VideoWindow")->IsFlagSet(qlr::WF_VISIBLE));
    EXPECT_EQ(identity::SerialOf(widgets->GetFocus()), identity::SerialOf(In("SoundVolumeProgress")));
    EXPECT_TRUE(menu->OnEvent(qlr::WidgetEventController(nullptr, 4, -1)));
    EXPECT_EQ(UIOptionsPanel::GetLastTab(), 3);
    Leave();
    Open();
    EXPECT_TRUE(In("ControlsWindow")->IsFlagSet(qlr::WF_VISIBLE));
}

// ---- the keys tab

namespace {

struct Keys : Options {
    KeyBindingRow* Row(const char* action)
    {
        for (KeyBindingRow* row : menu->GetKeyRows())
            if (row->action->name == action)
                return row;
        return nullptr;
    }
    int RowIndex(const char* action)
    {
        for (size_t i = 0; i < menu->GetKeyRows().size(); ++i)
            if (menu->GetKeyRows()[i]->action->name == action)
                return static_cast<int>(i);
        return -1;
    }
    std::string KeysOf(const char* action)
    {
        std::string out;
        for (const KeyBinding& key : Row(action)->workingKeys)
            out += (out.empty() ? "" : ",") + menu->BindingText(key);
        return out;
    }
    KeyBindingDialog* Dialog() { return dynamic_cast<KeyBindingDialog*>(menu->GetChild()); }
    // Opens the dialog on the action's row by the keyboard (its first
    // binding).
    void Edit(const char* action)
    {
        auto* list = qlr::TextListboxWidget::SafeCast(In("KeyListBox"));
        list->SetSelected(static_cast<qlr::uint>(RowIndex(action)), 0);
        EXPECT_TRUE(menu->OnEvent(qlr::WidgetEventKeyDown(list, 0, 0, 28)));
        ASSERT_NE(Dialog(), nullptr);
    }
    // Holds the keys for one frame of the menu, then lets them go.
    void Hold(std::vector<unsigned> codes)
    {
        for (unsigned code : codes)
            down[code] = true;
        menu->Update(0.1f);
        down.clear();
    }
    // A frame with the keys held, then one with them up (a capture
    // completes as the key is let go).
    void Press(std::vector<unsigned> codes)
    {
        Hold(std::move(codes));
        menu->Update(0.1f);
    }
    std::string KeyElements()
    {
        std::string out;
        const qlr::TiXmlElement* controls = host.doc.RootElement()->FirstChildElement("controls");
        for (const qlr::TiXmlElement* group = controls->FirstChildElement(); group;
             group = group->NextSiblingElement())
            for (const qlr::TiXmlElement* key = group->FirstChildElement("key"); key;
                 key = key->NextSiblingElement("key"))
                out += std::string(group->Value()) + ":" + key->Attribute("code", "").cstr() + "=" +
                       key->Attribute("action", "").cstr() + "[" + key->Attribute("also", "").cstr() + "];";
        return out;
    }
};

} // namespace

TEST_F(Keys, TheListShowsTheListedActionsFirstBindings)
{
    Open();
    EXPECT_EQ(Row("lock"), nullptr) << "fixed actions are not listed";
    EXPECT_EQ(KeysOf("use"), "f,enter");
    EXPECT_EQ(KeysOf("select6"), "6,alt+2");
    auto* list = qlr::TextListboxWidget::SafeCast(In("KeyListBox"));
    EXPECT_EQ(profilenames::Narrow(list->GetItem(static_cast<qlr::uint>(RowIndex("multiselect2")), 1)), "ctrl+2");
}

TEST_F(Keys, AConflictAsksYesMovesTheKeyNoKeepsCapturing)
{
    Open();
    Edit("forward");
    EXPECT_TRUE(menu->GetChild() && !menu->CanClose());
    Press({31}); // s, held by "backward"
    ASSERT_NE(Question(), nullptr);
    EXPECT_EQ(Question()->GetRoot()->GetUserID(), 4000u);
    Answer("bNo");
    menu->Update(0.1f);
    EXPECT_EQ(Dialog()->GetAnswer(), -1);
    EXPECT_EQ(Dialog()->GetCapturedKey().code, KeyBinding::KEY_HELD | 1) << "waits for Escape to be up";
    menu->Update(0.1f);
    EXPECT_EQ(KeysOf("forward"), "w");
    EXPECT_EQ(KeysOf("backward"), "s");
    Press({31});
    Answer("bYes");
    menu->Update(0.1f);
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(KeysOf("forward"), "s");
    EXPECT_EQ(KeysOf("backward"), "");
    EXPECT_EQ(identity::SerialOf(widgets->GetFocus()), identity::SerialOf(In("KeyListBox")));
}

TEST_F(Keys, OwnKeySharedKeysEscapeAndReservedKeys)
{
    Open();
    // The row's own key: closed without a change.
    Edit("forward");
    Press({17});
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(KeysOf("forward"), "w");
    EXPECT_FALSE(menu->BindingsChanged());
    // A key of a sharing action: taken without a question, both keep it.
    Edit("crouch");
    Press({42}); // shift alone, "func_function"
    EXPECT_EQ(Question(), nullptr);
    EXPECT_EQ(KeysOf("crouch"), "shift");
    EXPECT_EQ(KeysOf("func_function"), "shift");
    // Escape: closed, nothing changes.
    Edit("map");
    Press({1});
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(KeysOf("map"), "m");
    // A key a fixed action reserves ("e", "lock") is refused, and the
    // capture goes on.
    Edit("map");
    Press({18});
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(Dialog()->IsRefused());
    EXPECT_EQ(Question(), nullptr);
    EXPECT_EQ(KeysOf("map"), "m");
    Press({49});
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(KeysOf("map"), "n");
}

TEST_F(Keys, DefaultsThenNoRestoreWhatTheMenuOpenedWith)
{
    Face("map")->bindings = {controls.FindKey(49u)};
    Face("stop")->bindings.clear();
    Open();
    Click(menu, In("KeyDefault"));
    EXPECT_EQ(KeysOf("map"), "m");
    EXPECT_EQ(KeysOf("stop"), "v");
    EXPECT_TRUE(menu->BindingsChanged());
    Leave();
    Answer("bNo");
    EXPECT_EQ(ui->GetMainMenu()->GetChild(), nullptr);
    // The bindings the menu opened with are written back.
    const std::string keys = KeyElements();
    EXPECT_NE(keys.find("action:n=map[];"), std::string::npos) << keys;
    EXPECT_EQ(keys.find("=stop["), std::string::npos) << keys;
}

TEST_F(Keys, YesWritesTheBindingsWithTheirModifiers)
{
    // An old element of an action now without bindings goes.
    auto* old = new qlr::TiXmlElement("key");
    old->SetAttribute("code", "b");
    old->SetAttribute("action", "stop");
    host.doc.RootElement()->FirstChildElement("controls")->FindOrCreateChildElement("shortcut")->LinkEndChild(old);
    Open();
    Edit("map");
    Press({29, 50}); // ctrl, m
    EXPECT_EQ(KeysOf("map"), "ctrl+m");
    auto* list = qlr::TextListboxWidget::SafeCast(In("KeyListBox"));
    list->SetSelected(static_cast<qlr::uint>(RowIndex("stop")), 0);
    EXPECT_TRUE(menu->OnEvent(qlr::WidgetEventKeyDown(list, 0, 0, 211)));
    EXPECT_EQ(KeysOf("stop"), "");
    Leave();
    Answer("bYes");
    const std::string keys = KeyElements();
    EXPECT_NE(keys.find("action:m=map[ctrl ];"), std::string::npos) << keys;
    EXPECT_EQ(keys.find("=stop["), std::string::npos) << keys;
    EXPECT_NE(keys.find("shortcut:w=forward[];"), std::string::npos) << keys;
    EXPECT_NE(keys.find("shortcut:2=select6[alt ];"), std::string::npos) << keys;
    // The settings change gave the controls module the new bindings.
    ASSERT_EQ(Face("map")->bindings.size(), 1u);
    EXPECT_TRUE(Face("map")->bindings[0].ctrl && !Face("map")->bindings[0].shift);
    EXPECT_TRUE(Face("stop")->bindings.empty());
    EXPECT_EQ(Face("use")->bindings.size(), 2u);
}

TEST_F(Keys, TheDialogTakesAKeyWithItsModifierOnReleaseAndAsksForAKeyInUse)
{
    Open();
    EXPECT_EQ(KeysOf("forward"), "w");
    Edit("forward");
    Hold({29, 37});
    ASSERT_NE(Dialog(), nullptr) << "nothing is taken while the key is held";
    menu->Update(0.1f);
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(KeysOf("forward"), "ctrl+k");
    // A key another action holds asks first.
    Edit("map");
    Press({31});
    ASSERT_NE(Question(), nullptr);
    Answer("bYes");
    menu->Update(0.1f);
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(KeysOf("map"), "s");
    EXPECT_EQ(KeysOf("backward"), "");
    // Escape closes at once, changing nothing.
    Edit("map");
    Press({1});
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(KeysOf("map"), "s");
}

namespace {

// The game the options menu hands its ambient-occlusion choice to.
class SsaoGame : public BenchGame {
public:
    void ApplySSAOMaterial(const char* name, bool cutscene, int high) override
    {
        calls.push_back(std::string(name) + (cutscene ? " cutscene " : " ") + std::to_string(high));
    }
    void ReapplyCutsceneSSAO() override { calls.push_back("cutscene again"); }
    std::vector<std::string> calls;
};

} // namespace

TEST_F(Options, PostProcessingLevelsTwoAndThreeChooseTheGamesAmbientOcclusion)
{
    SsaoGame game;
    Open();
    const struct Case {
        float level;
        const char* call; // null: no call
    } cases[] = {
        {3.0f, "postprocess/ssao_high 1"}, // then a playing cutscene's own again
        {3.0f, nullptr}, // unchanged
        {1.0f, nullptr},
        {2.0f, "postprocess/ssao_medium 0"},
        {0.0f, nullptr},
    };
    for (const Case& c : cases) {
        game.calls.clear();
        Slide("PostprocessProgress", c.level);
        const std::vector<std::string> expected =
            c.call ? std::vector<std::string>{c.call, "cutscene again"} : std::vector<std::string>{};
        EXPECT_EQ(game.calls, expected) << c.level;
    }
}

// The controller pictures the game ships: each vehicle in both variants
// loads under the preset window, the previous picture goes, and a vehicle
// outside the list leaves none.
TEST_F(Options, TheShippedControllerPicturesLoadUnderThePresetWindow)
{
    const std::filesystem::path shipped = std::filesystem::path(TIDEGAME_DATA_DIR) / "gui/layouts";
    const char* const vehicles[] = {"global", "roridu", "rizir", "character", "carrier"};
    for (const char* vehicle : vehicles)
        for (const char* variant : {"default", "alter"}) {
            const std::string name = std::string("ctrl_preset_") + vehicle + "_" + variant + ".layout";
            ASSERT_TRUE(std::filesystem::exists(shipped / name)) << name;
            std::filesystem::copy_file(shipped / name, std::filesystem::path(root / "data/gui/layouts") / name);
        }
    Open();
    qlr::Widget* window = In("PresetWindow");
    auto pictures = [window]() {
        int count = 0;
        for (qlr::Widget* child = window->GetChildren(); child; child = child->GetSibling())
            count += child->GetName() == qlr::CStr("CtrlPreset");
        return count;
    };
    // Choosing the tab loads the picture of the combo's vehicle.
    Click(menu, In("PresetButton"));
    ASSERT_NE(menu->GetPresetWidget(), nullptr);
    EXPECT_EQ(identity::SerialOf(menu->GetPresetWidget()->GetParent()), identity::SerialOf(window));
    for (int vehicle = 0; vehicle < 5; ++vehicle)
        for (bool alternative : {false, true}) {
            SCOPED_TRACE(std::string(vehicles[vehicle]) + (alternative ? " alter" : " default"));
            menu->LoadPresetLayout(vehicle, alternative);
            qlr::Widget* picture = menu->GetPresetWidget();
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(identity::SerialOf(picture->GetParent()), identity::SerialOf(window));
            EXPECT_TRUE(picture->IsFlagSet(qlr::WF_VISIBLE));
            EXPECT_NE(picture->FindAnyWidget(qlr::CStr("CtrlPresetTitle")), nullptr);
            EXPECT_EQ(pictures(), 1);
        }
    // Ticking the alternative layout reloads the picture in place.
    Click(menu, In("PresetCheckbox"));
    ASSERT_NE(menu->GetPresetWidget(), nullptr);
    EXPECT_EQ(pictures(), 1);
    menu->LoadPresetLayout(5, false);
    EXPECT_EQ(menu->GetPresetWidget(), nullptr);
    EXPECT_EQ(pictures(), 0);
}

// The menu and the binding dialog report the place of their root on the
// screen; a menu without widgets an empty one.
TEST_F(Keys, TheMenuAndTheDialogReportTheirRootsScreenRectangle)
{
    auto same = [](const qlr::Rect2D& a, const qlr::Rect2D& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    UIOptionsPanel unbuilt(nullptr);
    EXPECT_TRUE(same(unbuilt.GetRect(), qlr::Rect2D{}));
    Open();
    menu->GetRoot()->SetPos(qlr::Rect2D{40, 30, 600, 400}, true);
    EXPECT_GT(menu->GetRect().width, 0.0f);
    EXPECT_TRUE(same(menu->GetRect(), menu->GetRoot()->GetPhysicalRect()));
    Edit("forward");
    KeyBindingDialog* dialog = Dialog();
    dialog->GetRoot()->SetPos(qlr::Rect2D{100, 80, 300, 120}, true);
    EXPECT_GT(dialog->GetRect().height, 0.0f);
    EXPECT_TRUE(same(dialog->GetRect(), dialog->GetRoot()->GetPhysicalRect()));
    EXPECT_FALSE(same(dialog->GetRect(), menu->GetRect()));
}
