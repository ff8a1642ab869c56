// Reads arbitrary bytes as the "render" settings of the post-process chain
// and as values for the variables of every post-process material class,
// then runs the chain of a world's camera and the screen-pass steps with
// rectangles, sample counts, modes and blur parameters from the input on
// the headless device; rain presets are blended, replaced and cloned as the
// weather does, and frames of the input's length move the film grain and
// the rain. Whatever the bytes: the quality level stays in 0 to
// 10, the FXAA levels in their ranges, the attributes read back as those
// levels, nothing crashes, and no draw sees a constant that is not a finite
// number.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_bytes.h"
#include "fuzz_render_common.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclasses.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matsmartgamma.h"
#include "materials/qlr_matssao.h"
#include "materials/qlr_matrain.h"
#include "materials/qlr_postprocessclasses.h"
#include "core/qlr_services.h"
#include "particles/qlr_fxaaeffect.h"
#include "particles/qlr_postprocessmanager.h"
#include "particles/qlr_postprocesspasses.h"
#include "particles/qlr_postprocesssettings.h"
#include "particles/qlr_smartgammaeffect.h"
#include "particles/qlr_ssaoeffect.h"
#include "render/qlr_rendrendertarget.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_world.h"

using namespace qlr;

namespace {

// The effects in the slots the game uses (FXAA in slot 4) and the class of
// each one's material.
const struct {
    uint slot;
    const char* effect;
    const char* row;
} kChain[] = {
    {0, "SSAOEffect", "MatSSAO"},           {1, "DepthOfFieldEffect", "MatDepthOfField"},
    {2, "RainEffect2", "MatRain"},          {3, "SmartGammaEffect", "MatSmartGamma"},
    {4, "FXAAEffect", "MatFXAA"},           {5, "FilmGrainEffect", "MatFilmGrain"},
};
constexpr uint kChainLength = sizeof kChain / sizeof kChain[0];

struct Scene {
    fuzzrender::World* base = nullptr;
    IRenderer* renderer = nullptr;
    MaterialSystem* materials = nullptr;
    Pipeline* pipeline = nullptr;
    PostProcessManager* manager = nullptr;
    World* world = nullptr;
    Material* slotMaterials[kChainLength] = {};
    PostProcessEffect* effects[kChainLength] = {};
    MatPostprocess* probeClass = nullptr;
    Texture* image = nullptr;
    Texture* small = nullptr;
};

Scene* MakeScene()
{
    auto* scene = new Scene;
    scene->base = fuzzrender::MakeWorld("");
    scene->renderer = scene->base->renderer;
    scene->renderer->SetCurrent();
    scene->materials = CreateMaterialSystem(scene->renderer, nullptr, false);
    if (!scene->materials)
        std::abort();
    for (const auto& link : kChain)
        if (RegisterEngineMaterialClass(scene->materials, link.row) != ClassRegistration::Registered)
            std::abort();
    PipelineDescription description;
    description.dynamicVertexBytes = 512;
    scene->pipeline = new Pipeline(scene->renderer, description);
    scene->manager = new PostProcessManager();
    scene->manager->SetCurrent();
    BaseWorld::SetRenderer(scene->renderer);
    scene->world = new World();
    for (uint i = 0; i < kChainLength; ++i) {
        scene->effects[i] = scene->manager->FindOrCreate(CStr(kChain[i].effect));
        MaterialClass* cls = scene->materials->FindMaterialClass(CStr(kChain[i].effect));
        if (!scene->effects[i] || !cls)
            std::abort();
        scene->slotMaterials[i] = new Material(scene->materials, kChain[i].effect);
        if (!scene->slotMaterials[i]->SetMaterialClass(cls))
            std::abort();
        scene->world->SetPostprocessEffect(kChain[i].slot, scene->effects[i], 1u, scene->slotMaterials[i]);
    }
    scene->probeClass = static_cast<MatPostprocess*>(scene->materials->FindMaterialClass(CStr("SmartGammaEffect")));
    scene->probeClass->InitPostprocessShaders(MatPostprocess::PP_ALL);
    scene->image = scene->renderer->CreateRenderTarget(64, 32, 21, 0, 0, 0, 0, 0, CStr("fuzz_image"));
    scene->small = scene->renderer->CreateRenderTarget(16, 8, 21, 0, 0, 0, 0, 0, CStr("fuzz_small"));
    if (!scene->image || !scene->small)
        std::abort();
    scene->renderer->GetDXDevice()->SetSnapshotCapacity(64);
    return scene;
}

// Up to 24 bytes of the input as an attribute's text, cut at a zero.
std::string Text(fuzz_bytes::FuzzBytes& in)
{
    const uint length = in.Byte() % 25;
    std::string text;
    for (uint i = 0; i < length; ++i) {
        const char c = static_cast<char>(in.Byte());
        if (c == '\0')
            break;
        text += c;
    }
    return text;
}

// Values for every variable of a material's class, of its type.
void FillVariables(Material* material, fuzz_bytes::FuzzBytes& in)
{
    const MaterialClass* cls = material->GetMaterialClass();
    for (uint i = 0; i < cls->GetNumVariables(); ++i) {
        switch (cls->GetVariableType(i)) {
        case DVT_FLOAT:
            material->SetScalar(i, in.Bits());
            break;
        case DVT_INT:
            material->SetInteger(i, static_cast<int>(in.Word()));
            break;
        case DVT_BOOL:
            material->SetBoolean(i, in.Byte() & 1);
            break;
        case DVT_VECTOR: {
            const Vector4 v(in.Bits(), in.Bits(), in.Bits(), in.Bits());
            material->SetVector(i, v);
            break;
        }
        case DVT_COLOR:
            material->SetColor(i, FColor{in.Bits(), in.Bits(), in.Bits(), in.Bits()});
            break;
        default:
            break;
        }
    }
}

bool Finite(const plat::gfx9::DrawSnapshot* s)
{
    for (const auto& row : s->vsFloat)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    for (const auto& row : s->psFloat)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

PPRect Rect(fuzz_bytes::FuzzBytes& in)
{
    return PPRect{static_cast<int8_t>(in.Byte()), static_cast<int8_t>(in.Byte()), static_cast<int8_t>(in.Byte()),
                  static_cast<int8_t>(in.Byte())};
}

// ---- Smart gamma ------------------------------------------------------------
// The preset's numbers come from the input as finite values over a wide
// range (the editor's ranges are far inside), now and then exactly a value
// that some constant divides by; the camera's exposure then moves over the
// frames of the run, one engine frame per input with the input's time
// slice. Whatever the values: the exposure record stays finite.
class SmartGammaClock : public EngineService {
public:
    double GetTimeSlice() const override { return slice; }
    uint GetFrameCount() const override { return frame; }
    uint GetSignedUsers() override { return 1; }
    SettingsElement* GetSettingsElement(CStr) override { return nullptr; }
    void BeforeReset() override {}
    void AfterReset() override {}
    double slice = 16.0;
    uint frame = 0;
};

float SmartGammaValue(fuzz_bytes::FuzzBytes& in)
{
    static const float kPoles[] = {0.0f, 1.0f, 1.5f, -16.0f, 0.001f, -0.001f, 0.01f, 255.0f, 300.0f};
    const uint32_t word = in.Word();
    if ((word & 7) == 0)
        return kPoles[(word >> 3) % (sizeof kPoles / sizeof kPoles[0])];
    return static_cast<float>(static_cast<int32_t>(word)) / 65536.0f;
}

void FillSmartGamma(Material* material, fuzz_bytes::FuzzBytes& in)
{
    static SmartGammaClock clock;
    if (!GetEngineService())
        SetEngineService(&clock);
    ++clock.frame;
    clock.slice = in.Byte();
    const MaterialClass* cls = material->GetMaterialClass();
    for (uint i = 0; i < cls->GetNumVariables(); ++i) {
        if (cls->GetVariableType(i) == DVT_FLOAT)
            material->SetScalar(i, SmartGammaValue(in));
        else if (cls->GetVariableType(i) == DVT_COLOR)
            material->SetColor(i, FColor{SmartGammaValue(in), SmartGammaValue(in), SmartGammaValue(in),
                                         SmartGammaValue(in)});
    }
}

void CheckSmartGammaExposure(World* world)
{
    const ViewCamera::Aperture* record = world->GetCameraAperture(0);
    if (!record || !std::isfinite(record->aperture) || !std::isfinite(record->worldLightFactor) ||
        !std::isfinite(record->wantedBrightness) || record->wantedBrightness < 1.0f)
        std::abort();
}

// Ambient occlusion and depth of field on a viewport and camera values from
// the input, with the values the chain's materials were given: the
// occlusion queued into a pipeline that offers a depth and a rotation
// texture and drawn as the pipeline draws its group, then the depth of
// field over the same viewport.
class OcclusionPipeline : public Pipeline {
public:
    OcclusionPipeline(Renderer* renderer, const PipelineDescription& description, Texture* depth, Texture* rotation)
        : Pipeline(renderer, description), m_pDepth(depth), m_pRotation(rotation)
    {
    }
    Texture* DepthTexture() const override { return m_pDepth; }
    Texture* PassTexture(MaterialPassTexture which) const override
    {
        return which == MPT_ROTMATRIX ? m_pRotation : nullptr;
    }

private:
    Texture* m_pDepth;
    Texture* m_pRotation;
};

void RunOcclusionAndDepthOfField(Scene* scene, fuzz_bytes::FuzzBytes& in)
{
    static OcclusionPipeline* pipeline = [scene] {
        PipelineDescription description;
        description.maxObjects = 4;
        description.maxMeshes = 4;
        description.maxMatrices = 4;
        description.dynamicVertexBytes = 512;
        return new OcclusionPipeline(scene->renderer, description, scene->image, scene->small);
    }();
    Renderer* r = scene->renderer;
    const RenderViewport saved = r->GetViewport();
    const uint width = r->GetTargetWidth() ? r->GetTargetWidth() : 1;
    const uint height = r->GetTargetHeight() ? r->GetTargetHeight() : 1;
    const uint x = in.Byte() % width, y = in.Byte() % height;
    const uint w = 1 + in.Byte() % (width - x), h = 1 + in.Byte() % (height - y);
    r->SetViewport(RenderViewport{x, y, w, h, 0.0f, 1.0f});
    pipeline->BeginFrame(scene->world, RenderType(in.Byte() % 6), 0, ViewFrustum());
    MaterialSystem* materials = scene->materials;
    materials->SetScalar(MV_FARPLANE, in.Bits());
    materials->SetScalar(MV_DEPTH_RANGE, in.Bits());
    Matrix44 projection;
    for (int row = 0; row < 4; ++row)
        projection.m[row] = Vector4(in.Bits(), in.Bits(), in.Bits(), in.Bits());
    materials->SetMatrix(MV_PROJECT_MATRIX, projection);
    scene->effects[0]->BeforeRender(pipeline, 0, scene->world, nullptr, scene->slotMaterials[0]);
    for (const SetEntry& entry : pipeline->GetAmbientSet(MatSSAO::SORT_GROUP).entries)
        entry.mesh->material->GetMaterialClass()->RenderPass(pipeline, PASS_AMBIENT, entry.mesh->material, entry.mesh,
                                                             nullptr);
    scene->effects[1]->Render(PPSTAGE_MIDDLE, pipeline, 0, scene->world, nullptr, scene->slotMaterials[1]);
    r->SetViewport(saved);
}

// The weather's use of rain presets: two presets and the slot's material
// from the input, blended, replaced and cloned as the game does between
// weather states, then a frame of the input's length so that the grain's
// noise and the drop window move. A clone points back at its source and
// stays blendable with it.
void RunWeather(Scene* scene, fuzz_bytes::FuzzBytes& in)
{
    Material* slot = scene->slotMaterials[2];
    auto* cls = static_cast<MatRain*>(slot->GetMaterialClass());
    Material* presets[2] = {new Material(scene->materials, "fuzz/weather_a"),
                            new Material(scene->materials, "fuzz/weather_b")};
    for (Material* preset : presets) {
        if (!preset->SetMaterialClass(cls))
            std::abort();
        preset->Finalize();
        FillVariables(preset, in);
    }
    const uint8_t ops = in.Byte();
    if (ops & 1)
        MatRain::LerpParams(slot, presets[0], presets[1], in.Bits());
    if (ops & 2) {
        MatRain::ReplaceParams(slot, presets[1]);
        if (!MatRain::ClonedFrom(slot, presets[1]))
            std::abort();
    }
    if (ops & 4) {
        Material* clone = cls->CloneMaterial(presets[0]);
        if (!clone || !MatRain::Cloned(clone) || !MatRain::ClonedFrom(clone, presets[0]) ||
            !MatRain::IsLERPCompatible(clone, presets[0]))
            std::abort();
        MatRain::LerpParams(clone, presets[0], presets[1], in.Bits());
        clone->Release();
    }
    // Nothing in the slot may point at a preset about to go.
    MatRain::ReplaceParams(slot, slot);
    for (Material* preset : presets)
        preset->Release();
    scene->world->UpdateTimer(in.Byte() * 0.001, 0.0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzzrender::InputLines inputLines;
    static Scene* scene = MakeScene();
    fuzz_bytes::FuzzBytes in(data, size);
    plat::gfx9::Device* device = scene->renderer->GetDXDevice();
    device->ClearRecords();

    // The settings: each attribute present or not, with the input's text.
    TiXmlElement root("config");
    TiXmlElement* render = root.FindOrCreateChildElement("render");
    const uint8_t present = in.Byte();
    const std::string postprocess = Text(in);
    const std::string fxaa = Text(in);
    if (present & 1)
        render->SetAttribute("postprocess", postprocess.c_str());
    if (present & 2)
        render->SetAttribute("fxaa", fxaa.c_str());
    scene->manager->OnChangeSettings(&root);
    const uint level = scene->manager->GetRenderSettings();
    if (level > PP_SETTINGS_MAX_LEVEL)
        std::abort();
    // What was read (or written) reads as the same level again.
    if (ReadPostProcessLevel(&root, "postprocess", "1", PP_SETTINGS_MAX_LEVEL) != level)
        std::abort();
    for (PostProcessEffect* effect : scene->effects) {
        if (effect->HasType(FXAAEffect::TYPE_ID)) {
            const int f = static_cast<FXAAEffect*>(effect)->GetFXAALevel();
            if (f < 0 || f > 1 || uint(f) != ReadPostProcessLevel(&root, "fxaa", "0", 1))
                std::abort();
        }
        if (effect->HasType(SmartGammaEffect::TYPE_ID)) {
            const int g = static_cast<SmartGammaEffect*>(effect)->GetFXAALevel();
            if (g < 0 || g > 2 || uint(g) != ReadPostProcessLevel(&root, "fxaa", "1", 2))
                std::abort();
        }
    }

    for (Material* material : scene->slotMaterials)
        FillVariables(material, in);
    FillSmartGamma(scene->slotMaterials[3], in);
    RunWeather(scene, in);

    // A frame of the camera's chain, then the steps with the input's
    // parameters.
    if (scene->renderer->BeginScene() == 0) {
        scene->world->Render(scene->pipeline, 0);
        auto* effect = static_cast<PostProcessEffectDX9*>(scene->effects[3]);
        SetFullscreenStates();
        if (BindScreenQuad(scene->pipeline, effect, scene->probeClass->GetVertexDeclaration())) {
            const PPRect source = Rect(in);
            const PPRect target = Rect(in);
            const uint samples = in.Byte() % 6;
            const DownsizeMode mode = DownsizeMode(in.Byte() % DOWNSIZE_MODES);
            DownsizePass(in.Byte() & 1, source, effect, scene->probeClass, scene->image, scene->small, samples, target,
                         mode);
            float weights[9];
            const float offset = in.Bits();
            const float deviation = in.Bits();
            ComputeGaussWeights9(weights, offset, deviation);
            const PPRect blurred = Rect(in);
            GaussBlur9(scene->materials, weights, effect, scene->probeClass, scene->small, blurred, 64, 32,
                       (in.Byte() & 1) ? scene->image : nullptr);
            const PPRect reference = Rect(in);
            const PPRect* rects[2] = {&source, &target};
            Texture* textures[2] = {scene->image, scene->small};
            SetScreenTexCoords(rects, textures, 2, in.Byte() & 1, 2, (in.Byte() & 1) ? &reference : nullptr);
            SetSampleGrid(scene->small, in.Byte() % 10, 2, static_cast<int8_t>(in.Byte()));
            SetClampRect(reference, scene->small, 0);
            DrawScreenQuad(effect);
        }
        RunOcclusionAndDepthOfField(scene, in);
        scene->renderer->EndScene();
    }
    for (const plat::gfx9::DrawSnapshot* shot : device->GetSnapshots())
        if (!Finite(shot))
            std::abort();
    CheckSmartGammaExposure(scene->world);
    return 0;
}
