#include "AILib/ObjectHandlerBase.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "AILib/AIManager.h"
#include "AILib/AIPlan.h"
#include "AILib/ScriptActionFace.h"
#include "AILib/UnitAI/UnitAction.h"
#include "AILib/AIScriptSetUp.h"
#include "AILib/HandlerLoadResolver.h"
#include "AILib/MultiObjectHandler.h"
#include "AILib/Object.h"
#include "common/qlr_memory.h"
#include "common/qlr_refcount.h"
#include "core/qlr_serialize.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptlibrary.h"
#include "script/qlr_scriptvariable.h"

namespace {

// A list kept for the whole run, emptied at every use, whose storage the
// memory manager may take back: all of it at a flush of level 100 or when
// the list is empty, otherwise the spare room (at level 0 only when at
// least 260 bytes of it are spare).
class ScratchObjectList : public qlr::FlushableObject {
public:
    static constexpr std::size_t kSpareBytesKept = 260;

    ScratchObjectList() { qlr::MemoryManager::RegisterFlushableObject(this); }
    ~ScratchObjectList() override { qlr::MemoryManager::UnregisterFlushableObject(this); }
    ScratchObjectList(const ScratchObjectList&) = delete;
    ScratchObjectList& operator=(const ScratchObjectList&) = delete;

    void Flush(qlr::uint level) override
    {
        if (level == 100 || m_list.empty()) {
            std::vector<Object*>().swap(m_list);
            return;
        }
        const std::size_t spare = (m_list.capacity() - m_list.size()) * sizeof(Object*);
        if (level != 0 || spare >= kSpareBytesKept)
            m_list.shrink_to_fit();
    }
    std::vector<Object*>& Take()
    {
        m_list.clear();
        return m_list;
    }

private:
    std::vector<Object*> m_list;
};

qlr::Vector3 PositionOf(const Object* object)
{
    qlr::Vector3 at(0.0f, 0.0f, 0.0f);
    object->GetPositionLocked(at);
    return at;
}

// Objects ordered by their serial, each once.
struct BySerial {
    bool operator()(const Object* a, const Object* b) const { return a->GetSerial() < b->GetSerial(); }
};

// Writes the objects into the script's array (argument 0) up to its
// declared size; answers the count written.
void AnswerArray(qlr::IVariable** args, qlr::Variable* result, const std::vector<Object*>& objects)
{
    const qlr::Variable* declared = qlr::scriptlib::ParmDef(0);
    const unsigned size = declared && declared->IsPtr() ? declared->ArraySize() : 0u;
    auto* elements = args && args[0] ? static_cast<qlr::IVariable*>(args[0]->p) : nullptr;
    unsigned written = 0;
    if (elements) {
        for (; written < size && written < objects.size(); ++written)
            elements[written].SetPtr(static_cast<qlr::Instance*>(objects[written]));
        for (unsigned i = written; i < size; ++i)
            elements[i].SetPtr(nullptr);
    }
    if (result)
        result->value.SetInt(static_cast<int>(written));
}

void AnswerSet(qlr::IVariable** args, qlr::Variable* result, const std::set<Object*, BySerial>& objects)
{
    std::vector<Object*>& list = ObjectHandlerBase::ScratchList(2);
    list.assign(objects.begin(), objects.end());
    AnswerArray(args, result, list);
}

} // namespace

std::vector<Object*>& ObjectHandlerBase::ScratchList(int slot)
{
    static ScratchObjectList lists[kScratchLists];
    return lists[slot >= 0 && slot < kScratchLists ? slot : 0].Take();
}

ObjectHandlerBase::ObjectHandlerBase(const char* className)
    : AIScriptInstance(tideai::GetAIScriptModule(), className), m_className(className ? className : "")
{
}

ObjectHandlerBase::~ObjectHandlerBase()
{
    // However it is deleted, a handler leaves the AI manager's list and the
    // tactics managers' records and pools as it goes: none keeps it.
    if (tideai::AIManager* manager = tideai::AIManager::GetInstance())
        manager->RemoveHandler(this);
    RunDestroyCallbacks();
}

void ObjectHandlerBase::OnMemberRemoved(ObjectHandlerBase*) {}

void ObjectHandlerBase::LeaveParent()
{
    if (auto* multi = dynamic_cast<MultiObjectHandler*>(m_parent))
        multi->RemoveChild(this);
    m_parent = nullptr;
}

float ObjectHandlerBase::GetCoherency() const
{
    std::vector<Object*>& objects = ScratchList(0);
    BuildObjectList(objects);
    if (objects.empty())
        return kNoCoherency;
    if (objects.size() == 1)
        return 0.0f;
    qlr::Vector3 centre(0.0f, 0.0f, 0.0f);
    GetPosition(centre);
    float largest = 0.0f;
    for (const Object* object : objects) {
        const qlr::Vector3 d = PositionOf(object) - centre;
        largest = std::max(largest, d.x * d.x + d.y * d.y + d.z * d.z);
    }
    return std::sqrt(largest);
}

int ObjectHandlerBase::GetType() const
{
    std::vector<Object*>& objects = ScratchList(0);
    BuildObjectList(objects);
    if (objects.empty())
        return 0;
    const int type = objects.front()->GetType();
    for (const Object* object : objects)
        if (object->GetType() != type)
            return 0;
    return type;
}

ObjectHandlerBase* ObjectHandlerBase::GetTopParent()
{
    ObjectHandlerBase* top = this;
    while (top->m_parent)
        top = top->m_parent;
    return top;
}

bool ObjectHandlerBase::SetParent(ObjectHandlerBase* parent)
{
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    if (!parent) {
        if (!m_parent)
            return false;
        if (auto* multi = dynamic_cast<MultiObjectHandler*>(m_parent))
            multi->RemoveChild(this);
        m_parent = nullptr;
        if (manager)
            manager->AddHandler(this);
        return true;
    }
    // A parent below this handler (or this handler) would make a ring that
    // every walk up or down the tree follows for ever.
    auto* multi = dynamic_cast<MultiObjectHandler*>(parent);
    if (!multi || parent->IsSingle() || Contains(parent) || parent == m_parent)
        return false;
    if (auto* old = dynamic_cast<MultiObjectHandler*>(m_parent))
        old->RemoveChild(this);
    else if (!m_parent && manager)
        manager->RemoveHandler(this);
    m_parent = parent;
    multi->AddChild(this);
    return true;
}

bool ObjectHandlerBase::RegisterDestroyCallback(qlr::Instance* instance, const char* method)
{
    const unsigned serial = qlr::ScriptContext::GetInstanceSerial(instance);
    if (!instance || !method || serial == 0 || !instance->GetClass())
        return false;
    const int index = instance->GetClass()->GetMethodIndex(method);
    if (index < 0)
        return false;
    // One the scripts deleted since its entry was made gives its place up.
    auto found = m_destroyCallbacks.find(serial);
    if (found != m_destroyCallbacks.end() && found->second.instance.Get())
        return false;
    m_destroyCallbacks[serial] = DestroyCallback{qlr::InstanceRef(instance), index};
    return true;
}

void ObjectHandlerBase::RemoveAllCallbacks(qlr::Instance* instance)
{
    const unsigned serial = qlr::ScriptContext::GetInstanceSerial(instance);
    if (serial != 0)
        m_destroyCallbacks.erase(serial);
}

void ObjectHandlerBase::RunDestroyCallbacks()
{
    std::map<unsigned, DestroyCallback> callbacks;
    callbacks.swap(m_destroyCallbacks);
    for (const auto& [serial, callback] : callbacks)
        if (qlr::Instance* instance = callback.instance.Get())
            instance->CallMethod(static_cast<unsigned>(callback.method), static_cast<qlr::Instance*>(this));
}

void ObjectHandlerBase::Write(qlr::SerializeOutputAdapter& out)
{
    WriteBase(out);
}

void ObjectHandlerBase::WriteBase(qlr::SerializeOutputAdapter& out) const
{
    out.WriteReference(tideai::AIManager::kHandlerTag, m_parent ? m_parent->GetSaveKey() : nullptr);
    // Entries whose instance went are not written.
    std::vector<const DestroyCallback*> live;
    for (const auto& [serial, callback] : m_destroyCallbacks)
        if (callback.instance.Get())
            live.push_back(&callback);
    out.WriteUInt32(static_cast<qlr::uint>(live.size()));
    for (const DestroyCallback* callback : live) {
        out.WriteReference(0, callback->instance.Get());
        out.WriteUInt32(static_cast<qlr::uint>(callback->method));
    }
}

bool ObjectHandlerBase::Read(qlr::SerializeInputAdapter& in, HandlerLoadResolver& resolver)
{
    return ReadBase(in, resolver);
}

void ObjectHandlerBase::Serialize(qlr::SerializeInputAdapter& in)
{
    HandlerLoadResolver resolver;
    if (!Read(in, resolver))
        in.SetReadError();
}

bool ObjectHandlerBase::ReadBase(qlr::SerializeInputAdapter& in, HandlerLoadResolver& resolver)
{
    // The parent comes back through its own record, which adds this one
    // as its child: the reference itself is only passed over.
    HandlerLoadResolver::ReadCreated(in, tideai::AIManager::kHandlerTag);
    const qlr::uint count = in.ReadUInt32();
    if (in.HasReadError())
        return false;
    for (qlr::uint i = 0; i < count; ++i) {
        void* created = HandlerLoadResolver::ReadCreated(in, HandlerLoadResolver::InstanceTag());
        const qlr::uint method = in.ReadUInt32();
        if (in.HasReadError())
            return false;
        qlr::Instance* instance = created ? resolver.InstanceFor(created) : nullptr;
        const unsigned serial = qlr::ScriptContext::GetInstanceSerial(instance);
        const qlr::Class* cls = instance ? instance->GetClass() : nullptr;
        // An index past the class's methods would call what is not there.
        if (serial == 0 || !cls || method >= cls->GetNumMethods())
            continue;
        m_destroyCallbacks.emplace(serial, DestroyCallback{qlr::InstanceRef(instance), static_cast<int>(method)});
    }
    return true;
}

void ObjectHandlerBase::NativePlanAction(qlr::Instance* action, bool append, bool replace)
{
    // The scripts keep their object: the handler plans a copy of it.
    const auto* carried = dynamic_cast<const ScriptActionFace*>(action);
    if (std::unique_ptr<UnitAction> copy = carried ? carried->CopyAction() : nullptr)
        PlanAction(copy.release(), append, replace);
}

qlr::Vector3 ObjectHandlerBase::NativeGetPosition()
{
    qlr::Vector3 at(0.0f, 0.0f, 0.0f);
    GetPosition(at);
    return at;
}

void ObjectHandlerBase::NativeSetParent(qlr::Instance* parent)
{
    SetParent(dynamic_cast<ObjectHandlerBase*>(parent));
}

void ObjectHandlerBase::NativeBuildObjectList(qlr::IVariable** args, qlr::Variable* result)
{
    std::vector<Object*>& objects = ScratchList(0);
    BuildObjectList(objects);
    AnswerArray(args, result, objects);
}

void ObjectHandlerBase::NativeGetAllies(qlr::IVariable** args, qlr::Variable* result)
{
    std::vector<Object*>& allies = ScratchList(0);
    CollectAllies(allies);
    AnswerSet(args, result, std::set<Object*, BySerial>(allies.begin(), allies.end()));
}

void ObjectHandlerBase::NativeGetFoes(qlr::IVariable** args, qlr::Variable* result)
{
    std::vector<Object*>& foes = ScratchList(0);
    CollectFoes(foes);
    AnswerSet(args, result, std::set<Object*, BySerial>(foes.begin(), foes.end()));
}

void ObjectHandlerBase::NativeGetAttackers(qlr::IVariable** args, qlr::Variable* result)
{
    std::vector<Object*>& objects = ScratchList(0);
    BuildObjectList(objects);
    std::set<Object*, BySerial> attackers;
    for (const Object* object : objects)
        for (const Object::Sighting& attacker : object->GetAttackers())
            if (attacker.object)
                attackers.insert(attacker.object.Get());
    AnswerSet(args, result, attackers);
}

void ObjectHandlerBase::NativeRegisterDestroyCallback(qlr::Instance* instance, const char* method)
{
    RegisterDestroyCallback(instance, method);
}

void ObjectHandlerBase::NativeRemoveAllCallbacks(qlr::Instance* instance)
{
    RemoveAllCallbacks(instance);
}
