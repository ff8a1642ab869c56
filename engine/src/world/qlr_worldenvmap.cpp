// Environment-map capture: the world drawn into the six faces of a cube
// from one point, either into a cube texture in memory or into a new cube
// saved as "cube_<name>.dds" in the world's directory and entered into the
// world's environment-map table.
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/qlr_logseam.h"
#include "files/qlr_filestream.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_vfile.h"
#include "materials/qlr_materialsystem.h"
#include "plat_gfx9_device.h"
#include "plat_gfx9_resources.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_texture.h"
#include "render/qlr_texturesave.h"
#include "resources/qlr_resourcemanager.h"
#include "world/qlr_baseworld.h"

namespace qlr {

namespace {

// Camera angles (x, y, z in degrees) of the faces +X, -X, +Y, -Y, +Z, -Z.
const Vector3 kFaceAngles[6] = {
    Vector3(0.0f, 180.0f, -90.0f), Vector3(0.0f, 0.0f, 90.0f), Vector3(0.0f, 90.0f, 180.0f),
    Vector3(0.0f, 270.0f, 0.0f),   Vector3(90.0f, -90.0f, 0.0f), Vector3(-90.0f, 90.0f, 0.0f),
};

const uint kFaceSizes[8] = {32, 16, 32, 64, 128, 256, 512, 1024};

constexpr uint kEnvMapColorFormat = 21;
constexpr uint kEnvMapDepthFormat = 75;
constexpr uint kCubeTextureFlags = 0x1440;
constexpr uint kCapturedTextureFlags = 0x440;
constexpr uint kLinearFilter = 2;
// The pass types of the two forms: the memory form draws as an environment
// map, the file form as the pass after it.
constexpr RenderType kMemoryPass = RENDER_ENVMAP;
constexpr RenderType kFilePass = static_cast<RenderType>(5);

// A 90-degree perspective projection of aspect 1, laid out as the cameras
// lay out theirs.
Matrix44 CubeProjection(float nearPlane, float farPlane)
{
    const float fov = 1.5707964f;
    const float t = 1.0f / std::tan(fov / 2.0f);
    Matrix44 m;
    m.SetZero();
    m.m[0].x = t;
    m.m[1].y = t;
    m.m[2].z = farPlane / (farPlane - nearPlane);
    m.m[2].w = 1.0f;
    m.m[3].z = -nearPlane * farPlane / (farPlane - nearPlane);
    return m;
}

// A name scripts give: one path component, no separators, no "." or "..",
// no drive or mount prefix and no control characters.
bool IsSafeComponent(const char* name)
{
    if (!name || !name[0] || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    if (std::strlen(name) > 128)
        return false;
    for (const char* p = name; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 32 || c == '/' || c == '\\' || c == ':')
            return false;
    }
    return true;
}

} // namespace

uint BaseWorld::GetEnvMapFaceSize(uint sizeIndex)
{
    return kFaceSizes[sizeIndex < 8 ? sizeIndex : 7];
}

bool BaseWorld::CaptureFaces(Pipeline* pipeline, const Vector3& position, RenderTarget*& target, Texture*& cube,
                             uint size, bool file)
{
    Renderer* renderer = s_pRenderer;
    target = nullptr;
    if (!renderer)
        return false;

    // The scene: the capture draws only inside one.
    bool began = false;
    if (!renderer->IsInScene()) {
        if (renderer->BeginScene() != 0)
            return false;
        began = true;
    }
    target = renderer->CreateRenderTarget(size, size, kEnvMapColorFormat, kEnvMapDepthFormat, 0, 0, 0, 0,
                                          CStr("EnvMapRT"));
    // The file form draws into a new cube made after the target.
    if (target && file)
        cube = Texture::From(
            renderer->CreateTextureWithFormat(CStr(), size, size, kEnvMapColorFormat, kCubeTextureFlags, 0));
    bool drawn = false;
    if (target && cube) {
        const uint current = m_iCurrentCamera;
        ViewCamera& camera = m_Cameras[current < NUM_CAMERAS ? current : 0];
        const CameraParams saved = camera;
        uint savedSkyMask = 0;
        if (m_pSkyRenderer)
            savedSkyMask = m_pSkyRenderer->SetCameraMask(m_pSkyRenderer->GetCameraMask() | (1u << (current & 31)));
        MaterialSystem* materials = GetMaterialSystem();
        const bool view = materials && materials->PushProjection(0, 0, static_cast<int>(size), static_cast<int>(size),
                                                            CubeProjection(saved.m_fNearPlane, saved.m_fFarPlane),
                                                            saved.m_fNearPlane, saved.m_fFarPlane);
        auto* cubeTexture = static_cast<plat::gfx9::CubeTexture*>(cube->GetD3DTexture());
        plat::gfx9::Device* device = renderer->GetDXDevice();
        for (uint face = 0; face < 6; ++face) {
            if (face == 0)
                renderer->PushRenderTarget(0, target, 0, 0);
            else
                renderer->SetRenderTarget(0, target, 0, 0);
            SetCamera(current, kFaceAngles[face], position);
            renderer->ClearRenderTarget(file ? 7u : 6u, nullptr, 0, 1.0f, 0);
            RenderPass(pipeline, current, nullptr, file ? kFilePass : kMemoryPass);
            plat::gfx9::Surface* surface = nullptr;
            if (device && cubeTexture && target->GetSurface() &&
                cubeTexture->GetCubeMapSurface(face, 0, &surface) == 0 && surface) {
                device->StretchRect(target->GetSurface(), nullptr, surface, nullptr, kLinearFilter);
                surface->Release();
            }
        }
        renderer->PopRenderTarget(0);
        if (view)
            materials->PopProjection();
        static_cast<CameraParams&>(camera) = saved;
        if (m_pSkyRenderer)
            m_pSkyRenderer->SetCameraMask(savedSkyMask);
        drawn = true;
    }
    if (began)
        renderer->EndScene();
    return drawn;
}

void BaseWorld::CaptureEnvMap(Pipeline* pipeline, const Vector3& position, Texture* cube)
{
    ++m_iLockCount;
    SetCurrent();
    RaiseWorldProcess();
    RenderTarget* target = nullptr;
    Texture* into = cube;
    CaptureFaces(pipeline, position, target, into, cube ? cube->GetWidth() : 0, false);
    if (s_pRenderer)
        s_pRenderer->SkipNextPresent();
    if (target)
        target->Release();
    --m_iLockCount;
}

bool BaseWorld::CaptureEnvMap(Pipeline* pipeline, const Vector3& position, uint sizeIndex, CStr name)
{
    if (m_iLockCount >= 1)
        return false;
    if (!IsSafeComponent(name.cstr())) {
        LogSeamF(4, "CaptureEnvMap: invalid environment map name '%s'", name.cstr() ? name.cstr() : "");
        return false;
    }
    FileSystem* fs = GetFileSystem();
    char dir[1024];
    char absolute[1024];
    const char* worldName = GetName().cstr();
    if (!fs || !worldName || std::strlen(worldName) >= sizeof(dir) || !GetWorldDirectory(dir)) {
        LogSeamF(4, "CaptureEnvMap: the world has no directory for '%s'", name.cstr());
        return false;
    }

    ++m_iLockCount;
    SetCurrent();
    RaiseWorldProcess();

    const uint size = GetEnvMapFaceSize(sizeIndex);
    Renderer* renderer = s_pRenderer;
    RenderTarget* target = nullptr;
    Texture* cube = nullptr;
    bool saved = false;
    bool drawn = false;
    if (renderer)
        drawn = CaptureFaces(pipeline, position, target, cube, size, true);
    if (drawn) {
        // The world's directory, made when missing; files go only there.
        bool resolved = fs->GetAbsoluteName(dir, absolute, true);
        if (!resolved && fs->GetAbsoluteName(worldName, absolute, false)) {
            if (char* dot = std::strrchr(absolute, '.'))
                *dot = 0;
            fs->MakeDirectory(absolute);
            resolved = fs->GetAbsoluteName(dir, absolute, true);
        }
        char file[1200];
        if (resolved && std::snprintf(file, sizeof(file), "%s/cube_%s.dds", absolute, name.cstr()) <
                            static_cast<int>(sizeof(file))) {
            if (VFile* out = fs->Open(file, 3)) {
                CFileOutputStream stream(out, false);
                saved = SaveTextureToStream(stream, cube, IMAGEFILE_DDS);
                stream.Close();
            }
            if (!saved)
                LogSeamF(4, "CaptureEnvMap: cannot save '%s'", file);
            char relative[1200];
            if (saved && fs->GetRelativeName(file, relative)) {
                if (char* dot = std::strrchr(relative, '.'))
                    *dot = 0;
                RegisterCapturedEnvMap(position, relative);
            }
        } else if (!resolved) {
            LogSeamF(4, "CaptureEnvMap: the world's directory '%s' cannot be resolved", dir);
        }
    }
    if (cube)
        cube->Release();
    if (target)
        target->Release();
    --m_iLockCount;
    return saved;
}

void BaseWorld::RegisterCapturedEnvMap(const Vector3& position, const char* resource)
{
    for (uint i = 0; i < GetNumEnvMaps(); ++i) {
        MEnvMap* map = GetEnvMap(i);
        if (!map)
            continue;
        if (map->texture) {
            const char* textureName = map->texture->GetName();
            if (!textureName || strcasecmp(textureName, resource) != 0)
                continue;
            map->texture->Release();
            map->texture = nullptr;
        }
        map->position = position;
        map->texture = g_pResources
                           ? Texture::From(g_pResources->LoadAnyTexture(CStr(resource), kCapturedTextureFlags,
                                                                        static_cast<TextureUsage>(0), 0))
                           : nullptr;
        UnlinkEnvMap(i);
        LinkEnvMaps();
        return;
    }
}

} // namespace qlr
