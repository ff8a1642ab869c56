// The post-process manager and its effects: the quality level read from the
// settings, the levels each effect needs, the set of live effects and its
// references, the settings and shader reloads handed on to the effects, and
// the effects' types and materials.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "files/qlr_xml.h"
#include "materials/material_identity.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matsmartgamma.h"
#include "materials/qlr_matdepthoffield.h"
#include "materials/qlr_matssao.h"
#include "materials/qlr_matfilmgrain.h"
#include "materials/qlr_matrain.h"
#include "materials/qlr_postprocessclasses.h"
#include "particles/qlr_depthoffieldeffect.h"
#include "particles/qlr_filmgraineffect.h"
#include "particles/qlr_fxaaeffect.h"
#include "particles/qlr_postprocessmanager.h"
#include "particles/qlr_raineffect2.h"
#include "particles/qlr_smartgammaeffect.h"
#include "particles/qlr_ssaoeffect.h"
#include "world/plain_world.h"

namespace {

using namespace qlr;

const char* const kEffectNames[] = {"SmartGammaEffect", "FilmGrainEffect", "FXAAEffect",
                                    "DepthOfFieldEffect", "SSAOEffect", "RainEffect2"};

using material_identity::SameCounted;

// Whether found is the manager expected: an effect of a kind the expected
// manager has none of, made through found, is counted in the expected set
// and leaves it when released.
bool IsSameEffectManager(PostProcessManagerBase* found, const PostProcessManager& expected)
{
    if (!found)
        return false;
    const uint before = expected.GetNumEffects();
    PostProcessEffect* made = found->FindOrCreate(CStr("FXAAEffect"));
    if (!made)
        return false;
    const bool counted = expected.GetNumEffects() == before + 1;
    made->Release();
    return counted && expected.GetNumEffects() == before;
}

// A settings root whose "render" element holds the attributes given (null
// value: the attribute is left out).
std::unique_ptr<TiXmlElement> Settings(const char* postprocess, const char* fxaa = nullptr)
{
    auto root = std::make_unique<TiXmlElement>("config");
    TiXmlElement* render = root->FindOrCreateChildElement("render");
    if (postprocess)
        render->SetAttribute("postprocess", postprocess);
    if (fxaa)
        render->SetAttribute("fxaa", fxaa);
    return root;
}

std::string RenderAttribute(TiXmlElement* root, const char* name)
{
    const char* text = root->FindOrCreateChildElement("render")->Attribute(name, static_cast<const char*>(nullptr)).cstr();
    return text ? text : "(none)";
}

// An effect that notes the settings changes and reloads it is told of, and
// answers settings changes as it is told.
class NotingEffect : public PostProcessEffect {
public:
    explicit NotingEffect(std::vector<std::string>* log, bool answer = true) : m_pLog(log), m_bAnswer(answer) {}
    bool OnChangeSettings(TiXmlElement*) override
    {
        m_pLog->push_back("settings");
        return m_bAnswer;
    }
    void OnReloadShaders() override { m_pLog->push_back("reload"); }

private:
    std::vector<std::string>* m_pLog;
    bool m_bAnswer;
};

TEST(PostProcessManager, LevelComesFromRenderPostprocessClampedToTen)
{
    struct Case {
        const char* text; // null: missing
        uint level;
        const char* written;
    };
    const Case cases[] = {
        {nullptr, 1, "1"},   {"-5", 0, "-5"},  {"11", 10, "11"}, {"abc", 0, "abc"},
        {"99999999999999999999", 10, "99999999999999999999"}, {"-99999999999999999999", 0, "-99999999999999999999"},
        {"  3x", 3, "  3x"}, {"0", 0, "0"},    {"10", 10, "10"},
    };
    for (const Case& c : cases) {
        PostProcessManager manager;
        EXPECT_EQ(manager.GetRenderSettings(), 1u);
        auto root = Settings(c.text);
        EXPECT_TRUE(manager.OnChangeSettings(root.get())) << (c.text ? c.text : "missing");
        EXPECT_EQ(manager.GetRenderSettings(), c.level) << (c.text ? c.text : "missing");
        EXPECT_EQ(RenderAttribute(root.get(), "postprocess"), c.written);
    }
    // Inserting reads the settings; without a settings root the level is 1.
    PostProcessManager manager;
    auto root = Settings("4");
    manager.OnInsert(root.get());
    EXPECT_EQ(manager.GetRenderSettings(), 4u);
    manager.OnInsert(nullptr);
    EXPECT_EQ(manager.GetRenderSettings(), 1u);
    EXPECT_EQ(PP_SETTINGS_MAX_LEVEL, 10u);
}

TEST(PostProcessManager, EffectsDrawFromTheirRequiredLevels)
{
    // Level: which of SmartGamma, FilmGrain, FXAA, DepthOfField, SSAO, Rain
    // draw.
    struct Case {
        const char* level;
        bool draws[6];
    };
    const Case cases[] = {
        {"0", {true, true, false, true, false, true}},
        {"1", {true, true, true, true, false, true}},
        {"2", {true, true, true, true, true, true}},
    };
    const int required[6] = {0, 0, 1, 0, 2, 0};
    for (const Case& c : cases) {
        PostProcessManager manager;
        auto root = Settings(c.level);
        manager.OnChangeSettings(root.get());
        for (int i = 0; i < 6; ++i) {
            auto* effect = static_cast<PostProcessEffectDX9*>(manager.FindOrCreate(CStr(kEffectNames[i])));
            ASSERT_NE(effect, nullptr) << kEffectNames[i];
            EXPECT_EQ(effect->GetRequiredLevel(), required[i]) << kEffectNames[i];
            EXPECT_EQ(effect->IsLevelReached(), c.draws[i]) << kEffectNames[i] << " at " << c.level;
            effect->Release();
        }
    }
    // An effect in no manager's set has level 0.
    SSAOEffect lone;
    FilmGrainEffect grain;
    EXPECT_FALSE(lone.IsLevelReached());
    EXPECT_TRUE(grain.IsLevelReached());
}

TEST(PostProcessManager, TheSetHoldsLiveEffectsWithoutReferences)
{
    PostProcessManager manager;
    PostProcessEffect* a = manager.FindOrCreate(CStr("SmartGammaEffect"));
    ASSERT_NE(a, nullptr);
    // The same name, as another text, finds the same object.
    const std::string name = "SmartGammaEffect";
    PostProcessEffect* b = manager.FindOrCreate(CStr(name.c_str()));
    EXPECT_TRUE(SameCounted(a, b));
    EXPECT_EQ(a->RefCount(), 2);
    EXPECT_EQ(manager.GetNumEffects(), 1u);
    EXPECT_TRUE(IsSameEffectManager(a->GetManager(), manager));
    // Names are matched with case; unknown ones make nothing.
    EXPECT_EQ(manager.FindOrCreate(CStr("smartgammaeffect")), nullptr);
    EXPECT_EQ(manager.FindOrCreate(CStr("Bloom")), nullptr);
    EXPECT_EQ(manager.FindOrCreate(CStr(nullptr)), nullptr);
    EXPECT_EQ(manager.GetNumEffects(), 1u);

    // Every factory, each in the set once; the set finds each again as it
    // goes (the releases below take them out one by one).
    std::vector<PostProcessEffect*> all;
    for (const char* effectName : kEffectNames)
        all.push_back(manager.FindOrCreate(CStr(effectName)));
    EXPECT_EQ(manager.GetNumEffects(), 6u);
    for (uint i = 0; i < manager.GetNumEffects(); ++i) {
        int made = 0;
        for (PostProcessEffect* effect : all)
            made += SameCounted(manager.GetEffect(i), effect) ? 1 : 0;
        EXPECT_EQ(made, 1) << "entry " << i;
    }
    for (PostProcessEffect* effect : all)
        effect->Release();
    EXPECT_EQ(manager.GetNumEffects(), 1u);

    b->Release();
    EXPECT_EQ(manager.GetNumEffects(), 1u);
    a->Release();
    EXPECT_EQ(manager.GetNumEffects(), 0u);
    // A later request makes a new object with fresh state.
    PostProcessEffect* again = manager.FindOrCreate(CStr("SmartGammaEffect"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->RefCount(), 1);
    again->Release();
}

TEST(PostProcessManager, InsertAndRemoveKeepToTheirOwnManager)
{
    PostProcessManager first;
    PostProcessManager second;
    auto* effect = new FilmGrainEffect();
    EXPECT_TRUE(first.Insert(effect));
    EXPECT_TRUE(first.Insert(effect) == false); // it has a manager now
    EXPECT_FALSE(second.Insert(effect));
    EXPECT_EQ(first.GetNumEffects(), 1u);
    EXPECT_EQ(second.GetNumEffects(), 0u);
    EXPECT_FALSE(second.Remove(effect));
    EXPECT_TRUE(IsSameEffectManager(effect->GetManager(), first));
    EXPECT_TRUE(first.Remove(effect));
    EXPECT_EQ(effect->GetManager(), nullptr);
    EXPECT_EQ(first.GetNumEffects(), 0u);
    EXPECT_FALSE(first.Remove(effect));
    EXPECT_FALSE(first.Insert(nullptr));
    // Now the second may take it; its release takes it out again.
    EXPECT_TRUE(second.Insert(effect));
    effect->Release();
    EXPECT_EQ(second.GetNumEffects(), 0u);
}

TEST(PostProcessManager, SettingsAndReloadsReachEveryEffect)
{
    std::vector<std::string> log;
    PostProcessManager manager;
    auto root = Settings("2");
    // With no effects the answer is true.
    EXPECT_TRUE(manager.OnChangeSettings(root.get()));

    auto* yes = new NotingEffect(&log, true);
    auto* no = new NotingEffect(&log, false);
    ASSERT_TRUE(manager.Insert(yes));
    ASSERT_TRUE(manager.Insert(no));
    // The AND of the answers; every effect is asked even after a false one.
    EXPECT_FALSE(manager.OnChangeSettings(root.get()));
    EXPECT_EQ(log, (std::vector<std::string>{"settings", "settings"}));
    log.clear();
    manager.OnEvent(ReloadShadersEvent());
    EXPECT_EQ(log, (std::vector<std::string>{"reload", "reload"}));
    log.clear();
    manager.OnEvent(Event());
    EXPECT_TRUE(log.empty());
    no->Release();
    EXPECT_TRUE(manager.OnChangeSettings(root.get()));
    yes->Release();
}

TEST(PostProcessManager, FxaaLevelIsSharedWithSmartGamma)
{
    struct Case {
        const char* fxaa; // null: missing
        int fxaaLevel;
        int smartGammaLevel;
    };
    // FXAA alone: the attribute missing is written "0".
    {
        PostProcessManager manager;
        PostProcessEffect* fxaa = manager.FindOrCreate(CStr("FXAAEffect"));
        auto root = Settings("1");
        manager.OnChangeSettings(root.get());
        EXPECT_EQ(static_cast<FXAAEffect*>(fxaa)->GetFXAALevel(), 0);
        EXPECT_EQ(RenderAttribute(root.get(), "fxaa"), "0");
        fxaa->Release();
    }
    const Case cases[] = {{"2", 1, 2}, {"1", 1, 1}, {"0", 0, 0}, {"-3", 0, 0}, {"x", 0, 0},
                          {"99999999999999999999", 1, 2}};
    for (const Case& c : cases) {
        PostProcessManager manager;
        auto* fxaa = static_cast<FXAAEffect*>(manager.FindOrCreate(CStr("FXAAEffect")));
        auto* gamma = static_cast<SmartGammaEffect*>(manager.FindOrCreate(CStr("SmartGammaEffect")));
        EXPECT_EQ(fxaa->GetFXAALevel(), 0);
        EXPECT_EQ(gamma->GetFXAALevel(), 1);
        auto root = Settings("1", c.fxaa);
        EXPECT_TRUE(manager.OnChangeSettings(root.get()));
        EXPECT_EQ(fxaa->GetFXAALevel(), c.fxaaLevel) << c.fxaa;
        EXPECT_EQ(gamma->GetFXAALevel(), c.smartGammaLevel) << c.fxaa;
        fxaa->Release();
        gamma->Release();
    }
    // Both missing: whichever the set asks first writes its default, and the
    // other reads it.
    PostProcessManager manager;
    auto* fxaa = static_cast<FXAAEffect*>(manager.FindOrCreate(CStr("FXAAEffect")));
    auto* gamma = static_cast<SmartGammaEffect*>(manager.FindOrCreate(CStr("SmartGammaEffect")));
    auto root = Settings("1");
    manager.OnChangeSettings(root.get());
    const bool fxaaFirst = SameCounted(manager.GetEffect(0), fxaa);
    EXPECT_EQ(RenderAttribute(root.get(), "fxaa"), fxaaFirst ? "0" : "1");
    EXPECT_EQ(fxaa->GetFXAALevel(), fxaaFirst ? 0 : 1);
    EXPECT_EQ(gamma->GetFXAALevel(), fxaaFirst ? 0 : 1);
    fxaa->Release();
    gamma->Release();
}

TEST(PostProcessManager, EffectsCarryTheirTypesAndMatchOnlyTheirOwnClass)
{
    struct Case {
        const char* name;
        uint id;
        std::shared_ptr<MaterialClass> cls;
    };
    const Case cases[] = {
        {"SmartGammaEffect", 7006, std::make_shared<MatSmartGamma>(nullptr)},
        {"FilmGrainEffect", 7007, std::make_shared<MatFilmGrain>(nullptr)},
        {"FXAAEffect", 7008, std::make_shared<MatFXAA>(nullptr)},
        {"DepthOfFieldEffect", 7009, std::make_shared<MatDepthOfField>(nullptr)},
        {"SSAOEffect", 7010, std::make_shared<MatSSAO>(nullptr)},
        {"RainEffect2", 7011, std::make_shared<MatRain>(nullptr)},
    };
    PostProcessManager manager;
    EXPECT_TRUE(manager.HasType(100018) && manager.HasType(100000) && manager.HasType(0));
    EXPECT_STREQ(manager.GetTypeName(), "PostProcessManager");
    std::vector<std::unique_ptr<Material>> materials;
    for (const Case& c : cases) {
        auto material = std::make_unique<Material>(nullptr, c.name);
        ASSERT_TRUE(material->SetMaterialClass(c.cls.get()));
        materials.push_back(std::move(material));
    }
    Material classless(nullptr, "none");
    for (const Case& c : cases) {
        PostProcessEffect* effect = manager.FindOrCreate(CStr(c.name));
        ASSERT_NE(effect, nullptr);
        EXPECT_STREQ(effect->GetTypeName(), c.name);
        EXPECT_EQ(effect->GetTypeID(), c.id);
        EXPECT_TRUE(effect->HasType(0) && effect->HasType(7000) && effect->HasType(7001) && effect->HasType(c.id));
        EXPECT_FALSE(effect->HasType(c.id == 7006 ? 7007 : 7006));
        EXPECT_TRUE(effect->IsValid());
        for (size_t m = 0; m < materials.size(); ++m)
            EXPECT_EQ(effect->IsMaterialCompatible(materials[m].get()), materials[m]->GetName() == std::string(c.name))
                << c.name << " with " << materials[m]->GetName();
        EXPECT_FALSE(effect->IsMaterialCompatible(nullptr));
        EXPECT_FALSE(effect->IsMaterialCompatible(&classless));
        effect->Release();
    }
    // The blurring effects start with their Gaussian weights.
    auto* gamma = static_cast<SmartGammaEffect*>(manager.FindOrCreate(CStr("SmartGammaEffect")));
    auto* dof = static_cast<DepthOfFieldEffect*>(manager.FindOrCreate(CStr("DepthOfFieldEffect")));
    for (int i = 0; i < 9; ++i) {
        EXPECT_FLOAT_EQ(gamma->GetGaussWeights()[i], dof->GetGaussWeights()[i]);
        EXPECT_FLOAT_EQ(gamma->GetGaussWeights()[i], gamma->GetGaussWeights()[8 - i]);
    }
    EXPECT_GT(gamma->GetGaussWeights()[4], gamma->GetGaussWeights()[3]);
    gamma->Release();
    dof->Release();
    RainEffect2 rain;
    EXPECT_FLOAT_EQ(rain.GetVisibilityWeight(), 1.0f);
    EXPECT_FLOAT_EQ(rain.GetTime(), 0.0f);
    // A fresh base effect answers with the base behaviour.
    PostProcessEffect plain;
    EXPECT_EQ(plain.AllocUserData(nullptr), nullptr);
    EXPECT_TRUE(plain.OnChangeSettings(nullptr));
    EXPECT_FALSE(plain.IsMaterialCompatible(materials[0].get()));
    EXPECT_TRUE(plain.HasType(7000) && !plain.HasType(7001));
}

TEST(PostProcessManager, ManagerGoingFirstLeavesTheWorldsEffectsAlive)
{
    auto world = std::make_unique<PlainWorld>();
    auto manager = std::make_unique<PostProcessManager>();
    manager->SetCurrent();
    EXPECT_TRUE(IsSameEffectManager(PostProcessManagerBase::GetCurrent(), *manager));
    PostProcessEffect* gamma = manager->FindOrCreate(CStr("SmartGammaEffect"));
    PostProcessEffect* grain = manager->FindOrCreate(CStr("FilmGrainEffect"));
    world->SetPostprocessEffect(3, gamma, 0x3u, nullptr);
    world->SetPostprocessEffect(5, grain, 0x1u, nullptr);
    gamma->Release();
    grain->Release();
    EXPECT_EQ(gamma->RefCount(), 2);
    manager.reset();
    // The current manager went with it; the effects stay with the world,
    // detached.
    EXPECT_EQ(PostProcessManagerBase::GetCurrent(), nullptr);
    EXPECT_TRUE(SameCounted(world->GetPostprocessEffect(1, 3), gamma));
    EXPECT_EQ(gamma->GetManager(), nullptr);
    EXPECT_EQ(gamma->RefCount(), 2);
    EXPECT_EQ(grain->RefCount(), 1);
    EXPECT_FALSE(world->SetCameraPostProcessEffect(0, 3, CStr("SmartGammaEffect"), CStr("postprocess/x")));
    world.reset(); // releases the last references
}

TEST(PostProcessManager, WorldsPlaceEffectsByNameThroughTheCurrentManager)
{
    auto materials = std::make_unique<IMaterialSystem>(nullptr);
    {
        PlainWorld world;
        PostProcessManager manager;
        manager.SetCurrent();
        ASSERT_TRUE(world.SetCameraPostProcessEffect(0, 3, CStr("SmartGammaEffect"), CStr("postprocess/sg")));
        PostProcessEffect* gamma = world.GetPostprocessEffect(0, 3);
        ASSERT_NE(gamma, nullptr);
        EXPECT_STREQ(gamma->GetTypeName(), "SmartGammaEffect");
        EXPECT_EQ(gamma->RefCount(), 1); // the slot's only
        Material* material = world.GetPostprocessMaterial(0, 3);
        // An unknown effect answers false and leaves the slot as it was.
        EXPECT_FALSE(world.SetCameraPostProcessEffect(0, 3, CStr("BloomEffect"), CStr("postprocess/bloom")));
        EXPECT_TRUE(SameCounted(world.GetPostprocessEffect(0, 3), gamma));
        EXPECT_TRUE(SameCounted(world.GetPostprocessMaterial(0, 3), material));
        EXPECT_EQ(manager.GetNumEffects(), 1u);
        world.SetPostprocessEffect(3, nullptr, 1u, nullptr);
        EXPECT_EQ(manager.GetNumEffects(), 0u);
    }
    EXPECT_EQ(PostProcessManagerBase::GetCurrent(), nullptr);
}

} // namespace
