// A reference held on an AI object: the object lives at least as long as
// the reference does. Empty by default; copying takes another reference,
// moving hands this one over.
#pragma once

class Object;

class ObjectRef {
public:
    ObjectRef() = default;
    explicit ObjectRef(Object* object);
    ObjectRef(const ObjectRef& other) : ObjectRef(other.m_object) {}
    ObjectRef(ObjectRef&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    ObjectRef& operator=(const ObjectRef& other);
    ObjectRef& operator=(ObjectRef&& other) noexcept;
    ~ObjectRef() { Reset(); }

    Object* Get() const { return m_object; }
    Object* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // Lets the reference go.
    void Reset();

private:
    Object* m_object = nullptr;
};
