// Reads arbitrary bytes as rich-text markup laid out by a rich text widget
// whose translator rewrites tags of its own (into text and image tags, into
// tags of other names, or answering true without a change), and as a text
// wrapped into a multiline widget; the first bytes choose the widths and
// flags. Every layout ends, keeps its segments on counted lines and writes
// nothing past its fixed buffers; the tag parser keeps its caps on the raw
// bytes too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/qlr_logseam.h"
#include "fuzz_bytes.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_multilinetextwidget.h"
#include "widgets/qlr_renderfont.h"
#include "widgets/qlr_richtextwidget.h"

using namespace qlr;

namespace {

// Advances of 0 to 9 pixels by character code (blanks of none among them),
// 10 high; draws nothing.
class FuzzFont : public RenderFont {
public:
    FuzzFont()
    {
        m_iHeight = 10;
        m_fHeight = 10.0f;
    }
    CStr GetFontName() const override { return CStr("fuzz"); }
    bool BeginDraw(uint, const Rect2D*) override
    {
        if (m_bOpen)
            return false;
        m_bOpen = true;
        return true;
    }
    bool DrawText(int, int, const char*, uint, uint, float, float, float) override { return m_bOpen; }
    bool DrawText(int, int, const ushort*, uint, uint, float, float, float) override { return m_bOpen; }
    void EndDraw() override { m_bOpen = false; }
    bool MeasureText(const char* text, uint length, PSize* size, float scale) override
    {
        return Measure(text, length, size, scale);
    }
    bool MeasureText(const ushort* text, uint length, PSize* size, float scale) override
    {
        return Measure(text, length, size, scale);
    }

private:
    template <class Char> static bool Measure(const Char* text, uint length, PSize* size, float scale)
    {
        if (!text || !size)
            return false;
        float x = 0.0f;
        for (uint i = 0; i < length && text[i]; ++i)
            x += float(uint(text[i]) % 10) * scale;
        size->cx = int(x);
        size->cy = 10;
        return true;
    }
    bool m_bOpen = false;
};

class FuzzTranslator : public RichTextWidget::TagTranslator {
public:
    bool Translate(SString<64>& name, Array<RichTextWidget::RichTextAttribute>& attributes) override
    {
        ++calls;
        const std::string first = attributes.Count() ? attributes[0].value.cstr() : "";
        switch (name.Length() % 5) {
        case 0: // into a text tag, its value the first attribute's
            name.Set("text");
            if (attributes.Count())
                attributes[0].name.Set("value");
            return true;
        case 1: // into an image tag
            name.Set("image");
            if (attributes.Count())
                attributes[0].name.Set("id");
            return true;
        case 2: // into a name of its own again, with more attributes
            name.Set(first.c_str());
            if (RichTextWidget::RichTextAttribute* more = attributes.Append()) {
                more->name.Set(first.c_str());
                more->value.Set(std::string(300, 'v').c_str());
            }
            return true;
        case 3: // true without a change, however often asked
            return true;
        default:
            return false;
        }
    }
    uint calls = 0;
};

void Quiet(int, const char*, void*) {}

struct Scene {
    IWidgetManager manager{nullptr, 1280, 720};
    FuzzFont* font = new FuzzFont();
    Scene()
    {
        SetLogSeamSink(&Quiet, nullptr);
        manager.RegisterWidgetKinds();
    }
};

Scene& TheScene()
{
    static Scene* scene = new Scene();
    return *scene;
}

void CheckSegments(const RichTextWidget* w)
{
    const uint lines = w->GetNumLines();
    for (uint i = 0; i < w->GetNumTextSegments(); ++i) {
        if (uint(w->GetTextSegment(i)->line) >= lines)
            __builtin_trap();
    }
    for (uint i = 0; i < w->GetNumImageSegments(); ++i) {
        if (uint(w->GetImageSegment(i)->line) >= lines)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 14))
        return 0;
    Scene& scene = TheScene();
    fuzz_bytes::FuzzBytes in(data, size);
    const float width = float(in.Byte());
    const uint flags = in.Byte();
    const int offset = int(in.Byte() % 16) - 4;
    const size_t head = size < 3 ? size : 3;
    const std::string text(reinterpret_cast<const char*>(data) + head, size - head);

    // The parser alone, on the raw bytes whatever their length.
    SString<64> name;
    Array<RichTextWidget::RichTextAttribute> attributes;
    RichTextWidget::ParseTag(text.c_str(), name, attributes);
    if (name.Length() > 63)
        __builtin_trap();
    for (const auto& a : attributes) {
        if (a.name.Length() > 63 || a.value.Length() > 255)
            __builtin_trap();
    }

    auto* rich = static_cast<RichTextWidget*>(scene.manager.Create(WIDGETTYPE_RICHTEXTWIDGET));
    auto* lines = static_cast<MultilineTextWidget*>(scene.manager.Create(WIDGETTYPE_MULTILINETEXTWIDGET));
    if (!rich || !lines)
        __builtin_trap();
    FuzzTranslator translator;
    for (TextWidget* w : {static_cast<TextWidget*>(rich), static_cast<TextWidget*>(lines)}) {
        scene.manager.AddChild(w);
        w->SetPos(Rect2D{0, 0, width, 100}, true);
        w->SetFont(scene.font);
        w->SetFlags((flags & 1) ? uint(TextWidget::WF_CENTER) : 0u, false);
        w->SetTextOffset(offset, offset);
    }
    rich->SetTagTranslator(&translator);
    const int last = rich->SetTextEx(text.c_str(), 0, nullptr);
    if (last < 0 || (rich->GetNumLines() != 0 && uint(last) + 1 != rich->GetNumLines()))
        __builtin_trap();
    CheckSegments(rich);
    // One translation at most for each tag.
    uint tags = 0;
    for (char c : text)
        tags += c == '{' ? 1 : 0;
    if (translator.calls > tags)
        __builtin_trap();
    rich->Render(DrawContext());
    rich->CalcContentWidth();

    const int wrapped = lines->SetTextEx(uint(flags >> 2), text.c_str(), MultilineTextWidget::TEXT_WRAP, nullptr);
    // The wrap starts below line 64 and never writes there.
    if (wrapped < 0 || wrapped > int(MultilineTextWidget::MAX_LINES) ||
        lines->GetNumLines() > MultilineTextWidget::MAX_LINES)
        __builtin_trap();
    lines->Render(DrawContext());

    rich->Destroy();
    lines->Destroy();
    return 0;
}
