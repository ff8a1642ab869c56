// The sprite classes over the special classes' fixture: their rows
// registered besides the others, a sprite size the world answers for every
// object, and the instanced path of the pass protocol.
#pragma once
#include "materials/qlr_matsimplerefract.h"
#include "materials/qlr_matsprite.h"
#include "class_fixture.h"

namespace class_fixture {

class SpriteClassTest : public SpecialClassTest {
protected:
    void SetUp() override
    {
        SpecialClassTest::SetUp();
        for (const char* row : {"MatGenericSprite", "MatSprite", "MatSimpleRefract"})
            ASSERT_EQ(RegisterEngineMaterialClass(system, row), ClassRegistration::Registered) << row;
        generic = dynamic_cast<MatGenericSprite*>(Class("GenericSprite"));
        sprite = dynamic_cast<MatSprite*>(Class("Sprite"));
        refract = dynamic_cast<MatSimpleRefract*>(Class("SimpleRefract"));
        ASSERT_TRUE(generic && sprite && refract);
        world.spriteSize = Vector2(1.0f, 1.0f);
        world.depthTexture = system->GetTexture(MV_BLACK_TEXTURE);
        system->SetScalar(MV_DEPTH_RANGE, 6400.0f);
        // The pipeline's sprite items: no buffers of their own.
        item.mesh = IMesh{gfx::PT_TRIANGLELIST, 0, nullptr, nullptr, 0, 0, 0, 0, 4, 2, 0, 0, 0};
    }
    // A material of the class with integer, float and boolean values by
    // name, finalised.
    struct Value {
        const char* name;
        float value;
    };
    Material* Finalized(MatGenericSprite* cls, std::initializer_list<Value> values = {})
    {
        Material* m = New(cls->GetName());
        for (const Value& v : values) {
            const uint index = cls->GetVariableIndex(CStr(v.name));
            EXPECT_NE(index, 0xFFFFFFFFu) << v.name;
            switch (cls->GetVariableType(index)) {
            case DVT_INT:
                m->SetInteger(index, int(v.value));
                break;
            case DVT_BOOL:
                m->SetBoolean(index, v.value != 0.0f);
                break;
            default:
                m->SetScalar(index, v.value);
                break;
            }
        }
        cls->OnMaterialFinalize(m);
        return m;
    }
    // One batch of the objects through the instanced path, the last of its
    // frame; answers the draws it made.
    std::vector<const gfx::DrawSnapshot*> DrawBatch(MatGenericSprite* cls, Material* m,
                                                    std::vector<FakeObject>& objects)
    {
        std::vector<DrawnObject*> contexts;
        for (FakeObject& o : objects)
            contexts.push_back(&o);
        device()->ClearRecords();
        cls->OnSet(host, PASS_AMBIENT);
        cls->BeginInstanced(host, PASS_AMBIENT, contexts.empty() ? nullptr : contexts[0], m, &item.mesh, nullptr);
        cls->RenderInstances(host, PASS_AMBIENT, &item.mesh, contexts.data(), uint(contexts.size()));
        // The frame ends with the batch: the class lets its objects go.
        cls->EndFrame();
        return device()->GetSnapshots();
    }

    MatGenericSprite* generic = nullptr;
    MatSprite* sprite = nullptr;
    MatSimpleRefract* refract = nullptr;
};

} // namespace class_fixture
