// Loading a layout of 2,000 widgets and building its widget tree, against
// pugixml parsing the same file and walking it into a plain tree of nodes
// (class, name, property values read as numbers where they are numbers).
// Our time / the peer's of the paired medians; aim 3.0 or less.
#include <benchmark/benchmark.h>

#include "bench_common.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_widgetsource.h"

using namespace qlr;

namespace {

// Windows of panels of buttons: 2,000 widgets with a few properties each.
const std::string& Source()
{
    static const std::string text = [] {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<layout>\n<imageset name=\"ui\" />\n"
                        "<widget class=\"Widget\" name=\"Root\">\n"
                        "<property name=\"size\" value=\"1280.000000 720.000000\" />\n";
        char line[512];
        int made = 1;
        for (int w = 0; made < 2000; ++w) {
            std::snprintf(line, sizeof line,
                          "<widget class=\"Widget\" name=\"Window%d\"><property name=\"position\" value=\"%d.000000 "
                          "%d.000000\" /><property name=\"size\" value=\"400.000000 300.000000\" />"
                          "<property name=\"halign\" value=\"center\" />\n",
                          w, w % 50, w % 30);
            s += line;
            ++made;
            for (int b = 0; b < 19 && made < 2000; ++b, ++made) {
                std::snprintf(line, sizeof line,
                              "<widget class=\"Widget\" name=\"Button%d\"><property name=\"position\" "
                              "value=\"%d.000000 %d.000000\" /><property name=\"size\" value=\"80.000000 "
                              "20.000000\" /><property name=\"color\" value=\"1.000000 0.500000 0.250000 1.000000\" />"
                              "<property name=\"priority\" value=\"%d\" /><property name=\"visible\" value=\"true\" "
                              "/></widget>\n",
                              b, b * 4, b * 20, b % 3);
                s += line;
            }
            s += "</widget>\n";
        }
        s += "</widget>\n</layout>\n";
        return s;
    }();
    return text;
}

IWidgetManager& Manager()
{
    static InstanceFactory<Widget> plain("Widget");
    static IWidgetManager* manager = [] {
        auto* m = new IWidgetManager(nullptr, 1280, 720);
        m->GetFactories().Register(plain);
        return m;
    }();
    return *manager;
}

void BM_Layout_Quellar(benchmark::State& state)
{
    IWidgetManager& manager = Manager();
    const std::string& text = Source();
    MemoryBuffer buffer(static_cast<uint>(text.size() + 1));
    buffer.Write(text.data(), static_cast<uint>(text.size()));
    for (auto _ : state) {
        buffer.Seek(0);
        CMemoryInputStream in(&buffer);
        WidgetSource* root = manager.LoadLayout(in, nullptr);
        Widget* built = root ? manager.CreateWidgets(root, nullptr) : nullptr;
        if (!built) {
            state.SkipWithError("layout failed");
            break;
        }
        benchmark::DoNotOptimize(built);
        built->DestroyWithChildren();
        delete root;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2000);
}

// The peer's tree: what the layout says of each widget.
struct PeerNode {
    std::string cls, name;
    std::vector<std::pair<std::string, std::vector<float>>> values;
    std::vector<std::unique_ptr<PeerNode>> children;
};

std::unique_ptr<PeerNode> Walk(const pugi::xml_node& element)
{
    auto node = std::make_unique<PeerNode>();
    node->cls = element.attribute("class").value();
    node->name = element.attribute("name").value();
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (std::strcmp(child.name(), "property") == 0) {
            std::vector<float> numbers;
            const char* p = child.attribute("value").value();
            char* end = nullptr;
            for (float f = std::strtof(p, &end); end != p; f = std::strtof(p, &end)) {
                numbers.push_back(f);
                p = end;
            }
            node->values.emplace_back(child.attribute("name").value(), std::move(numbers));
        } else if (std::strcmp(child.name(), "widget") == 0) {
            node->children.push_back(Walk(child));
        }
    }
    return node;
}

void BM_Layout_Pugixml(benchmark::State& state)
{
    const std::string& text = Source();
    for (auto _ : state) {
        pugi::xml_document doc;
        if (!doc.load_buffer(text.data(), text.size())) {
            state.SkipWithError("pugixml failed");
            break;
        }
        std::unique_ptr<PeerNode> root = Walk(doc.child("layout").child("widget"));
        benchmark::DoNotOptimize(root.get());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2000);
}

BENCHMARK(BM_Layout_Quellar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Layout_Pugixml)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"layout of 2,000 widgets, load + build, quellar / pugixml parse + walk", "BM_Layout_Quellar",
         "BM_Layout_Pugixml", 3.0},
    };
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
