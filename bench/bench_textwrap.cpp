// Wrapping 1,000 paragraphs into the lines of a multiline text widget of a
// bitmap font, against Dear ImGui's ImFont::CalcWordWrapPositionA breaking
// the same paragraphs at the same width with the same glyph advances, each
// line kept as a string. Units are characters wrapped.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_common.h"
#include "bench_imguifont.h"
#include "common/qlr_stream.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_texture.h"
#include "support/render_fixture.h"
#include "widgets/qlr_fontfile.h"
#include "widgets/qlr_irenderfont.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_multilinetextwidget.h"

using namespace qlr;

namespace {

constexpr int kParagraphs = 1000;
constexpr float kWidth = 320.0f;

// Sentences of words of 1 to 12 letters, some hyphenated or followed by a
// colon, 150 to 500 characters a paragraph.
std::vector<std::string> Paragraphs()
{
    std::vector<std::string> out;
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int p = 0; p < kParagraphs; ++p) {
        std::string text;
        const size_t length = 150 + next(350);
        while (text.size() < length) {
            if (!text.empty())
                text += ' ';
            const uint32_t letters = 1 + next(12);
            for (uint32_t i = 0; i < letters; ++i)
                text += char((i == 0 && next(5) == 0 ? 'A' : 'a') + next(26));
            const uint32_t tail = next(20);
            if (tail == 0)
                text += ':';
            else if (tail == 1)
                text += "-wing";
        }
        out.push_back(text);
    }
    return out;
}

int64_t Characters(const std::vector<std::string>& paragraphs)
{
    int64_t n = 0;
    for (const std::string& p : paragraphs)
        n += int64_t(p.size());
    return n;
}

struct Ours {
    IRenderer* renderer = nullptr;
    IWidgetManager* manager = nullptr;
    IRenderFont* font = nullptr;
    MultilineTextWidget* widget = nullptr;
    std::vector<std::string> paragraphs = Paragraphs();

    Ours()
    {
        renderer = render_fixture::NewRenderer(1280, 720);
        renderer->SetCurrent();
        manager = new IWidgetManager(nullptr, 1280, 720);
        manager->RegisterWidgetKinds();
        const std::vector<uint8_t> bytes = fontwriter::WriteFont(benchfont::BitmapFont());
        CBufferInputStream stream(bytes.data(), int(bytes.size()));
        FontFile file;
        file.Read(stream);
        font = IRenderFont::Create(manager, renderer->CreateTexture(CStr("wrapfont"), 128, 128, 0), file, 1.0f);
        widget = static_cast<MultilineTextWidget*>(manager->Create(WIDGETTYPE_MULTILINETEXTWIDGET));
        manager->AddChild(widget);
        widget->SetPos(Rect2D{0, 0, kWidth, 700}, true);
        widget->SetFont(font);
    }
    // Answers the lines written.
    int64_t Pass()
    {
        int64_t lines = 0;
        for (const std::string& p : paragraphs)
            lines += widget->SetTextEx(0, p.c_str(), MultilineTextWidget::TEXT_WRAP | MultilineTextWidget::TEXT_CLEAR,
                                       nullptr);
        return lines;
    }
};

struct Peer {
    ImFontAtlas atlas;
    ImFont* font = nullptr;
    std::vector<std::string> paragraphs = Paragraphs();
    std::vector<std::string> lines = std::vector<std::string>(256);

    Peer()
    {
        font = benchfont::NewImFont(atlas);
    }
    ~Peer() { IM_DELETE(font); }
    int64_t Pass()
    {
        int64_t count = 0;
        for (const std::string& p : paragraphs) {
            const char* s = p.c_str();
            const char* end = s + p.size();
            size_t n = 0;
            while (s < end) {
                const char* eol = font->CalcWordWrapPositionA(1.0f, s, end, kWidth);
                if (eol == s)
                    ++eol;
                lines[n % lines.size()].assign(s, eol);
                ++n;
                s = eol;
                while (s < end && *s == ' ')
                    ++s;
            }
            count += int64_t(n);
        }
        return count;
    }
};

Ours& OurSide()
{
    static Ours ours;
    return ours;
}

Peer& PeerSide()
{
    static Peer peer;
    return peer;
}

void BM_TextWrap_Quellar(benchmark::State& state)
{
    Ours& ours = OurSide();
    const int64_t chars = Characters(ours.paragraphs);
    int64_t done = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ours.Pass());
        done += chars;
    }
    state.SetItemsProcessed(done);
}

void BM_TextWrap_ImGui(benchmark::State& state)
{
    Peer& peer = PeerSide();
    const int64_t chars = Characters(peer.paragraphs);
    int64_t done = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(peer.Pass());
        done += chars;
    }
    state.SetItemsProcessed(done);
}

BENCHMARK(BM_TextWrap_Quellar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextWrap_ImGui)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"wrapping 1,000 paragraphs, quellar MultilineTextWidget::SetTextEx / ImFont::CalcWordWrapPositionA",
         "BM_TextWrap_Quellar", "BM_TextWrap_ImGui", 1.5},
    };
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
