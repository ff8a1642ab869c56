// A mission goal shown to the player: a title, a description kept as a text
// with its arguments, a status (0 not shown, 1 active, 2 completed, 3
// failed), an optional flag, the number the scripts gave it, and a tree of
// sub-objectives. It is a script instance of the class "Objective": the
// game scripts make objectives through the game object and drive them with
// the natives below. A status change is raised to the game's scripts as an
// event (through ObjectiveSession) and refreshes the statistics screen's
// objectives list while that screen is shown. The objective tree keeps its
// row state here too: whether the objective's row is expanded and its shade.
//
// An objective may be listed as a sub-objective by several others (its
// parent, and whoever added it with AddSubObjective); each knows them, so
// that an objective going away leaves no list holding it. A sub-objective
// that would make the tree loop is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZeveDed/Entities/TextWithArgs.h"
#include "common/qlr_strings.h"
#include "script/qlr_instance.h"

namespace qlr {
class Class;
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

class Objective : public qlr::Instance {
public:
    static constexpr int StatusHidden = 0;
    static constexpr int StatusActive = 1;
    static constexpr int StatusCompleted = 2;
    static constexpr int StatusFailed = 3;
    // The interface's menu id of the statistics screen.
    static constexpr int StatisticsMenuId = 4;

    // The default state (as a save's block makes it): no title, status 0.
    explicit Objective(const qlr::Class* cls = nullptr);
    // The description starts without arguments; with a parent, the new
    // objective is appended to the parent's sub-objectives.
    Objective(Objective* parent, const char* title, const char* description, int status, bool optional, int number,
              const qlr::Class* cls);
    // Leaves every list of sub-objectives that holds it, and its
    // sub-objectives without their parent.
    ~Objective() override;
    Objective(const Objective&) = delete;
    Objective& operator=(const Objective&) = delete;

    // The scripts' natives.
    const char* GetTitle() const { return m_title.cstr(); }
    void SetTitle(const char* title) { m_title = title ? title : ""; }
    // The text with the arguments given before the first empty one.
    void SetDescription(const char* text, const char* a, const char* b, const char* c, const char* d);
    int GetStatus() const { return m_status; }
    // 0 to 1 adds the objective to the shown statistics screen and raises
    // "OnObjectiveAdded"; 1 to 2 raises "OnObjectiveCompleted" and 1 to 3
    // "OnObjectiveFailed", each refreshing the shown statistics screen's
    // list. Any other change only sets the status.
    void SetStatus(int status);
    // This objective's, then each sub-objective's in order, recursively.
    void SetStatusRecursive(int status);
    Objective* GetParent() const { return m_parent; }
    // Appends it to the sub-objectives (its parent stays as it is). Null,
    // the objective itself and an objective that lists this one somewhere
    // below it are refused (logged).
    void AddSubObjective(Objective* child);
    // Every sub-objective has status 2, or, with countOptional, is optional.
    bool SubObjectivesCompleted(bool countOptional) const;
    bool IsOptional() const { return m_optional; }

    // Its serial: given at construction, never given again in the run. The
    // displays hold objectives by serial and find them by it, so that an
    // objective gone is no longer found (null).
    uint32_t GetSerial() const { return m_serial; }
    static Objective* FindBySerial(uint32_t serial);

    // What the displays read.
    const TextWithArgs& GetDescription() const { return m_description; }
    int GetNumber() const { return m_number; }
    size_t GetSubObjectiveCount() const { return m_children.size(); }
    // Null past the end.
    Objective* GetSubObjective(size_t index) const
    {
        return index < m_children.size() ? m_children[index] : nullptr;
    }
    // Some sub-objective has a status other than 0.
    bool HasShownSubObjectives() const;
    // Whether other is among its parents, following them upwards.
    bool HasAncestor(const Objective* other) const;
    // The parents counted upwards while their status is not 0.
    int GetDepth() const;
    // Whether it is the objective the campaign's ship log names as current.
    bool IsCurrent() const;
    // Whether other is listed somewhere below this one.
    bool Lists(const Objective* other) const;
    bool IsExpanded() const { return m_expanded; }
    void SetExpanded(bool expanded) { m_expanded = expanded; }
    bool GetShading() const { return m_shading; }
    void SetShading(bool shading) { m_shading = shading; }

    // The save's record: the script instance's part, the description, the
    // title, status, number, optional and expanded flags, the parent and
    // the sub-objectives as references under the tag.
    void Write(qlr::SerializeOutputAdapter& out, qlr::uint tag);
    // Reads what Write wrote into an objective in its default state. The
    // references are turned into objectives by resolve (null for a
    // reference to no objective of the save, or to an object of another
    // kind: broken); a reference to nothing leaves no parent or passes the
    // entry over. False for a broken record.
    using Resolver = Objective* (*)(void* context, void* object, bool& broken);
    bool Read(qlr::SerializeInputAdapter& in, qlr::uint tag, Resolver resolve, void* context);

private:
    void Append(Objective* child);
    void SetParentLink(Objective* parent);
    // Takes the next serial and enters the objective under it.
    void Register();

    uint32_t m_serial = 0;

    int m_status = StatusHidden;
    qlr::String m_title;
    TextWithArgs m_description;
    Objective* m_parent = nullptr;
    std::vector<Objective*> m_children;
    // The objectives whose sub-objectives list this one (once per entry),
    // and those whose parent it is.
    std::vector<Objective*> m_holders;
    std::vector<Objective*> m_parentOf;
    int m_number = 0;
    bool m_optional = false;
    bool m_expanded = false;
    bool m_shading = false;
};
