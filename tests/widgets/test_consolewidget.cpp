// The console widget over a stand-in engine that records the events sent
// and holds an input device: the ring of output rows and how rows break,
// typing and the editing keys, entered lines with their events, history
// browsing, the keyboard listener while focused, and the drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/qlr_item.h"
#include "font_writer.h"
#include "input/qlr_inputdevice.h"
#include "ui_resource_fixture.h"
#include "widgets/qlr_consolewidget.h"
#include "widgets/qlr_irenderfont.h"
#include "widgets/qlr_widgetevent.h"

namespace {

using namespace qlr;

// What the console needs of the engine: an input device and the events it
// is handed.
class RecordingEngine : public EngineService {
public:
    double GetTimeSlice() const override { return 0.0; }
    uint GetSignedUsers() override { return 0; }
    SettingsElement* GetSettingsElement(CStr) override { return nullptr; }
    void BeforeReset() override {}
    void AfterReset() override {}
    InputDeviceService* GetInputDevice() const override { return device; }
    void SendEvent(const Event& event) override
    {
        ++events;
        if (event.HasType(TYPEID_CONSOLEEVENT)) {
            EXPECT_TRUE(event.HasType(TYPEID_EVENT));
            commands.push_back(static_cast<const ConsoleEvent&>(event).m_pText);
        }
    }
    InputDevice* device = nullptr;
    int events = 0;
    std::vector<std::string> commands;
};

struct ConsoleTest : ::testing::Test {
    void SetUp() override
    {
        previous = GetEngineService();
        engine.device = new InputDevice();
        SetEngineService(&engine);
        manager = new IWidgetManager(nullptr, 1280, 720);
        manager->RegisterWidgetKinds();
        console = Make(1000.0f);
    }
    void TearDown() override
    {
        delete manager;
        SetEngineService(previous);
        engine.device->Release();
    }
    // A console of that width in pixels (exact size, no font: 8 pixels a
    // character).
    ConsoleWidget* Make(float width)
    {
        Widget* made = manager->CreateWidget(ConsoleWidgetService::WIDGET_TYPE, nullptr,
                                             Rect2D{0.0f, 0.0f, width, 300.0f}, WF_EXACTPOS | WF_EXACTSIZE,
                                             0xFFFFFFFFu, 0);
        return ConsoleWidget::SafeCast(made);
    }
    // The ring from its oldest row to its newest.
    std::vector<std::string> Ring(const ConsoleWidget* c) const
    {
        std::vector<std::string> rows;
        int row = c->GetNextRow();
        for (uint i = 1; i < ConsoleWidget::MAX_LINES; ++i) {
            if (*c->GetRow(uint(row)))
                rows.push_back(c->GetRow(uint(row)));
            row = row == 255 ? 1 : row + 1;
        }
        return rows;
    }
    void Type(const std::string& text)
    {
        for (char c : text)
            console->OnChar(uchar(c));
    }
    std::string Input() const { return console->GetRow(0); }

    EngineService* previous = nullptr;
    RecordingEngine engine;
    IWidgetManager* manager = nullptr;
    ConsoleWidget* console = nullptr;
};

TEST_F(ConsoleTest, TheRingKeepsTheLast255RowsInOrder)
{
    ASSERT_NE(console, nullptr);
    EXPECT_STREQ(console->GetRow(0), "ready>");
    EXPECT_EQ(console->GetNextRow(), 1);
    for (int i = 0; i < 300; ++i)
        console->AddString(("line " + std::to_string(i)).c_str());
    EXPECT_EQ(console->GetStoredRows(), 255);
    // 300 rows into 255: the next row is never 0.
    EXPECT_EQ(console->GetNextRow(), 300 % 255 + 1);
    const std::vector<std::string> rows = Ring(console);
    ASSERT_EQ(rows.size(), 255u);
    for (int i = 0; i < 255; ++i)
        EXPECT_EQ(rows[size_t(i)], "line " + std::to_string(i + 45)) << i;
    EXPECT_STREQ(console->GetRow(0), "ready>");
}

TEST_F(ConsoleTest, RowsBreakAtLineFeedsTheWidthAnd255Bytes)
{
    struct Case {
        float width;
        std::string text;
        std::vector<std::string> rows;
    } cases[] = {
        {1000.0f, "one\ntwo\nthree", {"one", "two", "three"}},
        {1000.0f, "\nafter a feed\n", {"after a feed"}},
        // 1 + 9 characters: the tenth following one would reach 80 pixels.
        {80.0f, "abcdefghijklmnopqrst", {"abcdefghij", "klmnopqrst"}},
        // The first character stays even when it alone is too wide.
        {4.0f, "xyz", {"x", "y", "z"}},
        {1e6f, std::string(600, 'w'), {std::string(255, 'w'), std::string(255, 'w'), std::string(90, 'w')}},
    };
    for (const Case& c : cases) {
        ConsoleWidget* fresh = Make(c.width);
        ASSERT_NE(fresh, nullptr);
        fresh->AddString(c.text.c_str());
        EXPECT_EQ(Ring(fresh), c.rows) << c.text.substr(0, 20);
        EXPECT_EQ(fresh->GetStoredRows(), int(c.rows.size()));
        fresh->Destroy();
    }
}

TEST_F(ConsoleTest, TypingAcceptsItsCharactersAndEditsWithinTheLine)
{
    struct Case {
        uint character;
        bool handled;
    } cases[] = {
        {'a', true}, {'Z', true}, {'7', true}, {' ', true},  {'@', true}, {'"', true}, {'_', true},
        {'!', true}, {'|', true}, {'\\', true}, {'/', true}, {':', false}, {';', false}, {'<', false},
        {'>', false}, {'[', false}, {']', false}, {'{', false}, {'}', false}, {'~', false}, {'\'', false},
        {0, false}, {0x141, false},
    };
    for (const Case& c : cases) {
        const std::string before = Input();
        EXPECT_EQ(console->OnChar(c.character), c.handled) << c.character;
        EXPECT_EQ(Input().size(), before.size() + (c.handled ? 1 : 0)) << c.character;
    }
    // Editing: "ready>abc", cursor at its end.
    console->OnKey(ConsoleWidget::KEY_BACKSPACE, 0);
    while (Input().size() > 6)
        console->OnKey(ConsoleWidget::KEY_BACKSPACE, 0);
    EXPECT_EQ(console->GetCursor(), 0);
    // Backspace and Left at the start do nothing; the prompt stays.
    EXPECT_TRUE(console->OnKey(ConsoleWidget::KEY_BACKSPACE, 0));
    EXPECT_TRUE(console->OnKey(ConsoleWidget::KEY_LEFT, 0));
    EXPECT_EQ(Input(), "ready>");
    Type("abd");
    console->OnKey(ConsoleWidget::KEY_LEFT, 0);
    Type("c");
    EXPECT_EQ(Input(), "ready>abcd");
    console->OnKey(ConsoleWidget::KEY_LEFT, 0);
    console->OnKey(ConsoleWidget::KEY_LEFT, 0);
    console->OnKey(ConsoleWidget::KEY_DELETE, 0);
    EXPECT_EQ(Input(), "ready>acd");
    EXPECT_EQ(console->GetCursor(), 1);
    for (int i = 0; i < 5; ++i)
        console->OnKey(ConsoleWidget::KEY_RIGHT, 0);
    EXPECT_EQ(console->GetCursor(), 3);
    EXPECT_TRUE(console->OnKey(ConsoleWidget::KEY_DELETE, 0));
    EXPECT_EQ(Input(), "ready>acd");
    EXPECT_FALSE(console->OnKey(59, 0));

    // A full line drops what is typed, still handled.
    Type(std::string(400, 'x'));
    EXPECT_EQ(Input().size(), size_t(ConsoleWidget::MAX_INPUT_LENGTH));
    EXPECT_TRUE(console->OnChar('y'));
    EXPECT_EQ(Input().size(), size_t(ConsoleWidget::MAX_INPUT_LENGTH));

    // A longer prompt than the line: the edits stay inside the line.
    console->OnChar(13);
    console->SetPrompt("a much longer prompt than the text>");
    EXPECT_STREQ(console->GetPrompt(), std::string("a much longer prompt than the text>").substr(0, 31).c_str());
    Type("q");
    console->OnKey(ConsoleWidget::KEY_BACKSPACE, 0);
    console->OnKey(ConsoleWidget::KEY_DELETE, 0);
    console->OnKey(ConsoleWidget::KEY_RIGHT, 0);
    EXPECT_EQ(Input().substr(0, 6), "ready>");
}

TEST_F(ConsoleTest, EnterSendsOneEventAndHistoryBrowsesTheEnteredLines)
{
    // Only the prompt: nothing stored, nothing sent.
    EXPECT_TRUE(console->OnChar(13));
    EXPECT_EQ(engine.events, 0);
    EXPECT_EQ(console->GetStoredRows(), 0);

    console->AddString("log line");
    for (const char* command : {"first", "second cmd", "third"}) {
        Type(command);
        EXPECT_TRUE(console->OnChar(13));
        EXPECT_EQ(Input(), "ready>");
        EXPECT_EQ(console->GetHistoryPosition(), 0);
        EXPECT_EQ(console->GetCursor(), 0);
    }
    EXPECT_EQ(engine.events, 3);
    EXPECT_EQ(engine.commands, (std::vector<std::string>{"first", "second cmd", "third"}));
    EXPECT_EQ(Ring(console), (std::vector<std::string>{"log line", "ready>first", "ready>second cmd", "ready>third"}));

    // Down walks back from the newest entered line, Up forward; the log
    // line between them is skipped.
    struct Step {
        uint key;
        const char* input;
    } steps[] = {
        {ConsoleWidget::KEY_DOWN, "ready>third"},   {ConsoleWidget::KEY_DOWN, "ready>second cmd"},
        {ConsoleWidget::KEY_DOWN, "ready>first"},   {ConsoleWidget::KEY_DOWN, "ready>third"},
        {ConsoleWidget::KEY_UP, "ready>first"},     {ConsoleWidget::KEY_UP, "ready>second cmd"},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(console->OnKey(s.key, 0));
        EXPECT_EQ(Input(), s.input);
        EXPECT_EQ(console->GetCursor(), int(std::strlen(s.input)) - 6);
    }
    // Entering a browsed line sends it again.
    console->OnChar(13);
    EXPECT_EQ(engine.commands.back(), "second cmd");
    // Right after entering, Up starts at row 1.
    console->OnKey(ConsoleWidget::KEY_UP, 0);
    EXPECT_EQ(Input(), "ready>first");

    // A ring without entered lines changes nothing.
    ConsoleWidget* fresh = Make(1000.0f);
    fresh->AddString("just output");
    fresh->OnKey(ConsoleWidget::KEY_DOWN, 0);
    fresh->OnKey(ConsoleWidget::KEY_UP, 0);
    EXPECT_STREQ(fresh->GetRow(0), "ready>");
    EXPECT_EQ(fresh->GetHistoryPosition(), 1);
}

// A full ring of the longest rows, then entered lines of the longest input
// written across its end: each row stays within its 256 bytes (the sanitizer
// watches the block), the history finds them, and an entered line wider than
// the widget still sends the whole command.
TEST_F(ConsoleTest, FullRowsAndWrappedHistoryStayWithinTheRowTable)
{
    ConsoleWidget* wide = Make(1e6f);
    for (int i = 0; i < 254; ++i)
        wide->AddString(std::string(300, char('a' + i % 26)).c_str());
    EXPECT_EQ(wide->GetNextRow(), 2 * 254 % 255 + 1 - 0);
    for (char c : std::string(300, 'k'))
        wide->OnChar(uchar(c));
    wide->OnChar(13);
    // Written into row 255... of the wrapped ring, then row 1 follows.
    ASSERT_EQ(engine.commands.size(), 1u);
    EXPECT_EQ(engine.commands[0], std::string(ConsoleWidget::MAX_INPUT_LENGTH - 6, 'k'));
    for (int i = 0; i < 300; ++i)
        wide->OnKey(i % 3 ? ConsoleWidget::KEY_DOWN : ConsoleWidget::KEY_UP, 0);
    EXPECT_EQ(std::string(wide->GetRow(0)), "ready>" + std::string(ConsoleWidget::MAX_INPUT_LENGTH - 6, 'k'));

    ConsoleWidget* narrow = Make(80.0f);
    for (char c : std::string("twenty characters!!"))
        narrow->OnChar(uchar(c));
    narrow->OnChar(13);
    ASSERT_EQ(engine.commands.size(), 2u);
    EXPECT_EQ(engine.commands[1], "twenty characters!!");
    EXPECT_EQ(Ring(narrow).size(), 3u);
}

TEST_F(ConsoleTest, TheFocusedConsoleListensToTheKeyboard)
{
    console->OnEvent(WidgetEventFocus(console, 0, 0, nullptr));
    // The listener is this console: a character it is given shows on the
    // console's input line.
    KeyboardListener* listener = engine.device->GetKeyboardListener();
    ASSERT_NE(listener, nullptr);
    const std::string typed = Input();
    EXPECT_TRUE(listener->OnChar(uchar('q')));
    EXPECT_EQ(Input(), typed + "q");
    console->OnEvent(WidgetEventFocusLost(console, 0, 0, nullptr));
    EXPECT_EQ(engine.device->GetKeyboardListener(), nullptr);
    // A console that goes while focused leaves no listener behind.
    console->OnEvent(WidgetEventFocus(console, 0, 0, nullptr));
    console->Destroy();
    EXPECT_EQ(engine.device->GetKeyboardListener(), nullptr);
}

// With a font of known widths (every glyph 4 pixels, rows 10 + 2 pixels
// high): the rows that fit, oldest first, in the row colour, the input line
// and the cursor after the typed text, in the widget's colour.
struct ConsoleDrawTest : uitest::UIResourceFixture {};

TEST_F(ConsoleDrawTest, DrawsTheRowsThatFitTheInputLineAndTheCursor)
{
    manager->RegisterWidgetKinds();
    WriteTexture("ui/test.tga", 64, 32);
    WriteBytes("ui/test.fnt", fontwriter::WriteFont(fontwriter::TestFont()));
    RenderFont* font = manager->GetFont(CStr("ui/test"), 0.0f);
    ASSERT_NE(font, nullptr);
    const int fontRefs = font->RefCount();
    auto* console = ConsoleWidget::SafeCast(manager->CreateWidget(
        ConsoleWidgetService::WIDGET_TYPE, nullptr, Rect2D{0.0f, 0.0f, 400.0f, 0.0f}, WF_EXACTPOS | WF_EXACTSIZE,
        0xFF00FF00u, 0));
    ASSERT_NE(console, nullptr);
    console->SetFont(font);
    EXPECT_EQ(font->RefCount(), fontRefs + 1);
    const int rowHeight = int(font->GetHeight()) + 2;
    // Room for four rows above the input line: (3 + 2) x row height is
    // below the height, (4 + 2) x row height is not.
    console->SetSize(400.0f, float(5 * rowHeight + 1), true);
    for (const char* line : {"zero", "one", "two", "three", "four"})
        console->AddString(line);
    for (char c : std::string("ab"))
        console->OnChar(uchar(c));
    console->OnKey(ConsoleWidget::KEY_LEFT, 0);

    device()->SetSnapshotCapacity(256);
    device()->ClearRecords();
    console->Render(DrawContext());
    // One font draw per text; its first vertex is the first glyph's corner.
    std::vector<const plat::gfx9::DrawSnapshot*> draws;
    for (const auto* s : device()->GetSnapshots()) {
        if (s->streams[0].stride == sizeof(IRenderFont::Vertex))
            draws.push_back(s);
    }
    ASSERT_FALSE(draws.empty());
    // Rows "one" to "four", the input "ready>ab" and the cursor "_", each
    // its own draw of six vertices a glyph.
    ASSERT_EQ(draws.size(), 6u);
    const size_t glyphs[6] = {3, 3, 5, 4, 8, 1};
    std::vector<IRenderFont::Vertex> first;
    for (size_t i = 0; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i]->vertices.size(), glyphs[i] * 6 * sizeof(IRenderFont::Vertex)) << i;
        IRenderFont::Vertex v;
        std::memcpy(&v, draws[i]->vertices.data(), sizeof v);
        first.push_back(v);
    }
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(first[i].colour, ConsoleWidget::ROW_COLOUR) << i;
        EXPECT_EQ(first[i].y - first[0].y, float(int(i) * rowHeight)) << i;
    }
    EXPECT_EQ(first[4].colour, 0xFF00FF00u);
    EXPECT_EQ(first[5].colour, 0xFF00FF00u);
    EXPECT_EQ(first[4].y - first[0].y, float(4 * rowHeight));
    // The cursor follows "ready>a": it stands before "b".
    PSize size;
    ASSERT_TRUE(font->MeasureText("ready>a", 7, &size, 1.0f));
    EXPECT_EQ(first[5].x - first[4].x, float(size.cx));

    console->Destroy();
    EXPECT_EQ(font->RefCount(), fontRefs);
    font->Release();
}

} // namespace
