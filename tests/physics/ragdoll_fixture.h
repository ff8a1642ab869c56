// Set-up of the ragdoll tests: a bone registry and ragdoll definitions over
// a three-node skeleton (Pelvis, Spine 64 units above it, Head 64 above
// that) on a mesh model.
#pragma once
#include <cstring>
#include <string>

#include "models/qlr_animationsystem.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "physics/qlr_bulletragdoll.h"
#include "physics_fixture.h"

namespace qlr_test {

const char* const RAGDOLLS = "ragdoll \"Human\"\n"
                             "{\n"
                             "    bone \"Pelvis\", true, 1\n"
                             "    {\n"
                             "        bone \"Spine\", true, 1\n"
                             "        {\n"
                             "            balljoint \"0 0 1\", 30, 45, 0.5\n"
                             "            bone \"Head\", true, 2\n"
                             "            {\n"
                             "                hingejoint \"1 0 0\", -30, 60, 0.9\n"
                             "            }\n"
                             "        }\n"
                             "    }\n"
                             "    geometry \"Pelvis\", \"Spine\", 8, \"material/test\"\n"
                             "    geometry \"Spine\", \"Head\", 8, \"material/test\"\n"
                             "    geometry \"Head\", \"Head\", 8, \"material/test\"\n"
                             "}\n"
                             "ragdoll \"Stiff\"\n"
                             "{\n"
                             "    bone \"Pelvis\", true, 1\n"
                             "    {\n"
                             "        bone \"Spine\", true, 1\n"
                             "        {\n"
                             "            fixedjoint\n"
                             "            bone \"Head\", false\n"
                             "        }\n"
                             "    }\n"
                             "    geometry \"Pelvis\", \"Spine\", 8, \"material/test\"\n"
                             "    geometry \"Spine\", \"Head\", 8, \"material/test\"\n"
                             "    geometry \"Head\", \"Head\", 8, \"material/test\"\n"
                             "}\n"
                             "ragdoll \"Massless\"\n"
                             "{\n"
                             "    bone \"Pelvis\", true\n"
                             "    bone \"Spine\", true\n"
                             "    bone \"Head\", true\n"
                             "    geometry \"Pelvis\", \"Spine\", 8, \"material/test\"\n"
                             "    geometry \"Spine\", \"Head\", 8, \"material/test\"\n"
                             "    geometry \"Head\", \"Head\", 8, \"material/test\"\n"
                             "}\n"
                             "ragdoll \"Added\"\n"
                             "{\n"
                             "    bone \"Pelvis\", true, 1\n"
                             "    {\n"
                             "        addbone \"Tip\", \"0 0 32\", true\n"
                             "        bone \"Spine\", true, 1\n"
                             "        {\n"
                             "            balljoint \"0 0 1\", 30, 45, 0.5\n"
                             "        }\n"
                             "    }\n"
                             "    geometry \"Tip\", \"Tip\", 8, \"material/test\"\n"
                             "    geometry \"Spine\", \"Spine\", 8, \"material/test\"\n"
                             "}\n"
                             "ragdoll \"Tailed\"\n"
                             "{\n"
                             "    bone \"Pelvis\", true, 1\n"
                             "    bone \"Tail\", true, 1\n"
                             "}\n";

class RagdollTest : public PhysicsWorldTest {
protected:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        animation = new AnimationSystem();
        animation->SetCurrent();
        for (const char* bone : {"Pelvis", "Spine", "Head", "Tail"})
            ASSERT_NE(animation->FindOrCreateBone(CStr(bone)), nullptr);
        ASSERT_TRUE(
            manager->LoadRagdollsText("physics/ragdolls.h", RAGDOLLS, static_cast<int>(std::strlen(RAGDOLLS))))
            << LogText();
        mesh = new MeshObject();
        mesh->SetName("models/man.xob");
        Skeleton& s = mesh->GetSkeleton();
        s.AllocHierarchy(3);
        const char* names[] = {"Pelvis", "Spine", "Head"};
        for (uint i = 0; i < 3; ++i) {
            s.GetNode(i).name = names[i];
            s.GetNode(i).child = i < 2 ? static_cast<int>(i + 1) : -1;
            s.GetNode(i).sibling = -1;
            s.GetRestKey(i).SetIdentity();
            if (i > 0)
                s.GetRestKey(i).translation = Vector3(0, 0, 64);
        }
        s.ComputeInverseBindPose();
    }
    void TearDown() override
    {
        for (PhysEntity* e : made) {
            physics->DestroyBody(e);
            e->SetObject(nullptr, nullptr);
        }
        delete mesh;
        delete animation;
        PhysicsWorldTest::TearDown();
    }
    PhysEntity* Man(const Vector3& at)
    {
        PhysEntity* e = New("man", at);
        e->SetObject(mesh, nullptr);
        return e;
    }
    static MeshObjectAnimatedInstance* Instance(Entity* e)
    {
        return static_cast<MeshObjectAnimatedInstance*>(e->GetInstance());
    }
    bool Has(int level, const std::string& text)
    {
        for (const std::string& line : Logged(level))
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    AnimationSystem* animation = nullptr;
    MeshObject* mesh = nullptr;
};

} // namespace qlr_test
