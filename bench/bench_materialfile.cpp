// Material files: loading 2,000 generated materials (ten lines each, in two
// included files) through a collection, against the text parser alone on
// the same files; and the texture-coordinate matrix of three modifiers
// against GLM composing the same 3x3 matrices.
#include <glm/glm.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_common.h"
#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "files/qlr_tparser.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclass.h"
#include "materials/qlr_materialfile.h"
#include "materials/qlr_materialsystem.h"
#include "script/qlr_scriptcontext.h"
#include "script/qlr_scriptvariable.h"
#include "support/fs_fixture.h"
#include "support/temp_folder.h"

using namespace qlr;

namespace {

class BenchClass : public MaterialClass {
public:
    explicit BenchClass(MaterialSystem* system) : MaterialClass(system)
    {
        AddVarDef(MaterialVarDef(DVT_FLOAT, "scale", "0.5", nullptr, nullptr, nullptr));
        AddVarDef(MaterialVarDef(DVT_COLOR, "tint", "1 0 0 1", nullptr, nullptr, nullptr));
        AddVarDef(MaterialVarDef(DVT_TEXTURE, "diffuse", nullptr, nullptr, nullptr, nullptr, nullptr, 0, 12));
        AddVarDef(MaterialVarDef(DVT_INT, "count", "7", nullptr, nullptr, nullptr));
        AddVarDef(MaterialVarDef(DVT_BOOL, "flag", "true", nullptr, nullptr, nullptr));
    }
    const char* GetName() const override { return "Bench"; }
};

struct World {
    TempFolder root;
    StaticBuffer* pool = CreateStaticBuffer(1 << 24, 0);
    FileSystem* fs = nullptr;
    ScriptContext* script = nullptr;
    MaterialSystem* system = nullptr;
    Material* tc = nullptr;

    World()
    {
        g_pStatic = pool;
        CParser::Init();
        SetLogSeamSink([](int, const char*, void*) {}, nullptr);
        fs = CreateFileSystem((root / "profile").c_str(), false);
        std::filesystem::create_directories(root / "data/materials");
        static_cast<IFileSystem*>(fs)->Add((root / "data").c_str(), 0, "data", 0);
        script = new ScriptContext(pool);
        script->AddVariable("gScale", script->GetFloatType(), 1, 0)->value.SetFloat(0.5f);
        system = new IMaterialSystem(nullptr, false, script);
        system->RegisterMaterialClass(new BenchClass(system));
        fsfix::Write(root / "data/materials/materials.h",
                     "#include \"materials/first.h\"\n#include \"materials/second.h\"\n");
        for (int file = 0; file < 2; ++file) {
            std::string text;
            for (int i = 0; i < 1000; ++i) {
                const std::string n = std::to_string(file * 1000 + i);
                text += "material \"materials/gen/m" + n + "\": Bench\n{\n"
                        "\tdescription \"generated " + n + "\"\n"
                        "\tscale 0." + n + "\n"
                        "\ttint \"1 0.5 0.25 1\"\n"
                        "\tdiffuse \"textures/gen/t" + n + "\" clamp\n"
                        "\tcount 3\n"
                        "\tsort translucent\n"
                        "\ttcmod shift (gScale) " + n + "\n"
                        "\tsurfparm nodraw\n}\n";
            }
            fsfix::Write(root / (file ? "data/materials/second.h" : "data/materials/first.h"), text);
        }
        tc = system->GetMaterial("materials/tc");
        MaterialSource source("materials/tc", tc, nullptr);
        const MaterialDeformDesc* const* d = system->GetDeformFuncs();
        const uint shift = source.AddDeformFunc(*d[1]);
        source.SetDeformFuncVariable(shift, 0, MaterialSource::VariableRef{script->GetVariable("gScale"), nullptr});
        source.SetDeformFuncVariable(shift, 1, CStr("0.1"));
        const uint rotate = source.AddDeformFunc(*d[2]);
        source.SetDeformFuncVariable(rotate, 0, CStr("30"));
        source.SetDeformFuncVariable(rotate, 1, CStr("0.5"));
        source.SetDeformFuncVariable(rotate, 2, CStr("0.5"));
        const uint scale = source.AddDeformFunc(*d[0]);
        for (uint p = 0; p < 4; ++p)
            source.SetDeformFuncVariable(scale, p, CStr(p < 2 ? "0.5" : "2"));
        tc->Update(&source);
    }
};

World& Get()
{
    static World world;
    return world;
}

void BM_LoadCollection(benchmark::State& state)
{
    World& w = Get();
    for (auto _ : state) {
        MaterialSourceCollection collection(w.system, w.script);
        if (!collection.LoadMaterialsFromScript("materials/materials.h", true))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(collection.GetMaterials().Count());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_LoadCollection)->Unit(benchmark::kMillisecond);

void BM_ParseOnly(benchmark::State& state)
{
    Get();
    for (auto _ : state) {
        EParser parser;
        if (parser.Parse(CStr("materials/materials.h"), true) != PE_OK)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(parser.GetNumLines());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_TCMatrix(benchmark::State& state)
{
    World& w = Get();
    Vector4 out[4];
    for (auto _ : state) {
        w.tc->GetTCMatrix(out);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TCMatrix);

// The same three matrices as GLM 3x3 products (column-major: m[column][row]).
void BM_GlmCompose(benchmark::State& state)
{
    World& w = Get();
    const Variable* shiftU = w.script->GetVariable("gScale");
    volatile float angle = 30.0f, centre = 0.5f, s2 = 2.0f, shiftV = 0.1f;
    glm::vec4 out[2];
    for (auto _ : state) {
        const float ou = shiftU->value.f;
        glm::mat3 shift(1.0f);
        shift[2][0] = ou;
        shift[2][1] = shiftV;
        const float a = angle * 3.1415927f / 180.0f, s = std::sin(a), c = std::cos(a), cu = centre, cv = centre;
        glm::mat3 rot(1.0f);
        rot[0][0] = c;
        rot[1][0] = -s;
        rot[0][1] = s;
        rot[1][1] = c;
        rot[2][0] = cu - c * cu + s * cv;
        rot[2][1] = cv - s * cu - c * cv;
        glm::mat3 scale(1.0f);
        scale[0][0] = s2;
        scale[1][1] = s2;
        scale[2][0] = cu - s2 * cu;
        scale[2][1] = cv - s2 * cv;
        const glm::mat3 m = shift * rot * scale;
        out[0] = glm::vec4(m[0][0], m[1][0], 0.0f, m[2][0]);
        out[1] = glm::vec4(m[0][1], m[1][1], 0.0f, m[2][1]);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GlmCompose);

} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    const std::vector<RatioPair> pairs = {
        {"load 2,000 materials vs parse only", "BM_LoadCollection", "BM_ParseOnly", 2.0},
        {"GetTCMatrix (3 modifiers) vs GLM", "BM_TCMatrix", "BM_GlmCompose", 1.0},
    };
    RatioReporter reporter("items_per_second");
    RunBenchmarks(argc, argv, reporter, pairs);
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatios(pairs);
    return 0;
}
