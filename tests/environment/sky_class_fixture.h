// The sky's material classes on the headless device: "MatSkyDome",
// "MatSkyDomePlanet" and "MatLensFlare" registered over the repository's
// shaders, a view whose sun and second vertex streams the tests set, the
// view globals the classes read, and textures to put into variables.
#pragma once
#include <string>
#include <vector>

#include "environment/qlr_matlensflare.h"
#include "environment/qlr_matskydome.h"
#include "environment/qlr_matskydomeplanet.h"
#include "environment/qlr_skylightning.h"
#include "materials/class_fixture.h"

namespace sky_class_fixture {

using namespace class_fixture;

// The fake view, answering a second vertex stream for the items that name
// one.
class SkyView : public FakeWorld {
public:
    bool MeshSecondStream(const IMesh* mesh, VertexBuffer** buffer, uint* stride) const override
    {
        for (const auto& s : seconds)
            if (s.mesh == mesh) {
                *buffer = s.buffer;
                *stride = s.stride;
                return true;
            }
        return false;
    }
    struct Second {
        const IMesh* mesh;
        VertexBuffer* buffer;
        uint stride;
    };
    std::vector<Second> seconds;
};

// A lightning of a kind in slot 2, with the quad and colour of its slot
// numbered.
class SkyLightningProbe : public SkyLightning {
public:
    explicit SkyLightningProbe(int kind) : SkyLightning(Desc(kind), nullptr)
    {
        m_iSlot = 2;
        for (uint i = 0; i < QUAD_FLOATS; ++i)
            m_Draw.quads[2][i] = float(i) + 0.25f;
        m_Draw.colors[2] = FColor{0.1f, 0.2f, 0.3f, 0.4f};
    }
    void UpdateFade() override {}
    void* Get() { return this; }

private:
    static SkyLightningDesc Desc(int kind)
    {
        SkyLightningDesc d;
        d.kind = kind;
        return d;
    }
};

class SkyClassTest : public ClassTest {
protected:
    static constexpr float kEyeZ = 100.0f;
    static constexpr float kFar = 10000.0f;

    void SetUp() override
    {
        host = &view;
        Open({"MatSkyDome", "MatSkyDomePlanet", "MatLensFlare"}, 12, 256);
        sky = dynamic_cast<MatSkyDome*>(Class("SkyDome"));
        planet = dynamic_cast<MatSkyDomePlanet*>(Class("SkyDomePlanet"));
        flare = dynamic_cast<MatLensFlare*>(Class("SkyDomeLensFlare"));
        ASSERT_TRUE(sky && planet && flare);
        view.itemMeshes = true;
        MaterialSun sun;
        sun.direction = Vector3(0.0f, 0.6f, 0.8f);
        sun.diffuse = FColor{0.9f, 0.8f, 0.7f, 0.6f};
        sun.ambient = FColor{0.1f, 0.2f, 0.3f, 0.4f};
        sun.intensity = 2.0f;
        view.sun = sun;
        view.ambient = MaterialAmbientColors{sun.diffuse, sun.ambient, FColor{0.5f, 0.25f, 0.125f, 1.0f}};
        view.fog = MaterialFogParams{Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12),
                                     Vector4(13, 14, 15, 16)};
        // The transposed view of a camera looking along y, its translation
        // (7, 8, 9) in the last column.
        Matrix34 viewTrans;
        const float rows[3][4] = {{1, 0, 0, 7}, {0, 0, 1, 8}, {0, -1, 0, 9}};
        std::memcpy(&viewTrans.m[0][0], rows, sizeof rows);
        system->SetMatrix34(MV_VIEWTRANS_MATRIX, viewTrans);
        system->SetVector(MV_EYE_POS, Vector4(10.0f, 20.0f, kEyeZ, 1.0f));
        system->SetScalar(MV_FARPLANE, kFar);
        renderer->SetViewport(RenderViewport{0, 0, 1280, 720, 0.0f, 1.0f});
    }
    void TearDown() override
    {
        for (Texture* t : textures)
            t->Release();
        ClassTest::TearDown();
    }
    // A 1x1 texture of its own (the test keeps one reference).
    Texture* NewTexture(const char* name)
    {
        Texture* t = renderer->CreateTextureWithFormat(CStr(name), 1, 1, 21, 0, 0);
        EXPECT_NE(t, nullptr);
        textures.push_back(t);
        return t;
    }
    // Puts a new texture into the material's variable; answers its id.
    uint Give(Material* m, uint index, const char* name)
    {
        Texture* t = NewTexture(name);
        t->AddRef();
        m->SetTexture(index, t);
        return TextureId(t);
    }
    // One item of the kind flags with that block through the class.
    const gfx::DrawSnapshot* DrawItem(MaterialClass* cls, Material* m, uint flags, void* block,
                                      PassType pass = PASS_AMBIENT)
    {
        item = FakeItem{IMesh{gfx::PT_TRIANGLELIST, 12, ib, vb, 0, 0, 0, 0, 64, 20, 0, 0, 0}, flags, block};
        return Draw(cls, pass, m, block, nullptr, &item.mesh);
    }
    static std::string Name(const std::string& label)
    {
        return label.substr(0, label.find('['));
    }
    static float VS(const gfx::DrawSnapshot* s, uint reg, uint i) { return s->vsFloat[reg][i]; }
    static float PS(const gfx::DrawSnapshot* s, uint reg, uint i) { return s->psFloat[reg][i]; }
    static float StateFloat(const gfx::DrawSnapshot* s, uint state)
    {
        float f = 0.0f;
        std::memcpy(&f, &s->renderStates[state], sizeof f);
        return f;
    }

    SkyView view;
    MatSkyDome* sky = nullptr;
    MatSkyDomePlanet* planet = nullptr;
    MatLensFlare* flare = nullptr;
    FakeItem item{};
    std::vector<Texture*> textures;
};

} // namespace sky_class_fixture
