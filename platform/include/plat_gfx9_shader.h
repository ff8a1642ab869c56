// The shader compiler stand-in of gfx9. Nothing is shaded on the headless
// device, so compiling only runs the preprocessor (#include through the
// caller's include handler, #define and #undef, #if, #ifdef, #ifndef, #elif,
// #else, #endif, #error) and emits a deterministic blob: the version token of
// the profile, one comment token that names the shader (its name, the macros
// it was compiled with and a hash of the preprocessed text), and the end
// token. Errors go to an error buffer as text.
#pragma once
#include "plat_gfx9.h"

namespace plat::gfx9 {

// A byte buffer the compiler hands out (code or error text).
class Blob : public Object {
public:
    static Blob* Create(const void* data, uint32_t size);
    void* GetBufferPointer() { return m_pBytes; }
    const void* GetBufferPointer() const { return m_pBytes; }
    uint32_t GetBufferSize() const { return m_iSize; }

private:
    Blob() : Object(ObjectKind::Blob, nullptr) {}
    ~Blob() override;
    uint8_t* m_pBytes = nullptr;
    uint32_t m_iSize = 0;
};

struct ShaderMacro {
    const char* name;       // null ends the list
    const char* definition; // null defines the name as 1
};

enum IncludeType : uint32_t {
    INCLUDE_LOCAL = 0,  // #include "name"
    INCLUDE_SYSTEM = 1, // #include <name>
};

// Answers #include: Open gives the bytes of the named file (the parent data
// is the text of the including file, null for the main source); every
// successful Open is matched by one Close of the data it gave.
class IncludeHandler {
public:
    virtual Result Open(uint32_t type, const char* name, const void* parentData, const void** data,
                        uint32_t* bytes) = 0;
    virtual Result Close(const void* data) = 0;

protected:
    ~IncludeHandler() = default;
};

// Compile flags are kept in the blob; none changes the result.
enum : uint32_t {
    SHADER_DEBUG = 0x1,
    SHADER_SKIPVALIDATION = 0x2,
    SHADER_SKIPOPTIMIZATION = 0x4,
    SHADER_OPTIMIZATION_LEVEL3 = 0x8000,
};

// Profiles: "vs_2_0", "vs_2_a", "vs_3_0", "ps_2_0", "ps_2_a", "ps_3_0".
// `sourceName` names the shader in its blob and in error messages (null:
// the blob names none). Answers OK with *code set, or ERR_COMPILE (or
// ERR_INVALIDCALL for missing arguments) with the text in *errors when
// errors is not null.
Result CompileShader(const char* source, uint32_t length, const ShaderMacro* macros, IncludeHandler* include,
                     const char* entry, const char* profile, uint32_t flags, Blob** code, Blob** errors,
                     const char* sourceName = nullptr);

// The version token of a profile; 0 for an unknown profile.
uint32_t ProfileVersion(const char* profile);

} // namespace plat::gfx9
