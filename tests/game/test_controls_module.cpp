// The controls module's settings read (the runtime table and the actions'
// lists), its written-back defaults and clamps, and the key capture.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ZeveDed/Control/CInputManager.h"
#include "files/qlr_xml.h"
#include "controller_fixture.h"
#include "support/bench_game.h"
#include "support/identity.h"
#include "support/log_capture.h"

using control::CInputManager;
using control::InputBinding;

namespace {

constexpr std::uint32_t kKey = InputBinding::KEYBOARD;
constexpr std::uint32_t kMouse = InputBinding::MOUSE;
constexpr std::uint32_t kPad = InputBinding::PAD;

// A settings document with every group and device, the traps included.
const char* const kSettings = R"(<settings><controls preset="0">
  <general>
    <key action="FORWARD" code="W"/>
    <key action="forward" code="up"/>
    <key action="forward" code="w"/>
    <pad action="btna" code="a"/>
    <mouse action="fire" code="left"/>
  </general>
  <action>
    <key action="map" code="m" also="ctrl shift"/>
    <key action="func_function" code="shift"/>
    <key action="use" code="nokey"/>
    <key action="teleport" code="t"/>
    <pad action="left" code="left"/>
  </action>
  <shortcut>
    <key action="left" code="left"/>
    <key action="select6" code="2" also="alt"/>
  </shortcut>
  <debug>
    <key action="dbg_skipcutscene" code="minus"/>
  </debug>
  <tutorial>
    <pad action="btnx" code="x" preset="pri" mode="aircraft"/>
    <pad action="btnx" code="y" preset="sec"/>
    <pad action="btny" code="b"/>
  </tutorial>
</controls></settings>)";

struct Read {
    std::int32_t action;
    std::uint32_t code, mask;
};

class ControlsModule : public ::testing::Test {
protected:
    void SetUp() override { controls.SetKeySource(&KeyDown, this); }
    void Load(const char* text)
    {
        doc.Clear();
        doc.Parse(text);
        ASSERT_NE(doc.RootElement(), nullptr);
        controls.OnInsert(doc.RootElement());
    }
    std::vector<Read> Table() const
    {
        std::vector<Read> out;
        const BindingTable& table = controls.GetControls().GetBindings();
        for (unsigned i = 0; i < table.Count(); ++i)
            out.push_back({table[i].action, table[i].code, table[i].mask});
        return out;
    }
    std::vector<std::uint32_t> Codes(const std::vector<InputBinding>& list) const
    {
        std::vector<std::uint32_t> out;
        for (const InputBinding& binding : list)
            out.push_back(binding.Code() | (binding.modifiers << 0));
        return out;
    }
    std::string Attr(const char* element, const char* name)
    {
        qlr::TiXmlElement* at = doc.RootElement()->FirstChildElement("controls");
        if (element)
            at = at->FirstChildElement(element);
        return at ? at->Attribute(name, "<none>").cstr() : "<no element>";
    }
    static bool KeyDown(void* self, unsigned scan) { return static_cast<ControlsModule*>(self)->down.count(scan) > 0; }

    LogCapture log;
    qlr::TiXmlDocument doc;
    CInputManager controls;
    std::set<unsigned> down;
};

bool operator==(const Read& a, const Read& b)
{
    return a.action == b.action && a.code == b.code && a.mask == b.mask;
}

std::ostream& operator<<(std::ostream& out, const Read& r)
{
    return out << "{" << r.action << ", 0x" << std::hex << r.code << ", 0x" << r.mask << std::dec << "}";
}

} // namespace

TEST_F(ControlsModule, TheSettingsGiveTheRuntimeTableAndTheActionsLists)
{
    Load(kSettings);
    // Every element outside the tutorial whose action and key are known,
    // duplicates included, with the action's kind and the modifier needs.
    const std::vector<Read> expected = {
        {64, kKey | 17, 0x106},         {64, kKey | 200, 0x106},       {64, kKey | 17, 0x106},
        {1, kPad | 1, 6},               {26, kMouse | 1, 6},           {29, kKey | 50, 0x20 | 2},
        {70, kKey | 42, 0x200 | 6},     {66, kPad | 7, 0x106},         {66, kKey | 203, 0x106},
        {48, kKey | 3, 0x40 | 2},       {86, kKey | 74, 2},
    };
    EXPECT_EQ(Table(), expected);

    // The lists hold each binding once; "also" names ctrl and shift: Ctrl.
    EXPECT_EQ(Codes(controls.FindAction("forward")->defaults),
              (std::vector<std::uint32_t>{kKey | 17, kKey | 200}));
    EXPECT_EQ(Codes(controls.FindAction("map")->defaults), (std::vector<std::uint32_t>{kKey | 50 | 1}));
    EXPECT_EQ(Codes(controls.FindAction("left")->defaults), (std::vector<std::uint32_t>{kPad | 7, kKey | 203}));
    EXPECT_EQ(Codes(controls.FindAction("select6")->defaults), (std::vector<std::uint32_t>{kKey | 3 | 2}));
    EXPECT_TRUE(controls.FindAction("use")->defaults.empty());
    // The tutorial fills the preset lists only, with the mode bits.
    const control::InputAction* x = controls.FindAction("btnx");
    EXPECT_TRUE(x->defaults.empty());
    EXPECT_EQ(Codes(x->primary), (std::vector<std::uint32_t>{kPad | 3 | 0x1000}));
    EXPECT_EQ(Codes(x->secondary), (std::vector<std::uint32_t>{kPad | 4}));
    const control::InputAction* y = controls.FindAction("btny");
    EXPECT_TRUE(y->defaults.empty() && y->primary.empty() && y->secondary.empty()) << "no preset binds nothing";

    const std::vector<std::string> bad = {"3 !!! Bad record in vhsettings.xml. Unknown key code \"nokey\"",
                                          "3 !!! Bad record in vhsettings.xml. Unknown action \"teleport\""};
    for (const std::string& line : bad)
        EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), line), log.lines.end()) << line;
    EXPECT_EQ(log.lines.back(), "0 Controls: 11 bindings");
    EXPECT_EQ(controls.GetControls().GetPadPreset(), 1);
}

TEST_F(ControlsModule, AReadStartsOverAndAMissingSectionKeepsTheBindings)
{
    Load(kSettings);
    Load("<settings><controls preset=\"1\"><general><key action=\"stop\" code=\"v\"/></general></controls></settings>");
    EXPECT_EQ(Table(), (std::vector<Read>{{33, kKey | 47, 2}}));
    EXPECT_TRUE(controls.FindAction("forward")->defaults.empty());
    EXPECT_EQ(controls.GetControls().GetPadPreset(), 2);

    // No settings root: no "controls" can be had; everything stays.
    controls.ReadControls(nullptr);
    EXPECT_EQ(log.lines.back(), "4 !!! Cannot load <controls> section from vhsettings.xml");
    EXPECT_EQ(Table().size(), 1u);
    EXPECT_EQ(controls.FindAction("stop")->defaults.size(), 1u);
}

TEST_F(ControlsModule, DefaultsAreWrittenBackAndNumbersOutOfRangeClamped)
{
    Load("<settings/>");
    EXPECT_EQ(Attr(nullptr, "invert"), "0");
    EXPECT_EQ(Attr(nullptr, "aircraft"), "0");
    EXPECT_EQ(Attr(nullptr, "autoaim"), "0.0");
    EXPECT_EQ(Attr(nullptr, "esc"), "");
    EXPECT_EQ(Attr("sensitivity", "padmapsens"), "0.5");
    EXPECT_EQ(Attr("sensitivity", "padhorsens"), "50");
    const control::ControlBindings& set = controls.GetControls();
    EXPECT_TRUE(set.IsMouseNotInverted());
    EXPECT_FLOAT_EQ(set.GetAircraftSensitivity(), 32.0f);
    EXPECT_FLOAT_EQ(set.GetPadHorizontalSensitivity(), 0.5f * 1.95f + 0.05f);
    EXPECT_FLOAT_EQ(set.GetPadMapSensitivity(), 0.5f * 0.01f * 0.07f * 0.9999f + 0.0001f);

    Load(R"(<settings><controls invert="1" autoaim="3.5" esc="CLOSE">
              <sensitivity aircraft="-20" padhorsens="250" padversens="75" padmapsens="100"/></controls></settings>)");
    EXPECT_FALSE(set.IsMouseNotInverted());
    EXPECT_TRUE(set.IsAircraftNotInverted());
    EXPECT_FLOAT_EQ(set.GetAutoAim(), 1.0f);
    EXPECT_EQ(Attr(nullptr, "autoaim"), "1");
    EXPECT_EQ(Attr("sensitivity", "aircraft"), "0");
    EXPECT_EQ(Attr("sensitivity", "padhorsens"), "100");
    EXPECT_EQ(Attr("sensitivity", "padversens"), "75") << "a value in range is left as written";
    EXPECT_FLOAT_EQ(set.GetAircraftSensitivity(), 32.0f);
    EXPECT_FLOAT_EQ(set.GetPadHorizontalSensitivity(), 2.0f);
    EXPECT_FLOAT_EQ(set.GetPadVerticalSensitivity(), 0.75f * 1.95f + 0.05f);
    EXPECT_TRUE(set.GetEscapeCloses()) << "no framework holds its flag";

    // A map sensitivity that is no number puts all three at 50.
    Load(R"(<settings><controls><sensitivity padhorsens="10" padversens="90" padmapsens="fast"/></controls></settings>)");
    EXPECT_FLOAT_EQ(set.GetPadHorizontalSensitivity(), 0.5f * 1.95f + 0.05f);
    EXPECT_FLOAT_EQ(set.GetPadVerticalSensitivity(), 0.5f * 1.95f + 0.05f);
    EXPECT_FLOAT_EQ(set.GetPadMapSensitivity(), 0.5f * 0.07f * 0.9999f + 0.0001f);
    EXPECT_EQ(Attr("sensitivity", "padhorsens"), "10");
}

TEST_F(ControlsModule, TheTableStopsAt128WithOneLine)
{
    std::string text = "<settings><controls><shortcut>";
    for (int i = 0; i < 140; ++i)
        text += "<key action=\"stop\" code=\"v\"/>";
    text += "</shortcut></controls></settings>";
    Load(text.c_str());
    EXPECT_EQ(controls.GetControls().GetBindings().Count(), 128u);
    EXPECT_EQ(controls.FindAction("stop")->defaults.size(), 1u);
    const auto full = std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& line) {
        return line.rfind("3 !!! vhsettings.xml: more than 128 control bindings", 0) == 0;
    });
    EXPECT_EQ(full, 1);
    EXPECT_EQ(log.lines.back(), "0 Controls: 128 bindings");
}

TEST_F(ControlsModule, APadControlBoundTwiceKeepsTheLastAndTellsOnce)
{
    Load(R"(<settings><controls><general><pad action="btna" code="a"/><pad action="btnb" code="a"/>
              <pad action="btnx" code="a"/><pad action="btny" code="y"/><pad action="btny" code="y"/></general>
            </controls></settings>)");
    const auto clashes = std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& line) {
        return line.find("bound to more than one action") != std::string::npos;
    });
    EXPECT_EQ(clashes, 1);
    EXPECT_EQ(Table().size(), 5u);
    EXPECT_EQ(Table()[2].action, 3) << "the last binding of the control comes last";
}

TEST_F(ControlsModule, TheBindingShownForAnAction)
{
    Load(R"(<settings><controls>
      <action><key action="fire" code="f"/><mouse action="fire" code="left"/></action>
      <tutorial><key action="fire" code="g" preset="pri" mode="naval"/>
                <key action="fire" code="h" preset="sec" mode="ground"/>
                <pad action="fire" code="rt" preset="sec"/></tutorial></controls></settings>)");
    control::InputAction& fire = *controls.FindAction("fire");
    EXPECT_EQ(controls.FindBindingForAction(fire, false, kKey | kMouse, 0)->name, "f");
    EXPECT_EQ(controls.FindBindingForAction(fire, false, kMouse, 0)->name, "left");
    EXPECT_EQ(controls.FindBindingForAction(fire, false, kPad, 0), nullptr);
    // Preset 1: the "pri" list takes the default list's place; the mode
    // picks the binding of the controlled unit's kind.
    EXPECT_EQ(controls.FindBindingForAction(fire, true, kKey, InputBinding::MODE_NAVAL)->name, "g");
    EXPECT_EQ(controls.FindBindingForAction(fire, true, kKey, InputBinding::MODE_GROUND)->name, "g")
        << "no binding of that mode: the first";
    controls.GetControls().SetPadPreset(2);
    EXPECT_EQ(controls.FindBindingForAction(fire, true, kKey, InputBinding::MODE_GROUND)->name, "h");
    EXPECT_EQ(controls.FindBindingForAction(fire, true, kPad, 0)->image, "set:vhgui_quellar image:PadRT");
    // Asking with the preset leaves the keyboard's own list as it was.
    EXPECT_EQ(Codes(fire.defaults), (std::vector<std::uint32_t>{kKey | 33, kMouse | 1}));
    EXPECT_EQ(controls.FindBindingForAction(fire, false, kKey, 0)->name, "f");

    // The face's binding text for the "inputaction" tag.
    KeyBindingText text;
    ASSERT_TRUE(controls.FindBinding("FIRE", true, kKey, InputBinding::MODE_GROUND, text));
    EXPECT_EQ(text.key, "#in_key_h");
    EXPECT_FALSE(controls.FindBinding("teleport", false, kKey, 0, text));
}

TEST_F(ControlsModule, TheActionUsingABindingIsTheFirstHoldingIt)
{
    Load(R"(<settings><controls><general><key action="btna" code="space"/></general>
      <shortcut><key action="stop" code="space"/><key action="crouch" code="x" also="ctrl"/></shortcut>
      </controls></settings>)");
    const InputBinding space(static_cast<std::int32_t>(kKey | 57), 0);
    EXPECT_EQ(controls.FindActionUsingBinding(space, false)->name, "btna");
    EXPECT_EQ(controls.FindActionUsingBinding(space, true)->name, "btna");
    const InputBinding ctrlX(static_cast<std::int32_t>(kKey | 45), InputBinding::CTRL);
    EXPECT_EQ(controls.FindActionUsingBinding(ctrlX, false)->name, "crouch");
    EXPECT_EQ(controls.FindActionUsingBinding(ctrlX, true), nullptr) << "crouch is no fixed action";
    EXPECT_EQ(controls.FindActionUsingBinding(InputBinding(static_cast<std::int32_t>(kKey | 45), 0), false), nullptr);
}

// One capture, frame by frame: the keys held in each frame, and whether the
// capture completes there with which binding.
TEST_F(ControlsModule, CaptureCompletesOnReleaseModifiersAloneAndEscAtOnce)
{
    struct Frame {
        std::set<unsigned> held;
        bool complete;
        std::uint32_t code, modifiers;
    };
    struct Case {
        const char* name;
        std::vector<Frame> frames;
    };
    const Case cases[] = {
        {"ctrl+k on release",
         {{{29}, false, 0, 1}, {{29, 37}, false, kKey | 37, 1}, {{29}, true, kKey | 37, 1}}},
        {"shift alone", {{{42}, false, 0, 4}, {{}, true, kKey | 42, 0}}},
        {"esc at once", {{{1}, true, kKey | 1, 0}}},
        {"a key is held until it is up", {{{37}, false, kKey | 37, 0}, {{37}, false, kKey | 37, 0}, {{}, true, kKey | 37, 0}}},
        {"two modifiers wait for a key", {{{29, 56}, false, 0, 3}, {{}, false, 0, 0}, {{30}, false, kKey | 30, 0}}},
    };
    for (const Case& c : cases) {
        InputBinding binding;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const Frame& frame = c.frames[i];
            down = frame.held;
            EXPECT_EQ(controls.CaptureKey(binding), frame.complete) << c.name << " frame " << i;
            EXPECT_EQ(binding.Code(), frame.code) << c.name << " frame " << i;
            EXPECT_EQ(binding.modifiers, frame.modifiers) << c.name << " frame " << i;
        }
    }
    // Esc held from before: nothing is captured until it is up.
    InputBinding esc(static_cast<std::int32_t>(kKey | 1), 0);
    down = {1};
    EXPECT_FALSE(controls.CaptureKey(esc));
    down = {};
    EXPECT_FALSE(controls.CaptureKey(esc));
    EXPECT_FALSE(esc.IsValid());
}

TEST_F(ControlsModule, TheModuleIsTheOneAndReadsItsSettingsOnInsert)
{
    EXPECT_TRUE(identity::IsSameItem(&controls, CInputManager::Get()));
    EXPECT_TRUE(controls.HasType(110002));
    EXPECT_STREQ(controls.GetTypeName(), "CInputManager");
    EXPECT_TRUE(identity::IsSameItem(&controls, controls.GetModule()));
    // The face's read takes the "controls" element itself.
    doc.Parse("<settings><controls><general><key action=\"map\" code=\"m\"/></general></controls></settings>");
    controls.ReadSettings(doc.RootElement()->FirstChildElement("controls"));
    ASSERT_EQ(controls.GetActions().size(), 81u);
    const ::InputAction* map = nullptr;
    for (const ::InputAction& action : controls.GetActions())
        if (action.name == "map")
            map = &action;
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->bindings.size(), 1u);
    EXPECT_EQ(map->bindings[0].code, 50u);
    EXPECT_EQ(map->bindings[0].name, "m");
    EXPECT_EQ(controls.FindKey(50u).name, "m");
    EXPECT_EQ(controls.FindKey(std::string("m"), KeyBinding::KEY_HELD).code, 50u);
}

namespace {

// A game that counts the switches between the map and the action view.
class SwitchingGame : public IdleGame {
public:
    SwitchingGame() : m_previous(GetGame()) { SetGame(this); }
    ~SwitchingGame() override { SetGame(m_previous); }
    SwitchingGame(const SwitchingGame&) = delete;
    SwitchingGame& operator=(const SwitchingGame&) = delete;
    bool SwitchView() override
    {
        ++switches;
        return true;
    }
    int switches = 0;

private:
    GameSession* m_previous;
};

} // namespace

// The map key switches the game's view once a press; the movement query
// answers the held direction keys (left 1, right 2, forward 4, backward 8),
// from the direction word in the action view and the heading keys on the
// map.
TEST_F(ControlsModule, TheMapKeySwitchesTheViewAndMovementFollowsTheHeldKeys)
{
    Load("<settings><controls><general><key action=\"map\" code=\"m\"/></general><shortcut>"
         "<key action=\"forward\" code=\"w\"/><key action=\"left\" code=\"a\"/></shortcut></controls></settings>");
    controller_test::ScriptedDevice device;
    controller_test::TestContext context;
    control::PlayerController& controller = controls.GetPlayerController();
    controller.SetInputDevice(&device);
    controller.SetContext(&context);
    SwitchingGame game;
    struct Frame {
        const char* name;
        std::set<qlr::uint> keys;
        bool map;
        unsigned bits;
        int switches;
    };
    const std::vector<Frame> frames = {
        {"nothing held", {}, false, 0u, 0},
        {"w held", {17}, false, 4u, 0},
        {"w and a held", {17, 30}, false, 5u, 0},
        {"m pressed", {50}, false, 0u, 1},
        {"m held", {50}, false, 0u, 1},
        {"m released", {}, false, 0u, 1},
        {"m pressed again", {50}, false, 0u, 2},
        {"on the map", {}, true, 0u, 2},
        {"on the map, w held", {17}, true, 4u, 2},
    };
    for (const Frame& frame : frames) {
        device.keys = frame.keys;
        context.map = frame.map;
        controls.Update(1.0f / 30.0f);
        EXPECT_EQ(controls.GetMovementBits(), frame.bits) << frame.name;
        EXPECT_EQ(game.switches, frame.switches) << frame.name;
    }
    controller.SetInputDevice(nullptr);
    controller.SetContext(nullptr);
}
