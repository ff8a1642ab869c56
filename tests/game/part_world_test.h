// The base of the parts' tests on the interactive bench: parts made from the
// text of one "Component" entity, kept and deleted at the end with the
// deferred calls they left, over a physics world that records its bodies.
#pragma once

#include <string>
#include <vector>

#include "ZeveDed/Entities/Parts/CPart.h"
#include "interactive_bench.h"
#include "models/qlr_meshobject.h"
#include "support/part_fixture.h"

namespace part_test {

class PartWorldTest : public interactive_test::InteractiveTest {
protected:
    // A mesh model of that name.
    class NamedMesh : public qlr::MeshObject {
    public:
        explicit NamedMesh(const char* name) { SetName(name); }
    };

    std::string ExtraKeys() const override { return "<key name=\"component\" type=\"int\"/>"; }
    void TearDown() override
    {
        DeleteParts();
        if (world)
            world->SetPhysics(nullptr);
        InteractiveTest::TearDown();
    }
    // The part of the entity text (its script class the named one, or the
    // class of the text), kept to be deleted at the end; null when none is
    // made.
    game::CPart* MakeFromText(const std::string& text, const char* scriptClass = nullptr)
    {
        qlr::EntityData* data = LoadEntities(text);
        if (!data)
            return nullptr;
        world->SetCurrent();
        auto* part =
            dynamic_cast<game::CPart*>(manager->CreateEntity(nullptr, data->GetEntity(0),
                                                             scriptClass ? qlr::CStr(scriptClass) : qlr::CStr()));
        if (part)
            made.push_back(part);
        return part;
    }
    // The parts made that still live, deleted, then the deferred calls they
    // left.
    void DeleteParts()
    {
        for (game::CPart* part : made)
            if (!part->IsDeleted())
                part->Delete();
        made.clear();
        game.deferred.FlushAllCalls();
        game.preloadedModel = nullptr;
    }

    std::vector<game::CPart*> made;
    RecordingPhysics physics;
};

} // namespace part_test
