#include "widgets/qlr_richtextwidget.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/qlr_logseam.h"
#include "files/qlr_utf8.h"
#include "render/qlr_renderer.h"
#include "render/qlr_texture.h"
#include "widgets/qlr_imageset.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_textwidgetclass.h"
#include "widgets/qlr_textscratch.h"
#include "widgets/qlr_widgetsource.h"

namespace qlr {

namespace {

// A colour channel of "r,g,b,a": an optional sign and digits, held within
// int; false when no number stands there.
bool ReadChannel(const char*& p, int& out)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return false;
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (value < INT_MAX)
            value = value * 10 + (*p - '0');
    }
    out = int(negative ? -std::min<long long>(value, INT_MAX) : std::min<long long>(value, INT_MAX));
    return true;
}

uint ClampChannel(int value)
{
    return uint(value < 0 ? 0 : value > 255 ? 255 : value);
}

// The bytes a wide text takes in UTF-8 (three for every unit above 0x7FF).
uint UTF8Bytes(const wchar* text, uint length)
{
    uint bytes = 0;
    for (uint i = 0; i < length; ++i)
        bytes += text[i] < 0x80 ? 1 : text[i] < 0x800 ? 2 : 3;
    return bytes;
}

} // namespace

RichTextWidget::ImageSegment::~ImageSegment()
{
    if (texture)
        texture->Release();
    texture = nullptr;
}

RichTextWidget::~RichTextWidget()
{
    Clear();
}

void RichTextWidget::Clear()
{
    for (Segment* s : m_TextSegments)
        delete s;
    for (Segment* s : m_ImageSegments)
        delete s;
    m_TextSegments.Clear();
    m_ImageSegments.Clear();
    m_iLineCount = 0;
}

void RichTextWidget::SetTextColor(uint colour)
{
    for (Segment* s : m_TextSegments)
        static_cast<TextSegment*>(s)->colour = colour;
}

const char* RichTextWidget::MakePlainValue(String& out, const char* value, bool strip)
{
    // The characters that open or close markup, and what shows in their place.
    static const char kMarkup[] = "{}|\"";
    static const char kShown[] = "()/'";
    out.Empty();
    for (const char* c = value ? value : ""; *c; ++c) {
        const char* markup = std::strchr(kMarkup, *c);
        if (!markup)
            out.Append(*c);
        else if (!strip)
            out.Append(kShown[markup - kMarkup]);
    }
    return out.cstr();
}

bool RichTextWidget::ParseTag(const char* tag, SString<64>& name, Array<RichTextAttribute>& attributes)
{
    enum State { BEFORE_NAME, NAME, BEFORE_ATTRIBUTE, ATTRIBUTE, WAIT_EQUALS, WAIT_QUOTE, VALUE };
    name.Empty();
    attributes.Clear();
    RichTextAttribute* current = nullptr;
    auto open = [&]() {
        current = attributes.Append();
        if (current) {
            current->name.Empty();
            current->value.Empty();
        }
        return current != nullptr;
    };
    State state = BEFORE_NAME;
    for (const char* p = tag ? tag : "";; ++p) {
        const char c = *p;
        switch (state) {
        case BEFORE_NAME:
            if (c == ' ')
                continue;
            if (c == 0 || c == '"' || c == '=')
                return false;
            name.Append(c);
            state = NAME;
            break;
        case NAME:
            if (c == 0)
                return true;
            if (c == ' ') {
                if (!open())
                    return true;
                state = BEFORE_ATTRIBUTE;
            } else {
                name.Append(c);
            }
            break;
        case BEFORE_ATTRIBUTE:
            if (c == ' ')
                continue;
            if (c == 0 || c == '"' || c == '=')
                return true;
            current->name.Append(c);
            state = ATTRIBUTE;
            break;
        case ATTRIBUTE:
            if (c == '=')
                state = WAIT_QUOTE;
            else if (c == ' ' || c == '"' || c == 0)
                state = WAIT_EQUALS;
            else
                current->name.Append(c);
            if (c == 0)
                return true;
            break;
        case WAIT_EQUALS:
            if (c == 0)
                return true;
            if (c == '=')
                state = WAIT_QUOTE;
            break;
        case WAIT_QUOTE:
            if (c == 0)
                return true;
            if (c == '"')
                state = VALUE;
            break;
        case VALUE:
            if (c == '"') {
                if (!open())
                    return true;
                state = BEFORE_ATTRIBUTE;
            } else if (c == 0) {
                current->value.Empty();
                return true;
            } else {
                current->value.Append(c);
            }
            break;
        }
    }
}

RichTextWidget::Segment* RichTextWidget::CreateTextSegment(const char* text, uint colour)
{
    auto* segment = new TextSegment();
    Expand(segment->text, text, nullptr);
    segment->width = float(Measure(segment->text.cstr(), segment->text.Length(), GetTextScale()));
    segment->colour = colour;
    return segment;
}

RichTextWidget::Segment* RichTextWidget::CreateImageSegment(const char* reference)
{
    Texture* texture = nullptr;
    const ImageDef* image = nullptr;
    if (CStr(reference).ncmp(CStr("set:"), 4) == 0) {
        const ImageSet* set = nullptr;
        image = GetManager() ? GetManager()->FindImage(CStr(reference), set) : nullptr;
        if (image && set)
            texture = set->GetTexture();
        else
            LogSeamF(4, "ImageWidget::LoadImageFile can't set image '%s'", reference);
    }
    if (!texture) {
        LogSeamF(4, "ImageWidget::LoadImageFile can't load '%s'", reference);
        return nullptr;
    }
    auto* segment = new ImageSegment();
    texture->AddRef();
    segment->texture = texture;
    segment->image = image;
    return segment;
}

RichTextWidget::Segment* RichTextWidget::CreateSegmentFromTag(const char* tag, bool allowTranslation)
{
    SString<64> name;
    Array<RichTextAttribute> attributes;
    if (!ParseTag(tag, name, attributes))
        return nullptr;
    // A translator answers once for each tag: one that keeps answering
    // true for a tag it cannot turn into a built-in one ends here.
    bool translated = false;
    for (;;) {
        if (name == "image") {
            const char* reference = nullptr;
            for (const RichTextAttribute& a : attributes) {
                if (a.name == "id" && !a.value.IsEmpty())
                    reference = a.value.cstr();
            }
            return reference ? CreateImageSegment(reference) : nullptr;
        }
        if (name == "text") {
            uint colour = GetColor();
            const char* text = nullptr;
            for (const RichTextAttribute& a : attributes) {
                if (a.name.IsEmpty() || a.value.IsEmpty())
                    continue;
                if (a.name == "value") {
                    text = a.value.cstr();
                } else if (a.name == "color") {
                    int channels[4] = {255, 255, 255, 255};
                    const char* p = a.value.cstr();
                    for (int i = 0; i < 4; ++i) {
                        if (i > 0 && *p++ != ',')
                            break;
                        if (!ReadChannel(p, channels[i]))
                            break;
                    }
                    // Each channel keeps to its own byte.
                    colour = ClampChannel(channels[3]) << 24 | ClampChannel(channels[0]) << 16 |
                             ClampChannel(channels[1]) << 8 | ClampChannel(channels[2]);
                }
            }
            return text ? CreateTextSegment(text, colour) : nullptr;
        }
        if (!allowTranslation || !m_pTranslator || translated || !m_pTranslator->Translate(name, attributes))
            return nullptr;
        translated = true;
    }
}

int RichTextWidget::SetTextEx(const char* text, uint, const char* const* values)
{
    Clear();
    // A translator may lay out another rich text while this one is read:
    // the inner layout gets a string of its own.
    static uint s_iDepth = 0;
    struct Nesting {
        Nesting() { ++s_iDepth; }
        ~Nesting() { --s_iDepth; }
    } nesting;
    WString own;
    WString& scratch = s_iDepth == 1 ? TextScratch::Get().text : own;
    Expand(scratch, text, values);
    const float scale = GetTextScale();
    const float startX = float(m_iOffsetX) * scale;
    const float available = GetPhysicalRect().width - startX;
    if (!m_pFont || !(available > 0.0f))
        return 0;
    const float fontHeight = m_pFont->GetHeightF() * scale;
    const float lineHeight = float(m_iSpacingY) * scale + fontHeight;
    float x = startX, y = float(m_iOffsetY) * scale;
    int line = 0;
    int lastLine = 0;
    auto newLine = [&]() {
        ++line;
        x = startX;
        y += lineHeight;
    };
    auto place = [&](Segment* s, Array<Segment*>& into) {
        s->line = line;
        s->x = x;
        s->y = y;
        lastLine = std::max(lastLine, line);
        if (into.Insert(s) < 0)
            delete s;
    };
    const wchar* s = scratch.cstr();
    const uint n = scratch.Length();
    auto isStop = [](wchar c) { return c == u' ' || c == u'|' || c == u'{' || c == u'}' || c == 0; };
    uint i = 0;
    while (i <= n) {
        const wchar c = s[i];
        if (c == 0)
            break;
        if (c == u'|') {
            newLine();
            ++i;
            continue;
        }
        if (c == u'{') {
            uint end = i + 1;
            while (end < n && s[end] != u'}')
                ++end;
            if (end >= n)
                break; // a tag still open at the end is dropped
            Segment* segment = nullptr;
            const uint length = end - i - 1;
            if (length > 0 && UTF8Bytes(s + i + 1, length) <= TAG_ROOM) {
                wchar wide[TAG_ROOM + 1];
                for (uint k = 0; k < length; ++k)
                    wide[k] = s[i + 1 + k];
                wide[length] = 0;
                char tag[TAG_ROOM + 1];
                UTF8::ToUTF8(tag, wide, sizeof tag);
                segment = CreateSegmentFromTag(tag, true);
            }
            if (segment) {
                const float w = segment->GetWidth();
                if (x + w > available && x > 0.0f)
                    newLine();
                if (segment->IsImage()) {
                    place(segment, m_ImageSegments);
                    const ImageDef* image = static_cast<ImageSegment*>(segment)->image;
                    segment->y = y + fontHeight * 0.5f - (image ? image->height : 0.0f) * 0.5f;
                } else {
                    place(segment, m_TextSegments);
                }
                x += w;
            }
            i = end + 1;
            continue;
        }
        if (c == u' ' && x == 0.0f) {
            ++i;
            continue;
        }
        // A run of words from here.
        uint runStart = i, pieceStart = i, k = i;
        float width = 0.0f;
        bool earlier = false, moveFirst = false, breakAfter = false, resumeAtWord = false;
        uint runEnd = i, resume = i;
        for (;;) {
            k = pieceStart;
            if (s[k] == u' ')
                ++k;
            while (!isStop(s[k]))
                ++k;
            const wchar stop = s[k];
            float piece = float(Measure(s + pieceStart, k - pieceStart, scale));
            width += piece;
            if (x + width <= available) {
                if (stop == u' ') {
                    earlier = true;
                    pieceStart = k;
                    continue;
                }
                runEnd = resume = k;
                breakAfter = stop == u'|';
                break;
            }
            if (earlier) {
                // The run ends with the blank before this piece; the piece
                // starts the next line.
                width -= piece;
                runEnd = pieceStart + 1;
                resume = pieceStart + 1;
                breakAfter = true;
                resumeAtWord = true;
                break;
            }
            if (s[runStart] == u' ') {
                ++runStart;
                pieceStart = runStart;
                width = float(Measure(s + pieceStart, k - pieceStart, scale));
            }
            runEnd = resume = k;
            if (stop == u'|')
                breakAfter = true;
            else
                moveFirst = true;
            break;
        }
        if (!breakAfter && x > 0.0f && (moveFirst || x + width > available))
            newLine();
        auto* segment = new TextSegment();
        segment->text.Assign(s + runStart, runEnd - runStart);
        segment->width = width;
        segment->colour = GetColor();
        place(segment, m_TextSegments);
        if (breakAfter)
            newLine();
        else
            x += width;
        const wchar stop = s[resume];
        if (!resumeAtWord && (stop == 0 || stop == u'}' || stop == u'|'))
            ++resume;
        i = resume;
    }
    if (line > 0 && x == 0.0f)
        --line;
    // Every segment's line is counted, a lone segment of no width after a
    // final break too.
    m_iLineCount = uint(std::max(line, lastLine)) + 1;
    if (IsFlagSet(WF_CENTER))
        CenterLines(available);
    return int(m_iLineCount) - 1;
}

void RichTextWidget::GetLines(std::vector<Line>& lines) const
{
    lines.clear();
    lines.resize(m_iLineCount);
    for (Segment* s : m_TextSegments) {
        if (s->line >= 0 && uint(s->line) < m_iLineCount)
            lines[uint(s->line)].Insert(s);
    }
    for (Segment* s : m_ImageSegments) {
        if (s->line >= 0 && uint(s->line) < m_iLineCount)
            lines[uint(s->line)].Insert(s);
    }
}

void RichTextWidget::CenterLines(float available)
{
    std::vector<Line> lines;
    GetLines(lines);
    for (Line& line : lines) {
        if (line.Count() == 0)
            continue;
        float sum = 0.0f;
        for (Segment* s : line)
            sum += s->GetWidth();
        const float shift = (available - sum) * 0.5f - line[0]->x;
        for (Segment* s : line)
            s->x += shift;
    }
}

float RichTextWidget::CalcContentWidth() const
{
    std::vector<Line> lines;
    GetLines(lines);
    float widest = 0.0f;
    for (const Line& line : lines) {
        float sum = 0.0f;
        for (const Segment* s : line)
            sum += s->GetWidth();
        widest = std::max(widest, sum);
    }
    return widest;
}

void RichTextWidget::RenderStrings(const DrawContext& ctx)
{
    if (!m_pFont || !BeginText(ctx))
        return;
    const float scale = GetTextScale();
    const Rect2D& r = GetPhysicalRect();
    for (Segment* s : m_TextSegments) {
        const auto* text = static_cast<const TextSegment*>(s);
        const uint colour = (text->colour & 0x00FFFFFFu) | (GetColor() & 0xFF000000u);
        m_pFont->DrawText(Cut(text->x + r.x), Cut(text->y + r.y), reinterpret_cast<const ushort*>(text->text.cstr()),
                          text->text.Length(), colour, 0.0f, scale, scale);
    }
    m_pFont->EndDraw();
}

void RichTextWidget::RenderImages(const DrawContext& ctx)
{
    if (m_ImageSegments.Count() == 0)
        return;
    SetSampler(0, false, false);
    SetRenderMode(true, true, RENDERMODE_BLEND);
    const float left = std::floor(GetPhysicalRect().x), top = std::floor(GetPhysicalRect().y);
    for (Segment* s : m_ImageSegments) {
        const auto* segment = static_cast<const ImageSegment*>(s);
        const ImageDef* image = segment->image;
        if (!image)
            continue;
        const float x0 = left + s->x, y0 = top + s->y;
        const float x1 = x0 + image->width, y1 = y0 + image->height;
        Vert strip[4] = {{x0, y0, ctx.colour, image->ua, image->va},
                         {x1, y0, ctx.colour, image->ub, image->va},
                         {x0, y1, ctx.colour, image->ua, image->vb},
                         {x1, y1, ctx.colour, image->ub, image->vb}};
        if (g_pRender) {
            g_pRender->SetTexture(0, segment->texture);
            g_pRender->DrawPrimitiveUP(plat::gfx9::PT_TRIANGLESTRIP, 2, strip, sizeof(Vert));
        }
    }
}

void RichTextWidget::Render(const DrawContext& ctx)
{
    RenderStrings(ctx);
    RestoreStates();
    RenderImages(ctx);
    RestoreStates();
}

void RichTextWidget::InitFromSource(const WidgetSource* source)
{
    const bool wrap = InitLinesFromSource(source);
    SetTextEx(source->GetStringDef(TextWidgetClass::TEXT, CStr("")).cstr(), wrap ? 1u : 0u, nullptr);
}

} // namespace qlr
