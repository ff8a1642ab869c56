// Shaders and their cache: definitions, the renderer's shared shader table,
// the cache files with their version file and the source times, compiling
// through the device's shader compiler with the include handler, and
// reloading.
#include "render/qlr_rendshader.h"

#include <cstdio>
#include <cstring>

#include "common/qlr_refcount.h"
#include "common/qlr_poolstring.h"
#include "common/qlr_stream.h"
#include "common/qlr_strings.h"
#include "core/qlr_logseam.h"
#include "files/qlr_datetime.h"
#include "files/qlr_filestream.h"
#include "files/qlr_filesystem.h"
#include "plat_gfx9_device.h"
#include "plat_gfx9_shader.h"
#include "qlr_rendinternal.h"
#include "render/qlr_irenderer.h"

namespace qlr {

namespace gfx = plat::gfx9;

namespace {

constexpr uint PATH_LENGTH = 256;
constexpr const char* VERSION_FILE = "shadercache/version";
constexpr const char* SHADER_ROOT = "shaders";

struct ProfileInfo {
    const char* name;
    const char* suffix;
};
constexpr ProfileInfo kProfiles[PROFILE_COUNT] = {
    {"", ""},           {"vs_2_0", "$20"}, {"vs_2_a", "$2a"}, {"vs_3_0", "$30"},
    {"ps_2_0", "$20"}, {"ps_2_a", "$2a"}, {"ps_3_0", "$30"},
};

bool SameText(const char* a, const char* b)
{
    return CompareDefineTexts(a, b) == 0;
}

// ---- Module state -----------------------------------------------------------------------

// Whether this run has read the version file, and whether it found the cache
// out of date (then every load recompiles until the next reload).
bool g_bVersionRead = false;
bool g_bForceRecompile = false;

// The modification times of shader sources asked for in the current compile
// bracket, sorted by pooled name. The memory manager may take its storage.
class SourceTimes : public FlushableObject {
public:
    struct Entry {
        const char* name;
        SDateTime time;
    };

    SourceTimes() { MemoryManager::RegisterFlushableObject(this); }

    void Flush(uint level) override
    {
        if (level >= 100) {
            m_Entries.Clear();
            m_Entries.SetCapacity(0);
        } else {
            m_Entries.SetCapacity(m_Entries.Count());
        }
    }
    // The index of the name, or -1 with `at` the place it would take.
    int Find(const char* name, uint& at) const
    {
        uint low = 0;
        uint high = m_Entries.Count();
        while (low < high) {
            const uint mid = (low + high) / 2;
            const int c = CompareDefineTexts(m_Entries[mid].name, name);
            if (c == 0) {
                at = mid;
                return int(mid);
            }
            if (c < 0)
                low = mid + 1;
            else
                high = mid;
        }
        at = low;
        return -1;
    }
    const SDateTime& At(uint i) const { return m_Entries[i].time; }
    void InsertAt(uint at, const char* name, const SDateTime& time)
    {
        if (m_Entries.Insert({name, time}) < 0)
            return;
        for (uint i = m_Entries.Count() - 1; i > at; --i)
            std::swap(m_Entries[i], m_Entries[i - 1]);
    }
    void Empty() { m_Entries.Clear(); }
    void Release() { m_Entries.SetCapacity(0), m_Entries.Clear(); }
    uint Count() const { return m_Entries.Count(); }

private:
    Array<Entry> m_Entries;
};

SourceTimes& GetSourceTimes()
{
    // Lives as long as the process: the memory manager's list holds it.
    static SourceTimes* s_pTimes = new SourceTimes();
    return *s_pTimes;
}

// The included files read in the current compile bracket.
struct IncludeRecord {
    QLR_SMALLBLOCK_OPERATORS
    BaseString<CStrTraits> name; // as the source wrote it
    BaseString<CStrTraits> directory; // of the path it was loaded from
    void* data;
    uint size;
};

struct IncludeCache {
    Array<IncludeRecord*> records;
    HashMap<CStr, IncludeRecord*, HashTraitsI> index;
    // The shader sources read in the bracket, by their paths: every
    // permutation of a shader compiles from the one text.
    HashMap<CStr, IncludeRecord*, HashTraitsI> sources;

    IncludeRecord* Find(const char* name) const { return index.Find(CStr(name)); }
    IncludeRecord* FindSource(const char* path) const { return sources.Find(CStr(path)); }
    void Clear()
    {
        FileSystem* fs = GetFileSystem();
        for (IncludeRecord* record : records) {
            if (fs)
                fs->UnloadFile(record->data);
            else
                MemoryManager::Free(record->data);
            delete record;
        }
        records.Clear();
        records.SetCapacity(0);
        index.Clear();
        sources.Clear();
    }
};

IncludeCache& GetIncludeCache()
{
    static IncludeCache* s_pCache = new IncludeCache();
    return *s_pCache;
}

// The directory part of a path: cut at its last '/'; a path without one is
// its own directory.
void DirectoryOf(const char* path, BaseString<CStrTraits>& out)
{
    const char* slash = std::strrchr(path, '/');
    if (slash)
        out.Assign(path, uint(slash - path));
    else
        out = path;
}

// The compiler's include callback for one compilation: a stack of the
// directories of the files being read. A name is looked for beside the
// including file first, then at the root of the shader tree; files read
// once in a compile bracket come from the include cache.
class ShaderIncludeHandler : public gfx::IncludeHandler {
public:
    explicit ShaderIncludeHandler(const char* directory) { m_Stack[0] = directory; }

    gfx::Result Open(uint32_t, const char* name, const void*, const void** data, uint32_t* bytes) override
    {
        IncludeCache& cache = GetIncludeCache();
        if (m_iDepth >= MAX_SHADER_INCLUDE_DEPTH) {
            LogSeamF(4, "Can't open '%s'", name ? name : "");
            return gfx::E_FAIL;
        }
        if (IncludeRecord* record = name ? cache.Find(name) : nullptr) {
            m_Stack[m_iDepth++] = record->directory;
            *data = record->data;
            *bytes = record->size;
            return gfx::OK;
        }
        BaseString<CStrTraits> combined(m_Stack[m_iDepth - 1]);
        combined += "/";
        combined += name ? name : "";
        FileSystem* fs = GetFileSystem();
        void* loaded = nullptr;
        int size = 0;
        BaseString<CStrTraits> path;
        if (fs && IsConfinedRelativeName(name)) { // stays inside the shader tree
            if (fs->Load(combined.cstr(), &loaded, &size, true)) {
                path = combined;
            } else {
                loaded = nullptr;
                BaseString<CStrTraits> root(SHADER_ROOT);
                root += "/";
                root += name;
                if (fs->Load(root.cstr(), &loaded, &size, true))
                    path = root;
                else
                    loaded = nullptr;
            }
        }
        if (!loaded) {
            // A real failure: the compiler reports the include it could not
            // open instead of reading an empty file.
            LogSeamF(4, "Can't open '%s'", combined.cstr());
            return gfx::E_FAIL;
        }
        auto* record = new IncludeRecord;
        if (!record) {
            fs->UnloadFile(loaded);
            return gfx::E_OUTOFMEMORY;
        }
        record->name = name;
        DirectoryOf(path.cstr(), record->directory);
        record->data = loaded;
        record->size = uint(size);
        cache.records.Insert(record);
        cache.index.Insert(CStr(record->name.cstr()), record);
        m_Stack[m_iDepth++] = record->directory;
        *data = loaded;
        *bytes = uint32_t(size);
        return gfx::OK;
    }

    gfx::Result Close(const void*) override
    {
        if (m_iDepth > 1)
            --m_iDepth;
        return gfx::OK;
    }

private:
    BaseString<CStrTraits> m_Stack[MAX_SHADER_INCLUDE_DEPTH + 1];
    uint m_iDepth = 1;
};

// The text of a shader source and its folder, read once in a compile
// bracket and kept with the bracket's includes; null when it cannot be read.
const IncludeRecord* LoadSource(FileSystem* fs, const char* path)
{
    IncludeCache& cache = GetIncludeCache();
    if (const IncludeRecord* record = cache.FindSource(path))
        return record;
    char directory[PATH_LENGTH];
    void* text = nullptr;
    int length = 0;
    if (!fs->GetDirectoryOfFile(path, directory) || !fs->Load(path, &text, &length, true))
        return nullptr;
    auto* record = new IncludeRecord;
    if (!record) {
        fs->UnloadFile(text);
        return nullptr;
    }
    record->name = path;
    record->directory = directory;
    record->data = text;
    record->size = uint(length);
    cache.records.Insert(record);
    cache.sources.Insert(CStr(record->name.cstr()), record);
    return record;
}

// Whether the open cache file holds exactly the compiled bytes; the file is
// left at its start either way.
bool HoldsCode(VFile* cache, const gfx::Blob* code)
{
    const int size = int(code->GetBufferSize());
    bool same = false;
    if (cache->GetLength() == size && cache->Seek(0, SEEK_FROM_START)) {
        Array<uchar> held;
        same = held.SetCapacity(uint(size) + 1) && cache->Read(held.GetData(), size) == size &&
               std::memcmp(held.GetData(), code->GetBufferPointer(), size_t(size)) == 0;
    }
    cache->Seek(0, SEEK_FROM_START);
    return same;
}

} // namespace

void ResetShaderCacheState()
{
    g_bVersionRead = false;
    g_bForceRecompile = false;
    GetSourceTimes().Release();
    GetIncludeCache().Clear();
}

const char* GetProfileName(ProfileType profile)
{
    return uint(profile) < PROFILE_COUNT ? kProfiles[profile].name : "";
}

const char* GetProfileSuffix(ProfileType profile)
{
    return uint(profile) < PROFILE_COUNT ? kProfiles[profile].suffix : "";
}

// ---- Definitions ----------------------------------------------------------------------------

ShaderDef::ShaderDef(CStr name, ProfileType profile) : m_Profile(profile)
{
    SetName(name);
}

void ShaderDef::SetName(CStr name)
{
    m_pName = nullptr;
    const char* text = name.cstr();
    if (!text || !*text)
        return;
    char lower[MAX_NAME + 1];
    uint i = 0;
    for (; text[i] && i < MAX_NAME; ++i)
        lower[i] = (text[i] >= 'A' && text[i] <= 'Z') ? char(text[i] - 'A' + 'a') : text[i];
    if (text[i])
        return; // longer than a name may be
    lower[i] = 0;
    m_pName = PoolString(lower);
}

void ShaderDef::Add(const Define& define)
{
    Define pooled;
    pooled.name = PoolString(define.name);
    pooled.value = PoolString(define.value);
    m_Defines.Add(pooled);
}

uint ShaderDef::Hash() const
{
    uintptr_t h = reinterpret_cast<uintptr_t>(m_pName);
    for (const Define& d : m_Defines)
        h += reinterpret_cast<uintptr_t>(d.name) + reinterpret_cast<uintptr_t>(d.value);
    return uint(h ^ (uint64(h) >> 32));
}

bool ShaderDef::Equals(const ShaderDef& other) const
{
    if (m_pName != other.m_pName || m_Profile != other.m_Profile ||
        m_Defines.Count() != other.m_Defines.Count())
        return false;
    for (uint i = 0; i < m_Defines.Count(); ++i) {
        if (!SameText(m_Defines[i].name, other.m_Defines[i].name) ||
            !SameText(m_Defines[i].value, other.m_Defines[i].value))
            return false;
    }
    return true;
}

uint ShaderDefHashTraits::Hash(const ShaderDef* def)
{
    return def->Hash();
}

bool ShaderDefHashTraits::Equal(const ShaderDef* a, const ShaderDef* b)
{
    return a == b || a->Equals(*b);
}

bool GetShaderCacheName(const ShaderDef& def, char* out, uint size)
{
    if (!def.GetName() || size == 0)
        return false;
    BaseString<CStrTraits> name("shadercache/");
    name += def.GetName();
    name += GetProfileSuffix(def.GetProfile());
    for (const Define& d : def.GetDefines()) {
        name += "$";
        name += d.name ? d.name : "";
        if (d.value && *d.value) {
            name += "$";
            name += d.value;
        }
    }
    name += IsPixelProfile(def.GetProfile()) ? ".pso" : ".vso";
    const uint length = name.Length();
    if (length >= size || length >= PATH_LENGTH)
        return false;
    std::memcpy(out, name.cstr(), length + 1);
    return true;
}

void GetShaderVariantText(const ShaderDef& def, BaseString<CStrTraits>& out)
{
    out = "";
    for (const Define& d : def.GetDefines()) {
        out += "/D ";
        out += d.name ? d.name : "";
        if (d.value && *d.value) {
            out += "=";
            out += d.value;
        }
        out += " ";
    }
    out += "/D DX9 /D COMPRESSED ";
    out += IsPixelProfile(def.GetProfile()) ? "/D __PS__ " : "/D __VS__ ";
}

// ---- Shader objects ------------------------------------------------------------------------

RenderShader::RenderShader(IRenderer* renderer, const ShaderDef& def) : DeviceResource(renderer), m_Def(def)
{
    if (renderer)
        renderer->AddResource(this);
}

RenderShader::~RenderShader()
{
    if (IRenderer* renderer = GetDevice())
        renderer->ForgetShader(this);
}

bool RenderShader::CheckCode(const void* code, uint size, ProfileType profile)
{
    if (!code || size < 8 || size % 4 != 0)
        return false;
    const uint32_t version = gfx::ProfileVersion(GetProfileName(profile));
    uint32_t first;
    uint32_t last;
    std::memcpy(&first, code, 4);
    std::memcpy(&last, static_cast<const uchar*>(code) + size - 4, 4);
    return version != 0 && first == version && last == 0x0000FFFFu;
}

bool RenderShader::ReadCode(CInputStream& stream, Array<uchar>& code, uint& size) const
{
    if (!stream.IsOpen())
        return false;
    const int left = stream.GetSize();
    if (left <= 0 || !code.SetCapacity(uint(left) + 1))
        return false;
    if (stream.Read(code.GetData(), left) != left)
        return false;
    size = uint(left);
    return CheckCode(code.GetData(), size, m_Def.GetProfile());
}

gfx::Device* RenderShader::ReadCodeForDevice(CInputStream& stream, Array<uchar>& code, uint& size) const
{
    IRenderer* renderer = GetDevice();
    if (!renderer || !renderer->GetDXDevice() || !ReadCode(stream, code, size))
        return nullptr;
    return renderer->GetDXDevice();
}

VertexShader::~VertexShader()
{
    VertexShader::Free();
}

void VertexShader::Free()
{
    gfx::SafeRelease(m_pShader);
}

bool VertexShader::Load(CInputStream& stream)
{
    Free();
    Array<uchar> code;
    uint size = 0;
    gfx::Device* device = ReadCodeForDevice(stream, code, size);
    return device && device->CreateVertexShader(code.GetData(), size, &m_pShader) == gfx::OK;
}

PixelShader::~PixelShader()
{
    PixelShader::Free();
}

void PixelShader::Free()
{
    gfx::SafeRelease(m_pShader);
}

bool PixelShader::Load(CInputStream& stream)
{
    Free();
    Array<uchar> code;
    uint size = 0;
    gfx::Device* device = ReadCodeForDevice(stream, code, size);
    return device && device->CreatePixelShader(code.GetData(), size, &m_pShader) == gfx::OK;
}

// ---- The renderer's shaders -----------------------------------------------------------------

VertexShader* Renderer::GetVShader(CStr name, ProfileType profile, const Define* defines, uint count)
{
    RenderShader* shader = GetShader(name, profile, defines, count);
    if (shader && !shader->HasType(TYPEID_VERTEXSHADER)) {
        shader->Release();
        return nullptr;
    }
    return static_cast<VertexShader*>(shader);
}

PixelShader* Renderer::GetPShader(CStr name, ProfileType profile, const Define* defines, uint count)
{
    RenderShader* shader = GetShader(name, profile, defines, count);
    if (shader && !shader->HasType(TYPEID_PIXELSHADER)) {
        shader->Release();
        return nullptr;
    }
    return static_cast<PixelShader*>(shader);
}

void Renderer::SetVertexShader(VertexShader* shader)
{
    SetVertexShaderInternal(shader ? shader->GetD3DShader() : nullptr);
}

void Renderer::SetPixelShader(PixelShader* shader)
{
    SetPixelShaderInternal(shader ? shader->GetD3DShader() : nullptr);
}

RenderShader* IRenderer::GetShader(CStr name, ProfileType profile, const Define* defines, uint count)
{
    ScopedLock lock(&m_ShaderLock);
    if (uint(profile) >= PROFILE_COUNT || (count && !defines))
        return nullptr;
    ShaderDef def(name, profile);
    if (!def.GetName())
        return nullptr;
    for (uint i = 0; i < count; ++i) {
        if (!defines[i].name || !*defines[i].name)
            return nullptr;
        def.Add(defines[i]);
    }
    if (RenderShader* found = m_ShaderTable.Find(&def)) {
        found->AddRef();
        return found;
    }
    // The macro list holds the defines and three of the renderer's own.
    if (def.GetDefines().Count() > MAX_SHADER_DEFINES) {
        LogSeamF(4, "Renderer::GetShader: '%s' has %u defines, more than %u", def.GetName(),
                 def.GetDefines().Count(), MAX_SHADER_DEFINES);
        return nullptr;
    }
    RenderShader* shader = IsPixelProfile(profile) ? static_cast<RenderShader*>(new PixelShader(this, def))
                                                   : static_cast<RenderShader*>(new VertexShader(this, def));
    if (!shader)
        return nullptr;
    if (!LoadShader(shader, shader->GetDef())) {
        shader->Release();
        return nullptr;
    }
    if (!m_ShaderTable.Insert(&shader->GetDef(), shader) || !m_Shaders.Insert(shader)) {
        m_ShaderTable.Remove(&shader->GetDef());
        shader->Release();
        return nullptr;
    }
    shader->AddRef();
    return shader;
}

void IRenderer::ForgetShader(RenderShader* shader)
{
    ScopedLock lock(&m_ShaderLock);
    if (m_Shaders.Remove(shader))
        m_ShaderTable.Remove(&shader->GetDef());
}

void IRenderer::ReleaseShaders()
{
    ScopedLock lock(&m_ShaderLock);
    Array<RenderShader*> shaders;
    for (RenderShader* shader : m_Shaders)
        shaders.Insert(shader);
    for (uint i = shaders.Count(); i-- > 0;)
        shaders[i]->Release();
    m_Shaders.Clear();
    m_ShaderTable.Clear();
}

void IRenderer::ReloadShaders(const char* name)
{
    ScopedLock lock(&m_ShaderLock);
    g_bVersionRead = false;
    g_bForceRecompile = false;
    BeginShaderCompile();
    Array<RenderShader*> shaders;
    for (RenderShader* shader : m_Shaders)
        if (!name || qlr_strcmpi(shader->GetDef().GetName(), name) == 0)
            shaders.Insert(shader);
    for (RenderShader* shader : shaders)
        LoadShader(shader, shader->GetDef());
    EndShaderCompile();
}

void IRenderer::BeginShaderCompile()
{
    ScopedLock lock(&m_ShaderLock);
    if (m_iShaderCompileDepth == 0)
        GetSourceTimes().Empty();
    ++m_iShaderCompileDepth;
}

void IRenderer::EndShaderCompile()
{
    ScopedLock lock(&m_ShaderLock);
    if (m_iShaderCompileDepth == 0)
        return;
    if (--m_iShaderCompileDepth == 0) {
        GetIncludeCache().Clear();
        GetSourceTimes().Release();
    }
}

void IRenderer::GenerateOfflineShaders()
{
    LogSeamText(4, "No offline shaders cache generated, GENERATE_SHADERS_OFFLINE is not enabled");
}

bool IRenderer::LoadShader(RenderShader* shader, const ShaderDef& def)
{
    struct Bracket {
        IRenderer* renderer;
        explicit Bracket(IRenderer* r) : renderer(r) { renderer->BeginShaderCompile(); }
        ~Bracket() { renderer->EndShaderCompile(); }
    } bracket(this);

    FileSystem* fs = GetFileSystem();
    char cacheName[PATH_LENGTH];
    if (!shader || !fs || !GetShaderCacheName(def, cacheName, sizeof(cacheName))) {
        LogSeamF(4, "Renderer::LoadShader can't load '%s'", def.GetName() ? def.GetName() : "");
        return false;
    }

    // The version of the cache as a whole, once per run.
    if (!m_bNoShaderGen && !g_bVersionRead) {
        char read[9] = "00000000";
        if (VFile* file = fs->Open(VERSION_FILE, FILEMODE_READ)) {
            file->Read(read, 8);
            file->Close();
        }
        read[8] = 0;
        if (std::memcmp(read, SHADER_CACHE_VERSION, 8) != 0) {
            LogSeamF(0, "Shader cache '%s' differs from '%s'. Force recompile...", read, SHADER_CACHE_VERSION);
            WriteFileSafely(fs, VERSION_FILE,
                            [](COutputStream& out) { return out.Write(SHADER_CACHE_VERSION, 8) == 8; });
            g_bForceRecompile = true;
        }
        g_bVersionRead = true;
    }

    char source[PATH_LENGTH];
    if (std::snprintf(source, sizeof(source), "%s/%s.hlsl", SHADER_ROOT, def.GetName()) >= int(sizeof(source))) {
        LogSeamF(4, "Renderer::LoadShader can't load '%s'", cacheName);
        return false;
    }

    VFile* cache = fs->Open(cacheName, FILEMODE_READ);
    SFileDescription cacheDescription;
    const bool described = cache && !g_bForceRecompile && cache->GetDescription(cacheDescription);

    bool newer = false;
    // A recompile forced by a new cache version over a cache file that is
    // not older than its source mostly makes the bytes the file holds.
    bool forcedOverCurrent = cache && g_bForceRecompile;
    if (!m_bNoShaderGen) {
        SourceTimes& times = GetSourceTimes();
        uint at = 0;
        int found = times.Find(def.GetName(), at);
        if (found < 0) {
            SFileDescription sourceDescription;
            if (fs->GetFileDescription(source, sourceDescription)) {
                times.InsertAt(at, def.GetName(), sourceDescription.lastWriteTime);
                found = int(at);
            } else {
                newer = true;
            }
        }
        if (found >= 0 && described)
            newer = times.At(uint(found)) > cacheDescription.lastWriteTime;
        SFileDescription held;
        forcedOverCurrent = forcedOverCurrent && found >= 0 && cache->GetDescription(held) &&
                            !(times.At(uint(found)) > held.lastWriteTime);
    }

    if (!described || newer) {
        LogSeamF(0, "Shader '%s' has newer source '%s'. Recompiling ", cacheName, source);
        const IncludeRecord* read = LoadSource(fs, source);
        if (!read) {
            LogSeamF(4, "Can't load shader source '%s'.", source);
        } else {
            const char* directory = read->directory.cstr();
            const void* text = read->data;
            const int length = int(read->size);
            gfx::ShaderMacro macros[MAX_SHADER_DEFINES + 4];
            uint n = 0;
            for (const Define& d : def.GetDefines())
                macros[n++] = {d.name, d.value};
            macros[n++] = {"DX9", nullptr};
            macros[n++] = {"COMPRESSED", nullptr};
            macros[n++] = {IsPixelProfile(def.GetProfile()) ? "__PS__" : "__VS__", nullptr};
            macros[n] = {nullptr, nullptr};
            ShaderIncludeHandler include(directory);
            gfx::Blob* code = nullptr;
            gfx::Blob* errors = nullptr;
            gfx::Result r = gfx::CompileShader(static_cast<const char*>(text), uint32_t(length), macros, &include,
                                               "main", GetProfileName(def.GetProfile()),
                                               gfx::SHADER_OPTIMIZATION_LEVEL3, &code, &errors, def.GetName());
            BaseString<CStrTraits> variant;
            GetShaderVariantText(def, variant);
            if (r != gfx::OK || !code) {
                LogSeamF(4, "Can't compile shader '%s' for variant %s", source, variant.cstr());
                if (errors && errors->GetBufferSize()) {
                    // The compiler's text as it stands, never as a format.
                    BaseString<CStrTraits> message;
                    message.Assign(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
                    LogSeamText(4, message.cstr());
                }
            } else if (forcedOverCurrent && HoldsCode(cache, code)) {
                // The file already holds these bytes and stays as it is:
                // replacing a file makes the file system write it out at
                // once, which for a whole cache costs seconds.
                LogSeamF(0, "Recompile OK. Writing variant %s", variant.cstr());
            } else {
                if (cache) {
                    cache->Close();
                    cache = nullptr;
                }
                const bool written = WriteFileSafely(fs, cacheName, [code](COutputStream& out) {
                    const int size = int(code->GetBufferSize());
                    return out.Write(code->GetBufferPointer(), size) == size;
                });
                if (written)
                    LogSeamF(0, "Recompile OK. Writing variant %s", variant.cstr());
                else
                    LogSeamF(4, "Recompile OK, but writing failed for variant %s", variant.cstr());
            }
            gfx::SafeRelease(errors);
            gfx::SafeRelease(code);
        }
    }

    if (!cache)
        cache = fs->Open(cacheName, FILEMODE_READ);
    if (cache) {
        CFileInputStream stream(cache, false);
        if (shader->Load(stream))
            return true;
    }
    LogSeamF(4, "Renderer::LoadShader can't load '%s'", cacheName);
    return false;
}

} // namespace qlr
