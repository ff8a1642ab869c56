// A plain Bullet dynamics world for the peer side of the physics benchmarks:
// the dispatcher, broadphase, solver and world over a given collision
// configuration, and everything a pass puts into it. Destroying it takes the
// actions, constraints and objects out of the world before freeing them, then
// frees the world and its parts.
#pragma once
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <memory>
#include <vector>

namespace benchscene {

class BareBulletWorld {
public:
    BareBulletWorld(btCollisionConfiguration* config, float gravityZ, bool lean = true)
        : m_dispatcher(new btCollisionDispatcher(config)), m_broadphase(new btDbvtBroadphase()),
          m_solver(new btSequentialImpulseConstraintSolver()),
          m_world(new btDiscreteDynamicsWorld(m_dispatcher.get(), m_broadphase.get(), m_solver.get(), config))
    {
        m_world->setGravity(btVector3(0, 0, gravityZ));
        if (lean) {
            m_world->setForceUpdateAllAabbs(false);
            m_world->setLatencyMotionStateInterpolation(false);
        }
    }
    BareBulletWorld(const BareBulletWorld&) = delete;
    BareBulletWorld& operator=(const BareBulletWorld&) = delete;

    ~BareBulletWorld()
    {
        for (auto& action : m_actions)
            m_world->removeAction(action.get());
        for (auto& c : m_constraints)
            m_world->removeConstraint(c.get());
        for (auto& o : m_objects) {
            if (btRigidBody* body = btRigidBody::upcast(o.get()))
                m_world->removeRigidBody(body);
            else
                m_world->removeCollisionObject(o.get());
        }
        m_actions.clear();
        m_constraints.clear();
        m_objects.clear();
        m_raycasters.clear();
        m_shapes.clear();
        m_meshes.clear();
        m_motions.clear();
        m_world.reset();
    }

    btDiscreteDynamicsWorld* World() const { return m_world.get(); }

    // A static object of the given shape (owned), colliding with everything
    // but other static objects.
    btCollisionObject* AddStatic(btCollisionShape* shape, int flags)
    {
        Own(shape);
        auto* object = new btCollisionObject();
        object->setCollisionShape(shape);
        object->setCollisionFlags(flags);
        m_world->addCollisionObject(object, btBroadphaseProxy::StaticFilter,
                                    btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        m_objects.emplace_back(object);
        return object;
    }

    // The ground plane z = 0.
    btCollisionObject* AddGroundPlane(int flags)
    {
        return AddStatic(new btStaticPlaneShape(btVector3(0, 0, 1), 0), flags);
    }

    // A body made from the info and put into the world, its motion state
    // owned (its shape is owned through Own, since bodies may share one).
    btRigidBody* AddBody(const btRigidBody::btRigidBodyConstructionInfo& info)
    {
        if (info.m_motionState != nullptr)
            m_motions.emplace_back(info.m_motionState);
        auto* body = new btRigidBody(info);
        m_objects.emplace_back(body);
        m_world->addRigidBody(body);
        return body;
    }

    // A raycast vehicle on the body (x right, z up, y forward), acting in
    // the world.
    btRaycastVehicle* AddVehicle(const btRaycastVehicle::btVehicleTuning& tuning, btRigidBody* body,
                                 btVehicleRaycaster* raycaster)
    {
        btRaycastVehicle* vehicle = AddAction(new btRaycastVehicle(tuning, body, raycaster));
        vehicle->setCoordinateSystem(1, 2, 0);
        return vehicle;
    }

    // Fixed steps of the given length.
    void Step(int steps, float tick)
    {
        for (int step = 0; step < steps; ++step)
            m_world->stepSimulation(tick, 5, tick);
    }

    void AddConstraint(btTypedConstraint* constraint, bool noCollisionBetweenLinked)
    {
        m_constraints.emplace_back(constraint);
        m_world->addConstraint(constraint, noCollisionBetweenLinked);
    }

    template <class Action>
    Action* AddAction(Action* action)
    {
        m_actions.emplace_back(action);
        m_world->addAction(action);
        return action;
    }

    btCollisionShape* Own(btCollisionShape* shape)
    {
        m_shapes.emplace_back(shape);
        return shape;
    }
    btStridingMeshInterface* Own(btStridingMeshInterface* mesh)
    {
        m_meshes.emplace_back(mesh);
        return mesh;
    }
    btVehicleRaycaster* Own(btVehicleRaycaster* raycaster)
    {
        m_raycasters.emplace_back(raycaster);
        return raycaster;
    }

private:
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
    std::unique_ptr<btBroadphaseInterface> m_broadphase;
    std::unique_ptr<btConstraintSolver> m_solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_world;
    std::vector<std::unique_ptr<btCollisionShape>> m_shapes;
    std::vector<std::unique_ptr<btMotionState>> m_motions;
    std::vector<std::unique_ptr<btStridingMeshInterface>> m_meshes;
    std::vector<std::unique_ptr<btVehicleRaycaster>> m_raycasters;
    std::vector<std::unique_ptr<btCollisionObject>> m_objects;
    std::vector<std::unique_ptr<btTypedConstraint>> m_constraints;
    std::vector<std::unique_ptr<btActionInterface>> m_actions;
};

} // namespace benchscene
