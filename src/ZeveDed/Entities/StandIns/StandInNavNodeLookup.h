// The navigation graph's node lookup until the AI's graph answers it: the
// nodes it is given, each a box of the world with its kind, and the
// obstacles attached to each (by the name of the entity each stands for),
// in order; a point inside no box finds no node. An entity's obstacle is
// the AI's entity shape of it, kept off the path-finding worker: the node
// it is attached to blocks the paths.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Parts/NavNode.h"
#include "ZeveDed/Entities/Parts/NavNodeLookup.h"
#include "ZeveDed/Entities/Parts/PartObstacles.h"
#include "ZeveDed/Entities/Parts/ShapeObstacle.h"
#include "math/qlr_vector.h"

namespace game {

class StandInNavNodeLookup : public NavNodeLookup {
public:
    class Node : public NavNode {
    public:
        Node(const qlr::AAB& where, int nodeKind) : box(where), kind(nodeKind) {}
        int GetKind() const override { return kind; }
        void AttachObstacle(PartObstacle& obstacle) override { attached.push_back(NameOf(obstacle)); }
        void DetachObstacle(PartObstacle& obstacle) override
        {
            const std::string name = NameOf(obstacle);
            for (auto it = attached.begin(); it != attached.end(); ++it) {
                if (*it == name) {
                    attached.erase(it);
                    return;
                }
            }
        }
        // Blocked for the AI's paths while an obstacle is attached.
        bool IsBlocked() const { return !attached.empty(); }

        qlr::AAB box;
        int kind;
        std::vector<std::string> attached;

    private:
        static std::string NameOf(PartObstacle& obstacle)
        {
            const auto* shaped = dynamic_cast<ShapeObstacle*>(&obstacle);
            const GameEntity* entity = shaped ? shaped->GetEntity() : nullptr;
            const char* name = entity ? entity->GetName() : nullptr;
            return name ? name : "";
        }
    };

    Node& AddNode(const qlr::AAB& box, int kind)
    {
        nodes.push_back(std::make_unique<Node>(box, kind));
        return *nodes.back();
    }
    NavNode* GetAt(const qlr::Vector3& point) override
    {
        for (const auto& node : nodes) {
            const qlr::AAB& b = node->box;
            if (point.x >= b.min.x && point.x <= b.max.x && point.y >= b.min.y && point.y <= b.max.y &&
                point.z >= b.min.z && point.z <= b.max.z)
                return node.get();
        }
        return nullptr;
    }
    std::unique_ptr<PartObstacle> NewEntityObstacle(GameEntity& entity) override
    {
        std::unique_ptr<ObstacleShape> shape = ShapeObstacle::MakeEntityShape(entity);
        return shape ? std::make_unique<ShapeObstacle>(std::move(shape), &entity) : nullptr;
    }

    std::vector<std::unique_ptr<Node>> nodes;
};

} // namespace game
