// A text console over an image widget's background: a ring of output rows
// above an input line of a prompt and the text being typed, with a cursor,
// editing keys and a browsable history of the lines entered. While it has
// the focus it reads the keyboard as the input device's keyboard listener;
// every line entered goes to the engine as a ConsoleEvent. It is also the
// engine's console (ConsoleWidgetService), which shows the log lines.
//
// Rows live in one block of MAX_LINES x MAX_ROW_LENGTH bytes: row 0 is the
// input line, rows 1 to 255 the output ring. Every write stays within its
// row.
#pragma once
#include "core/qlr_services.h"
#include "input/qlr_inputdevice.h"
#include "widgets/qlr_imagewidget.h"

namespace qlr {

class RenderFont;

class QLR_API ConsoleWidget : public ImageWidget, public KeyboardListener, public ConsoleWidgetService {
    QLR_TYPE_INFO(ConsoleWidget, ImageWidget, WIDGETTYPE_CONSOLEWIDGET)
public:
    static constexpr uint MAX_LINES = 256;
    static constexpr uint MAX_ROW_LENGTH = 256;
    static constexpr uint CLASS_TYPE_ID = 3006;
    // The prompt field: 31 characters and the terminator.
    static constexpr uint PROMPT_SIZE = 32;
    // Typing stops when the input line holds this many characters.
    static constexpr uint MAX_INPUT_LENGTH = 254;
    // Output rows are drawn in this colour (0xAARRGGBB).
    static constexpr uint ROW_COLOUR = 0xE0E0E000u;
    // Widths of characters when the console has no font.
    static constexpr int NO_FONT_WIDTH = 8;

    // The keys the console edits with, as the input device reports them.
    enum Key : uint {
        KEY_BACKSPACE = 14,
        KEY_UP = 200,
        KEY_LEFT = 203,
        KEY_RIGHT = 205,
        KEY_DOWN = 208,
        KEY_DELETE = 211,
    };

    ConsoleWidget();
    ~ConsoleWidget() override;

    void Render(const DrawContext& ctx) override;
    void OnInsert() override;
    uint GetClassTypeID() const override { return CLASS_TYPE_ID; }
    // Becomes the keyboard listener of the engine's input device, and
    // leaves that place again.
    bool OnFocus(const WidgetEventFocus&) override;
    bool OnFocusLost(const WidgetEventFocusLost&) override;

    bool OnKey(uint key, uint) override;
    bool OnChar(uint character) override;

    // --- the engine's console
    bool LoadImageFile(int slot, const char* name, bool noCache) override
    {
        return slot >= 0 && ImageWidget::LoadImageFile(static_cast<uint>(slot), CStr(name), noCache);
    }
    using ImageWidget::LoadImageFile;
    // Appends the text to the ring, one row per line, each row cut where
    // it would reach the widget's width or at 255 characters.
    void AddString(const char* text) override;
    bool IsShown() const override { return IsVisible(); }

    // At most 31 characters; the input line takes it after the next line
    // entered.
    void SetPrompt(const char* prompt);
    const char* GetPrompt() const { return m_Prompt; }
    // A reference to the font, or to the manager's default font for null;
    // the previous one is released.
    void SetFont(RenderFont* font);
    RenderFont* GetFont() const { return m_pFont; }

    // Row 0 is the input line; null past the last row.
    const char* GetRow(uint row) const { return row < MAX_LINES ? m_Rows[row] : nullptr; }
    int GetNextRow() const { return m_iNextRow; }
    int GetStoredRows() const { return m_iStoredRows; }
    int GetHistoryPosition() const { return m_iHistoryPos; }
    int GetCursor() const { return m_iCursor; }

protected:
    // The rows that fit above the input line, the input line and its cursor.
    void RenderStrings();

private:
    // The place of the cursor in the input line, kept within it.
    uint InputPosition() const;
    // Steps through the ring (-1 back, +1 forward) to the next row that
    // begins with the prompt and copies it into the input line.
    void BrowseHistory(int step);
    int CharWidth(char c) const;
    static int PreviousRing(int row) { return row <= 1 ? int(MAX_LINES) - 1 : row - 1; }
    static int NextRing(int row) { return row >= int(MAX_LINES) - 1 ? 1 : row + 1; }

    char* m_pBlock = nullptr;
    char* m_Rows[MAX_LINES] = {};
    RenderFont* m_pFont = nullptr;
    int m_iStoredRows = 0;
    int m_iHistoryPos = 1;
    int m_iNextRow = 1;
    int m_iCursor = 0;
    char m_Prompt[PROMPT_SIZE] = {};
    int m_iPromptLength = 0;
    // The text after the prompt of the line entered last: what its event
    // carries.
    char m_Command[MAX_ROW_LENGTH] = {};
};

} // namespace qlr
