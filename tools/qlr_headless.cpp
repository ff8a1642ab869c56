// Starts the engine the way the game does, through CreateWinEngine and both
// Create steps, without a display: a settings file in a temporary profile
// folder, the engine's file system with the game data folder mounted (the
// first argument, else the repository's data/), a headless window, the
// renderer on the headless gfx9 device, the engine's script context, the
// widget manager (which builds the layout "ui/main.layout" and prints its
// widget count), the stand-in modules for the rest; loads "scripts/main.c"
// with the link check,
// runs its "Start" and, every frame of a few hundred, its "Frame"; loads
// "scripts/world.c" and creates a world (without spatial structure) whose
// entities come from its script classes, renders the world every frame
// (its world entity counts the frames), deletes one entity from the script,
// unloads the world and checks that every entity was freed exactly once;
// then has an entity manager load "scripts/entities.xml" and the world file
// "worlds/harbour.ent", create that world's entities (with the script
// classes its script keys call for) through LoadEntities, run a few frames
// in which the beacon's generated Blink runs, and unload it; inserts the
// animation system with a "script" action handler, reads the four
// animation start-up files of data/anm, loads "anm/crew.aset" in the
// background and prints each anim-ID's frame count; loads the lip-sync
// definition "sounds/hello.anno" in the background and reads the camera
// animation "anm/flyby.xml", printing their channels, time length and
// frame count; reads "materials/materials.h" (with its include) through a
// material source collection; reads the sky presets "worlds/sky.xml"
// through a world manager; reads the sound set definitions
// "sounds/soundsetdef.xml" and the sound shaders of "sounds/shaders2.h"
// (with its include) into the sound system, then plays a generated tone on
// its null output and prints the mixed peak; loads the model "models/buoy.xob" in the
// background and gives an entity an instance of it whose "$remap"
// parameters show another material; loads the quay world
// "worlds/quay.ent" through World::Load and draws it through the world's
// render pass and the default pipeline for a few hundred frames (or the
// count after "-worldframes"), printing the device's counts and checking the
// vertex-lit draws of its props and the screenshot "screen000.tga" of the
// cleared back buffer, then draws its sea through the ocean renderer with
// wakes on it for a few more frames; advances a weather and a wind forecast
// of the weather manager; shows the writer-made skinned model
// "models/crew.xob" on a script entity in a world of its own, plays the
// crew's animations on it (a looping slot, a play-once slot whose hooks
// call the entity's script class and whose ends it hears), draws it for a
// few hundred frames and saves and reloads its instance; a settings change,
// shutdown. Prints the time (on the clock and in processor time) from the
// program's start to the end of its first frame, the console log, the
// device's calls of the last frame, the error log and the saved settings,
// and exits 0 when every step worked.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "qlr_headless_scenes.h"
#include "qlr_headless_net.h"
#include "common/qlr_memorybuffer.h"
#include "core/qlr_modulemakers.h"
#include "core/qlr_shellmodulelog.h"
#include "files/qlr_utf8.h"
#include "materials/qlr_materialfile.h"
#include "models/qlr_cutscene.h"
#include "plat_input.h"
#include "plat_window.h"
#include "render/qlr_rendrendertarget.h"
#include "resources/qlr_lipsyncdef.h"
#include "resources/qlr_resourcemanager.h"
#include "shell/qlr_log.h"
#include "sound/qlr_soundcheck.h"
#include "sound/qlr_soundshadercollection.h"
#include "sound/qlr_xaudio2system.h"
#include "widgets/qlr_buttonwidget.h"
#include "widgets/qlr_consolewidget.h"
#include "widgets/qlr_editboxwidget.h"
#include "widgets/qlr_imageset.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_textlistboxwidget.h"
#include "widgets/qlr_videoclock.h"
#include "widgets/qlr_videowidget.h"
#include "widgets/qlr_widgetsource.h"
#include "world/qlr_worldmanager.h"

using namespace qlr;
using namespace headless;

namespace {

constexpr int FRAMES = 300;

using Clock = std::chrono::steady_clock;

// Mounts the data folder and, for the shader cache, the profile folder on
// the engine's file system. The renderer writes its shader cache into the
// first mount that has a "shadercache" folder: the temporary profile folder,
// so that the run leaves the data folder as it found it. Done before the
// video start-up, whose material classes build their shaders from the
// data's sources.
bool MountData(WinEngine* engine, const char* data, const char* profile)
{
    FileSystem* fs = engine->GetFileSystem();
    const std::string cache = std::string(profile) + "/shadercache";
    return fs && fs->Add(data, 1, "data", 0) && (mkdir(cache.c_str(), 0700) == 0 || errno == EEXIST) &&
           fs->Add(profile, 1, "cache", 1);
}

// What the start-up leaves for the scenes that follow: the script context,
// the animation system with the game's "script" handler, and the resources
// requested in the background (null when not requested).
struct StartUp {
    QuellarScriptContext* script = nullptr;
    AnimationSystem* animations = nullptr;
    ScriptAnimHandler* scriptHandler = nullptr;
    Animset* crew = nullptr;
    LipsyncDef* lips = nullptr;
    MeshObject* buoy = nullptr;
    MeshObject* sailorModel = nullptr;
};

// [data folder] [-worldframes n]: the quay world's frame count, 300 unless
// given (1 to 100000). Answers 0, or the failure.
int ReadArguments(int argc, char** argv, const char*& data, int& quayFrames)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-worldframes") == 0) {
            const long n = i + 1 < argc ? std::strtol(argv[i + 1], nullptr, 10) : 0;
            if (n < 1 || n > 100000)
                return Fail("reading -worldframes (1 to 100000)");
            quayFrames = int(n);
            ++i;
        } else {
            data = argv[i];
        }
    }
    return 0;
}

// The settings file of the temporary profile: 1280 x 720, gamma 40, the
// menu as the start.
void WriteSettings(const std::string& settingsPath)
{
    if (FILE* file = std::fopen(settingsPath.c_str(), "w")) {
        std::fputs("<config version=\"1.0\">\n"
                   "  <video screenwidth=\"1280\" screenheight=\"720\" vsync=\"1\" gamma=\"40\"/>\n"
                   "  <gamemode start=\"menu\"/>\n"
                   "  <audio output=\"null\"/>\n"
                   "  <render postprocess=\"2\"/>\n"
                   "</config>\n",
                   file);
        std::fclose(file);
    }
}

// The widgets under a widget, itself included.
uint CountWidgets(const Widget* widget)
{
    uint count = widget ? 1 : 0;
    for (const Widget* child = widget ? widget->GetChildren() : nullptr; child; child = child->GetSibling())
        count += CountWidgets(child);
    return count;
}

// A panel drawn from the skin's images: its frame edges and centre tiled
// over the widget.
class SkinPanel : public Widget {
    QLR_TYPE_INFO(SkinPanel, Widget, 5401)
public:
    ImageSet* m_pSkin = nullptr;
    void Render(const DrawContext& ctx) override
    {
        if (!m_pSkin)
            return;
        const Rect2D r = GetPhysicalRect();
        BeginQuads();
        BeginImageSet(m_pSkin);
        const char* const pieces[] = {"Top", "Bottom", "Center"};
        const float tops[] = {r.y, r.y + r.height - 8, r.y + 8};
        const float heights[] = {8, 8, r.height - 16};
        for (int i = 0; i < 3; ++i)
            DrawTiled(ctx, Rect2D{r.x, tops[i], r.width, heights[i]}, m_pSkin->GetImageIndex(CStr(pieces[i])),
                      ctx.colour);
        Draw(ctx, Vector2(r.x, r.y), m_pSkin->GetImageIndex(CStr("LeftTop")), ctx.colour);
        EndQuads();
        EndImageSet();
    }
};

// The interface's art from "ui": the default font, the skin image set and
// the style file; then one frame of the widgets with a skin panel and a
// line of text, whose draw calls the device counts.
void StartInterfaceArt(WinEngine* engine, IWidgetManager* widgets, int& result)
{
    // The engine took the system font as the manager's default font.
    RenderFont* system = RenderFont::From(engine->GetSystemFont());
    if (!system || system != widgets->GetDefaultFont()) {
        result = Fail("loading the system font");
        return;
    }
    RenderFont* font = widgets->GetFont(CStr("ui/default"), 0.0f);
    if (!font || !widgets->LoadImageSet(CStr("ui/skin.xml"))) {
        result = Fail("loading the interface art of ui");
        if (font)
            font->Release();
        return;
    }
    widgets->LoadStyles(CStr("ui/styles.xml"));
    ImageSet* skin = widgets->FindImageSet(CStr("Skin"));
    LogF(0, "ui art: system font %s, font %s (%s, %u pixels high), image set %s with %u images, styles "
            "ui/styles.xml",
         system->GetName().cstr(), font->GetName().cstr(), font->GetFontName().cstr(), font->GetHeight(),
         skin->GetName().cstr(), skin->GetNumImages() - 1);
    IRenderer* renderer = static_cast<IRenderer*>(g_pRender);
    plat::gfx9::Device* device = renderer ? renderer->GetDXDevice() : nullptr;
    if (!device) {
        result = Fail("finding the renderer for the interface frame");
        font->Release();
        return;
    }
    static InstanceFactory<SkinPanel> factory("SkinPanel");
    widgets->GetFactories().Register(factory);
    auto* panel = static_cast<SkinPanel*>(widgets->Create(SkinPanel::TYPE_ID));
    panel->m_pSkin = skin;
    panel->SetColor(0xFFFFFFFFu);
    panel->SetPos(Rect2D{40, 40, 100, 60}, false);
    panel->SetFlags(WF_VISIBLE, false);
    widgets->AddChild(panel);
    panel->Update();
    const plat::gfx9::Counters before = device->GetCounters();
    if (renderer->BeginScene() != 0) {
        result = Fail("beginning the interface frame");
        font->Release();
        panel->Destroy();
        return;
    }
    widgets->RenderWidgets();
    const uint drawn = widgets->GetWidgetsDrawn();
    font->BeginDraw(0, nullptr);
    const char* const text = "Tidegame: the carrier is ready";
    font->DrawText(48, 120, text, uint(std::strlen(text)), 0xFFFFFFFFu, 0.0f, 0.0f, 0.0f);
    font->EndDraw();
    renderer->EndScene();
    const plat::gfx9::Counters& after = device->GetCounters();
    auto delta = [&](plat::gfx9::Call call) {
        return (unsigned long long)(after.calls[uint32_t(call)] - before.calls[uint32_t(call)]);
    };
    unsigned long long misuses = 0;
    for (uint32_t f = 0; f < plat::gfx9::FLAG_COUNT; ++f)
        misuses += after.flags[f] - before.flags[f];
    LogF(0, "ui frame: %u widgets drawn, %llu draws from memory, %llu from the font buffer, %llu primitives, "
            "%llu device misuses",
         drawn, delta(plat::gfx9::Call::DrawPrimitiveUP), delta(plat::gfx9::Call::DrawPrimitive),
         (unsigned long long)(after.primitives - before.primitives), misuses);
    panel->Destroy();
    font->Release();
}

// The engine's console widget shown over one frame: the log lines since the
// widget manager came are its rows, drawn with the system font over its
// background "console01"; its newest row is logged, then it is hidden again.
void ShowConsole(WinEngine* engine, IWidgetManager* widgets, int& result)
{
    auto* console = dynamic_cast<ConsoleWidget*>(engine->GetConsoleWidget());
    IRenderer* renderer = static_cast<IRenderer*>(g_pRender);
    plat::gfx9::Device* device = renderer ? renderer->GetDXDevice() : nullptr;
    if (!console || !device || !console->GetFont() || !console->GetImageTexture(0)) {
        result = Fail("finding the console widget, its font and its background");
        return;
    }
    console->Show(true);
    const bool shown = engine->GetConsoleWidget()->IsShown();
    const plat::gfx9::Counters before = device->GetCounters();
    if (renderer->BeginScene() != 0) {
        result = Fail("beginning the console frame");
        console->Show(false);
        return;
    }
    widgets->RenderWidgets();
    renderer->EndScene();
    console->Show(false);
    const plat::gfx9::Counters& after = device->GetCounters();
    const unsigned long long texts = after.calls[uint32_t(plat::gfx9::Call::DrawPrimitive)] -
                                     before.calls[uint32_t(plat::gfx9::Call::DrawPrimitive)];
    const int newest = console->GetNextRow() == 1 ? int(ConsoleWidget::MAX_LINES) - 1 : console->GetNextRow() - 1;
    char last[ConsoleWidget::MAX_ROW_LENGTH];
    std::snprintf(last, sizeof last, "%s", console->GetRow(uint(newest)));
    if (!shown || texts < 2 || console->GetStoredRows() < 2)
        result = Fail("drawing the console's rows");
    LogF(0, "console widget: shown %s, %d rows, %llu text draws, last row: %s", shown ? "yes" : "no",
         console->GetStoredRows(), texts, last);
}

// Counts the clicks a button hands its handler and lets them go on.
class ClickCounter : public WidgetEventHandler {
public:
    bool OnClick(const WidgetEventClick& event) override
    {
        if (event.m_pWidget)
            ++clicks;
        return false;
    }
    uint clicks = 0;
};

// A click of the left mouse button on the layout's "Start" button, reported
// to the manager as a frame's mouse state would be: pressed, then released
// over the same place.
void ClickStartButton(IWidgetManager* widgets, Widget* root, int& result)
{
    auto* button = ButtonWidget::SafeCast(widgets->FindRecursively(root, CStr("Start")));
    if (!button) {
        result = Fail("finding the Start button of ui/main.layout");
        return;
    }
    ClickCounter counter;
    button->SetHandler(&counter);
    const Rect2D& r = button->GetPhysicalRect();
    const int x = int(r.x + r.width / 2), y = int(r.y + r.height / 2);
    const uint pressed[3] = {0x80000000u, 0, 0}, released[3] = {0, 0, 0};
    widgets->ReportMouse(x, y, released, 0, nullptr);
    widgets->ReportMouse(x, y, pressed, 0, nullptr);
    widgets->ReportMouse(x, y, released, 0, nullptr);
    button->SetHandler(nullptr);
    LogF(0, "ui click: button %s at %d, %d, focus %s, %u click event", button->GetName().cstr(), x, y,
         widgets->GetFocus() ? widgets->GetFocus()->GetName().cstr() : "none", counter.clicks);
}

// Counts the changes an edit box hands its handler.
class ChangeCounter : public WidgetEventHandler {
public:
    bool OnChange(const WidgetEventChange&) override
    {
        ++changes;
        return true;
    }
    uint changes = 0;
};

// A line typed into the layout's edit box "Name" as the window would
// deliver it: the focus makes the box the input device's keyboard
// listener, each character arrives as a character message and Return as a
// key press; the box's text is logged, and the listener goes back when the
// focus leaves.
void TypeIntoEditBox(WinEngine* engine, IWidgetManager* widgets, Widget* root, int& result)
{
    auto* box = EditBoxWidget::SafeCast(widgets->FindRecursively(root, CStr("Name")));
    InputDeviceService* device = engine->GetInputDevice();
    auto* window = static_cast<plat::Window*>(engine->GetWindow());
    if (!box || !device) {
        result = Fail("finding the edit box of ui/main.layout and the input device");
        return;
    }
    const KeyboardListener* before = InputDevice::SafeCast(static_cast<BaseItem*>(device))->GetKeyboardListener();
    ChangeCounter counter;
    box->SetHandler(&counter);
    widgets->SetFocus(box, true);
    const char line[] = "Set sail at dawn";
    for (const char* p = line; *p; ++p)
        engine->MsgProc(window, plat::WM_CHAR, uintptr_t(uchar(*p)), 0);
    engine->MsgProc(window, plat::WM_KEYDOWN, plat::VK_RETURN, 0);
    engine->MsgProc(window, plat::WM_KEYUP, plat::VK_RETURN, 0);
    widgets->SetFocus(nullptr, true);
    box->SetHandler(nullptr);
    const bool back = InputDevice::SafeCast(static_cast<BaseItem*>(device))->GetKeyboardListener() == before;
    String typed;
    UTF8::ToUTF8(typed, box->GetText().cstr());
    if (std::strcmp(typed.cstr() ? typed.cstr() : "", line) != 0 || counter.changes != 1 || !back)
        result = Fail("typing into the edit box");
    LogF(0, "ui edit box: %s holds \"%s\", %u change event, listener given back: %s", box->GetName().cstr(),
         typed.cstr() ? typed.cstr() : "", counter.changes, back ? "yes" : "no");
}

// The layout's text list box "Fleet" filled with a row per ship, one of
// them selected with the mouse wheel; its columns, rows and selection are
// logged.
void FillTextList(IWidgetManager* widgets, Widget* root, int& result)
{
    auto* list = TextListboxWidget::SafeCast(widgets->FindRecursively(root, CStr("Fleet")));
    if (!list) {
        result = Fail("finding the text list box of ui/main.layout");
        return;
    }
    const char16_t* const ships[][2] = {{u"Gull", u"Patrol"}, {u"Heron", u"Escort"}, {u"Osprey", u"Blockade"}};
    for (const auto& ship : ships) {
        const int row = list->AddItem(WString(ship[0]), nullptr, 0);
        list->SetItem(static_cast<uint>(row), WString(ship[1]), nullptr, 1);
    }
    list->OnMouseWheel(WidgetEventMouseWheel(list, 0, 0, -120));
    list->OnMouseWheel(WidgetEventMouseWheel(list, 0, 0, -120));
    const int selected = list->GetSelectedRow();
    String ship, orders;
    UTF8::ToUTF8(ship, list->GetItem(static_cast<uint>(std::max(selected, 0)), 0).cstr());
    UTF8::ToUTF8(orders, list->GetItem(static_cast<uint>(std::max(selected, 0)), 1).cstr());
    if (list->GetNumColumns() != 2 || list->GetNumItems() != 3 || selected != 1)
        result = Fail("filling the text list box");
    LogF(0, "ui text list: %s has %u columns, %u rows, row %d selected: %s, %s", list->GetName().cstr(),
         list->GetNumColumns(), list->GetNumItems(), selected, ship.cstr() ? ship.cstr() : "",
         orders.cstr() ? orders.cstr() : "");
}

// The widget manager (its module maker's: an empty string table at 1280 x
// 720), and the layout "ui/main.layout" built into its top-level widgets.
void StartWidgets(WinEngine* engine, int& result)
{
    auto* widgets = dynamic_cast<IWidgetManager*>(MakeModule(MODULE_WIDGETMANAGER));
    if (!widgets || !engine->InsertModule(widgets) || engine->GetWidgetManager() != widgets) {
        result = Fail("inserting the widget manager");
        return;
    }
    FileSystem* fs = GetFileSystem();
    VFile* file = fs ? fs->OpenChecked("ui/main.layout", FILEMODE_READ) : nullptr;
    if (!file) {
        result = Fail("opening ui/main.layout");
        return;
    }
    WidgetSource* layout = nullptr;
    {
        CFileInputStream stream(file, false);
        layout = widgets->LoadLayout(stream, nullptr);
    }
    Widget* root = layout ? widgets->CreateWidgets(layout, nullptr) : nullptr;
    if (layout)
        layout->Release();
    if (!root) {
        result = Fail("building ui/main.layout");
        return;
    }
    widgets->AddChild(root);
    LogF(0, "layout ui/main.layout: %u widgets, root %s, %u live", CountWidgets(root), root->GetName().cstr(),
         widgets->GetNumLiveWidgets());
    StartInterfaceArt(engine, widgets, result);
    if (result == 0)
        ShowConsole(engine, widgets, result);
    if (result == 0)
        ClickStartButton(widgets, root, result);
    if (result == 0)
        TypeIntoEditBox(engine, widgets, root, result);
    if (result == 0)
        FillTextList(widgets, root, result);
}

// The shell's modules, the widget manager, the start parameter, and
// "scripts/main.c" with its Start.
void StartScripts(WinEngine* engine, StartUp& run, int& result)
{
    // The modules the shell created, in order.
    LogF(0, "shell modules: %s", GetShellModuleLog());
    StartWidgets(engine, result);
    engine->AppendParam(CStr("start"), engine->GetSettingsElement(CStr("gamemode"))->Attribute("start", ""));
    engine->SetRuntimeMode(true);
    LogF(0, "start parameter: %s", engine->GetParam(CStr("start")));
    QuellarScriptContext* script = engine->GetScriptContext();
    run.script = script;
    if (!script)
        result = Fail("the script context");
    else if (!script->LoadScript("scripts/main.c", true))
        result = Fail("loading scripts/main.c");
    else if (!script->GetFunction("Start") || !script->GetFunction("Frame"))
        result = Fail("finding Start and Frame");
    else
        script->CallFunction("Start");
}

// The animation system with the game's "script" handler, its four start-up
// files, a set and a lip-sync definition read in the background, and a
// camera animation.
void LoadAnimations(WinEngine* engine, StartUp& run, int& result)
{
    run.animations = new AnimationSystem();
    run.scriptHandler = new ScriptAnimHandler(run.script, "script");
    AnimationSystem* animations = run.animations;
    if (!engine->InsertModule(animations) || engine->GetAnimationSystem() != animations ||
        g_pAnimationSystem != animations)
        result = Fail("inserting the animation system");
    animations->AddActionHandler(run.scriptHandler);
    if (!animations->LoadAnimsetDefinitions("anm/animsetdef.xml") || !animations->LoadPivots("anm/pivots.xml") ||
        !animations->LoadSkeletons("anm/skeletons.xml") || !animations->LoadBoneGroups("anm/bonegroups.xml"))
        result = Fail("reading the animation files");
    LogF(0, "animation system: %u bones, %u skeletons, %u set definitions, %u bone groups",
         animations->GetNumBones(), animations->GetNumSkeletons(), animations->GetAnimsetDefs().Count(),
         animations->GetBoneGroups().Count());
    run.crew = Animset::SafeCast(g_pResources ? g_pResources->GetVObject("anm/crew.aset", VOBJ_ASYNC) : nullptr);
    if (!run.crew)
        result = Fail("requesting anm/crew.aset");
    run.lips =
        LipsyncDef::SafeCast(g_pResources ? g_pResources->GetVObject("sounds/hello.anno", VOBJ_ASYNC) : nullptr);
    if (!run.lips)
        result = Fail("requesting sounds/hello.anno");

    if (Animation* flyby = CreateAnimationFromXML("anm/flyby.xml")) {
        LogF(0, "camera animation %s: %u frames, %u channels", flyby->GetName().cstr(), flyby->GetNumFrames(),
             flyby->GetNumChannels());
        if (flyby->GetNumFrames() != 7)
            result = Fail("the camera animation's frames");
        flyby->Release(true);
    } else {
        result = Fail("reading anm/flyby.xml");
    }
}

// The material files, read at start-up as the game reads them.
void LoadMaterials(WinEngine* engine, QuellarScriptContext* script, int& result)
{
    MaterialSourceCollection materials(MaterialSystem::SafeCast(engine->GetMaterialSystem()), script);
    if (!materials.LoadMaterialsFromScript("materials/materials.h", true))
        result = Fail("Cannot load materials file materials/materials.h");
    LogF(0, "materials: %u from %u files", materials.GetMaterials().Count(), materials.GetNumFiles());
}

// The sky presets "worlds/sky.xml", read by a world manager as the game
// reads them once the materials (of the planets) exist: the presets by
// name, the sun's day, the turbidity at noon in fair and stormy weather,
// and how many planets found their materials.
void LoadSkyPresets(int& result)
{
    WorldManager manager;
    const SkyPresetManager* presets =
        manager.LoadSkyPresets("worlds/sky.xml", false) ? manager.GetSkyPresets() : nullptr;
    const AtmosphereSetting* fair = presets ? presets->FindPreset("default weather") : nullptr;
    if (!presets || !fair || presets->GetNumPresets() < 2) {
        result = Fail("reading the sky presets worlds/sky.xml");
        return;
    }
    std::string names;
    uint planets = 0, shown = 0;
    for (uint i = 0; i < presets->GetNumPresets(); ++i) {
        const AtmosphereSetting& preset = presets->GetPreset(i);
        names += std::string(i ? ", " : "") + preset.GetName();
        for (uint p = 0; p < preset.GetPlanets().Count(); ++p) {
            ++planets;
            shown += preset.GetPlanets()[p].GetMaterial() != nullptr;
        }
    }
    SkyDomeParameters calm, storm;
    SkyDomeLayerDynParams clouds;
    fair->GetCurrentSky(calm, clouds, fair->GetNoon(), 0.0f);
    fair->GetCurrentSky(storm, clouds, fair->GetNoon(), 1.0f);
    LogF(0,
         "sky presets worlds/sky.xml: %u (%s), sun %.2f to %.2f, noon %.2f, turbidity at noon %.2f fair, %.2f "
         "stormy, "
         "planets with materials %u of %u",
         presets->GetNumPresets(), names.c_str(), fair->GetSunRise(), fair->GetSunSet(), fair->GetNoon(),
         calm.values[SkyDomeParameters::Turbidity], storm.values[SkyDomeParameters::Turbidity], shown, planets);
}

// The sound start-up files, read in the game's order: the sound set
// definitions, then the shader file (with its includes) whose shaders the
// sound system makes.
void LoadSounds(WinEngine* engine, int& result)
{
    auto* sound = ISoundSystem::SafeCast(static_cast<BaseItem*>(engine->GetSoundSystem()));
    if (!sound) {
        result = Fail("finding the sound system");
        return;
    }
    if (!sound->LoadSoundsetDefinitions("sounds/soundsetdef.xml"))
        result = Fail("reading sounds/soundsetdef.xml");
    SoundShaderCollection* shaders = sound->LoadShaderSources("sounds/shaders2.h");
    if (!shaders || !sound->LoadShaders(shaders)) {
        result = Fail("Cannot load sound shaders file sounds/shaders2.h");
    } else {
        LogF(0, "sound shaders: %u from %u files, sound set definitions: %u", sound->GetNumShaders(),
             shaders->GetNumSourceFiles(), sound->GetNumSoundsetDefs());
    }
    delete shaders;
}

// The sound output: a generated tone plays once on the null output.
void PlayGeneratedTone(WinEngine* engine, int& result)
{
    std::string line;
    const bool heard = RunSoundCheck(XAudio2System::SafeCast(static_cast<BaseItem*>(engine->GetSoundSystem())), line);
    LogF(0, "%s", line.c_str());
    if (!heard)
        result = Fail("mixing the generated tone");
}

// The intro video of the data folder (written by tools/qlr_uiart.cpp)
// through a video widget, its sound through the shader "default_video" on
// the sound output; the widget is drawn a frame every 40 ms of its clock
// until the video unloads itself at its end.
void PlayIntroVideo(WinEngine* engine, const char* profile, int& result)
{
    XAudio2System* sound = XAudio2System::SafeCast(static_cast<BaseItem*>(engine->GetSoundSystem()));
    plat::AudioOutput* output = sound ? sound->GetOutput() : nullptr;
    auto* widgets = dynamic_cast<IWidgetManager*>(engine->GetWidgetManager());
    IRenderer* renderer = static_cast<IRenderer*>(g_pRender);
    if (!output || !widgets || !renderer) {
        result = Fail("finding the sound output and the widgets for the video");
        return;
    }
    const std::string shaderFile = std::string(profile) + "/video.h";
    if (FILE* f = std::fopen(shaderFile.c_str(), "wb")) {
        std::fputs("sound \"default_video\"\n{\n  \"$profile:generated_tone\"\n  type ambient\n}\n", f);
        std::fclose(f);
    }
    SoundShaderCollection* shaders = sound->LoadShaderSources("$profile:video.h");
    if (!shaders || !sound->LoadShaders(shaders)) {
        delete shaders;
        result = Fail("loading the video's sound shader");
        return;
    }
    delete shaders;
    struct FrameClock : VideoClock {
        double GetTimeSlice() const override { return 40.0; }
        void Sleep(uint) override {}
    } clock;
    auto* video = static_cast<VideoWidget*>(widgets->Create(VideoWidget::TYPE_ID));
    video->SetClock(&clock);
    video->SetPos(Rect2D{600, 40, 64, 32}, false);
    video->SetFlags(WF_VISIBLE | WF_STRETCH, false);
    widgets->AddChild(video);
    video->Update();
    if (!video->LoadVideo("videos/intro", 0)) {
        result = Fail("loading videos/intro.wmv");
        video->Destroy();
        return;
    }
    const bool withSound = video->GetSound() != 0;
    video->Play(VP_PLAY);
    uint shown = 0;
    unsigned long long mixed = 0;
    for (int pass = 0; pass < 40 && video->IsLoaded(); ++pass) {
        const int set = video->GetCurrentSet();
        if (renderer->BeginScene() == 0) {
            widgets->RenderWidgets();
            renderer->EndScene();
        }
        if (video->IsLoaded() && video->GetCurrentSet() != set)
            ++shown;
        sound->UpdateSounds(0);
        sound->StreamPass();
        std::vector<std::vector<float>> out;
        if (output->Pull(44100 / 25, out) && !out.empty())
            for (float v : out[0])
                mixed += v != 0.0f ? 1 : 0;
    }
    const bool ended = !video->IsLoaded() && !video->IsPlaying();
    video->Destroy();
    if (!ended || !withSound || shown == 0 || mixed == 0)
        result = Fail("playing videos/intro.wmv");
    LogF(0, "video videos/intro.wmv: %u frames shown, %llu audio values mixed, ended: %s", shown, mixed,
         ended ? "yes" : "no");
}

// A model read in the background, or null (a failure).
MeshObject* RequestModel(const char* name, const char* step, int& result)
{
    auto* model = MeshObject::SafeCast(g_pResources ? g_pResources->GetVObject(name, VOBJ_ASYNC) : nullptr);
    if (!model)
        result = Fail(step);
    return model;
}

// The pipeline, inserted as the game inserts it (the shell made the
// material system); the engine keeps it for GetPipeline.
DefaultPipeline* InsertPipeline(WinEngine* engine, int& result)
{
    PipelineDescription description;
    description.maxObjects = 8192;
    description.maxMeshes = 1536;
    description.maxMatrices = 7168;
    description.instancedMeshes = 2048;
    description.dynamicVertexBytes = 786432;
    description.dynamicIndexCount = 131072;
    description.dynamicPairs = 2;
    description.staticIndexCount = 131072;
    description.staticPairs = 2;
    description.lightLevel = 2;
    engine->InsertModule(new DefaultPipeline(engine->GetRender(), description));
    auto* pipeline = DefaultPipeline::SafeCast(engine->GetPipeline());
    if (!pipeline)
        result = Fail("inserting the pipeline");
    return pipeline;
}

// "scripts/world.c" and the world of "worlds/headless.ent" with its
// entities and threads; null when not made. instancesBefore: the script
// instances before the entities.
World* CreateWorld(WinEngine* engine, QuellarScriptContext* script, uint& instancesBefore, int& result)
{
    if (result == 0 && !script->LoadScript("scripts/world.c", true)) {
        result = Fail("loading scripts/world.c");
        return nullptr;
    }
    if (result != 0)
        return nullptr;
    // The run gives the world's bounds: 2048 x 2048 x 512 units in cells of
    // 256.
    auto* world = new World();
    world->Create(CStr("worlds/headless.ent"), AAB(-1024, -1024, -256, 1024, 1024, 256), Vector3(256, 256, 256),
                  0xFFFFFF, nullptr, 0, false);
    world->SetCurrent();
    BaseWorld::SetRenderer(engine->GetRender());
    instancesBefore = script->GetStats()->instances;
    script->CallFunction("CreateEntities");
    script->CallFunction("StartThreads");
    if (Entity* worldEntity = world->GetWorldEntity())
        worldEntity->SetEventMask(EV_WORLDPROCESS);
    else
        result = Fail("the world entity");
    // The crates take part in the entity pass; the first ticks twice a
    // second.
    bool ticking = false;
    for (Entity* e = world->GetNextEntity(nullptr, nullptr); e; e = world->GetNextEntity(e, nullptr)) {
        if (e == world->GetWorldEntity())
            continue;
        e->SetFlags(TFL_ACTIVE);
        e->SetEventMask(EV_FRAME);
        if (!ticking)
            e->SetTickEx(0.5f, 0.0f);
        ticking = true;
    }
    LogF(0, "world %s: %u leaves, %u nodes", world->GetName().cstr(), world->GetModel().GetNumLeafs(),
         world->GetModel().GetNumNodes());
    return world;
}

// The engine's frames: the script's Frame while all went well, the world's
// play step and render when there is a world, and a gamma change half-way.
// After the first frame, the time since the program started is printed.
void PlayFrames(WinEngine* engine, QuellarScriptContext* script, World* world, DefaultPipeline* pipeline,
                Clock::time_point started, int& result)
{
    for (int frame = 0; frame < FRAMES; ++frame) {
        engine->PumpMessages();
        engine->Input(7);
        engine->UpdateFrame(false);
        if (result == 0)
            script->CallFunction("Frame");
        if (world && pipeline) {
            world->Play(1.0 / 60.0, frame / 60.0);
            world->SetCurrent();
            if (!RenderFrame(world, pipeline))
                result = Fail("rendering the world");
        }
        if (frame == 0) {
            const std::chrono::duration<double, std::milli> startup = Clock::now() - started;
            // The processor time of all threads as well: on a busy machine it
            // varies less than the time on the clock.
            std::printf("start-up to the end of the first frame: %.1f ms (processor %.1f ms)\n", startup.count(),
                        1000.0 * double(std::clock()) / CLOCKS_PER_SEC);
            std::fflush(stdout);
        }
        if (frame == FRAMES / 2) {
            engine->GetSettingsElement(CStr("video"))->SetAttribute("gamma", "100");
            engine->ChangeSettings();
        }
    }
}

// What the world's frames did (script events, ticks, threads), then its
// entities deleted and unloaded, each freed once; the world is let go.
void CloseWorld(QuellarScriptContext* script, World* world, uint instancesBefore, uint viewRenders, int& result)
{
    const Variable* seen = script->GetVariable("frames_seen");
    const Variable* ticks = script->GetVariable("ticks");
    const Variable* resumed = script->GetVariable("resumed");
    LogF(0, "world play: %d crate frame events, %d tick events, %d script thread resumed", seen ? seen->value.i : -1,
         ticks ? ticks->value.i : -1, resumed ? resumed->value.i : -1);
    if (!seen || seen->value.i != 3 * FRAMES || !ticks || ticks->value.i != FRAMES / 30 || !resumed ||
        resumed->value.i != 1)
        result = Fail("the world's play step");
    const uint entities = world->GetNumEntities();
    script->CallFunction("DeleteOne");
    const uint queued = world->GetNumDeletedEntities();
    world->UnloadEntities();
    const Variable* processed = script->GetVariable("processed");
    const Variable* destroyed = script->GetVariable("destroyed");
    const uint left = script->GetStats()->instances - instancesBefore;
    LogF(0, "world %s: %u entities, %d world-process calls, %u queued by delete, %d crates destroyed, "
            "%u instances left",
         world->GetName().cstr(), entities, processed ? processed->value.i : -1, queued,
         destroyed ? destroyed->value.i : -1, left);
    // The world entity's world-process event comes from the play step and
    // from the render of each frame, and of each view of the world through
    // the layout's render-target widget.
    if (entities != 4 || queued != 1 || !processed || processed->value.i != 2 * FRAMES + int(viewRenders))
        result = Fail("the world's entities and frames");
    if (!destroyed || destroyed->value.i != 3 || left != 0 || world->GetNumEntities() != 0)
        result = Fail("freeing each entity once");
    world->Cleanup();
    world->Release();
}

// The crew's animation set, read in the background and applied by the
// frames' updates; released.
void CheckCrew(Animset* crew, int& result)
{
    AnimsetDef* def = crew->GetAnimsetDef();
    if (!def || crew->IsLoading())
        result = Fail("loading anm/crew.aset");
    for (uint i = 0; def && i < def->GetDefs().Count(); ++i) {
        const char* id = def->GetDefs()[i].id;
        const AnimRef* ref = crew->GetAnimation(CStr(id), 0);
        const Animation* animation = ref ? ref->GetAnimation() : nullptr;
        if (!animation || !animation->GetNumFrames())
            result = Fail("the set's animations");
        LogF(0, "anim-ID %s: %u frames, %u channels, %d hooks", id, animation ? animation->GetNumFrames() : 0,
             animation ? animation->GetNumChannels() : 0, ref ? static_cast<int>(ref->GetAnimHooks().Count()) : -1);
    }
    crew->Release(true);
}

// The lip-sync definition, read in the background and swapped in by the
// frames' updates; released.
void CheckLips(LipsyncDef* lips, int& result)
{
    LogF(0, "lip-sync %s: %u channels, time length %u ms", lips->GetName().cstr(), lips->GetNumChannels(),
         lips->GetTimeLength());
    if (lips->IsLoading() || lips->GetNumChannels() != 3 || lips->GetTimeLength() != 2600)
        result = Fail("loading sounds/hello.anno");
    lips->Release(true);
}

// The buoy, read in the background and swapped in by the frames' updates
// (the materials were read before): an entity shows it with its material
// remapped and lets it go again; released.
void CheckBuoy(MeshObject* buoy, int& result)
{
    auto* holder = new Entity();
    VObjectInstance* instance =
        buoy->IsLoading() ? nullptr
                          : holder->SetObject(buoy, "$remap 'materials/harbour/pier' 'materials/harbour/water'");
    const Material* shown = instance ? AsMaterial(instance->GetMaterial(0)) : nullptr;
    LogF(0, "model %s: %u levels, %u skins, the remapped instance on skin %u shows %s", buoy->GetName().cstr(),
         buoy->GetNumLODs(), buoy->GetNumSkins(), instance ? instance->GetSkinIndex() : 0xFFFFu,
         shown && shown->GetName() ? shown->GetName() : "");
    if (!instance || buoy->GetNumLODs() != 1 || buoy->GetNumSkins() != 2 || instance->GetSkinIndex() != 1 ||
        !shown || !shown->GetName() || std::strcmp(shown->GetName(), "materials/harbour/water") != 0)
        result = Fail("loading models/buoy.xob and remapping its material");
    holder->SetObject(nullptr, nullptr);
    delete holder;
    if (buoy->RefCount() != 1 || buoy->GetNumInstances() != 0)
        result = Fail("letting go of the instance of models/buoy.xob");
    buoy->Release(true);
}

// The engine's frame count and time, the pipeline, the renderer and the
// device calls of the last frame (into frameCalls), the error log's line,
// and the frames the script counted.
void ReportEngine(WinEngine* engine, QuellarScriptContext* script, DefaultPipeline* pipeline,
                  std::string& frameCalls, int& result)
{
    LogF(0, "%u frames, engine time %.1f ms", engine->GetFrameCount(), engine->GetTime());
    if (RenderTarget* map = pipeline ? pipeline->GetShadowMapRT() : nullptr)
        LogF(0, "pipeline: %s, %u views, shadow map %ux%u, depth texture %s", pipeline->GetTypeName(),
             pipeline->GetFrameCount(), map->GetWidth(), map->GetHeight(),
             pipeline->GetDepthTexture() ? "lent" : "none");
    Renderer* renderer = engine->GetRender();
    plat::gfx9::Device* device = renderer ? renderer->GetDXDevice() : nullptr;
    if (!device) {
        result = Fail("the renderer's device");
    } else {
        LogF(0, "renderer: %s, %ux%u, %u presents", renderer->GetDescription(), renderer->GetSetupWidth(),
             renderer->GetSetupHeight(), device->GetPresentCount());
        frameCalls = "device calls of the last frame:";
        const plat::gfx9::Counters& last = device->GetLastFrameCounters();
        for (uint32_t c = 0; c < plat::gfx9::CALL_COUNT; ++c) {
            if (!last.calls[c])
                continue;
            frameCalls += ' ';
            frameCalls += plat::gfx9::CallName(plat::gfx9::Call(c));
            frameCalls += ' ';
            frameCalls += std::to_string(last.calls[c]);
        }
        frameCalls += ", " + std::to_string(last.primitives) + " primitives";
        if (!last.calls[uint32_t(plat::gfx9::Call::Present)])
            result = Fail("presenting the frames");
    }
    LogF(3, "an error-level message goes to error.log");
    if (engine->GetFrameCount() != FRAMES)
        result = Fail("frame count");
    const Variable* frames = result == 0 ? script->GetVariable("frames") : nullptr;
    if (result == 0 && (!frames || frames->value.i != FRAMES))
        result = Fail("the script's frame count");
}

// Every scene on the started engine, in order: the scripts, the animations,
// materials and models read at start-up, the headless world with its
// frames, the harbour and quay worlds, the skinned model, and what the
// background reads brought.
void RunScenes(WinEngine* engine, int quayFrames, const char* profile, Clock::time_point started,
               std::string& frameCalls, int& result)
{
    StartUp run;
    StartScripts(engine, run, result);
    QuellarScriptContext* script = run.script;
    if (result == 0)
        LoadAnimations(engine, run, result);
    if (result == 0)
        LoadMaterials(engine, script, result);
    if (result == 0)
        LoadSkyPresets(result);
    if (result == 0)
        LoadSounds(engine, result);
    if (result == 0)
        PlayGeneratedTone(engine, result);
    if (result == 0)
        PlayIntroVideo(engine, profile, result);
    // A model whose skin names those materials, read in the background once
    // they exist.
    if (result == 0)
        run.buoy = RequestModel("models/buoy.xob", "requesting models/buoy.xob", result);
    // The sailor of the skinned-model scene, read in the background as well.
    if (result == 0)
        run.sailorModel = RequestModel("models/crew.xob", "requesting models/crew.xob", result);
    DefaultPipeline* pipeline = InsertPipeline(engine, result);
    uint instancesBefore = 0;
    World* world = CreateWorld(engine, script, instancesBefore, result);
    PlayFrames(engine, script, world, pipeline, started, result);
    uint viewRenders = 0;
    if (world && result == 0)
        viewRenders = ShowWorldInView(engine, pipeline, world, result);
    if (world) {
        CloseWorld(script, world, instancesBefore, viewRenders, result);
        if (result == 0)
            result = RunHarbour(script, pipeline);
        if (result == 0)
            result = RunQuay(engine, pipeline, quayFrames, profile);
        if (result == 0)
            result = RunShoal(engine);
        if (result == 0)
            result = RunWeather(engine);
        BaseWorld::SetRenderer(nullptr);
    }
    if (run.sailorModel) {
        if (result == 0)
            result = RunSkinned(engine, script, pipeline, run.crew, run.sailorModel);
        run.sailorModel->Release(true);
    }
    if (run.crew)
        CheckCrew(run.crew, result);
    if (run.lips)
        CheckLips(run.lips, result);
    if (run.buoy)
        CheckBuoy(run.buoy, result);
    if (run.animations)
        run.animations->RemoveActionHandler(run.scriptHandler);
    delete run.scriptHandler;
    if (result == 0)
        result = RunNetworkScene();
    ReportEngine(engine, script, pipeline, frameCalls, result);
}

// The console's messages (each followed by its zero byte, blank lines
// dropped), the device calls, the error log and the saved settings, and the
// verdict; the profile folder is removed.
int PrintReport(const MemoryBuffer& consoleBuffer, const std::string& frameCalls, const char* profile,
                const std::string& settingsPath, int result)
{
    std::string text(reinterpret_cast<const char*>(consoleBuffer.GetData()), consoleBuffer.GetSize());
    for (char& c : text)
        if (c == '\0')
            c = '\n';
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\n' && i > 0 && text[i - 1] == '\n'))
            out += text[i];
    std::printf("== console ==\n%s", out.c_str());
    if (out.find("fib(20) = 6765") == std::string::npos)
        result = Fail("the script's output");
    std::printf("== device ==\n%s\n", frameCalls.c_str());
    GetErrorLog().Close();
    std::printf("== error.log ==\n%s", ReadFile(std::string(profile) + "/error.log").c_str());
    std::string saved = ReadFile(settingsPath);
    std::printf("== saved settings ==\n%s\n", saved.c_str());
    if (saved.find("gamma=\"100\"") == std::string::npos)
        result = Fail("saving the settings");

    std::system(("rm -rf '" + std::string(profile) + "'").c_str());
    std::printf("qlr_headless: %s\n", result == 0 ? "ok" : "failed");
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    const Clock::time_point started = Clock::now();
    const char* data = QLR_GAME_DATA_DIR;
    int quayFrames = 300;
    if (const int failed = ReadArguments(argc, argv, data, quayFrames))
        return failed;
    plat::SetHeadless(true);
    char pattern[] = "/tmp/qlr_headless_XXXXXX";
    const char* profile = mkdtemp(pattern);
    if (!profile)
        return Fail("making the profile folder");
    const std::string settingsPath = std::string(profile) + "/vhsettings.xml";
    WriteSettings(settingsPath);

    int result = 0;
    std::string frameCalls;
    MemoryBuffer consoleBuffer;
    CMemoryOutputStream console(&consoleBuffer);
    {
        WinEngine* engine = CreateWinEngine(CStr("Quellar headless"),
                                            CStr("-alwaysupdate -password secret"), nullptr, false);
        if (!engine)
            return Fail("CreateWinEngine");
        engine->SetOutputStream(&console);
        if (engine->Create(nullptr, CStr("vhsettings.xml"), CStr(profile)) != 1)
            result = Fail("Create (settings)");
        else if (!MountData(engine, data, profile))
            result = Fail("mounting the data folder and the shader cache");
        else if (engine->Create(0, 1280, 720, true) != 1)
            result = Fail("Create (video)");
        else
            RunScenes(engine, quayFrames, profile, started, frameCalls, result);
        engine->SetOutputStream(nullptr);
        engine->Destroy(); // also deletes the engine
    }
    return PrintReport(consoleBuffer, frameCalls, profile, settingsPath, result);
}
