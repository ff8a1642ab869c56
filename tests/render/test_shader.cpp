// Shaders and their cache: definitions and the shared shader table, cache
// and variant names, the version file, source times, compiling with the
// include handler, the "noshadergen" switch, reloads, the checks on cache
// bytes, and the cache file written through a temporary file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "plat_gfx9_device.h"
#include "plat_gfx9_shader.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendshader.h"
#include "support/fs_fixture.h"
#include "support/log_capture.h"
#include "support/render_fixture.h"

using namespace qlr;
namespace gfx9 = plat::gfx9;
namespace fs = std::filesystem;

namespace {

using render_fixture::IdOf;

class ShaderTest : public ::testing::Test {
protected:
    void SetUp() override { Start(""); }
    void TearDown() override { Stop(); }

    void Start(const char* video)
    {
        ResetShaderCacheState();
        m_Engine.emplace(video);
        m_pFS = CreateFileSystem((m_Root / "profile").c_str(), false);
        ASSERT_NE(nullptr, m_pFS);
        fs::create_directories(m_Root / "data/shaders");
        fs::create_directories(m_Root / "data/shadercache");
        ASSERT_TRUE(static_cast<IFileSystem*>(m_pFS)->Add((m_Root / "data").c_str(), 0, "data", 0));
        m_pRenderer = render_fixture::NewRenderer(800, 600);
        ASSERT_NE(nullptr, m_pRenderer);
        m_pDevice = m_pRenderer->GetDXDevice();
    }
    void Stop()
    {
        if (m_pRenderer)
            m_pRenderer->Release();
        m_pRenderer = nullptr;
        delete m_pFS;
        m_pFS = nullptr;
        m_Engine.reset();
    }
    std::string Data(const std::string& name) { return m_Root / ("data/" + name); }
    void Source(const std::string& name, const std::string& text) { fsfix::Write(Data("shaders/" + name), text); }
    void Version(const std::string& text) { fsfix::Write(Data("shadercache/version"), text); }
    // Moves a file's time into the past, so that others count as newer.
    void Age(const std::string& name, int seconds)
    {
        fs::last_write_time(Data(name), fs::last_write_time(Data(name)) - std::chrono::seconds(seconds));
    }
    RenderShader* Get(const char* name, ProfileType profile, std::vector<Define> defines = {})
    {
        return m_pRenderer->GetShader(name, profile, defines.empty() ? nullptr : defines.data(),
                                      uint(defines.size()));
    }
    static int Count(const std::vector<std::string>& lines, const std::string& part)
    {
        return int(std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
    static std::string Label(RenderShader* shader)
    {
        if (shader->HasType(TYPEID_PIXELSHADER)) {
            auto* p = static_cast<PixelShader*>(shader);
            return p->GetD3DShader() ? p->GetD3DShader()->Label() : "<none>";
        }
        auto* v = static_cast<VertexShader*>(shader);
        return v->GetD3DShader() ? v->GetD3DShader()->Label() : "<none>";
    }
    // The id of the device shader a shader holds; 0 for none.
    static uint32_t DeviceShaderId(RenderShader* shader)
    {
        if (shader->HasType(TYPEID_PIXELSHADER))
            return IdOf(static_cast<PixelShader*>(shader)->GetD3DShader());
        return IdOf(static_cast<VertexShader*>(shader)->GetD3DShader());
    }

    TempFolder m_Root;
    std::optional<render_fixture::FakeEngine> m_Engine;
    FileSystem* m_pFS = nullptr;
    IRenderer* m_pRenderer = nullptr;
    gfx9::Device* m_pDevice = nullptr;
};

const char* kPixel = "float4 main() : COLOR0 { return 1; }\n";

} // namespace

TEST(ShaderDefs, CacheNamesAndVariantTexts)
{
    ShaderDef def("PS_Color", PROFILE_PS_3_0);
    def.Add({"SHADOW", "1"});
    def.Add({"ALPHATEST", nullptr});
    def.Add({"SHADOW", "1"}); // an exact duplicate
    char name[256];
    ASSERT_TRUE(GetShaderCacheName(def, name, sizeof(name)));
    EXPECT_STREQ(name, "shadercache/ps_color$30$ALPHATEST$SHADOW$1.pso");
    BaseString<CStrTraits> variant;
    GetShaderVariantText(def, variant);
    EXPECT_STREQ(variant.cstr(), "/D ALPHATEST /D SHADOW=1 /D DX9 /D COMPRESSED /D __PS__ ");

    ShaderDef vs("v", PROFILE_VS_2_A);
    vs.Add({"FOO", ""});
    vs.Add({"FOO", "2"}); // the same name with another value is a second define
    ASSERT_TRUE(GetShaderCacheName(vs, name, sizeof(name)));
    EXPECT_STREQ(name, "shadercache/v$2a$FOO$FOO$2.vso");
    GetShaderVariantText(vs, variant);
    EXPECT_STREQ(variant.cstr(), "/D FOO /D FOO=2 /D DX9 /D COMPRESSED /D __VS__ ");

    // Names are lowercased and pooled: the second spelling adds nothing to
    // the pool. Too long a name is no name.
    {
        IStaticBuffer pool(1u << 12, false);
        struct Installed {
            StaticBuffer* saved = g_pStatic;
            explicit Installed(StaticBuffer* p) { g_pStatic = p; }
            ~Installed() { g_pStatic = saved; }
        } installed(&pool);
        const ShaderDef upper("ABC", PROFILE_PS_3_0);
        const uint used = pool.Allocated();
        EXPECT_GT(used, 0u);
        const ShaderDef lower("abc", PROFILE_PS_2_0);
        EXPECT_EQ(used, pool.Allocated());
        EXPECT_STREQ("abc", upper.GetName());
        EXPECT_STREQ("abc", lower.GetName());
        EXPECT_TRUE(pool.IsAllocated(upper.GetName()));
        EXPECT_TRUE(pool.IsAllocated(lower.GetName()));
    }
    EXPECT_EQ(ShaderDef(std::string(256, 'x').c_str(), PROFILE_PS_3_0).GetName(), nullptr);
    EXPECT_NE(ShaderDef(std::string(255, 'x').c_str(), PROFILE_PS_3_0).GetName(), nullptr);
    EXPECT_STREQ(GetProfileName(PROFILE_VS_3_0), "vs_3_0");
    EXPECT_STREQ(GetProfileSuffix(PROFILE_PS_2_0), "$20");
}

TEST_F(ShaderTest, OneShaderPerDefinition)
{
    Source("ps_color.hlsl", kPixel);
    RenderShader* a = Get("ps_color", PROFILE_PS_3_0, {{"SHADOW", "1"}, {"ALPHATEST", nullptr}});
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a->GetTypeID(), 9u);
    EXPECT_TRUE(a->HasType(7));
    EXPECT_EQ(a->RefCount(), 2); // the caller's and the renderer's
    // Another letter case, another order, an exact duplicate: the same one.
    ASSERT_TRUE(a->IsLoaded());
    const uint32_t made = DeviceShaderId(a);
    RenderShader* b = Get("PS_Color", PROFILE_PS_3_0, {{"ALPHATEST", nullptr}, {"SHADOW", "1"}, {"SHADOW", "1"}});
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(made, DeviceShaderId(b));
    EXPECT_EQ(m_pRenderer->GetNumShaders(), 1u);
    EXPECT_EQ(a->RefCount(), 3);
    EXPECT_EQ(b->RefCount(), 3);
    EXPECT_TRUE(fs::exists(Data("shadercache/ps_color$30$ALPHATEST$SHADOW$1.pso")));
    // Another profile or value: another shader.
    RenderShader* c = Get("ps_color", PROFILE_PS_2_0, {{"SHADOW", "1"}, {"ALPHATEST", nullptr}});
    RenderShader* d = Get("ps_color", PROFILE_PS_3_0, {{"SHADOW", "2"}, {"ALPHATEST", nullptr}});
    ASSERT_TRUE(c && d);
    EXPECT_NE(made, DeviceShaderId(c));
    EXPECT_NE(made, DeviceShaderId(d));
    EXPECT_EQ(m_pRenderer->GetNumShaders(), 3u);
    for (RenderShader* s : {a, b, c, d})
        s->Release();
    EXPECT_EQ(m_pRenderer->GetNumShaders(), 3u); // kept by the renderer
    EXPECT_EQ(m_pRenderer->GetVShader("ps_color", PROFILE_PS_3_0, nullptr, 0), nullptr);

    // Vertex shaders, bound through the cache.
    Source("vs_shape.hlsl", "float4 main(float4 p : POSITION) : POSITION { return p; }\n");
    VertexShader* v = m_pRenderer->GetVShader("vs_shape", PROFILE_VS_3_0, nullptr, 0);
    ASSERT_NE(nullptr, v);
    EXPECT_EQ(v->GetTypeID(), 8u);
    m_pRenderer->SetVertexShader(v);
    EXPECT_EQ(IdOf(m_pDevice->PeekVertexShader()), IdOf(v->GetD3DShader()));
    m_pRenderer->SetVertexShader(nullptr);
    v->Release();
}

// A fresh data root has no cache folder: the first compile makes it.
TEST_F(ShaderTest, TheFirstCompileMakesAMissingCacheFolder)
{
    fs::remove_all(Data("shadercache"));
    Source("ps_color.hlsl", kPixel);
    RenderShader* a = Get("ps_color", PROFILE_PS_3_0, {{"SHADOW", "1"}});
    ASSERT_NE(nullptr, a);
    EXPECT_TRUE(fs::exists(Data("shadercache/ps_color$30$SHADOW$1.pso")));
    a->Release();
}

TEST_F(ShaderTest, AMissingVersionFileRecompilesEveryShaderOfTheRun)
{
    Source("a.hlsl", kPixel);
    Source("b.hlsl", kPixel);
    // Both cache files exist and are newer than their sources.
    {
        RenderShader* a = Get("a", PROFILE_PS_3_0);
        RenderShader* b = Get("b", PROFILE_PS_3_0);
        ASSERT_TRUE(a && b);
        a->Release();
        b->Release();
    }
    Age("shaders/a.hlsl", 100);
    Age("shaders/b.hlsl", 100);
    Stop();
    fs::remove(Data("shadercache/version"));
    Start("");
    LogCapture log;
    RenderShader* a = Get("a", PROFILE_PS_3_0);
    RenderShader* b = Get("b", PROFILE_PS_3_0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Count(log.lines, "0 Shader cache '00000000' differs from '00000094'. Force recompile..."), 1);
    EXPECT_EQ(Count(log.lines, "has newer source"), 2);
    EXPECT_EQ(fsfix::ReadFileText(Data("shadercache/version")), "00000094");
    a->Release();
    b->Release();

    // The next run finds the version and up-to-date caches: no compiling.
    Stop();
    Age("shaders/a.hlsl", 100);
    Start("");
    log.lines.clear();
    RenderShader* again = Get("a", PROFILE_PS_3_0);
    ASSERT_TRUE(again);
    EXPECT_EQ(Count(log.lines, "Recompiling"), 0);
    EXPECT_EQ(Count(log.lines, "differs"), 0);
    again->Release();
}

// A new cache version recompiles every shader; a cache file that already
// holds the bytes of its compile and is not older than its source stays as
// it is (not replaced), every other one is written again, and each shader
// ends with the bytes of its present source.
TEST_F(ShaderTest, AForcedRecompileRewritesOnlyTheCacheFilesItChanges)
{
    struct Case {
        const char* name;
        bool sourceChanged; // the source's text differs from the one cached
        bool sourceNewer;   // the source is newer than its cache file
        bool rewritten;
    } cases[] = {
        {"same", false, false, false},
        {"changed", true, false, true},
        {"touched", false, true, true},
    };
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const Case& c : cases) {
        Source(std::string(c.name) + ".hlsl", kPixel);
        RenderShader* made = Get(c.name, PROFILE_PS_3_0);
        ASSERT_TRUE(made) << c.name;
        made->Release();
    }
    for (const Case& c : cases) {
        const std::string cacheFile = "shadercache/" + std::string(c.name) + "$30.pso";
        if (c.sourceChanged)
            Source(std::string(c.name) + ".hlsl", "float4 main() : COLOR0 { return 0.5; }\n");
        fs::last_write_time(Data("shaders/" + std::string(c.name) + ".hlsl"), past + std::chrono::minutes(c.sourceNewer ? 20 : 0));
        fs::last_write_time(Data(cacheFile), past + std::chrono::minutes(10));
    }
    Stop();
    Version("00000093");
    Start("");
    LogCapture log;
    for (const Case& c : cases) {
        const std::string cacheFile = "shadercache/" + std::string(c.name) + "$30.pso";
        const auto before = fs::last_write_time(Data(cacheFile));
        RenderShader* shader = Get(c.name, PROFILE_PS_3_0);
        ASSERT_TRUE(shader) << c.name;
        EXPECT_EQ(fs::last_write_time(Data(cacheFile)) != before, c.rewritten) << c.name;
        EXPECT_FALSE(fs::exists(Data(cacheFile + ".tmp"))) << c.name;
        // What the cache file holds is what compiling the source now gives.
        gfx9::Blob* code = nullptr;
        const std::string text = fsfix::ReadFileText(Data("shaders/" + std::string(c.name) + ".hlsl"));
        const gfx9::ShaderMacro macros[] = {{"DX9", nullptr}, {"COMPRESSED", nullptr}, {"__PS__", nullptr}, {nullptr, nullptr}};
        ASSERT_EQ(gfx9::OK, gfx9::CompileShader(text.data(), uint32_t(text.size()), macros, nullptr, "main", "ps_3_0",
                                                gfx9::SHADER_OPTIMIZATION_LEVEL3, &code, nullptr, c.name));
        const std::string compiled(static_cast<const char*>(code->GetBufferPointer()), code->GetBufferSize());
        code->Release();
        EXPECT_EQ(fsfix::ReadFileText(Data(cacheFile)), compiled) << c.name;
        uint32_t size = 0;
        auto* device = static_cast<PixelShader*>(shader)->GetD3DShader();
        ASSERT_TRUE(device) << c.name;
        ASSERT_EQ(gfx9::OK, device->GetFunction(nullptr, &size));
        std::string loaded(size, '\0');
        ASSERT_EQ(gfx9::OK, device->GetFunction(loaded.data(), &size));
        EXPECT_EQ(loaded, compiled) << c.name;
        shader->Release();
    }
    EXPECT_EQ(Count(log.lines, "Recompile OK. Writing variant"), 3);
}

TEST_F(ShaderTest, NoShaderGenerationReadsTheCacheAlone)
{
    Source("lit.hlsl", kPixel);
    RenderShader* made = Get("lit", PROFILE_PS_3_0);
    ASSERT_TRUE(made);
    made->Release();
    Stop();
    fs::remove(Data("shaders/lit.hlsl")); // no source at all
    fs::remove(Data("shadercache/version"));
    Start("noshadergen=\"1\"");
    ASSERT_TRUE(m_pRenderer->IsNoShaderGeneration());
    LogCapture log;
    RenderShader* cached = Get("lit", PROFILE_PS_3_0);
    EXPECT_NE(nullptr, cached);
    EXPECT_EQ(Count(log.lines, "Recompiling"), 0);
    EXPECT_EQ(Count(log.lines, "differs"), 0);
    if (cached)
        cached->Release();
    // A missing cache file is still compiled from its source.
    Source("fresh.hlsl", kPixel);
    RenderShader* fresh = Get("fresh", PROFILE_PS_3_0);
    EXPECT_NE(nullptr, fresh);
    EXPECT_EQ(Count(log.lines, "Shader 'shadercache/fresh$30.pso' has newer source 'shaders/fresh.hlsl'"), 1);
    if (fresh)
        fresh->Release();
}

TEST_F(ShaderTest, FailuresFallBackToTheOldCacheFile)
{
    Source("edge.hlsl", "#define GOOD 1\n" + std::string(kPixel));
    RenderShader* shader = Get("edge", PROFILE_PS_3_0);
    ASSERT_TRUE(shader);
    const std::string label = Label(shader);
    const std::string cache = Data("shadercache/edge$30.pso");
    const std::string bytes = fsfix::ReadFileText(cache);
    Age("shadercache/edge$30.pso", 100);

    // A newer source that does not compile: the old byte code stays, and so
    // does the cache file.
    Source("edge.hlsl", "#error broken on purpose\n");
    LogCapture log;
    m_pRenderer->ReloadShaders("edge");
    EXPECT_EQ(Count(log.lines, "4 Can't compile shader 'shaders/edge.hlsl' for variant /D DX9 /D COMPRESSED /D __PS__ "),
              1);
    EXPECT_EQ(Count(log.lines, "broken on purpose"), 1); // the compiler's text
    EXPECT_EQ(Label(shader), label);
    EXPECT_EQ(fsfix::ReadFileText(cache), bytes);

    // Without a source: the recompile message, the source message, the cache.
    fs::remove(Data("shaders/edge.hlsl"));
    log.lines.clear();
    m_pRenderer->ReloadShaders(nullptr);
    EXPECT_EQ(Count(log.lines, "has newer source"), 1);
    EXPECT_EQ(Count(log.lines, "4 Can't load shader source 'shaders/edge.hlsl'."), 1);
    EXPECT_EQ(Label(shader), label);

    // A cache file that cannot be written keeps the one there.
    Source("edge.hlsl", kPixel);
    fs::create_directories(cache + ".tmp"); // the temporary file cannot be made
    log.lines.clear();
    m_pRenderer->ReloadShaders(nullptr);
    EXPECT_EQ(Count(log.lines, "4 Recompile OK, but writing failed for variant"), 1);
    EXPECT_EQ(fsfix::ReadFileText(cache), bytes);
    EXPECT_EQ(Label(shader), label);
    fs::remove(cache + ".tmp");

    // Neither source nor cache: no shader, and a later request tries again.
    fs::remove(Data("shaders/edge.hlsl"));
    log.lines.clear();
    EXPECT_EQ(Get("gone", PROFILE_PS_3_0), nullptr);
    EXPECT_EQ(Count(log.lines, "4 Renderer::LoadShader can't load 'shadercache/gone$30.pso'"), 1);
    Source("gone.hlsl", kPixel);
    RenderShader* later = Get("gone", PROFILE_PS_3_0);
    EXPECT_NE(nullptr, later);
    if (later)
        later->Release();
    shader->Release();
}

TEST_F(ShaderTest, IncludesBesideTheFileFirstThenTheShaderRoot)
{
    // x includes sub/mid, which includes inc: the one beside mid wins over
    // the one at the root, and its own include is found beside it.
    Source("inc.hlsl", "#error the root one\n");
    Source("sub/mid.hlsl", "#include \"inc.hlsl\"\n");
    Source("sub/inc.hlsl", "#define FROM_SUB 1\n#include \"deeper/leaf.hlsl\"\n");
    Source("sub/deeper/leaf.hlsl", "#define LEAF 1\n");
    Source("x.hlsl", "#include \"sub/mid.hlsl\"\n#ifndef LEAF\n#error no leaf\n#endif\n" + std::string(kPixel));
    m_pRenderer->BeginShaderCompile();
    RenderShader* x = Get("x", PROFILE_PS_3_0);
    ASSERT_NE(nullptr, x);
    // Read once in a bracket: a second variant compiles without the files.
    fs::remove_all(Data("shaders/sub"));
    RenderShader* y = Get("x", PROFILE_PS_3_0, {{"OTHER", nullptr}});
    EXPECT_NE(nullptr, y);
    m_pRenderer->EndShaderCompile();
    for (RenderShader* s : {x, y})
        if (s)
            s->Release();

    // A missing include is a failure the compiler reports, not an empty file.
    Source("lost.hlsl", "#include \"missing.hlsl\"\n" + std::string(kPixel));
    LogCapture log;
    EXPECT_EQ(Get("lost", PROFILE_PS_3_0), nullptr);
    EXPECT_EQ(Count(log.lines, "4 Can't open 'shaders/missing.hlsl'"), 1);
    EXPECT_EQ(Count(log.lines, "cannot open include file 'missing.hlsl'"), 1);
}

// A shader's source is read once in a compile bracket: its next variants
// compile from the text read first, and after the bracket the file is read
// again.
TEST_F(ShaderTest, ASourceIsReadOnceInABracketAndAgainAfterIt)
{
    Source("once.hlsl", kPixel);
    m_pRenderer->BeginShaderCompile();
    RenderShader* first = Get("once", PROFILE_PS_3_0);
    ASSERT_NE(nullptr, first);
    Source("once.hlsl", "#error changed\n");
    RenderShader* second = Get("once", PROFILE_PS_3_0, {{"OTHER", nullptr}});
    EXPECT_NE(nullptr, second) << "compiled from the text read first";
    m_pRenderer->EndShaderCompile();
    RenderShader* third = Get("once", PROFILE_PS_3_0, {{"THIRD", nullptr}});
    EXPECT_EQ(nullptr, third) << "the changed file is read";
    for (RenderShader* s : {first, second, third})
        if (s)
            s->Release();
}

// Include names come from shader sources: they stay inside the shader tree.
TEST_F(ShaderTest, IncludesCannotLeaveTheShaderTree)
{
    fsfix::Write(Data("secret.hlsl"), "#define SECRET 1\n");
    const std::string absolute = Data("secret.hlsl");
    for (const std::string& name : {std::string("../secret.hlsl"), std::string("sub/../../secret.hlsl"), absolute,
                                    std::string("$data:secret.hlsl"), std::string("c:/secret.hlsl")}) {
        Source("peek.hlsl", "#include \"" + name + "\"\n" + std::string(kPixel));
        fs::remove(Data("shadercache/peek$30.pso"));
        EXPECT_EQ(Get("peek", PROFILE_PS_3_0), nullptr) << name;
    }
}

TEST_F(ShaderTest, ReloadsByNameInAnyLetterCase)
{
    Source("ps_color.hlsl", kPixel);
    Source("other.hlsl", kPixel);
    std::vector<RenderShader*> shaders = {
        Get("ps_color", PROFILE_PS_3_0), Get("ps_color", PROFILE_PS_2_0, {{"A", nullptr}}),
        Get("ps_color", PROFILE_PS_3_0, {{"B", "1"}}), Get("other", PROFILE_PS_3_0)};
    for (RenderShader* s : shaders)
        ASSERT_NE(nullptr, s);
    const uint64_t before = m_pDevice->GetCallCount(gfx9::Call::CreatePixelShader);
    m_pRenderer->ReloadShaders("PS_COLOR");
    EXPECT_EQ(m_pDevice->GetCallCount(gfx9::Call::CreatePixelShader) - before, 3u);
    m_pRenderer->ReloadShaders(nullptr);
    EXPECT_EQ(m_pDevice->GetCallCount(gfx9::Call::CreatePixelShader) - before, 7u);
    // A device reset keeps the shaders' device objects.
    ASSERT_EQ(m_pRenderer->Reset(nullptr), 0u);
    EXPECT_NE(Label(shaders[0]), "<none>");
    for (RenderShader* s : shaders)
        s->Release();

    LogCapture log;
    m_pRenderer->GenerateOfflineShaders();
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "4 No offline shaders cache generated, GENERATE_SHADERS_OFFLINE is not enabled"}));
}

// Cache bytes reach the device only as shader code of the definition's
// profile: a version token first, a whole number of tokens, the end token
// last.
TEST_F(ShaderTest, CacheBytesAreCheckedBeforeTheDevice)
{
    Stop();
    Start("noshadergen=\"1\"");
    auto token = [](uint32_t t) { return std::string(reinterpret_cast<const char*>(&t), 4); };
    const uint32_t ps30 = gfx9::ProfileVersion("ps_3_0");
    const uint32_t vs30 = gfx9::ProfileVersion("vs_3_0");
    struct {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"good", token(ps30) + token(0x0000FFFF), true},
        {"vertexcode", token(vs30) + token(0x0000FFFF), false},
        {"noend", token(ps30) + token(0x12345678), false},
        {"ragged", token(ps30) + token(0x0000FFFF) + "x", false},
        {"short", token(ps30), false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        fsfix::Write(Data(std::string("shadercache/") + c.name + "$30.pso"), c.bytes);
        LogCapture log;
        RenderShader* shader = Get(c.name, PROFILE_PS_3_0);
        EXPECT_EQ(shader != nullptr, c.loads) << c.name;
        if (shader)
            shader->Release();
        else
            EXPECT_EQ(Count(log.lines, "Renderer::LoadShader can't load"), 1) << c.name;
    }
}

// The repository's shader sources compile on the headless device.
TEST_F(ShaderTest, RepositoryShaderSourcesCompile)
{
    const fs::path shaders = fs::path(QLR_TEST_DATA_DIR) / "../../data/shaders";
    ASSERT_TRUE(fs::exists(shaders / "ps_color.hlsl"));
    fs::copy(shaders, Data("shaders"), fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    for (std::vector<Define> defines :
         {std::vector<Define>{}, std::vector<Define>{{"ALPHATEST", nullptr}, {"SHADOW", "1"}}}) {
        RenderShader* shader = Get("ps_color", PROFILE_PS_3_0, defines);
        ASSERT_NE(nullptr, shader);
        EXPECT_NE(Label(shader), "<none>");
        shader->Release();
    }
}
