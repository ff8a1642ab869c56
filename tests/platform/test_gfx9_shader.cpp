// The shader compiler stand-in: preprocessing, include handling, errors,
// deterministic blobs, and the device's check of blobs.
#include "plat_gfx9_device.h"
#include "plat_gfx9_shader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace plat::gfx9;

namespace {

// Include files from a table; records what was asked and closed.
class TableIncludes : public IncludeHandler {
public:
    std::map<std::string, std::string> files;
    std::vector<std::string> opened;
    std::vector<std::string> missing;
    int open = 0;

    Result Open(uint32_t, const char* name, const void*, const void** data, uint32_t* bytes) override
    {
        auto it = files.find(name);
        if (it == files.end()) {
            missing.push_back(name);
            return E_FAIL;
        }
        opened.push_back(name);
        ++open;
        *data = it->second.data();
        *bytes = uint32_t(it->second.size());
        return OK;
    }
    Result Close(const void*) override
    {
        --open;
        return OK;
    }
};

struct Compiled {
    Result result;
    std::vector<uint8_t> code;
    std::string errors;
};

Compiled Compile(const std::string& source, std::vector<ShaderMacro> macros = {}, IncludeHandler* include = nullptr,
                 const char* profile = "ps_3_0", const char* name = "ps_test")
{
    macros.push_back({nullptr, nullptr});
    Blob* code = nullptr;
    Blob* errors = nullptr;
    Compiled c;
    c.result = CompileShader(source.data(), uint32_t(source.size()), macros.data(), include, "main", profile,
                             SHADER_OPTIMIZATION_LEVEL3, &code, &errors, name);
    if (code) {
        const uint8_t* p = static_cast<const uint8_t*>(code->GetBufferPointer());
        c.code.assign(p, p + code->GetBufferSize());
        code->Release();
    }
    if (errors) {
        c.errors = static_cast<const char*>(errors->GetBufferPointer());
        errors->Release();
    }
    return c;
}

uint32_t Token(const std::vector<uint8_t>& code, size_t index)
{
    uint32_t t;
    std::memcpy(&t, code.data() + index * 4, 4);
    return t;
}

TEST(Gfx9Shader, EqualInputsGiveEqualBlobs)
{
    const std::string source = "#include \"common.h\"\nfloat4 main() : COLOR { return COLOR_OUT; }\n";
    TableIncludes includes;
    includes.files["common.h"] = "#define COLOR_OUT float4(1,0,0,1)\n";
    Compiled a = Compile(source, {{"SHADOW", "1"}, {"DX9", nullptr}}, &includes);
    Compiled b = Compile(source, {{"SHADOW", "1"}, {"DX9", nullptr}}, &includes);
    ASSERT_EQ(OK, a.result) << a.errors;
    EXPECT_EQ(a.code, b.code);
    EXPECT_EQ(0, includes.open); // every open closed
    EXPECT_EQ(0xFFFF0300u, Token(a.code, 0));
    EXPECT_EQ(0x0000FFFFu, Token(a.code, a.code.size() / 4 - 1));
    EXPECT_EQ(0xFFFEu, Token(a.code, 1) & 0xFFFF);

    // Another macro value, profile or included text changes the blob.
    EXPECT_NE(a.code, Compile(source, {{"SHADOW", "2"}, {"DX9", nullptr}}, &includes).code);
    includes.files["common.h"] = "#define COLOR_OUT float4(0,1,0,1)\n";
    EXPECT_NE(a.code, Compile(source, {{"SHADOW", "1"}, {"DX9", nullptr}}, &includes).code);
    Compiled vs = Compile(source, {{"SHADOW", "1"}, {"DX9", nullptr}}, &includes, "vs_3_0");
    EXPECT_EQ(0xFFFE0300u, Token(vs.code, 0));
    EXPECT_EQ(0xFFFE0200u, Token(Compile(source, {}, &includes, "vs_2_0").code, 0));
    EXPECT_EQ(0xFFFF0201u, Token(Compile(source, {}, &includes, "ps_2_a").code, 0));
    EXPECT_EQ(ERR_COMPILE, Compile(source, {}, &includes, "ps_4_0").result);

    // The device names the shader by its blob.
    Device* device = Device::CreateHeadless(8, 8);
    PixelShader* ps = nullptr;
    ASSERT_EQ(OK, device->CreatePixelShader(a.code.data(), uint32_t(a.code.size()), &ps));
    EXPECT_EQ("ps_test", ps->GetName());
    EXPECT_EQ("SHADOW=1 DX9", ps->GetMacros());
    EXPECT_EQ("ps_test[SHADOW=1 DX9]", ps->Label());
    ps->Release();
    device->Release();
}

TEST(Gfx9Shader, ConditionalsSelectTheText)
{
    // Each source compiles to the same blob as its expected text.
    struct Case {
        const char* source;
        const char* same;
    } cases[] = {
        {"#ifdef A\nx\n#else\ny\n#endif\n", "x\n"},
        {"#ifndef A\nx\n#else\ny\n#endif\n", "y\n"},
        {"#if defined(A) && !defined(B)\nx\n#endif\n", "x\n"},
        {"#if B\nx\n#elif A == 3\ny\n#else\nz\n#endif\n", "y\n"},
        {"#if (1 + 2 * 3) == 7 && (-1 < 0) && (0x10 >> 4) && (010 == 8) && (5 % 3 == 2) && (1 ? 2 : 0)\nx\n#endif\n",
         "x\n"},
        {"#define TWO 2\n#define SQ(v) ((v) * (v))\n#if SQ(TWO) == 4\nSQ(TWO)\n#endif\n", "((2) * (2))\n"},
        {"#define X 1\n#undef X\n#ifdef X\nx\n#endif\n", ""},
        {"#if 0\n#if 1\nx\n#else\ny\n#endif\n#error not here\n#endif\nz\n", "z\n"},
        {"// comment\n/* block\n spans */ x\\\ny\n", "\n\n  xy\n"}, // lines kept, comments blanked
    };
    for (const Case& c : cases) {
        Compiled a = Compile(c.source, {{"A", "3"}});
        Compiled b = Compile(c.same, {{"A", "3"}});
        ASSERT_EQ(OK, a.result) << c.source << a.errors;
        EXPECT_EQ(Token(b.code, 3), Token(a.code, 3)) << c.source; // the text hash
    }
}

TEST(Gfx9Shader, ErrorsGoToTheErrorBuffer)
{
    Compiled boom = Compile("x\n#error boom\n");
    EXPECT_EQ(ERR_COMPILE, boom.result);
    EXPECT_TRUE(boom.code.empty());
    EXPECT_NE(std::string::npos, boom.errors.find("boom")) << boom.errors;
    EXPECT_NE(std::string::npos, boom.errors.find("ps_test(2)")) << boom.errors;

    TableIncludes includes;
    includes.files["a.h"] = "#include \"missing.h\"\n";
    Compiled missing = Compile("#include \"a.h\"\n", {}, &includes);
    EXPECT_EQ(ERR_COMPILE, missing.result);
    ASSERT_EQ(1u, includes.missing.size()); // reported through the callback
    EXPECT_EQ("missing.h", includes.missing[0]);
    EXPECT_NE(std::string::npos, missing.errors.find("missing.h")) << missing.errors;
    EXPECT_EQ(0, includes.open); // a.h was closed on the way out

    const char* bad[] = {
        "#if\n#endif\n",
        "#if 1 / 0\n#endif\n",
        "#if 1\n",
        "#endif\n",
        "#else\n",
        "#bogus\n",
        "#include x\n",
        "#define\n",
        "#define F(a) a\nF(1,2)\n",
        "#if (1\n#endif\n",
        "/* open\n",
        "#if 1\n#else\n#else\n#endif\n",
        "#include \"self.h\"\n",
    };
    includes.files["self.h"] = "#include \"self.h\"\n";
    for (const char* source : bad) {
        Compiled c = Compile(source, {}, &includes);
        EXPECT_EQ(ERR_COMPILE, c.result) << source;
        EXPECT_FALSE(c.errors.empty()) << source;
        EXPECT_EQ(0, includes.open) << source;
    }
    EXPECT_EQ(ERR_COMPILE, Compile("x\n", {{"1BAD", nullptr}}).result);
    EXPECT_EQ(ERR_COMPILE, Compile("#include \"a.h\"\n").result); // no include handler
}

TEST(Gfx9Shader, TheDeviceChecksBlobs)
{
    Compiled ps = Compile("x\n");
    Compiled vs = Compile("x\n", {}, nullptr, "vs_3_0");
    ASSERT_EQ(OK, ps.result);
    Device* device = Device::CreateHeadless(8, 8);
    PixelShader* p = nullptr;
    VertexShader* v = nullptr;
    struct Case {
        const std::vector<uint8_t>* code;
        uint32_t size;
        bool pixel;
        bool good;
    } cases[] = {
        {&ps.code, uint32_t(ps.code.size()), true, true},
        {&vs.code, uint32_t(vs.code.size()), false, true},
        {&ps.code, uint32_t(ps.code.size()), false, false},    // a pixel shader as vertex shader
        {&vs.code, uint32_t(vs.code.size()), true, false},     // and the other way
        {&ps.code, uint32_t(ps.code.size()) - 4, true, false}, // truncated: no end token
        {&ps.code, uint32_t(ps.code.size()) - 2, true, false}, // not a multiple of 4
        {&ps.code, 4, true, false},                            // the version alone
        {&ps.code, 0, true, false},
    };
    for (const Case& c : cases) {
        Result r = c.pixel ? device->CreatePixelShader(c.code->data(), c.size, &p)
                           : device->CreateVertexShader(c.code->data(), c.size, &v);
        EXPECT_EQ(c.good ? OK : ERR_INVALIDCALL, r) << c.size << " " << c.pixel;
        SafeRelease(p);
        SafeRelease(v);
    }
    // A comment whose length runs past the blob is refused.
    std::vector<uint8_t> longer = ps.code;
    uint32_t comment = Token(longer, 1) + (100u << 16);
    std::memcpy(longer.data() + 4, &comment, 4);
    EXPECT_EQ(ERR_INVALIDCALL, device->CreatePixelShader(longer.data(), uint32_t(longer.size()), &p));
    EXPECT_EQ(ERR_INVALIDCALL, device->CreatePixelShader(nullptr, 8, &p));
    device->Release();
}

} // namespace
