// The parts' obstacles until the AI's navigation graph takes them: a graph
// that exists while graph is set and notes, in order, what the parts ask of
// it (the part's name, the kind of request and the position or switch).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Parts/PartObstacles.h"

namespace game {

class StandInPartObstacles : public PartObstacles {
public:
    struct Request {
        std::string part;
        std::string kind; // "add", "sphere", "blocker", "enable", "disable", "move", "remove"
        qlr::Vector3 position = qlr::Vector3(0.0f, 0.0f, 0.0f);
        // A sphere's radius; a blocker's two values.
        float values[2] = {0.0f, 0.0f};
    };
    // An obstacle as noted: the name of the part it stands for.
    class Recorded : public PartObstacle {
    public:
        explicit Recorded(std::string part) : name(std::move(part)) {}
        std::string name;
    };

    bool HasGraph() override { return graph; }
    std::unique_ptr<PartObstacle> Add(GameEntity& part, const qlr::MeshObject&) override
    {
        if (!graph)
            return nullptr;
        const char* name = part.GetName();
        requests.push_back({name ? name : "", "add", part.GetOrigin(), {0.0f, 0.0f}});
        return std::make_unique<Recorded>(name ? name : "");
    }
    std::unique_ptr<PartObstacle> AddSphere(GameEntity& part, const qlr::Vector3& centre, float radius) override
    {
        if (!graph)
            return nullptr;
        const char* name = part.GetName();
        requests.push_back({name ? name : "", "sphere", centre, {radius, 0.0f}});
        return std::make_unique<Recorded>(name ? name : "");
    }
    std::unique_ptr<PartObstacle> AddBlocker(GameEntity& part, const qlr::AAB& box, float first,
                                             float second) override
    {
        if (!graph)
            return nullptr;
        const char* name = part.GetName();
        requests.push_back({name ? name : "", "blocker", (box.min + box.max) * 0.5f, {first, second}});
        return std::make_unique<Recorded>(name ? name : "");
    }
    void Enable(PartObstacle& obstacle, bool on) override { Note(obstacle, on ? "enable" : "disable"); }
    void Move(PartObstacle& obstacle, const qlr::Vector3& position) override { Note(obstacle, "move", position); }
    void Remove(PartObstacle& obstacle) override { Note(obstacle, "remove"); }

    bool graph = false;
    std::vector<Request> requests;

private:
    void Note(PartObstacle& obstacle, const char* kind, const qlr::Vector3& at = qlr::Vector3(0.0f, 0.0f, 0.0f))
    {
        requests.push_back({static_cast<Recorded&>(obstacle).name, kind, at, {0.0f, 0.0f}});
    }
};

} // namespace game
