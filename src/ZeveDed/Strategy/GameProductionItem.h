// One item the production can make: its Item row with the category flags
// and entry kind worked out from it, whether the side may make it, the work
// done on the unit being made (in the unit of the production time, the
// row's ProductionTime x 3600 game seconds), the resources a unit costs
// (ProductionValue), the units ordered and not finished (queued) and those
// finished and not yet delivered (produced). A script instance of the class
// "GameProductionItem".
//
// Saved record: UInt16 item, Bool enabled, Float progress, Float
// production time, Float production value, UInt16 queued, UInt16 produced,
// UInt8 the low byte of the category flags.
#pragma once

#include <cstdint>

#include "script/qlr_instance.h"

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

struct CItemTemplate;
class GameProduction;
class GameStorage;

class GameProductionItem : public qlr::Instance {
public:
    // Item: a row of the store; null for an item the scripts make
    // themselves, which answers 0 and an empty name.
    GameProductionItem(const CItemTemplate* item, GameProduction* owner);
    GameProductionItem(const GameProductionItem&) = delete;
    GameProductionItem& operator=(const GameProductionItem&) = delete;

    const CItemTemplate* GetItem() const { return m_item; }
    int GetItemId() const;
    std::uint32_t GetFlags() const { return m_flags; }
    int GetEntryKind() const { return m_entryKind; }
    GameProduction* GetOwner() const { return m_owner; }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool on) { m_enabled = on; }
    float GetProgress() const { return m_progress; }
    float GetProductionTime() const { return m_productionTime; }
    float GetProductionValueField() const { return m_productionValue; }
    int GetQueued() const { return m_queued; }
    int GetProduced() const { return m_produced; }

    // Ordering and cancelling units: the queue's count (cancelling takes at
    // most what is queued).
    void AddQueued(int count) { m_queued += count; }
    // Cancels units: when only the unit being made is left, the work done
    // on it is paid back (progress / time x value; nothing for an item
    // without production time). Answers the refund.
    float Cancel(int count);
    // The progress of the unit being made, 0..1; 0 for an item without
    // production time.
    float GetProgressFraction() const;
    // The game seconds one unit takes at the production's speed; 0 while
    // the side produces nothing.
    float EstimateUnitTime() const;

    // Works on the unit being made for a step of the production, paying
    // at most the resources available; a finished unit moves from queued
    // to produced. Answers the resources spent.
    float Advance(float available, float step);
    // Offers up to n finished units to the storage (as the production's
    // deliveries); those refused stay produced. Answers the units taken.
    int Deliver(GameStorage& storage, int n);
    void ResetProgress() { m_progress = 0.0f; }

    // The scripts' natives: the Item row's columns, and its ItemData row's
    // (0 for the empty row).
    const char* GetName() const;
    float GetWeight() const;
    int GetMaxStockpile() const;
    int GetMaxCarrier() const;
    int GetMaxBarque() const;
    float GetProductionTimeOriginal() const { return m_productionTime; }
    float GetProductionValue() const { return m_productionValue; }
    float GetAttackAA() const;
    float GetAttackAT() const;
    float GetAttackAL() const;
    float GetDefense() const;
    float GetSupport() const;
    float GetTechLevel() const;

    // The saved values a record gives the item.
    struct Saved {
        int item = 0;
        bool enabled = false;
        float progress = 0.0f, productionTime = 0.0f, productionValue = 0.0f;
        int queued = 0, produced = 0;
        std::uint8_t flags = 0;
    };
    void Write(qlr::SerializeOutputAdapter& out) const;
    static void Read(qlr::SerializeInputAdapter& in, Saved& saved);
    // Takes the saved values; the category flags are worked out again
    // from the Item row.
    void Take(const Saved& saved);

private:
    const CItemTemplate* m_item;
    std::uint32_t m_flags;
    int m_entryKind;
    GameProduction* m_owner;
    bool m_enabled = false;
    float m_progress = 0.0f;
    float m_productionTime;
    float m_productionValue;
    int m_queued = 0;
    int m_produced = 0;
};
