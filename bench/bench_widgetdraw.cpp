// A frame of widget drawing into the gfx9 device, 2,000 rectangles and 200
// lines of bitmap-font text, against Dear ImGui's draw list building the
// same rectangles and text from the same glyph metrics; and measuring text
// against ImFont::CalcTextSizeA. Units are vertices (measured characters
// for the measure pair).
#include <benchmark/benchmark.h>

#include <cfloat>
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
#include "widgets/qlr_widget.h"

using namespace qlr;

namespace {

constexpr int kRects = 2000;
constexpr int kLines = 200;
constexpr float kGlyphHeight = benchfont::kGlyphHeight;

class BenchWidget : public Widget {
    QLR_TYPE_INFO(BenchWidget, Widget, 5301)
public:
    using Widget::AddQuad;
    using Widget::BeginQuads;
    using Widget::EndQuads;
};

std::vector<std::string> Lines()
{
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i)
        lines.push_back("Line " + std::to_string(i) + ": the carrier launches Rizir wing " + std::to_string(i * 7));
    return lines;
}

struct Ours {
    IRenderer* renderer = nullptr;
    IWidgetManager* manager = nullptr;
    InstanceFactory<BenchWidget> factory{"BenchWidget"};
    BenchWidget* widget = nullptr;
    IRenderFont* font = nullptr;
    std::vector<std::string> lines = Lines();

    Ours()
    {
        renderer = render_fixture::NewRenderer(1280, 720);
        renderer->SetCurrent();
        manager = new IWidgetManager(nullptr, 1280, 720);
        manager->GetFactories().Register(factory);
        widget = static_cast<BenchWidget*>(manager->Create(BenchWidget::TYPE_ID));
        const std::vector<uint8_t> bytes = fontwriter::WriteFont(benchfont::BitmapFont());
        CBufferInputStream stream(bytes.data(), int(bytes.size()));
        FontFile file;
        file.Read(stream);
        font = IRenderFont::Create(manager, renderer->CreateTexture(CStr("benchfont"), 128, 128, 0), file, 1.0f);
    }
    // One frame; answers the vertices written.
    int64_t Frame()
    {
        renderer->GetDXDevice()->BeginScene();
        manager->SetCommonStates();
        widget->BeginQuads();
        for (int i = 0; i < kRects; ++i) {
            const float x = float(i % 50) * 25.0f, y = float(i / 50) * 18.0f;
            widget->AddQuad({x, y, x + 20.0f, y + 14.0f, 0, 0, 1, 1, 0xFF336699u});
        }
        widget->EndQuads();
        font->BeginDraw(0, nullptr);
        int64_t glyphs = 0;
        for (int i = 0; i < kLines; ++i) {
            const std::string& line = lines[size_t(i)];
            font->DrawText(10, i * 3, line.c_str(), uint(line.size()), 0xFFFFFFFFu, 0, 0, 0);
            glyphs += int64_t(line.size());
        }
        font->EndDraw();
        renderer->GetDXDevice()->EndScene();
        return kRects * 6 + glyphs * 6;
    }
};

struct Peer {
    ImFontAtlas atlas;
    ImFont* font = nullptr;
    ImDrawListSharedData shared;
    ImDrawList* list = nullptr;
    std::vector<std::string> lines = Lines();

    Peer()
    {
        font = benchfont::NewImFont(atlas);
        shared.Font = font;
        shared.FontSize = kGlyphHeight;
        shared.ClipRectFullscreen = ImVec4(0, 0, 1280, 720);
        list = IM_NEW(ImDrawList)(&shared);
    }
    ~Peer()
    {
        IM_DELETE(list);
        IM_DELETE(font);
    }
    int64_t Frame()
    {
        list->_ResetForNewFrame();
        list->PushClipRect(ImVec2(0, 0), ImVec2(1280, 720));
        list->PushTextureID(atlas.TexID);
        for (int i = 0; i < kRects; ++i) {
            const float x = float(i % 50) * 25.0f, y = float(i / 50) * 18.0f;
            list->PrimReserve(6, 4);
            list->PrimRectUV(ImVec2(x, y), ImVec2(x + 20.0f, y + 14.0f), ImVec2(0, 0), ImVec2(1, 1), 0xFF996633u);
        }
        for (int i = 0; i < kLines; ++i) {
            const std::string& line = lines[size_t(i)];
            list->AddText(font, kGlyphHeight, ImVec2(10, float(i * 3)), 0xFFFFFFFFu, line.c_str(),
                          line.c_str() + line.size());
        }
        return list->VtxBuffer.Size;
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

void BM_WidgetFrame_Quellar(benchmark::State& state)
{
    Ours& ours = OurSide();
    int64_t vertices = 0;
    for (auto _ : state)
        vertices += ours.Frame();
    state.SetItemsProcessed(vertices);
}

void BM_WidgetFrame_ImGui(benchmark::State& state)
{
    Peer& peer = PeerSide();
    int64_t vertices = 0;
    for (auto _ : state)
        vertices += peer.Frame();
    state.SetItemsProcessed(vertices);
}

void BM_MeasureText_Quellar(benchmark::State& state)
{
    Ours& ours = OurSide();
    int64_t chars = 0;
    for (auto _ : state) {
        for (const std::string& line : ours.lines) {
            PSize size;
            ours.font->MeasureText(line.c_str(), uint(line.size()), &size, 0.0f);
            benchmark::DoNotOptimize(size);
            chars += int64_t(line.size());
        }
    }
    state.SetItemsProcessed(chars);
}

void BM_MeasureText_ImGui(benchmark::State& state)
{
    Peer& peer = PeerSide();
    int64_t chars = 0;
    for (auto _ : state) {
        for (const std::string& line : peer.lines) {
            ImVec2 size = peer.font->CalcTextSizeA(kGlyphHeight, FLT_MAX, 0.0f, line.c_str(), line.c_str() + line.size());
            benchmark::DoNotOptimize(size);
            chars += int64_t(line.size());
        }
    }
    state.SetItemsProcessed(chars);
}

BENCHMARK(BM_WidgetFrame_Quellar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WidgetFrame_ImGui)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeasureText_Quellar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeasureText_ImGui)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"widget frame, 2,000 rectangles + 200 text lines into the gfx9 device, quellar / ImGui draw list",
         "BM_WidgetFrame_Quellar", "BM_WidgetFrame_ImGui", 1.0},
        {"text measure, quellar MeasureText / ImFont::CalcTextSizeA", "BM_MeasureText_Quellar",
         "BM_MeasureText_ImGui", 1.0},
    };
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
