// A universal post: an objective building. It carries a purpose word, an
// order number and a radius; the environment manager keeps the world's
// posts in a chain ordered by their numbers and moves on as each is
// completed, by being built, used, captured or destroyed as its purpose
// says.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ZeveDed/Entities/Buildings/Building.h"

namespace game {

class UniPost : public Building {
public:
    static constexpr int TemplateList = 12032;
    // Purpose bits.
    static constexpr std::uint32_t UseActivates = 0x1;
    static constexpr std::uint32_t DoneWhenBuilt = 0x2;
    static constexpr std::uint32_t DoneWhenDestroyed = 0x4;
    static constexpr std::uint32_t Scram = 0x100;
    static constexpr std::uint32_t Complemented = 0x8000;
    static constexpr std::uint32_t Failed = 0x10000;
    static constexpr std::uint32_t Uncovered = 0x40000;
    // The island post type whose posts measure distances (scram).
    static constexpr int ScramType = 5;
    // The order is saved in one byte.
    static constexpr std::uint32_t MaxOrder = 255;
    // Campaign event kinds.
    static constexpr int EventDestroyed = 1;
    static constexpr int EventHacked = 2;

    UniPost(const qlr::Class* cls, const qlr::EntitySource* source);
    ~UniPost() override;

    // ---- the building's operations
    using GameEntity::Serialize;
    // The building record, the purpose word, the radius, the order (one
    // byte) and the next post.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void OnDelete() override;
    void InitFromSource(const qlr::EntitySource* source) override;
    void OnComplexEnabled() override;
    void OnComplexDisabled(bool flag) override;
    void Use(GameEntity* user, bool flag) override;
    void GetLabel(char* text, std::size_t size) override;
    int SetEntityStyle(int id) override;
    int GetTemplateListId() override { return TemplateList; }
    void OnDestroyed() override;
    void OnHacked(qlr::Instance* player, bool notify) override;
    void OnBuilt(qlr::Instance* player, bool notify) override;
    void OnActivationFinished() override;
    bool CanBeHackedBy(GameEntity*) override { return false; }

    // ---- the post's own operations
    bool HasPurposeFlags(std::uint32_t bits) const { return (m_purposeFlags & bits) != 0; }
    // Marks the purpose done (failed unless success); the chain moves on
    // and the radius becomes 0.
    void Complete(bool success);
    // The island's post type applied: the style and model of its row; the
    // model record, or null without a row.
    const CComponentTemplate* SetUniPostType(int type, std::uint32_t flags);
    // How far the point lies outside the post's radius (0 inside).
    float DistanceOutsideRadius(const qlr::Vector3& point) const;
    // Where a unit stands to use the post.
    qlr::Vector3 GetApproachPoint();
    UniPost* GetNextPost() const;
    void SetNextPost(UniPost* next);

    // ---- the scripts' methods
    void SetPurposeFlags(int bits) { m_purposeFlags |= std::uint32_t(bits); }
    void ClearPurposeFlags(int bits) { m_purposeFlags &= ~std::uint32_t(bits); }
    void Uncover(bool on) { m_purposeFlags = on ? (m_purposeFlags | Uncovered) : (m_purposeFlags & ~Uncovered); }
    bool IsUncovered() const { return HasPurposeFlags(Uncovered); }
    bool IsPurposeComplemented() const { return HasPurposeFlags(Complemented); }
    bool IsPurposeFailed() const { return HasPurposeFlags(Failed); }
    int GetOrder() const { return int(m_order); }

    std::uint32_t GetPurposeFlags() const { return m_purposeFlags; }
    float GetRadius() const { return m_radius; }
    // The range the post dump prints: the post's radius.
    float GetRange() const { return m_radius; }

protected:
    // The post's fields after the building's, read and taken with the
    // whole record.
    bool ReadRecordTail(qlr::SerializeInputAdapter& in) override;
    void TakeRecordTail() override;

private:
    // The post's fields of a save record as read.
    struct SavedPost {
        std::uint32_t flags = 0;
        float radius = 0.0f;
        std::uint8_t order = 0;
        void* next = nullptr;
    };
    SavedPost m_savedPost;
    void RaisePostEvent(int kind);
    bool IsEditing() const;
    InteractiveEntity* ActivationHolder();

    std::uint32_t m_purposeFlags = 0;
    std::uint32_t m_order = 0;
    float m_radius = 0.0f;
    TrackingRef<InteractiveEntity> m_nextPost;
};

} // namespace game
