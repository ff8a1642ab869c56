// An island of the archipelago: its name, its template's name and the world
// file the template names, its own world file when it has a custom world,
// its centre on the strategic map, whether it is enabled in the game, its
// dock points; its owner, type and class, its links to neighbouring
// islands, the stockpile mark, production and resources with their scales
// and the two incomes, its discovery list, its flag word and the timer of a
// running type change. The scripts reach it through its entity in the
// strategy world (the island answers for that entity).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZeveDed/Entities/IslandFace.h"
#include "ZeveDed/Entities/IslandMemory.h"
#include "math/qlr_vector.h"

namespace qlr {
class Instance;
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {
class GameEntity;
class IslandModel;
} // namespace game

class IslandOwner;

class IslandModel : public game::IslandFace {
public:
    // The island types.
    static constexpr int TypeFactory = 3;
    static constexpr int TypeDefence = 4;
    static constexpr int TypeMine = 5;
    // The island classes with terrain of their own.
    static constexpr int ClassIcelands = 4;
    static constexpr int ClassVolcanic = 5;
    static constexpr int ClassMarshes = 6;
    // The flag word's bit that asks for the links to be refreshed.
    static constexpr std::uint32_t FlagLinksDirty = 0x20;

    IslandModel(const char* name, const char* templateName, const char* world)
        : m_name(name ? name : ""), m_templateName(templateName ? templateName : ""), m_world(world ? world : "")
    {
    }
    ~IslandModel() override;
    IslandModel(const IslandModel&) = delete;
    IslandModel& operator=(const IslandModel&) = delete;

    const std::string& GetName() const { return m_name; }
    const std::string& GetTemplateName() const { return m_templateName; }
    const std::string& GetWorld() const { return m_world; }
    // An island with a custom world plays its own world file, or its
    // template's world when that file is empty.
    void SetCustomWorld(const char* file);
    bool HasCustomWorld() const { return m_hasCustomWorld; }
    const std::string& GetCustomWorld() const { return m_customWorld; }
    void SetPosition(const qlr::Vector3& position) { m_position = position; }
    const qlr::Vector3& GetPosition() const { return m_position; }
    void SetEnabledInGame(bool enabled) override { m_enabled = enabled; }
    bool IsEnabledInGame() const override { return m_enabled; }
    // Whether the strategic map shows it.
    void SetEnabledOnMap(bool enabled) override { m_enabledOnMap = enabled; }
    bool IsEnabledOnMap() const override { return m_enabledOnMap; }
    // The island's entity in the strategy world (its script object for the
    // campaign's events); null without one. An island entity answers for
    // the island from then on, until either goes.
    void SetEntity(qlr::Instance* entity);
    qlr::Instance* GetEntity() const { return m_entity; }
    void ForgetEntity(const qlr::Instance* entity) override;
    // The island an island entity answers for; null for none.
    static IslandModel* OfEntity(const qlr::Instance* entity);
    // The island's marker on the strategic map (not owned; null without
    // one); its map flags applied: it shows while the island is enabled on
    // the map.
    void SetMarker(game::GameEntity* marker) { m_marker = marker; }
    game::GameEntity* GetMarker() const { return m_marker; }
    void ApplyMapFlags();
    // The number the island registered with the session (-1 before); it is
    // the island's area number, its index in the game's island list.
    void RegisterIndex(int index) { m_index = index; }
    int GetRegisteredIndex() const { return m_index; }
    int GetArea() const override { return m_index; }
    void AddDockPoint(const qlr::Vector3& point);
    const std::vector<qlr::Vector3>& GetDockPoints() const { return m_dockPoints; }
    // The dock point nearest to `near` that no other player holds (ties
    // keep the first); -1 when there is none.
    int FindFreeDockPoint(const qlr::Vector3& near, int player) const;
    // The dock point nearest to `near` whoever holds it; -1 without any.
    int FindNearestDockPoint(const qlr::Vector3& near) const;
    // Holding a dock point marks it taken and frees the one the player held.
    void HoldDockPoint(int index, int player);
    int GetDockHolder(int index) const;
    // The island's day state follows the day clock.
    void AdvanceDayState(float step) { m_dayState += step; }
    float GetDayState() const { return m_dayState; }
    void AddKeyPoint(const qlr::Vector3& point) { m_keyPoints.push_back(point); }
    const std::vector<qlr::Vector3>& GetKeyPoints() const { return m_keyPoints; }

    // The owner (null for none). A change of owner asks for the links to be
    // refreshed.
    void SetOwner(IslandOwner* owner);
    IslandOwner* GetOwner() const { return m_owner; }
    qlr::Instance* GetOwnerObject() const override;
    void AssignToPlayer(qlr::Instance* player) override;

    // The island builds one of its buildings again while its world is not
    // loaded (its type, template and owner's identifier, and the entity of
    // the island's world that stands for it: 0xFFFFFFFF for the command
    // centre still to come). A command centre gives the island to its
    // builder at once (null leaves the owner); the building itself stands
    // again when the island's world is entered (TakeRebuiltBuildings). A
    // second rebuild of the same entity replaces the first.
    void BuildAgain(const game::RememberedEntity& building, IslandOwner* builder);
    // The buildings built again since the world was last entered; the list
    // empties. A saved game keeps them with the island.
    std::vector<game::RememberedEntity> TakeRebuiltBuildings();

    // Type: 3 factory, 4 defence, 5 mine, anything else a plain island.
    void SetType(int type) override { m_type = type; }
    int GetType() const override { return m_type; }
    void ForceType(int type) override;
    // A type change runs for `duration` seconds of strategic time.
    void StartTypeChange(int type, float duration);
    void AdvanceTypeChange(float seconds);
    // Finished when the elapsed time is not below the duration.
    bool IsChangingType() const { return m_typeChangeElapsed < m_typeChangeDuration; }

    // The island class, and the upgrade terrain flags it asks of units at
    // the island: class 4 icelands 0x10100, 5 volcanic 0x20200, 6 marshes
    // 0x40400, any other 0.
    void SetClass(int islandClass) { m_class = islandClass; }
    int GetClass() const { return m_class; }
    int GetClimateType() const override { return GetClass(); }
    std::uint32_t GetTerrainFlags() const;

    // Links to neighbouring islands, both ways; a link asks both islands to
    // refresh their links.
    void LinkTo(IslandModel* other);
    // Drops every link of the island, on both sides.
    void ClearLinks();
    // The linked islands, all of them or only those of the same owner (an
    // island without owner has no same-owner neighbours).
    std::vector<IslandModel*> GetNeighbors(bool sameOwnerOnly) const;
    std::vector<qlr::Instance*> GetNeighborObjects(bool sameOwnerOnly) const override;

    // The stockpile mark of the island its owner chose as stockpile.
    void SetStockpileMark(bool on) { m_stockpile = on; }
    bool IsStockpile() const { return m_stockpile; }
    // Reached from the owner's stockpile island over links between islands
    // of the same owner (the stockpile island itself counts).
    bool IsConnectedToStockpile() const override;

    // Production and resources: each total is the island's base value times
    // its own scale, its size factor and the game's scale.
    void SetProducing(bool producing) { m_producing = producing; }
    bool IsProducing() const override { return m_producing; }
    void SetBaseProduction(float value) { m_baseProduction = value; }
    void SetBaseResources(float value) { m_baseResources = value; }
    void SetScales(float own, float game)
    {
        m_ownScale = own;
        m_gameScale = game;
    }
    void SetSizeFactor(float factor) { m_sizeFactor = factor; }
    float GetSizeFactor() const { return m_sizeFactor; }
    float GetProductionTotal() const override { return m_baseProduction * m_ownScale * m_sizeFactor * m_gameScale; }
    float GetResourcesTotal() const override { return m_baseResources * m_ownScale * m_sizeFactor * m_gameScale; }
    // The production total when producing, connected to the stockpile and
    // either a factory or the stockpile island; else 0.
    float GetProductionIncome() const;
    // The resources total of a mine (connected to the stockpile when
    // testConnection); else 0.
    float GetResourceIncome(bool testConnection) const;
    // Hands the resources mined over `seconds` to the owner's production.
    void AddMinedResources(float seconds);

    void SetAreaSize(float size) { m_areaSize = size; }
    float GetAreaSize() const override { return m_areaSize; }
    // The island's circle on the strategic map around its centre.
    void SetRadius(float radius) { m_radius = radius; }
    float GetRadius() const { return m_radius; }

    // The sides that discovered the island, each once.
    void Discover(int player);
    unsigned GetDiscoveryCount() const { return unsigned(m_discoveredBy.size()); }
    // The island is hidden again: its discoveries are forgotten.
    void OnConcealed() override { m_discoveredBy.clear(); }

    // The island's record in a save: its owner's number (255 none), type
    // and class, the running type change, its enabled states, production
    // and stockpile marks, flag word and discoveries, then, when there are
    // any, the buildings built again while away (a count and the records;
    // a record that ends before them has none). Reading answers the
    // owner's number (the caller, who knows the owners, hands the island
    // over); on a read error the island is left as it was.
    void Write(qlr::SerializeOutputAdapter& out, int ownerNumber) const;
    int Read(qlr::SerializeInputAdapter& in);

    std::uint32_t GetFlags() const { return m_flags; }
    void SetFlags(std::uint32_t flags) { m_flags |= flags; }
    void ClearFlags(std::uint32_t flags) { m_flags &= ~flags; }

private:
    // FindFreeDockPoint's player that takes any dock point.
    static constexpr int AnyHolder = -2;
    std::string m_name, m_templateName, m_world;
    bool m_hasCustomWorld = false;
    std::string m_customWorld;
    qlr::Vector3 m_position{0.0f, 0.0f, 0.0f};
    bool m_enabled = true;
    bool m_enabledOnMap = true;
    std::vector<qlr::Vector3> m_dockPoints;
    std::vector<int> m_dockHolders;
    std::vector<qlr::Vector3> m_keyPoints;
    game::GameEntity* m_marker = nullptr;
    qlr::Instance* m_entity = nullptr;
    // The entity when it is an island entity that answers for the island.
    game::IslandModel* m_shown = nullptr;
    int m_index = -1;
    float m_dayState = 0.0f;

    IslandOwner* m_owner = nullptr;
    int m_type = 0;
    int m_class = 0;
    float m_typeChangeElapsed = 0.0f;
    float m_typeChangeDuration = 0.0f;
    std::vector<IslandModel*> m_links;
    bool m_stockpile = false;
    bool m_producing = false;
    float m_baseProduction = 0.0f;
    float m_baseResources = 0.0f;
    float m_ownScale = 1.0f;
    float m_gameScale = 1.0f;
    float m_sizeFactor = 1.0f;
    float m_areaSize = 1.0f;
    float m_radius = 0.0f;
    std::vector<int> m_discoveredBy;
    std::uint32_t m_flags = 0;
    std::vector<game::RememberedEntity> m_rebuilt;
};
