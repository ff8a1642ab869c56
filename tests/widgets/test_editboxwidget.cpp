// The edit box: its key table (scan codes, not virtual-key codes), caret
// moves and character insertion, handlers that filter typed characters,
// the keyboard listener it takes and gives back (also when the focus moves
// straight to another edit box), a paste of bytes above ASCII through the
// input device, and the caret drawn while focused.
#include "common/qlr_staticbuffer.h"
#include "input/qlr_inputdevice.h"
#include "input/qlr_wininputdevice.h"
#include "input_fixture.h"
#include "plat_input.h"
#include "plat_shell.h"
#include "plat_window.h"
#include "text_fixture.h"
#include "widgets/qlr_editboxwidget.h"
#include "widgets/qlr_editboxwidgetclass.h"
#include "widgets/qlr_textlistboxwidget.h"
#include "widgets/qlr_widgetsource.h"

namespace inputtest {

namespace {

using Log = std::vector<std::string>;

// What the edit box needs of the engine: its input device.
class EditEngine : public EngineService {
public:
    double GetTimeSlice() const override { return 0.0; }
    uint GetSignedUsers() override { return 0; }
    SettingsElement* GetSettingsElement(CStr) override { return nullptr; }
    void BeforeReset() override {}
    void AfterReset() override {}
    InputDeviceService* GetInputDevice() const override { return device; }
    void SendEvent(const Event&) override {}
    InputDevice* device = nullptr;
};

// The listener the game had before any edit box took the keyboard.
class GameListener : public KeyboardListener {
public:
    bool OnKey(uint, uint) override { return false; }
    bool OnChar(uint) override
    {
        ++chars;
        return false;
    }
    int chars = 0;
};

// A widget that takes the keyboard, as the console does.
class ListeningWidget : public Widget, public KeyboardListener {
public:
    bool OnKey(uint, uint) override { return true; }
    bool OnChar(uint) override
    {
        ++chars;
        return true;
    }
    int chars = 0;
};

struct EditBoxes : InputFixture {
    EditBoxes()
    {
        previous = GetEngineService();
        engine.device = new InputDevice();
        SetEngineService(&engine);
        manager.RegisterWidgetKinds();
        window = Add<InputWindow>(nullptr, "window", 0, 0, 400, 300);
        Record(window, false);
        manager.SetActiveWindow(window, false);
    }
    ~EditBoxes() override
    {
        // The boxes go before the device they may still listen on.
        while (Widget* top = manager.GetFirstChild())
            top->DestroyWithChildren();
        SetEngineService(previous);
        engine.device->Release();
    }
    EditBoxWidget* Box(const char* name, float y)
    {
        auto* box = static_cast<EditBoxWidget*>(manager.Create(EditBoxWidget::TYPE_ID));
        EXPECT_NE(box, nullptr);
        box->SetName(CStr(name));
        window->AddChild(box, false);
        box->SetFlags(WF_VISIBLE, false);
        box->SetPos(Rect2D{10, y, 200, 30}, true);
        return box;
    }
    std::u16string Text(const EditBoxWidget* box) const { return box->GetText().cstr(); }
    void Type(EditBoxWidget* box, const char16_t* text)
    {
        for (const char16_t* p = text; *p; ++p)
            box->OnChar(*p);
    }

    EngineService* previous = nullptr;
    EditEngine engine;
    InputWindow* window = nullptr;
};

} // namespace

TEST_F(EditBoxes, TheEditingKeysAreScanCodes)
{
    auto* box = Box("e", 10);
    EXPECT_TRUE(box->HasType(262));
    EXPECT_TRUE(box->HasType(257));
    EXPECT_TRUE(box->IsControlClass());
    Record(box, false);
    struct Case {
        uint key;
        bool taken;
        const char16_t* text;
        uint caret;
    } cases[] = {
        // "ab" with the caret between the letters.
        {14, true, u"b", 0},   // backspace: the first letter
        {211, true, u"a", 1},  // delete: the second letter
        {203, true, u"ab", 0}, // left
        {205, true, u"ab", 2}, // right
        {28, false, u"ab", 1}, // return: a change nobody takes
        // The input device's other scan codes are not editing keys here.
        {1, false, u"ab", 1},   // escape
        {199, false, u"ab", 1}, // home
        {207, false, u"ab", 1}, // end
        {200, false, u"ab", 1}, // up
        // Virtual-key codes of the same keys do nothing.
        {0x08, false, u"ab", 1}, // VK_BACK
        {0x0D, false, u"ab", 1}, // VK_RETURN
        {0x25, false, u"ab", 1}, // VK_LEFT
        {0x27, false, u"ab", 1}, // VK_RIGHT
        {0x2E, false, u"ab", 1}, // VK_DELETE
        {'A', false, u"ab", 1},
    };
    for (const Case& c : cases) {
        box->SetText(u"ab");
        box->OnKey(203, 0);
        Take();
        EXPECT_EQ(box->OnKey(c.key, 0), c.taken) << c.key;
        EXPECT_EQ(Text(box), c.text) << c.key;
        EXPECT_EQ(box->GetCaret(), c.caret) << c.key;
        EXPECT_EQ(Only(Take(), {"Change"}), c.key == 28 ? (Log{"e:Change@0,0", "window:Change@0,0"}) : Log{})
            << c.key;
    }
    // Return answers what the handlers answer.
    EventLog* taker = Record(box, true);
    (void)taker;
    EXPECT_TRUE(box->OnKey(28, 0));
}

TEST_F(EditBoxes, TheCaretMovesAndCharactersGoInAtIt)
{
    auto* box = Box("e", 10);
    struct Case {
        const char16_t* text;
        std::vector<uint> keys;
        uint caret;
        const char16_t* after;
    } cases[] = {
        {u"", {14, 211, 203, 205}, 0, u""}, // nothing to remove or pass
        {u"abc", {205, 205}, 3, u"abc"},    // the end stops it
        {u"abc", {203, 203, 203, 203}, 0, u"abc"},
        {u"abc", {203, 14}, 1, u"ac"},
        {u"abc", {203, 203, 203, 211}, 0, u"bc"},
        {u"abc", {203, 203, 203, 14}, 0, u"abc"}, // backspace at the start
        {u"abc", {211}, 3, u"abc"},              // delete at the end
    };
    for (const Case& c : cases) {
        box->SetText(c.text);
        for (uint key : c.keys)
            EXPECT_TRUE(box->OnKey(key, 0)) << key;
        EXPECT_EQ(box->GetCaret(), c.caret) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(Text(box), c.after);
    }
    // Set texts put the caret at the end: typing appends.
    box->SetText(CStr("ship"));
    Type(box, u"s!");
    EXPECT_EQ(Text(box), u"ships!");
    box->OnKey(203, 0);
    box->OnKey(203, 0);
    Type(box, u"-");
    EXPECT_EQ(Text(box), u"ship-s!");
    EXPECT_EQ(box->GetCaret(), 5u);
    // Control characters are not typed.
    EXPECT_FALSE(box->OnChar(8));
    EXPECT_FALSE(box->OnChar(31));
    EXPECT_EQ(Text(box), u"ship-s!");
    // A null wide text empties it.
    box->SetText(static_cast<const wchar*>(nullptr));
    EXPECT_EQ(Text(box), u"");
    EXPECT_EQ(box->GetCaret(), 0u);
}

TEST_F(EditBoxes, AHandlerCanKeepCharactersOut)
{
    auto* box = Box("e", 10);
    EventLog* handler = Record(box, false);
    handler->onEvent = [&](const WidgetEvent& e) {
        if (e.GetTypeID() == WidgetEventKeyPress::TYPE_ID) {
            const uint c = static_cast<const WidgetEventKeyPress&>(e).m_iChar;
            if (c >= '0' && c <= '9')
                handler->take = {WidgetEventKeyPress::TYPE_ID};
            else
                handler->take.clear();
        }
    };
    for (char16_t c : std::u16string(u"a1b2"))
        EXPECT_TRUE(box->OnChar(c));
    EXPECT_EQ(Text(box), u"ab");
    // The script's text: each character's low byte.
    box->SetText(u"A\u0142\u00E9");
    EXPECT_EQ(std::string(box->_GetText().cstr()), "AB\xE9");
}

// A list box listens to the keyboard while it has the focus: a key becomes
// a key-down event for its handlers, and the keyboard goes to no one when
// the focus leaves or the list box goes.
TEST_F(EditBoxes, AListBoxListensWhileFocused)
{
    auto* list = static_cast<TextListboxWidget*>(manager.Create(TextListboxWidget::TYPE_ID));
    ASSERT_NE(list, nullptr);
    list->SetName(CStr("list"));
    window->AddChild(list, false);
    list->SetFlags(WF_VISIBLE, false);
    Record(list, false);
    manager.SetFocus(list, true);
    // The device's listener is the list box: a key it is given is the list
    // box's key-down event.
    KeyboardListener* const listener = engine.device->GetKeyboardListener();
    ASSERT_NE(listener, nullptr);
    Take();
    EXPECT_FALSE(listener->OnKey(200, 0));
    EXPECT_FALSE(list->OnChar('a'));
    EXPECT_EQ(Only(Take(), {"Event13"}), (Log{"list:Event13", "window:Event13"}));
    manager.SetFocus(nullptr, true);
    EXPECT_EQ(engine.device->GetKeyboardListener(), nullptr);
    manager.SetFocus(list, true);
    list->Destroy();
    EXPECT_EQ(engine.device->GetKeyboardListener(), nullptr);
}

TEST_F(EditBoxes, TheKeyboardGoesBackToTheListenerItWasTakenFrom)
{
    GameListener game;
    engine.device->SetKeyboardListener(&game);
    auto* first = Box("first", 10);
    auto* second = Box("second", 60);
    ListeningWidget* console = nullptr;
    // Who listens: a character given to the device's listener shows in that
    // one only (a box's text, which is put back after, or a count).
    auto listening = [&]() -> std::string {
        KeyboardListener* listener = engine.device->GetKeyboardListener();
        if (!listener)
            return "no one";
        EditBoxWidget* boxes[] = {first, second};
        std::u16string texts[2];
        for (int i = 0; i < 2; ++i)
            if (boxes[i])
                texts[i] = Text(boxes[i]);
        const int gameChars = game.chars;
        const int consoleChars = console ? console->chars : 0;
        listener->OnChar('z');
        std::string heard;
        const char* names[] = {"first", "second"};
        for (int i = 0; i < 2; ++i)
            if (boxes[i] && Text(boxes[i]) != texts[i]) {
                heard += names[i];
                boxes[i]->SetText(texts[i].c_str());
            }
        if (game.chars != gameChars)
            heard += "game";
        if (console && console->chars != consoleChars)
            heard += "console";
        return heard.empty() ? "another" : heard;
    };
    manager.SetFocus(first, true);
    EXPECT_EQ(listening(), "first");
    // Straight to the other box, and back.
    manager.SetFocus(second, true);
    EXPECT_EQ(listening(), "second");
    manager.SetFocus(first, true);
    EXPECT_EQ(listening(), "first");
    manager.SetFocus(nullptr, true);
    EXPECT_EQ(listening(), "game");
    // A box that gains the focus before the other has lost it still hands
    // the game's listener on.
    manager.SetFocus(first, true);
    second->OnFocus(WidgetEventFocus(second, 0, 0, first));
    first->OnFocusLost(WidgetEventFocusLost(first, 0, 0, second));
    EXPECT_EQ(listening(), "second");
    second->OnFocusLost(WidgetEventFocusLost(second, 0, 0, nullptr));
    EXPECT_EQ(listening(), "game");
    // A box destroyed while it listens gives the keyboard back.
    manager.SetFocus(second, true);
    second->Destroy();
    second = nullptr;
    EXPECT_EQ(listening(), "game");
    // A listening widget destroyed while the box has the keyboard is not
    // handed it back.
    console = Add<ListeningWidget>(nullptr, "console", 0, 0, 10, 10);
    engine.device->SetKeyboardListener(console);
    EXPECT_EQ(listening(), "console");
    manager.SetFocus(first, true);
    EXPECT_EQ(listening(), "first");
    console->Destroy();
    console = nullptr;
    manager.SetFocus(nullptr, true);
    EXPECT_EQ(engine.device->GetKeyboardListener(), nullptr);
    engine.device->SetKeyboardListener(nullptr);
}

TEST_F(EditBoxes, TheControllerKeepsTheFocusWhileTyping)
{
    auto* box = Box("e", 10);
    Box("other", 60);
    for (uint code : {16u, 17u})
        EXPECT_FALSE(box->OnController(WidgetEventController(box, code, -1))) << "unfocused " << code;
    manager.SetFocus(box, true);
    for (uint code : {16u, 17u})
        EXPECT_TRUE(box->OnController(WidgetEventController(box, code, -1))) << code;
    for (uint code : {18u, 19u, 20u})
        EXPECT_FALSE(box->OnController(WidgetEventController(box, code, -1))) << code;
    box->SetFlags(WF_DISABLED, false);
    EXPECT_FALSE(box->OnController(WidgetEventController(box, 16, -1)));
}

TEST_F(EditBoxes, LayoutsSetTheText)
{
    WidgetClass* cls = manager.FindWidgetClass(CStr("EditBoxWidget"));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->GetTypeID(), 3016u);
    WidgetSource source(cls);
    source.SetVariable(EditBoxWidgetClass::TEXT, CStr("Captain"));
    auto* box = static_cast<EditBoxWidget*>(manager.Create(cls));
    box->InitFromSource(&source);
    EXPECT_EQ(std::u16string(box->GetText().cstr()), u"Captain");
    EXPECT_EQ(box->GetCaret(), 7u);
}

// Pasting through the input device: Control+V types the clipboard's text.
TEST_F(EditBoxes, APasteOfBytesAboveAsciiTypesCharacters)
{
    StaticBuffer* savedPool = g_pStatic;
    StaticBuffer* pool = CreateStaticBuffer(1 << 16, SBF_THREADSAFE);
    g_pStatic = pool;
    plat::Window* window = plat::Window::Create("edit", plat::WS_FULLSCREEN, 640, 480, nullptr, nullptr);
    plat::ScriptedInputSource source;
    source.AttachWindow(window);
    plat::SetInputSource(&source);
    auto* device = new WinInputDevice();
    ASSERT_TRUE(device->Init(window));
    InputDevice* plain = engine.device;
    engine.device = device;

    auto* box = Box("e", 10);
    manager.SetFocus(box, true);
    struct Case {
        const char* clipboard;
        std::u16string text;
    } cases[] = {
        {"Caf\xC3\xA9", u"Caf\u00E9"},        // UTF-8
        {"\xE9t\xE9", u"\u00E9t\u00E9"},      // not UTF-8: byte by byte, none below 32
        {"\x80\xFF", u"\u0080\u00FF"},
    };
    for (const Case& c : cases) {
        box->SetText(u"");
        plat::SetClipboardText(c.clipboard);
        source.KeyDown(plat::VK_LCONTROL);
        source.KeyDown('V');
        plat::Message message;
        while (window->PeekMessage(&message))
            device->Message(window, message.message, message.wParam, message.lParam);
        source.KeyUp('V');
        source.KeyUp(plat::VK_LCONTROL);
        while (window->PeekMessage(&message))
            device->Message(window, message.message, message.wParam, message.lParam);
        EXPECT_EQ(Text(box), c.text) << c.clipboard;
    }
    box->Destroy();
    engine.device = plain;
    delete device;
    plat::SetInputSource(nullptr);
    window->Destroy();
    g_pStatic = savedPool;
    delete pool;
}

} // namespace inputtest

namespace texttest {

// The caret: drawn only while focused, after the characters before it.
TEST_F(TextFixture, AnEditBoxDrawsItsCaretWhileFocused)
{
    WriteTexture("ui/edit.tga", 64, 64);
    WriteData("ui/edit.xml", std::string(R"(<Imageset Imagefile="edit.tga" Name="Edit">
  <Image Name="L" XPos="0" YPos="0" Width="6" Height="8" VertTile="true"/>
</Imageset>)"));
    ASSERT_TRUE(manager->LoadImageSet(CStr("ui/edit.xml")));
    WriteData("ui/editstyles.xml", "<Styles><Widget Name=\"EditBoxWidget\"><Style Name=\"s\" ImageSet=\"Edit\">"
                                   "<State Name=\"Normal\"><Item Name=\"Left\" Image=\"L\"/></State></Style>"
                                   "</Widget></Styles>");
    manager->LoadStyles(CStr("ui/editstyles.xml"));
    auto* box = Make<EditBoxWidget>(262, 100, 100, 200, 30);
    box->SetStyle(static_cast<UIWidgetClass*>(manager->FindWidgetClass(CStr("EditBoxWidget")))->GetStyle(0));
    box->SetFlags(WF_VISIBLE, false);
    EXPECT_TRUE(Drawn(box).empty()); // unfocused and empty: the frame alone
    manager->SetFocus(box, true);
    std::vector<Glyph> glyphs = Drawn(box);
    ASSERT_EQ(glyphs.size(), 1u); // focused and empty: the caret alone
    const float start = glyphs[0].left;
    EXPECT_EQ(start, 106.5f); // after the "Left" image
    box->SetText(u"ab");
    box->OnKey(EditBoxWidget::KEY_LEFT, 0);
    glyphs = Drawn(box);
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[2].left, start + 10); // after "a"
    manager->SetFocus(nullptr, true);
    EXPECT_EQ(Drawn(box).size(), 2u); // the text, no caret
}

} // namespace texttest
