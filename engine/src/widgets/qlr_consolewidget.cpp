#include "widgets/qlr_consolewidget.h"

#include <algorithm>
#include <cstring>

#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_renderfont.h"
#include "widgets/qlr_widgetlock.h"

namespace qlr {

namespace {

constexpr char kConsolePrompt[] = "ready>";
constexpr uint kCarriageReturn = 13;

// The characters typing may insert besides letters and digits.
bool IsConsoleCharacter(uint c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return c != 0 && c < 128 && std::strchr(" @\"_!?#$%^&*()-=.,+|/\\", static_cast<int>(c)) != nullptr;
}

InputDevice* EngineInputDevice()
{
    EngineService* engine = GetEngineService();
    InputDeviceService* device = engine ? engine->GetInputDevice() : nullptr;
    return device ? InputDevice::SafeCast(static_cast<BaseItem*>(device)) : nullptr;
}

// Copies at most room - 1 bytes of the text and terminates the copy.
uint CopyBounded(char* to, const char* from, uint room)
{
    const uint length = static_cast<uint>(strnlen(from, room - 1));
    std::memcpy(to, from, length);
    to[length] = 0;
    return length;
}

} // namespace

ConsoleWidget::ConsoleWidget()
{
    m_pBlock = new char[MAX_LINES * MAX_ROW_LENGTH]();
    for (uint i = 0; i < MAX_LINES; ++i)
        m_Rows[i] = m_pBlock + i * MAX_ROW_LENGTH;
    SetPrompt(kConsolePrompt);
    CopyBounded(m_Rows[0], m_Prompt, MAX_ROW_LENGTH);
}

ConsoleWidget::~ConsoleWidget()
{
    // The input device must not call a console that is gone.
    if (InputDevice* device = EngineInputDevice()) {
        if (device->GetKeyboardListener() == this)
            device->SetKeyboardListener(nullptr);
    }
    RemoveImages();
    delete[] m_pBlock;
    if (m_pFont)
        m_pFont->Release();
}

void ConsoleWidget::SetPrompt(const char* prompt)
{
    m_iPromptLength = static_cast<int>(CopyBounded(m_Prompt, prompt ? prompt : "", PROMPT_SIZE));
}

void ConsoleWidget::SetFont(RenderFont* font)
{
    if (!font && GetManager())
        font = GetManager()->GetDefaultFont();
    if (font)
        font->AddRef();
    if (m_pFont)
        m_pFont->Release();
    m_pFont = font;
}

void ConsoleWidget::OnInsert()
{
    if (!m_pFont)
        SetFont(nullptr);
}

bool ConsoleWidget::OnFocus(const WidgetEventFocus&)
{
    if (InputDevice* device = EngineInputDevice())
        device->SetKeyboardListener(this);
    return true;
}

bool ConsoleWidget::OnFocusLost(const WidgetEventFocusLost&)
{
    if (InputDevice* device = EngineInputDevice()) {
        if (device->GetKeyboardListener() == this)
            device->SetKeyboardListener(nullptr);
    }
    return true;
}

int ConsoleWidget::CharWidth(char c) const
{
    if (!m_pFont)
        return NO_FONT_WIDTH;
    PSize size;
    return m_pFont->MeasureText(&c, 1, &size, 0.0f) ? size.cx : 0;
}

void ConsoleWidget::AddString(const char* text)
{
    if (!text)
        return;
    WidgetLock guard(GetManager() ? &GetManager()->GetMutex() : nullptr);
    const float width = GetPhysicalRect().width;
    const char* p = text;
    while (*p) {
        if (*p == '\n') {
            ++p;
            if (!*p)
                break;
        }
        // The first character is kept whatever its width.
        const char* start = p++;
        uint length = 1;
        int sum = 0;
        while (*p && *p != '\n' && length < MAX_ROW_LENGTH - 1) {
            const int w = CharWidth(*p);
            if (static_cast<float>(sum + w) >= width)
                break;
            sum += w;
            ++p;
            ++length;
        }
        char* row = m_Rows[m_iNextRow];
        std::memcpy(row, start, length);
        row[length] = 0;
        m_iNextRow = NextRing(m_iNextRow);
        m_iStoredRows = std::min(m_iStoredRows + 1, static_cast<int>(MAX_LINES) - 1);
    }
}

uint ConsoleWidget::InputPosition() const
{
    const uint length = static_cast<uint>(std::strlen(m_Rows[0]));
    return std::min(static_cast<uint>(m_iPromptLength + m_iCursor), length);
}

void ConsoleWidget::BrowseHistory(int step)
{
    int position = m_iHistoryPos;
    for (uint i = 0; i < MAX_LINES; ++i) {
        position = step < 0 ? PreviousRing(position) : NextRing(position);
        const char* row = m_Rows[position];
        if (!*row || std::strncmp(row, m_Prompt, static_cast<size_t>(m_iPromptLength)) != 0)
            continue;
        const uint length = CopyBounded(m_Rows[0], row, MAX_ROW_LENGTH);
        m_iHistoryPos = position;
        m_iCursor = std::max(static_cast<int>(length) - m_iPromptLength, 0);
        return;
    }
}

bool ConsoleWidget::OnKey(uint key, uint)
{
    WidgetLock guard(GetManager() ? &GetManager()->GetMutex() : nullptr);
    char* input = m_Rows[0];
    const uint length = static_cast<uint>(std::strlen(input));
    const uint at = InputPosition();
    const uint first = static_cast<uint>(m_iPromptLength);
    switch (key) {
    case KEY_BACKSPACE:
        if (m_iCursor > 0 && at > first) {
            std::memmove(input + at - 1, input + at, length - at + 1);
            m_iCursor = static_cast<int>(at - 1 - first);
        }
        return true;
    case KEY_DELETE:
        if (at < length)
            std::memmove(input + at, input + at + 1, length - at);
        return true;
    case KEY_LEFT:
        if (m_iCursor > 0)
            m_iCursor = at > first ? static_cast<int>(at - 1 - first) : 0;
        return true;
    case KEY_RIGHT:
        if (at < length)
            m_iCursor = static_cast<int>(at + 1 - first);
        return true;
    case KEY_DOWN:
        BrowseHistory(-1);
        return true;
    case KEY_UP:
        BrowseHistory(+1);
        return true;
    default:
        return false;
    }
}

bool ConsoleWidget::OnChar(uint character)
{
    if (character == kCarriageReturn) {
        {
            WidgetLock guard(GetManager() ? &GetManager()->GetMutex() : nullptr);
            const uint length = static_cast<uint>(std::strlen(m_Rows[0]));
            if (length <= static_cast<uint>(m_iPromptLength))
                return true;
            char line[MAX_ROW_LENGTH];
            CopyBounded(line, m_Rows[0], MAX_ROW_LENGTH);
            CopyBounded(m_Command, line + m_iPromptLength, MAX_ROW_LENGTH);
            AddString(line);
            m_iHistoryPos = 0;
            m_iCursor = 0;
            CopyBounded(m_Rows[0], m_Prompt, MAX_ROW_LENGTH);
        }
        // Sent outside the lock: the handlers may reach the widgets.
        if (EngineService* engine = GetEngineService())
            engine->SendEvent(ConsoleEvent(m_Command));
        return true;
    }
    if (!IsConsoleCharacter(character))
        return false;
    WidgetLock guard(GetManager() ? &GetManager()->GetMutex() : nullptr);
    char* input = m_Rows[0];
    const uint length = static_cast<uint>(std::strlen(input));
    if (length >= MAX_INPUT_LENGTH)
        return true;
    const uint at = InputPosition();
    std::memmove(input + at + 1, input + at, length - at + 1);
    input[at] = static_cast<char>(character);
    m_iCursor = static_cast<int>(at + 1) - m_iPromptLength;
    return true;
}

void ConsoleWidget::Render(const DrawContext& ctx)
{
    ImageWidget::Render(ctx);
    RenderStrings();
    if (IWidgetManager* manager = GetManager())
        manager->SetCommonStates();
}

void ConsoleWidget::RenderStrings()
{
    if (!m_pFont)
        return;
    const int rowHeight = static_cast<int>(m_pFont->GetHeight()) + 2;
    const Rect2D& area = GetPhysicalRect();
    int shown = 0;
    for (int row = PreviousRing(m_iNextRow); shown < static_cast<int>(MAX_LINES) - 1; row = PreviousRing(row)) {
        if (!(static_cast<float>((shown + 2) * rowHeight) < area.height) || !*m_Rows[row])
            break;
        ++shown;
    }
    if (!m_pFont->BeginDraw(0, nullptr))
        return;
    const int x = static_cast<int>(area.x);
    int y = static_cast<int>(area.y);
    int row = m_iNextRow;
    for (int i = 0; i < shown; ++i)
        row = PreviousRing(row);
    for (int i = 0; i < shown; ++i) {
        const char* text = m_Rows[row];
        m_pFont->DrawText(x, y, text, static_cast<uint>(std::strlen(text)), ROW_COLOUR, 0.0f, 1.0f, 1.0f);
        y += rowHeight;
        row = NextRing(row);
    }
    const char* input = m_Rows[0];
    m_pFont->DrawText(x, y, input, static_cast<uint>(std::strlen(input)), GetColor(), 0.0f, 1.0f, 1.0f);
    PSize before;
    const uint at = InputPosition();
    const int cursorX = at && m_pFont->MeasureText(input, at, &before, 1.0f) ? before.cx : 0;
    m_pFont->DrawText(x + cursorX, y, "_", 1, GetColor(), 0.0f, 1.0f, 1.0f);
    m_pFont->EndDraw();
}

} // namespace qlr
