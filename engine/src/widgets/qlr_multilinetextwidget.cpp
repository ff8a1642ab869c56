#include "widgets/qlr_multilinetextwidget.h"

#include <algorithm>

#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_textwidgetclass.h"
#include "widgets/qlr_textscratch.h"
#include "widgets/qlr_widgetsource.h"

namespace qlr {

namespace {

bool IsWrapBreak(wchar c)
{
    return c == u' ' || c == u'-' || c == u':' || c == u'|';
}

// The widths of pieces of one text at one scale, as the font measures
// them. Where the font's measures are sums of advances and the text holds
// only the codes they cover, a piece that grows from the same start adds
// the advances of its new characters instead of being measured anew.
class WrapMeasure {
public:
    WrapMeasure(RenderFont* font, float scale, const wchar* text, uint length)
        : m_pFont(font), m_fScale(scale), m_pText(text), m_pAdvances(font->GetPlainAdvances(scale))
    {
        for (uint i = 0; i < length && m_pAdvances; ++i) {
            if (text[i] < 32 || text[i] > 255)
                m_pAdvances = nullptr;
        }
    }
    int Width(uint from, uint to)
    {
        if (m_pAdvances) {
            if (from != m_iFrom || to < m_iTo) {
                m_iFrom = m_iTo = from;
                m_fSum = 0.0;
            }
            while (m_iTo < to)
                m_fSum += double(m_pAdvances[m_pText[m_iTo++]]);
            // Sums this small are exact in the font's own arithmetic.
            if (m_fSum < 8388608.0)
                return int(m_fSum);
        }
        PSize size;
        if (!m_pFont->MeasureText(reinterpret_cast<const ushort*>(m_pText + from), to - from, &size, m_fScale))
            return 0;
        return size.cx;
    }

private:
    RenderFont* m_pFont;
    float m_fScale;
    const wchar* m_pText;
    const float* m_pAdvances;
    uint m_iFrom = 0, m_iTo = 0;
    double m_fSum = 0.0;
};

const WString& NoLine()
{
    static const WString empty;
    return empty;
}

} // namespace

MultilineTextWidget::~MultilineTextWidget() = default;

bool MultilineTextWidget::Reach(uint line)
{
    if (line >= MAX_STORED_LINES)
        return false;
    while (m_Lines.Count() <= line) {
        WString* added = m_Lines.Append();
        if (!added)
            return false;
        added->Empty();
    }
    return true;
}

const WString& MultilineTextWidget::GetLine(uint line) const
{
    return line < m_Lines.Count() ? m_Lines[line] : NoLine();
}

int MultilineTextWidget::SetText(uint line, const char* text)
{
    if (!Reach(line))
        return 0;
    WString& target = m_Lines[line];
    target.Empty();
    for (const char* c = text ? text : ""; *c; ++c)
        target.Append(wchar(uchar(*c)));
    return 1;
}

void MultilineTextWidget::Clear()
{
    // The lines keep their memory for the texts that follow.
    for (WString& line : m_Lines)
        line.SetLength(0);
}

void MultilineTextWidget::Clear(uint first, uint count)
{
    const uint end = first + count;
    if (end < first || (end > 0 && !Reach(end - 1)))
        return;
    for (uint i = first; i < end; ++i)
        m_Lines[i].SetLength(0);
}

void MultilineTextWidget::StoreLine(uint line, const wchar* text, uint length)
{
    if (!Reach(line))
        return;
    uint begin = 0, end = length;
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    m_Lines[line].Assign(text + begin, end - begin);
}

int MultilineTextWidget::SetTextEx(uint line, const char* text, uint flags, const char* const* values)
{
    if (!m_pFont || !Reach(line))
        return 0;
    if (flags & TEXT_CLEAR)
        Clear(line, m_Lines.Count() - line);
    if (!text || !*text)
        flags &= ~TEXT_WRAP;
    if (!(flags & TEXT_WRAP)) {
        Expand(m_Lines[line], text, values);
        return int(line);
    }
    WString& scratch = TextScratch::Get().text;
    Expand(scratch, text, values);
    return Wrap(line, scratch);
}

int MultilineTextWidget::Wrap(uint line, const WString& expanded)
{
    const float scale = GetTextScale();
    const float available = GetPhysicalRect().width - float(m_iOffsetX) * scale;
    if (!(available > 0.0f))
        return 0;
    if (line >= MAX_LINES)
        return int(line);
    const wchar* s = expanded.cstr();
    const uint n = expanded.Length();
    // A line is assembled within LINE_ROOM characters; a longer one (only
    // glyphs of no width make one) is cut there.
    auto emit = [&](uint from, uint to) {
        StoreLine(line, s + from, std::min(to - from, LINE_ROOM));
        ++line;
        return line >= MAX_LINES;
    };
    WrapMeasure measure(m_pFont, scale, s, n);
    int dash = -1;
    uint pos = 0, start = 0, lastBreak = 0;
    for (;;) {
        while (pos < n && !IsWrapBreak(s[pos]))
            ++pos;
        if (float(measure.Width(start, pos)) <= available) {
            if (pos >= n) {
                if (pos > start)
                    StoreLine(line, s + start, std::min(pos - start, LINE_ROOM));
                return int(line);
            }
            if (s[pos] == u'|') {
                if (emit(start, pos))
                    return int(MAX_LINES);
                start = lastBreak = ++pos;
                continue;
            }
            lastBreak = pos++;
            continue;
        }
        if (lastBreak != start) {
            if (emit(start, lastBreak))
                return int(MAX_LINES);
            start = pos = lastBreak;
            continue;
        }
        // One word wider than the line: pieces of it, each ending in "-".
        if (dash < 0)
            dash = Measure(u"-", 1, scale);
        wchar piece[LINE_ROOM + 1];
        while (start < pos) {
            const uint remaining = pos - start;
            uint count = remaining;
            // A piece holds LINE_ROOM - 1 characters at most: counts past
            // LINE_ROOM need no measure.
            const uint last = std::min(remaining, LINE_ROOM);
            for (uint c = 0; c <= last; ++c) {
                if (float(measure.Width(start, start + c) + dash) > available) {
                    // Not even "-" fits: no prefix can be cut, and the
                    // piece is "-" alone, as for a prefix of one character.
                    count = c > 0 ? c - 1 : 0;
                    break;
                }
            }
            count = std::min(count, LINE_ROOM - 1);
            for (uint i = 0; i < count; ++i)
                piece[i] = s[start + i];
            piece[count] = u'-';
            StoreLine(line, piece, count + 1);
            if (++line >= MAX_LINES)
                return int(MAX_LINES);
            start += count;
        }
        lastBreak = start;
    }
}

void MultilineTextWidget::Render(const DrawContext& ctx)
{
    if (m_pFont) {
        const float scale = GetTextScale();
        const float lineHeight = (float(m_iSpacingY) + m_pFont->GetHeightF()) * scale;
        const Rect2D& r = GetPhysicalRect();
        const uint count = m_Lines.Count();
        uint first = 0;
        float y = r.y;
        bool any = true;
        if (IsFlagSet(WF_VCENTER)) {
            uint last = 0;
            any = false;
            for (uint i = 0; i < count; ++i) {
                if (m_Lines[i].IsEmpty())
                    continue;
                if (!any)
                    first = i;
                last = i;
                any = true;
            }
            if (any)
                y = r.y + (r.height - float(last - first + 1) * lineHeight) * 0.5f;
        }
        if (any) {
            y += float(m_iOffsetY) * scale;
            bool open = false;
            for (uint i = first; i < count && r.y + r.height > y; ++i, y += lineHeight) {
                const WString& text = m_Lines[i];
                if (text.IsEmpty())
                    continue;
                if (!open && !(open = BeginText(ctx)))
                    break;
                DrawAligned(text.cstr(), text.Length(), y, scale, ctx);
            }
            if (open)
                m_pFont->EndDraw();
        }
    }
    RestoreStates();
}

void MultilineTextWidget::InitFromSource(const WidgetSource* source)
{
    const bool wrap = InitLinesFromSource(source);
    SetTextEx(0, source->GetStringDef(TextWidgetClass::TEXT, CStr("")).cstr(), wrap ? uint(TEXT_WRAP) : 0u, nullptr);
}

} // namespace qlr
