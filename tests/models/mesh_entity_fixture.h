// Set-up of the tests that place a model on an entity: the model test
// fixture with a script entity class ("Crate") and entities showing the
// fixture's model under a given matrix.
#pragma once
#include <vector>

#include "models/xob6_fixture.h"
#include "world/qlr_entity.h"

namespace qlr_test {

class MeshEntityTest : public Xob6Test {
protected:
    void TearDown() override
    {
        for (Entity* e : entities)
            e->SetObject(nullptr, nullptr);
        Xob6Test::TearDown();
    }
    Entity* NewEntity()
    {
        if (!declared) {
            EXPECT_TRUE(ScriptAPITest::Load("class _entity\n{\n}\nclass Crate extends _entity\n{\n}\n")) << LogText();
            declared = true;
        }
        auto* e = static_cast<Entity*>(context->New("Crate", true, nullptr));
        if (e)
            entities.push_back(e);
        return e;
    }
    // An entity showing the fixture's model, placed by the matrix.
    Entity* Show(const Matrix43& matrix = Matrix43(true))
    {
        Entity* e = NewEntity();
        if (!e || !e->SetObject(object, ""))
            return nullptr;
        e->ISetMatrix(matrix);
        return e;
    }

    std::vector<Entity*> entities;
    bool declared = false;
};

} // namespace qlr_test
