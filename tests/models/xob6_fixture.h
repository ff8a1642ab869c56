// Set-up of the model tests: the animation test fixture with bones
// ("Spine", "Head", "Layer1") and a pivot ("Grip", index 3), a material
// system holding "wood", "metal" and "glass", and one empty model named
// "models/boat.xob" to load writer-made files into.
#pragma once
#include <string>
#include <vector>

#include "common/qlr_memory.h"
#include "common/qlr_stream.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "models/models_fixture.h"
#include "models/qlr_meshobject.h"
#include "models/xob6_writer.h"

namespace qlr_test {

class Xob6Test : public AnimTest {
protected:
    void SetUp() override
    {
        AnimTest::SetUp();
        objectsBefore = MemoryManager::GetUsage(MEMUSAGE_OBJECTS);
        materials = new IMaterialSystem(nullptr);
        materials->SetCurrent();
        for (const char* name : {"wood", "metal", "glass"})
            materials->GetMaterial(name); // the registry's reference
        Skeletons("<skeleton name='A'><bone name='Spine'/><bone name='Head'/><bone name='Layer1'/></skeleton>");
        ASSERT_TRUE(system->LoadSkeletons("anm/skeletons.xml"));
        Write("anm/pivots.xml", "<pivots><pivot name='Grip' index='3'/></pivots>");
        ASSERT_TRUE(system->LoadPivots("anm/pivots.xml"));
        object = new MeshObject();
        object->SetName("models/boat.xob");
    }
    void TearDown() override
    {
        MeshObject::SetMinLoadedLOD(0);
        delete object;
        EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_OBJECTS), objectsBefore); // balanced
        delete materials;
        AnimTest::TearDown();
    }

    bool Load(const xob6::Bytes& bytes)
    {
        CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
        return object->Load(&stream);
    }

    // Two nodes (Spine with child Head) and the given levels, each a quad
    // of material "wood".
    static xob6::Model Basic(int levels = 1, bool skinned = false)
    {
        xob6::Model m;
        m.nodes.resize(2);
        m.nodes[0].name = m.Name("Spine");
        m.nodes[0].child = 1;
        m.nodes[1].name = m.Name("Head");
        m.nodes[1].translation[2] = 2.0f;
        for (int l = 0; l < levels; ++l) {
            xob6::Lod lod;
            lod.meshes.push_back(xob6::Quad(m, "wood", skinned));
            m.lods.push_back(lod);
        }
        return m;
    }

    MaterialSystem* materials = nullptr;
    MeshObject* object = nullptr;
    int objectsBefore = 0;
};

} // namespace qlr_test
