// The island as far as the session needs it: its name, its template's name
// and the world file the template names, its own world file when it has a
// custom world, its centre on the strategic map,
// whether it is enabled in the game, and its dock points.
#pragma once

#include <string>
#include <vector>

#include "math/qlr_vector.h"

namespace qlr {
class Instance;
}

class IslandModel {
public:
    IslandModel(const char* name, const char* templateName, const char* world)
        : m_name(name ? name : ""), m_templateName(templateName ? templateName : ""), m_world(world ? world : "")
    {
    }
    virtual ~IslandModel() = default;

    const std::string& GetName() const { return m_name; }
    const std::string& GetTemplateName() const { return m_templateName; }
    const std::string& GetWorld() const { return m_world; }
    // An island with a custom world plays its own world file, or its
    // template's world when that file is empty.
    void SetCustomWorld(const char* file)
    {
        m_hasCustomWorld = true;
        m_customWorld = file ? file : "";
    }
    bool HasCustomWorld() const { return m_hasCustomWorld; }
    const std::string& GetCustomWorld() const { return m_customWorld; }
    void SetPosition(const qlr::Vector3& position) { m_position = position; }
    const qlr::Vector3& GetPosition() const { return m_position; }
    void SetEnabledInGame(bool enabled) { m_enabled = enabled; }
    bool IsEnabledInGame() const { return m_enabled; }
    // Whether the strategic map shows it.
    void SetEnabledOnMap(bool enabled) { m_enabledOnMap = enabled; }
    bool IsEnabledOnMap() const { return m_enabledOnMap; }
    // The island's entity in the strategy world (its script object for the
    // campaign's events); null without one.
    void SetEntity(qlr::Instance* entity) { m_entity = entity; }
    qlr::Instance* GetEntity() const { return m_entity; }
    // The number the island registered with the session (-1 before).
    void RegisterIndex(int index) { m_index = index; }
    int GetRegisteredIndex() const { return m_index; }
    void AddDockPoint(const qlr::Vector3& point)
    {
        m_dockPoints.push_back(point);
        m_dockHolders.push_back(-1);
    }
    const std::vector<qlr::Vector3>& GetDockPoints() const { return m_dockPoints; }
    // The dock point nearest to `near` that no other player holds (ties
    // keep the first); -1 when there is none. Holding it marks it taken.
    int FindFreeDockPoint(const qlr::Vector3& near, int player) const
    {
        int best = -1;
        float bestDistance = 0.0f;
        for (size_t i = 0; i < m_dockPoints.size(); ++i) {
            if (m_dockHolders[i] != -1 && m_dockHolders[i] != player)
                continue;
            const qlr::Vector3 d = m_dockPoints[i] - near;
            const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
            if (best < 0 || distance < bestDistance) {
                best = int(i);
                bestDistance = distance;
            }
        }
        return best;
    }
    void HoldDockPoint(int index, int player)
    {
        for (int& holder : m_dockHolders)
            if (holder == player)
                holder = -1;
        if (index >= 0 && size_t(index) < m_dockHolders.size())
            m_dockHolders[size_t(index)] = player;
    }
    int GetDockHolder(int index) const
    {
        return index >= 0 && size_t(index) < m_dockHolders.size() ? m_dockHolders[size_t(index)] : -1;
    }
    // The island's day state follows the day clock.
    void AdvanceDayState(float step) { m_dayState += step; }
    float GetDayState() const { return m_dayState; }
    void AddKeyPoint(const qlr::Vector3& point) { m_keyPoints.push_back(point); }
    const std::vector<qlr::Vector3>& GetKeyPoints() const { return m_keyPoints; }

private:
    std::string m_name, m_templateName, m_world;
    bool m_hasCustomWorld = false;
    std::string m_customWorld;
    qlr::Vector3 m_position{0.0f, 0.0f, 0.0f};
    bool m_enabled = true;
    bool m_enabledOnMap = true;
    std::vector<qlr::Vector3> m_dockPoints;
    std::vector<int> m_dockHolders;
    std::vector<qlr::Vector3> m_keyPoints;
    qlr::Instance* m_entity = nullptr;
    int m_index = -1;
    float m_dayState = 0.0f;
};
