// A man of eleven bones for runs and benchmarks that have no model file: a
// skeleton standing on its origin, 64 units tall (pelvis at 32, head at 60,
// shins just above the ground), and a ragdoll definition for it, loaded into
// the physics manager under the given name (or the same bones with other
// offsets and definition, for benchmarks that want a bigger man). The bones are registered with
// the current animation system (one is made when none is current); the
// mesh object is shared by every entity that shows the figure and must
// outlive them.
#pragma once
#include <cstring>
#include <string>

#include "models/qlr_animationsystem.h"
#include "models/qlr_meshobject.h"
#include "models/qlr_skeleton.h"
#include "physics/qlr_bulletmanager.h"

namespace benchscene {

class RagdollFigure {
public:
    static constexpr unsigned BoneCount = 11;

    // Node i: its name, parent and offset from the parent.
    struct Node {
        const char* name;
        int parent;
        qlr::Vector3 offset;
    };

    // The standard man, his ragdoll under the given name with the given
    // material on every body.
    RagdollFigure(qlr::BulletManager& manager, const char* ragdollName, const char* material)
        : RagdollFigure(manager, Nodes(), Definition(ragdollName, material, kRadii), "models/figure.xob")
    {
        mesh->SetBoundingBox(qlr::AAB(-16.0f, -16.0f, 0.0f, 16.0f, 16.0f, 64.0f), 40.0f);
    }

    // A figure of the same eleven bones with other offsets and another
    // ragdoll definition (the text of a ragdolls file).
    RagdollFigure(qlr::BulletManager& manager, const Node* nodes, const std::string& definition, const char* meshName)
    {
        // The system made here is the process's current one from now on.
        if (!qlr::g_pAnimationSystem)
            (new qlr::AnimationSystem())->SetCurrent();
        for (unsigned i = 0; i < BoneCount; ++i)
            qlr::g_pAnimationSystem->FindOrCreateBone(qlr::CStr(nodes[i].name));
        m_loaded =
            manager.LoadRagdollsText("physics/ragdolls.h", definition.c_str(), static_cast<int>(definition.size()));
        mesh->SetName(meshName);
        qlr::Skeleton& skeleton = mesh->GetSkeleton();
        skeleton.AllocHierarchy(BoneCount);
        int last[BoneCount];
        for (unsigned i = 0; i < BoneCount; ++i) {
            last[i] = -1;
            skeleton.GetNode(i).name = nodes[i].name;
            skeleton.GetNode(i).child = -1;
            skeleton.GetNode(i).sibling = -1;
            skeleton.GetRestKey(i).SetIdentity();
            skeleton.GetRestKey(i).translation = nodes[i].offset;
        }
        for (unsigned i = 1; i < BoneCount; ++i) {
            const int p = nodes[i].parent;
            if (last[p] < 0)
                skeleton.GetNode(static_cast<unsigned>(p)).child = static_cast<int>(i);
            else
                skeleton.GetNode(static_cast<unsigned>(last[p])).sibling = static_cast<int>(i);
            last[p] = static_cast<int>(i);
        }
        skeleton.ComputeInverseBindPose();
    }
    // The mesh is let go; the animation system stays current.
    ~RagdollFigure() { mesh->Release(); }
    RagdollFigure(const RagdollFigure&) = delete;
    RagdollFigure& operator=(const RagdollFigure&) = delete;

    // Whether the definition was read.
    bool Loaded() const { return m_loaded; }

    qlr::MeshObject* mesh = new qlr::MeshObject();

    // The ragdoll of the eleven bones under the given name: ten joints and a
    // body to each bone, of the given radii (as they are to be written) and
    // material.
    static std::string Definition(const char* name, const char* material, const char* const (&radii)[BoneCount])
    {
        const std::string m = std::string("\"") + material + "\"\n";
        std::string text = std::string("ragdoll \"") + name + "\"\n{\n";
        text += " bone \"Pelvis\", true, 3\n {\n"
                "  bone \"Spine\", true, 2\n  {\n   balljoint \"0 0 1\", 20, 20, 0.5\n"
                "   bone \"Chest\", true, 2\n   {\n    balljoint \"0 0 1\", 20, 20, 0.5\n"
                "    bone \"Head\", true, 1\n    {\n     balljoint \"0 0 1\", 30, 30, 0.5\n    }\n"
                "    bone \"LArm\", true, 1\n    {\n     balljoint \"0 1 0\", 60, 30, 0.5\n"
                "     bone \"LForearm\", true, 1\n     {\n      balljoint \"0 1 0\", 60, 30, 0.5\n     }\n"
                "    }\n"
                "    bone \"RArm\", true, 1\n    {\n     balljoint \"0 -1 0\", 60, 30, 0.5\n"
                "     bone \"RForearm\", true, 1\n     {\n      balljoint \"0 -1 0\", 60, 30, 0.5\n     }\n"
                "    }\n"
                "   }\n  }\n"
                "  bone \"LThigh\", true, 2\n  {\n   balljoint \"0 0 -1\", 45, 20, 0.5\n"
                "   bone \"LShin\", true, 1\n   {\n    balljoint \"0 0 -1\", 45, 20, 0.5\n   }\n  }\n"
                "  bone \"RThigh\", true, 2\n  {\n   balljoint \"0 0 -1\", 45, 20, 0.5\n  }\n"
                " }\n";
        static const char* const bodies[BoneCount][2] = {
            {"Pelvis", "Spine"}, {"Spine", "Chest"},       {"Chest", "Head"}, {"Head", "Head"},
            {"LArm", "LForearm"}, {"LForearm", "LForearm"}, {"RArm", "RForearm"}, {"RForearm", "RForearm"},
            {"LThigh", "LShin"}, {"LShin", "LShin"},       {"RThigh", "RThigh"},
        };
        for (unsigned i = 0; i < BoneCount; ++i)
            text += std::string(" geometry \"") + bodies[i][0] + "\", \"" + bodies[i][1] + "\", " + radii[i] + ", " + m;
        text += "}\n";
        return text;
    }

private:
    static constexpr const char* kRadii[BoneCount] = {"6", "6", "5", "5", "3", "3", "3", "3", "4", "3.5", "4"};

    static const Node* Nodes()
    {
        static const Node nodes[BoneCount] = {
            {"Pelvis", -1, qlr::Vector3(0, 0, 32)}, {"Spine", 0, qlr::Vector3(0, 0, 10)},
            {"Chest", 1, qlr::Vector3(0, 0, 10)},   {"Head", 2, qlr::Vector3(0, 0, 8)},
            {"LArm", 2, qlr::Vector3(0, 10, 0)},    {"LForearm", 4, qlr::Vector3(0, 12, 0)},
            {"RArm", 2, qlr::Vector3(0, -10, 0)},   {"RForearm", 6, qlr::Vector3(0, -12, 0)},
            {"LThigh", 0, qlr::Vector3(0, 5, -14)}, {"LShin", 8, qlr::Vector3(0, 0, -14)},
            {"RThigh", 0, qlr::Vector3(0, -5, -14)},
        };
        return nodes;
    }

    bool m_loaded = false;
};

} // namespace benchscene
