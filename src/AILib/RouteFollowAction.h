// Follows a route from a start node (null: the route's end in the running
// direction) in one direction, up to an end node (exclusive; null: no
// limit). The route's points go to the motion request, the next one first;
// the route's advance step moves the cursor on as the unit reaches nodes.
// The action ends when the unit arrives at the last point, except on a
// closed or back-and-forth route, which starts again at its first node
// (forward) or last node (backward) each time. An aircraft flies the route
// at the levels it is given. A restored action finds its route by name and
// its nodes by index once the whole save is read; without the route it
// ends without moving.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AILib/RouteCursor.h"
#include "AILib/UnitAI/UnitAction.h"

class RouteInst;
class RouteNode;

class RouteFollowAction : public UnitAction {
public:
    static constexpr int kKind = 1;

    RouteFollowAction() : RouteFollowAction(nullptr, true, false, nullptr, nullptr) {}
    RouteFollowAction(RouteInst* route, bool forward, bool extraFlag, RouteNode* startNode, RouteNode* endNode);
    ~RouteFollowAction() override;

    void OnAdded() override;
    bool IsDone() override;
    bool IsActive() override { return true; }
    void Update(float timeSlice) override;
    void Start() override;
    void Stop() override;
    std::unique_ptr<UnitAction> Clone() const override;
    void Read(qlr::SerializeInputAdapter& in) override;
    void Write(qlr::SerializeOutputAdapter& out) const override;
    void PostLoad() override;
    const char* GetTypeName() const override { return "RouteFollowAction"; }

    RouteInst* GetRoute() const { return m_route; }
    RouteNode* GetStartNode() const { return m_startNode; }
    RouteNode* GetEndNode() const { return m_endNode; }
    const RouteCursor& GetCursor() const { return m_cursor; }
    const std::vector<qlr::Vector3>& GetPoints() const { return m_points; }
    const qlr::Vector3& GetTargetPoint() const { return m_targetPoint; }
    bool IsForwardAtStart() const { return m_forwardAtStart; }
    bool GetExtraFlag() const { return m_extraFlag; }
    bool IsFinished() const { return m_finished; }
    bool Repeats() const { return m_repeats; }
    bool KeepsCursor() const { return m_keepCursor; }
    bool NeedsRebuild() const { return m_rebuild; }
    int GetTicket() const { return m_ticket; }

protected:
    // A copy made from the same arguments, of the class of the copy.
    virtual std::unique_ptr<RouteFollowAction> MakeSibling() const;
    void CopyProgressTo(RouteFollowAction& copy) const;

private:
    // What a save gave until the route resolves.
    struct PendingLoad {
        std::string routeName;
        int startIndex = -1;
        int endIndex = -1;
        int currentIndex = -1;
    };

    bool ComputeRepeats() const;

    RouteInst* m_route;
    RouteNode* m_startNode;
    RouteNode* m_endNode;
    RouteCursor m_cursor;
    std::vector<qlr::Vector3> m_points;
    qlr::Vector3 m_targetPoint{0.0f, 0.0f, 0.0f};
    bool m_forwardAtStart;
    bool m_rebuild = true;
    bool m_repeats = false;
    bool m_extraFlag;
    bool m_finished = false;
    bool m_keepCursor = false;
    int m_ticket = -1;
    std::unique_ptr<PendingLoad> m_pendingLoad;
};
