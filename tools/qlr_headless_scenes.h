// The scenes of the headless run (tools/qlr_headless.cpp), each in a file
// of its own named after what it checks, and the helpers they share. Each
// scene logs what it did and answers 0, or 1 after naming the failed step
// on stderr.
#pragma once

#include <cstdint>
#include <string>

#include "materials/qlr_materialsystem.h"
#include "models/qlr_animset.h"
#include "models/qlr_meshobject.h"
#include "render/qlr_irenderer.h"
#include "scriptapi/qlr_quellarscript.h"
#include "shell/qlr_winengine.h"
#include "terrain/qlr_grassmaterialmanager.h"
#include "terrain/qlr_terrain.h"
#include "world/qlr_defaultpipeline.h"
#include "world/qlr_entitydata.h"
#include "world/qlr_entitymanager.h"
#include "world/qlr_world.h"

namespace headless {

// The colour the quay's frames are cleared to.
constexpr qlr::uint QUAY_CLEAR = 0xFF3A6EA5u;

// The whole file, or an empty string when it cannot be read.
std::string ReadFile(const std::string& path);
// The device's count of misused draws: unbound inputs, ranges outside their
// buffers, draws outside a scene, instanced draws.
uint64_t DeviceMisuses(const plat::gfx9::Device* device);

// Names the failed step on stderr; answers 1.
int Fail(const char* step);

// One pipeline frame of the world: the world's render pass opens, files,
// draws and closes it. A world that refuses to render still shows an empty
// frame. False when the world refused.
bool RenderFrame(qlr::BaseWorld* world, qlr::DefaultPipeline* pipeline);

// tools/qlr_headless_harbour.cpp
int RunHarbour(qlr::QuellarScriptContext* script, qlr::DefaultPipeline* pipeline);
// tools/qlr_headless_quay.cpp
int RunQuay(qlr::WinEngine* engine, qlr::DefaultPipeline* pipeline, int frames, const std::string& profile);
// tools/qlr_headless_postprocess.cpp
int RunQuayPostProcess(qlr::World* world, qlr::Renderer* renderer, qlr::DefaultPipeline* pipeline);
// tools/qlr_headless_smartgamma.cpp
int RunQuaySmartGamma(qlr::World* world, qlr::Renderer* renderer, qlr::DefaultPipeline* pipeline);
// tools/qlr_headless_occlusion.cpp
int RunQuayOcclusion(qlr::World* world, qlr::Renderer* renderer, qlr::DefaultPipeline* pipeline);
// tools/qlr_headless_rain.cpp
int RunQuayWeather(qlr::World* world, qlr::Renderer* renderer, qlr::DefaultPipeline* pipeline);
// tools/qlr_headless_ocean.cpp
int RunQuaySea(qlr::World* world, qlr::MaterialSystem* materials, qlr::Renderer* renderer,
               qlr::DefaultPipeline* pipeline);
// tools/qlr_headless_sky.cpp
int RunQuaySky(qlr::World* world, qlr::DefaultPipeline* pipeline, qlr::Renderer* renderer);
// tools/qlr_headless_stars.cpp
int RunQuayStars(const std::string& profile);
// tools/qlr_headless_terrain.cpp
int RunQuayTerrain(qlr::World* world);
// tools/qlr_headless_grass.cpp
int RunQuayGrass(qlr::WinEngine* engine, qlr::EntityManager* manager, qlr::World* world,
                 qlr::DefaultPipeline* pipeline, qlr::Renderer* renderer, int frames);
// tools/qlr_headless_sprites.cpp
int RunQuaySprites(qlr::World* world, qlr::EntityData* data, qlr::DefaultPipeline* pipeline, qlr::Renderer* renderer,
                   int frames);
// tools/qlr_headless_particles.cpp
int RunQuayParticles(qlr::WinEngine* engine, qlr::World* world, qlr::DefaultPipeline* pipeline);
// tools/qlr_headless_cloth.cpp
int RunCloth();
// tools/qlr_headless_weather.cpp
int RunWeather(qlr::WinEngine* engine);
// tools/qlr_headless_shoal.cpp
int RunShoal(qlr::WinEngine* engine);
// tools/qlr_headless_terrainframe.cpp
int RunShoalFrame(qlr::Terrain* terrain, const qlr::GrassMaterialManager* grass);
// tools/qlr_headless_skinned.cpp
int RunSkinned(qlr::WinEngine* engine, qlr::QuellarScriptContext* script, qlr::DefaultPipeline* pipeline,
               qlr::Animset* crew, qlr::MeshObject* model);
// tools/qlr_headless_rendertarget.cpp
uint ShowWorldInView(qlr::WinEngine* engine, qlr::DefaultPipeline* pipeline, qlr::World* world, int& result);

} // namespace headless
