// Reads arbitrary text as an animation graph over a fixed definition. Load
// may refuse; the graph stays consistent (every listed edge links its
// nodes), saves, and the definition's count comes back balanced.
#include <cstddef>
#include <cstdint>

#include "fuzz_models_common.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_animgraph.h"
#include "models/qlr_animsetdef.h"

using namespace qlr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_models::Setup("fuzz_animgraph");
    if (size > (1u << 16))
        return 0;
    static const char kDefs[] = "<defs><setdef name='Base'><anm id='walk'/><anm id='idle'/><anm id='run'/></setdef></defs>";
    fuzz_models::WriteInput("defs.xml", kDefs, sizeof kDefs - 1);
    fuzz_models::WriteInput("in.agr", data, size);
    {
        AnimationSystem system;
        system.SetCurrent();
        if (!system.LoadAnimsetDefinitions("defs.xml"))
            __builtin_trap();
        AnimsetDef* base = system.GetAnimsetDef("Base");
        if (!base)
            __builtin_trap();
        const int refs = base->RefCount();
        {
            AnimGraph graph(base);
            graph.SetName("in.agr");
            graph.Load();
            for (const AnimGraphEdge* edge : graph.GetEdges())
                if (edge->GetSrc()->GetEdgeTo(edge->GetDst()) != edge)
                    __builtin_trap();
            if (graph.GetAnimsetDef()) {
                graph.SetName("out.agr");
                if (!graph.Save())
                    __builtin_trap();
                AnimGraph back;
                back.SetName("out.agr");
                if (!back.Load() || back.GetEdges().Count() != graph.GetEdges().Count())
                    __builtin_trap();
            }
        }
        if (base->RefCount() != refs)
            __builtin_trap();
        base->Release();
    }
    return 0;
}
