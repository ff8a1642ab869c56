// Super shaders: options and strides, the define lists of the permutations
// as the renderer is asked for them while they are preloaded, partial and
// repeated preloading, the shared registry of the material system and its
// limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_supershader.h"
#include "pool_log_fixture.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendshader.h"
#include "material_identity.h"

using namespace qlr;
using material_identity::SameCounted;

namespace {

// Records every shader request as "name:profile:DEF,DEF=v"; compiles (makes
// a vertex shader) only while `compile` is set.
class RecordingRenderer : public IRenderer {
public:
    RenderShader* GetShader(CStr name, ProfileType profile, const Define* defines, uint count) override
    {
        std::string line = std::string(name.cstr()) + ":" + std::to_string(uint(profile)) + ":";
        for (uint i = 0; i < count; ++i) {
            line += (i ? "," : "") + std::string(defines[i].name);
            if (defines[i].value)
                line += "=" + std::string(defines[i].value);
        }
        calls.push_back(line);
        if (!compile)
            return nullptr;
        auto* shader = new VertexShader(this, ShaderDef(name, profile));
        made.push_back(shader);
        shader->AddRef(); // the caller's reference; ours goes at the end
        return shader;
    }
    void BeginShaderCompile() override { calls.push_back("begin"); }
    void EndShaderCompile() override { calls.push_back("end"); }

    std::vector<std::string> calls;
    std::vector<RenderShader*> made;
    bool compile = false;
};

class SuperShaderTest : public ::testing::Test, protected PoolAndLog {
protected:
    void SetUp() override
    {
        Install(1 << 16);
        renderer = new RecordingRenderer();
        system = new IMaterialSystem(renderer);
    }
    void TearDown() override
    {
        delete system;
        for (RenderShader* s : renderer->made)
            s->Release();
        renderer->Release();
        Remove();
    }
    // The shader requests since the last call, without the batch marks.
    std::vector<std::string> Requests()
    {
        std::vector<std::string> out;
        for (const std::string& c : renderer->calls)
            if (c != "begin" && c != "end")
                out.push_back(c);
        renderer->calls.clear();
        return out;
    }

    RecordingRenderer* renderer = nullptr;
    IMaterialSystem* system = nullptr;
};

const ProfileType VS = ProfileType(3);
const ProfileType PS = ProfileType(6);

TEST_F(SuperShaderTest, PermutationsAndTheirDefines)
{
    const char* options[] = {"SHADOW", "VERTALPHA", nullptr};
    const char* defines[] = {"BASE=2", "ALPHA", "BASE=2", nullptr};
    ISuperShader* s = system->CreateSuperShader("VS_Decal", VS, options, defines);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->GetName(), "vs_decal");
    EXPECT_EQ(s->GetDefines().Count(), 2u);
    EXPECT_EQ(s->GetNumPermutations(), 0u);
    EXPECT_EQ(s->_GetVShader(0), nullptr); // before the first preload
    // Preloading asks for every permutation at once, in index order, inside
    // one compile bracket; asking for a permutation afterwards asks the
    // renderer nothing.
    s->PreloadAll();
    EXPECT_EQ(s->GetNumPermutations(), 4u);
    ASSERT_FALSE(renderer->calls.empty());
    EXPECT_EQ(renderer->calls.front(), "begin");
    EXPECT_EQ(renderer->calls.back(), "end");
    EXPECT_EQ(Requests(), (std::vector<std::string>{"vs_decal:3:ALPHA,BASE=2", "vs_decal:3:ALPHA,BASE=2,SHADOW",
                                                    "vs_decal:3:ALPHA,BASE=2,VERTALPHA",
                                                    "vs_decal:3:ALPHA,BASE=2,SHADOW,VERTALPHA"}));
    for (uint i : {3u, 0u, 2u, 1u})
        EXPECT_EQ(s->_GetVShader(i), nullptr); // none compiled, none asked for now
    EXPECT_EQ(s->_GetPShader(1), nullptr);
    EXPECT_TRUE(Requests().empty());
    // The failed permutations are asked for again by the next preload.
    renderer->compile = true;
    s->PreloadAll();
    EXPECT_EQ(Requests().size(), 4u);
    EXPECT_NE(s->_GetVShader(0), nullptr);
    EXPECT_EQ(s->GetNumCompiled(), 4u);
    s->PreloadAll();
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(s->_GetVShader(4), nullptr);
    s->Release();
    EXPECT_EQ(system->GetNumSuperShaders(), 0u);
}

TEST_F(SuperShaderTest, NumberedOptionsAndPartialPreloads)
{
    const char* options[] = {"LTYPE[3]", "CLUP", nullptr};
    ISuperShader* s = system->CreateSuperShader("ps_light", PS, options, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetStride(1), 3u);
    EXPECT_EQ(s->GetOption(0).kind, 1u);
    EXPECT_EQ(s->GetOption(0).count, 3u);
    EXPECT_STREQ(s->GetOption(0).name, "LTYPE");
    renderer->compile = true;
    s->Preload(1, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"ps_light:6:LTYPE=0", "ps_light:6:LTYPE=1"}));
    EXPECT_NE(s->_GetVShader(1), nullptr);
    EXPECT_NE(s->_GetVShader(0), nullptr);
    // Index 2 (LTYPE 2) and the CLUP half were not preloaded.
    EXPECT_EQ(s->_GetVShader(2), nullptr);
    EXPECT_EQ(s->_GetVShader(4), nullptr);
    EXPECT_EQ(s->_GetPShader(0), nullptr); // the entry is a vertex shader
    VertexShader* first = s->_GetVShader(0);
    s->PreloadAll();
    // Index 4: LTYPE = 1 with CLUP on.
    for (uint i = 0; i < 6; ++i)
        EXPECT_NE(s->_GetVShader(i), nullptr) << i;
    EXPECT_EQ(Requests(), (std::vector<std::string>{"ps_light:6:LTYPE=2", "ps_light:6:LTYPE=0,CLUP",
                                                    "ps_light:6:LTYPE=1,CLUP", "ps_light:6:LTYPE=2,CLUP"}));
    EXPECT_TRUE(SameCounted(s->_GetVShader(0), first));
    EXPECT_EQ(first->RefCount(), 2); // ours and the super shader's
    EXPECT_EQ(s->_GetVShader(6), nullptr);
    EXPECT_EQ(s->GetNumCompiled(), 6u);
    s->Release();
    EXPECT_EQ(first->RefCount(), 1);
}

TEST_F(SuperShaderTest, OptionTexts)
{
    struct Case {
        const char* text;
        uint kind;
        uint count;
        const char* name;
    } cases[] = {{"LTYPE[0]", 1, 1, "LTYPE"}, {"A[", 0, 2, "A["}, {"N[12]", 1, 12, "N"}, {"PLAIN", 0, 2, "PLAIN"}};
    for (const Case& c : cases) {
        const char* options[] = {c.text, nullptr};
        ISuperShader* s = system->CreateSuperShader("x", VS, options, nullptr);
        ASSERT_NE(s, nullptr) << c.text;
        EXPECT_EQ(s->GetOption(0).kind, c.kind) << c.text;
        EXPECT_EQ(s->GetOption(0).count, c.count) << c.text;
        EXPECT_STREQ(s->GetOption(0).name, c.name) << c.text;
        s->Release();
    }
    // A numbered option adds its value even at 0.
    const char* zero[] = {"LTYPE[0]", nullptr};
    ISuperShader* s = system->CreateSuperShader("x", VS, zero, nullptr);
    s->PreloadAll();
    EXPECT_EQ(Requests(), (std::vector<std::string>{"x:3:LTYPE=0"}));
    s->Release();
    // No options: one permutation with the base defines only.
    const char* defines[] = {"ONE", nullptr};
    s = system->CreateSuperShader("y", VS, nullptr, defines);
    s->PreloadAll();
    EXPECT_EQ(Requests(), (std::vector<std::string>{"y:3:ONE"}));
    EXPECT_EQ(s->GetNumPermutations(), 1u);
    s->Release();
}

TEST_F(SuperShaderTest, SharingAndLimits)
{
    const char* options[] = {"SHADOW", nullptr};
    const char* defines[] = {"A", "B=1", nullptr};
    const char* reordered[] = {"B=1", "A", nullptr};
    ISuperShader* a = system->CreateSuperShader("Ps_Water", PS, options, defines);
    ISuperShader* b = system->CreateSuperShader("ps_water", PS, options, reordered);
    EXPECT_TRUE(SameCounted(a, b));
    EXPECT_EQ(a->RefCount(), 2);
    ISuperShader* c = system->CreateSuperShader("ps_water", VS, options, defines);
    EXPECT_FALSE(SameCounted(c, a));
    EXPECT_EQ(a->GetHashValue(), c->GetHashValue()); // the profile is not hashed
    EXPECT_NE(a->Compare(c), 0);
    EXPECT_EQ(system->GetNumSuperShaders(), 2u);
    a->Release();
    b->Release();
    EXPECT_EQ(system->GetNumSuperShaders(), 1u);
    ISuperShader* d = system->CreateSuperShader("ps_water", PS, options, defines);
    EXPECT_NE(d, nullptr);
    EXPECT_EQ(d->RefCount(), 1);
    d->Release();
    c->Release();

    // An eighth option or a 28th define: null and one error line naming it.
    const char* eight[] = {"A", "B", "C", "D", "E", "F", "G", "H", nullptr};
    EXPECT_EQ(system->CreateSuperShader("big", VS, eight, nullptr), nullptr);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("4:Super shader 'big'"), std::string::npos);
    std::vector<std::string> texts;
    std::vector<const char*> many;
    for (int i = 0; i < 27; ++i)
        texts.push_back("D" + std::to_string(i));
    for (const std::string& t : texts)
        many.push_back(t.c_str());
    many.push_back(nullptr);
    const char* one[] = {"S", nullptr};
    EXPECT_EQ(system->CreateSuperShader("wide", VS, one, many.data()), nullptr);
    EXPECT_EQ(log.size(), 2u);
    ISuperShader* full = system->CreateSuperShader("wide", VS, nullptr, many.data());
    ASSERT_NE(full, nullptr);
    full->PreloadAll();
    EXPECT_EQ(Requests().size(), 1u);
    full->Release();
}

TEST_F(SuperShaderTest, ShutdownDetachesShadersStillHeld)
{
    const char* options[] = {"SHADOW", nullptr};
    ISuperShader* kept = system->CreateSuperShader("kept", VS, options, nullptr);
    kept->AddRef(); // held by someone outside the system
    system->CreateSuperShader("left", VS, nullptr, nullptr); // the registry's to release
    delete system;
    system = nullptr;
    EXPECT_EQ(kept->GetOwner(), nullptr);
    EXPECT_EQ(kept->RefCount(), 1);
    kept->Release(); // must not reach the freed registry
    system = new IMaterialSystem(renderer);
}

} // namespace

// Picking a permutation by option values: the index a class computes must
// land on the shader compiled with exactly those defines.
TEST_F(SuperShaderTest, PickingByOptionValues)
{
    const char* options[] = {"LTYPE[3]", "CLUP", "MCMAP", "ASMAP", nullptr};
    ISuperShader* s = system->CreateSuperShader("vs_light", VS, options, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Params2Index(0, 0, 0, 0, 0, 0, 0), 0u);
    EXPECT_EQ(s->Params2Index(2, 1, 0, 1, 0, 0, 0), 17u);
    // Values of options the shader lacks are zero and read no stride.
    EXPECT_EQ(s->Params2Index(1, 1, 1, 1, 0, 0, 0), 1u + 3u + 6u + 12u);
    renderer->compile = true;
    s->PreloadAll();
    EXPECT_EQ(s->GetNumPermutations(), 24u);
    const std::vector<std::string> requests = Requests();
    ASSERT_EQ(requests.size(), 24u);
    ASSERT_EQ(renderer->made.size(), 24u);
    for (uint i = 0; i < 24; ++i)
        EXPECT_TRUE(SameCounted(s->_GetVShader(i), renderer->made[i])) << i; // compiled in index order
    EXPECT_TRUE(SameCounted(s->GetVShader(2, 1, 0, 1), s->_GetVShader(17)));
    EXPECT_EQ(requests[17], "vs_light:3:LTYPE=2,CLUP,ASMAP");
    EXPECT_EQ(s->GetPShader(2, 1, 0, 1), nullptr); // a vertex-shader family

    const char* three[] = {"LTYPE[3]", "CLUP", "TC2", nullptr};
    ISuperShader* t = system->CreateSuperShader("vs_light", VS, three, nullptr);
    t->PreloadAll();
    const std::vector<std::string> second = Requests();
    ASSERT_EQ(second.size(), 12u);
    EXPECT_EQ(t->Params2Index(2, 0, 1, 0, 0, 0, 0), 8u);
    EXPECT_EQ(second[8], "vs_light:3:LTYPE=2,TC2");
    EXPECT_TRUE(SameCounted(t->GetVShader(2, 0, 1), renderer->made[24 + 8]));
    t->Release();
    s->Release();
}
