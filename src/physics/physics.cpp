/*
 * Owns a Bullet world per instance, together with the bodies, joints and contact records in it,
 * each body keyed by the scene node it drives. initWorld makes the instance current.
 * createRigidBody shapes a node's first entity through MeshConverter. stepSimulation advances the
 * world, queues contacts through a process-wide callback and publishes them after each step call.
 * Per-node setters, forces and queries find the body by node, doing nothing or returning zero when
 * there is none. World-less instances sit in a registry that frees those without listeners.
 */
#include "physics/physics.h"

#include "core/log.h"

#include "physics/collisiongroups.h"
#include "physics/collisionshape.h"
#include "physics/dynamicsworld.h"
#include "physics/meshconverter.h"
#include "physics/physicseventargs.h"
#include "physics/rigidbody.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <OgreEntity.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{
    // ------------------------------------------------------------ tuning
    const float   FIXED_STEP          = 1.0f / 60.0f;  // seconds per substep
    // Frames up to this long use a single step call. Longer frames are split in stepSimulation.
    const double  ONE_SUBSTEP_SECONDS = 0.016666668f;  // longest frame that needs one step call
    const float   STATIC_RESTITUTION  = 0.0f;
    const float   STATIC_FRICTION     = 0.9f;
    const float   DYNAMIC_RESTITUTION = 0.5f;
    const float   DYNAMIC_FRICTION    = 0.5f;
    // A body moving farther than this in one substep is swept, so it does not pass through thin
    // geometry.
    const float   CCD_THRESHOLD       = 10.0f;         // scene units moved per substep
    const float   LINEAR_DAMPING      = 0.1f;
    const float   ANGULAR_DAMPING     = 0.3f;
    // Both hinge limits are set to this value, so the wheel joint keeps a fixed travel and does
    // not move along the suspension axis.
    const float   SUSPENSION_OFFSET   = 0.02f;         // wheel joints: fixed travel on axis 2
    const int     SUSPENSION_AXIS     = 2;
    const int     STEERING_AXIS       = 5;

    // ------------------------------------------------------------ process-wide state
    // The instance that has a world (or the newest world-less one), whether
    // a world exists, the instance whose step is running (the contact
    // callback reports to it), and the world-less instances the class owns.
    Physics* currentInstance  = nullptr;
    // Lets getSingletonPtr tell a current instance with a world from a world-less one left
    // current.
    bool     worldExists      = false;
    // Null outside a step, so contacts from other collision queries queue nothing.
    Physics* steppingInstance = nullptr;

    struct WorldlessInstances
    {
        std::vector<Physics*> instances;  // owned; leave when given a world or deleted

        // At exit, free those nobody listens to; one still listened to
        // belongs to a subscriber that was itself never destroyed.
        ~WorldlessInstances()
        {
            // The loop works on a copy, because each deleted Physics erases itself from
            // `instances` in its destructor.
            std::vector<Physics*> left;
            left.swap(instances);
            for (Physics* p : left)
                if (p->getSubscriberCount() == 0)
                    delete p;
        }
    };
    WorldlessInstances& worldless()
    {
        // Built on first use and destroyed at program exit, which runs the cleanup above.
        static WorldlessInstances registry;
        return registry;
    }


    Ogre::String nodeName(Ogre::SceneNode* node)
    {
        // Quotes the name so log lines show empty or padded names plainly.
        return "'" + node->getName() + "'";
    }

    btVector3      toBullet(const Ogre::Vector3& v) { return btVector3(v.x, v.y, v.z); }
    Ogre::Vector3  toOgre(const btVector3& v)       { return Ogre::Vector3(v.x(), v.y(), v.z()); }

    // Group and mask are 16-bit values: keep a negative short from spreading
    // its sign into Bullet's wider filter words.
    int filterBits(short value) { return static_cast<unsigned short>(value); }

    // Whether `wrap` is a triangle of a smooth mesh (one that knows its
    // inner edges).
    bool onSmoothMesh(const btCollisionObjectWrapper* wrap)
    {
        // The concave-mesh pipeline hands each touched triangle to the callback as its own
        // triangle-shape wrapper.
        if (wrap->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE)
            return false;
        const btCollisionShape* parent = wrap->getCollisionObject()->getCollisionShape();
        // Only BVH meshes built with edge info, that is createTrimesh(true), count as smooth.
        return parent->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE &&
               static_cast<const btBvhTriangleMeshShape*>(parent)->getTriangleInfoMap() != nullptr;
    }

    // A sphere (a wheel) on a smooth mesh's ground rolls on the plane of
    // the triangle it touches, wherever on the triangle the contact lies: an
    // edge or a corner between two nearly level triangles would otherwise
    // push it sideways or backwards and bounce it, every few units of road.
    // The contact becomes the sphere's distance from that plane, along the
    // plane's normal. Walls and other steep faces keep their own contacts.
    // `triangleIsA`: the triangle is the contact's first object.
    bool rollOnFace(btManifoldPoint& point, const btCollisionObjectWrapper* triangleWrap,
                    const btCollisionObjectWrapper* sphereWrap, bool triangleIsA)
    {
        const btScalar LEVEL_ENOUGH = 0.7f;   // face normal . up: ground, not wall
        if (sphereWrap->getCollisionShape()->getShapeType() != SPHERE_SHAPE_PROXYTYPE || !onSmoothMesh(triangleWrap))
            return false;
        const btTriangleShape* triangle = static_cast<const btTriangleShape*>(triangleWrap->getCollisionShape());
        const btTransform& at = triangleWrap->getWorldTransform();
        const btVector3 v0 = at * triangle->m_vertices1[0], v1 = at * triangle->m_vertices1[1],
                        v2 = at * triangle->m_vertices1[2];
        // The face normal comes from the corners in world space. A zero-length cross product means
        // a degenerate triangle, which is left alone.
        btVector3 up = (v1 - v0).cross(v2 - v0);
        if (up.length2() < SIMD_EPSILON)
            return false;
        up.normalize();
        // The winding may point the normal down. It is flipped so the up-facing side is compared.
        if (up.y() < 0)
            up = -up;
        // 0.7 is the cosine of about 45.6 degrees. Faces steeper than that count as walls and keep
        // Bullet's own contact.
        if (up.y() < LEVEL_ENOUGH)
            return false;
        const btSphereShape* sphere = static_cast<const btSphereShape*>(sphereWrap->getCollisionShape());
        const btVector3 centre = sphereWrap->getWorldTransform().getOrigin();
        const btScalar radius = sphere->getRadius();
        // Signed distance of the sphere's centre above the face's plane.
        const btScalar height = (centre - v0).dot(up);
        // onSphere is the sphere's lowest point along the normal; onTriangle is the centre dropped
        // onto the plane.
        const btVector3 onSphere = centre - up * radius, onTriangle = centre - up * height;
        const btCollisionObject* a = triangleIsA ? triangleWrap->getCollisionObject() : sphereWrap->getCollisionObject();
        const btCollisionObject* b = triangleIsA ? sphereWrap->getCollisionObject() : triangleWrap->getCollisionObject();
        // The normal points from the second object towards the first.
        point.m_normalWorldOnB   = triangleIsA ? -up : up;
        point.m_positionWorldOnA = triangleIsA ? onTriangle : onSphere;
        point.m_positionWorldOnB = triangleIsA ? onSphere : onTriangle;
        // Local points are kept in step with the world points, because Bullet uses them to refresh
        // the contact in later substeps.
        point.m_localPointA      = a->getWorldTransform().invXform(point.m_positionWorldOnA);
        point.m_localPointB      = b->getWorldTransform().invXform(point.m_positionWorldOnB);
        // Negative means overlap. Radius 0.4 at height 0.3 gives -0.1.
        point.m_distance1        = height - radius;
        return true;
    }

    // Bullet calls this for each new contact point of a body with CF_CUSTOM_MATERIAL_CALLBACK, and
    // createRigidBody sets that flag on every body. Each contact is queued for the stepping
    // instance. A wheel on smooth ground is then flattened onto the face, with either object taken
    // as the triangle; any other contact goes to Bullet's internal-edge correction in both orders.
    bool contactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrapA, int partA, int indexA,
                      const btCollisionObjectWrapper* wrapB, int partB, int indexB)
    {
        if (steppingInstance && wrapA && wrapB)
            steppingInstance->onContactAdded(wrapA->getCollisionObject(), wrapB->getCollisionObject());
        if (wrapA && wrapB && !rollOnFace(point, wrapB, wrapA, false) && !rollOnFace(point, wrapA, wrapB, true))
        {
            btAdjustInternalEdgeContacts(point, wrapA, wrapB, partA, indexA);
            btAdjustInternalEdgeContacts(point, wrapB, wrapA, partB, indexB);
        }
        return false;  // friction and restitution are the bodies' own
    }
}

// ============================================================================
// Instances
// ============================================================================

Physics* Physics::getSingletonPtr()
{
    // While no world exists, each call makes and registers a new world-less instance instead of
    // returning the previous one.
    if (worldExists && currentInstance)
        return currentInstance;
    Physics* instance = new Physics();
    worldless().instances.push_back(instance);
    currentInstance = instance;
    return instance;
}

Physics::Physics()
{
}

Physics::~Physics()
{
    // The world and everything in it go first, then the process-wide pointers if they pointed
    // here.
    destroyWorld();
    if (currentInstance == this)
    {
        currentInstance = nullptr;
        worldExists = false;
    }
    std::vector<Physics*>& owned = worldless().instances;
    // Leaves the registry, so the exit cleanup never deletes this object again.
    owned.erase(std::remove(owned.begin(), owned.end(), this), owned.end());
}

// ============================================================================
// Life cycle and stepping
// ============================================================================

void Physics::initWorld(Ogre::SceneManager* sceneManagerIn)
{
    // Nothing of an old world may be used with the new one.
    destroyWorld();

    // This instance now belongs to its caller; world-less instances nobody
    // listens to any more are released.
    std::vector<Physics*> owned;
    // The registry is emptied into a local list first, because deleting an instance erases it from
    // the registry.
    owned.swap(worldless().instances);
    for (Physics* p : owned)
    {
        // The instance taking the world is not put back, so its caller now owns it.
        if (p == this)
            continue;
        if (p->getSubscriberCount() == 0)
            delete p;
        else
            worldless().instances.push_back(p);
    }

    currentInstance = this;
    worldExists     = true;
    sceneManager    = sceneManagerIn;
    bodyCounter     = 0;
    world.reset(new DynamicsWorld());

    // Bullet keeps one global contact callback. Each new world sets it to contactAdded again.
    gContactAddedCallback = &contactAdded;
    world->getBulletWorld()->performDiscreteCollisionDetection();
}

void Physics::destroyWorld()
{
    // Safe to call repeatedly: without a world there is nothing to free.
    if (!world)
        return;
    btDiscreteDynamicsWorld* bulletWorld = world->getBulletWorld();
    // Joints go before bodies, because each joint refers to the bodies it links.
    for (btTypedConstraint* c : constraints)
    {
        bulletWorld->removeConstraint(c);
        delete c;
    }
    constraints.clear();
    for (btTypedConstraint* c : sixDofConstraints)
    {
        bulletWorld->removeConstraint(c);
        delete c;
    }
    sixDofConstraints.clear();
    for (RigidBody* body : bodies)
    {
        bulletWorld->removeRigidBody(body->getBulletRigidBody());
        delete body;
    }
    bodies.clear();
    // Contacts still queued are freed without being published.
    for (IEventArgs* record : contactQueue)
        delete record;
    contactQueue.clear();
    world.reset();
}

void Physics::stepSimulation(unsigned long elapsedMs)
{
    if (!world)
        return;
    // Example: 40 ms is above one substep, so ceil(0.04 × 60) = ceil(2.4) gives 3 calls of about
    // 13.3 ms each. A 16 ms frame uses one call.
    const double seconds = elapsedMs / 1000.0;
    int count = 1;
    if (seconds > ONE_SUBSTEP_SECONDS)
        count = static_cast<int>(std::ceil(static_cast<float>(seconds) * 60.0f));

    // A long frame runs several step calls, one per started 1/60 s, and
    // shares its time among them: Bullet's accumulator receives exactly the
    // frame's time, so the world advances as far as the clock did at any
    // frame rate (feeding every call the whole frame would run a 17 ms frame
    // as two substeps, nearly twice real time). The forces the frame applied
    // (drive torque, downforce) act in each call, as they would over the
    // same time at 60 frames per second.
    for (RigidBody* body : bodies)
        body->holdFrameForces();

    btDiscreteDynamicsWorld* bulletWorld = world->getBulletWorld();
    for (int i = 0; i < count; ++i)
    {
        // Bullet clears applied forces at the end of each stepSimulation call, so every call after
        // the first applies the frame's forces again.
        if (i > 0)
            for (RigidBody* body : bodies)
                body->reapplyFrameForces();
        // Bullet's accumulator decides whether this call runs a substep;
        // contacts of that substep are delivered before the next one.
        Physics* outer = steppingInstance;
        steppingInstance = this;
        // One substep at most per call, at the fixed 1/60 s. Bullet keeps the remainder for the
        // next call.
        bulletWorld->stepSimulation(static_cast<float>(seconds / count), 1, FIXED_STEP);
        steppingInstance = outer;
        assertBodiesFinite();
        dispatchEvents();
        if (!world)
            return;  // a receiver re-created the world: stop stepping the old time
    }
}

// A body that is not finite after a step poisons every contact it touches
// and the node it moves; debug builds stop at the step that produced it.
void Physics::assertBodiesFinite() const
{
#ifndef NDEBUG
    // Compiled only into debug builds. Release builds skip the check entirely.
    for (const RigidBody* body : bodies)
    {
        const btRigidBody* b = body->getBulletRigidBody();
        const btTransform& t = b->getWorldTransform();
        const btQuaternion q = t.getRotation();
        const bool finite =
            std::isfinite(t.getOrigin().x()) && std::isfinite(t.getOrigin().y()) && std::isfinite(t.getOrigin().z()) &&
            std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) && std::isfinite(q.w()) &&
            std::isfinite(b->getLinearVelocity().x()) && std::isfinite(b->getLinearVelocity().y()) &&
            std::isfinite(b->getLinearVelocity().z()) && std::isfinite(b->getAngularVelocity().x()) &&
            std::isfinite(b->getAngularVelocity().y()) && std::isfinite(b->getAngularVelocity().z());
        assert(finite && "a physics body's transform or velocity is not finite after a step");
        (void)finite;
    }
#endif
}

void Physics::onContactAdded(const btCollisionObject* objectA, const btCollisionObject* objectB)
{
    if (!objectA || !objectB)
        return;
    RigidBody* bodyA = RigidBody::fromCollisionObject(objectA);
    RigidBody* bodyB = RigidBody::fromCollisionObject(objectB);
    // Contacts involving an object that is not a RigidBody produce no record.
    if (!bodyA || !bodyB)
        return;
    // The queue owns each record until dispatchEvents publishes and deletes it.
    PhysicsEventArgs* record = new PhysicsEventArgs();
    record->nodeA = bodyA->getRootNode();
    record->nodeB = bodyB->getRootNode();
    contactQueue.push_back(record);
}

void Physics::dispatchEvents()
{
    // Take the queue first: receivers may remove bodies or step again.
    std::vector<IEventArgs*> records;
    records.swap(contactQueue);
    for (IEventArgs* record : records)
        publish(record);
    for (IEventArgs* record : records)
        delete record;
}

// ============================================================================
// Bodies
// ============================================================================

void Physics::createRigidBody(Ogre::SceneNode* node, Ogre::Real mass, bool isStatic, int shape,
                              short group, short mask, bool hasContactResponse)
{
    // A null node is a caller error. Only debug builds stop on it; release builds go on and
    // dereference it.
    assert(node && "createRigidBody needs a scene node");
    if (!world)
    {
        Log::line("Physics", "no physics world: no body for node " + nodeName(node));
        return;
    }
    // Only the first attached object is used, and it must be an entity.
    if (node->numAttachedObjects() == 0 ||
        node->getAttachedObject(0)->getMovableType() != Ogre::EntityFactory::FACTORY_TYPE_NAME)
    {
        Log::line("Physics", "node " + nodeName(node) + " carries no entity as its first object: no body");
        return;
    }
    Ogre::Entity* entity = static_cast<Ogre::Entity*>(node->getAttachedObject(0));

    const Ogre::Vector3    position    = node->getPosition();
    const Ogre::Quaternion orientation = node->getOrientation();
    const Ogre::Vector3    scale       = node->getScale();
    // A zero or NaN scale would squash every vertex, so no body is made.
    if (scale.x == 0 || scale.y == 0 || scale.z == 0 || scale.isNaN())
    {
        Log::line("Physics", "node " + nodeName(node) + " has scale " + Ogre::StringConverter::toString(scale) +
                             ": no body");
        return;
    }

    std::unique_ptr<CollisionShape> collisionShape;
    {
        // The converter and its vertex copies live only inside this block. The shape it returns
        // owns its own data.
        MeshConverter converter(entity, scale);
        switch (shape)
        {
        case SHAPE_TRIMESH:  collisionShape = converter.createTrimesh();  break;
        case SHAPE_SMOOTH_TRIMESH: collisionShape = converter.createTrimesh(true); break;
        case SHAPE_CONVEX:   collisionShape = converter.createConvex();   break;
        case SHAPE_GIMPACT:  collisionShape = converter.createGImpact();  break;
        case SHAPE_SPHERE:   collisionShape = converter.createSphere();   break;
        case SHAPE_CYLINDER: collisionShape = converter.createCylinder(); break;
        // Unknown shape codes fall back to a box.
        case SHAPE_BOX:
        default:             collisionShape = converter.createBox();      break;
        }
    }
    if (!collisionShape)
    {
        Log::line("Physics", "entity '" + entity->getName() + "' of node " + nodeName(node) + " gives no shape: no body");
        return;
    }

    // bodyCounter restarts with each world, so names repeat across worlds but not within one.
    const Ogre::String name = "RigidBody" + Ogre::StringConverter::toString(bodyCounter);
    // Static bodies get mass 0, which Bullet treats as immovable; the passed mass is ignored.
    RigidBody* body = isStatic
        ? new RigidBody(name, node, std::move(collisionShape), 0.0f,
                        STATIC_RESTITUTION, STATIC_FRICTION, position, orientation)
        : new RigidBody(name, node, std::move(collisionShape), mass,
                        DYNAMIC_RESTITUTION, DYNAMIC_FRICTION, position, orientation);

    btRigidBody* rb = body->getBulletRigidBody();
    world->getBulletWorld()->addRigidBody(rb, filterBits(group), filterBits(mask));
    // Dynamic bodies start awake, so they fall from the first step.
    if (!isStatic)
        rb->activate(true);
    if (!hasContactResponse)
        rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Every body gets this flag, so contactAdded sees each of its contacts.
    rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    rb->setCcdMotionThreshold(CCD_THRESHOLD);
    rb->setDamping(LINEAR_DAMPING, ANGULAR_DAMPING);

    bodies.push_back(body);
    ++bodyCounter;
}

void Physics::addStaticBody(Ogre::SceneNode* node, int shape, short group, short mask,
                            bool hasContactResponse)
{
    createRigidBody(node, 0.0f, true, shape, group, mask, hasContactResponse);
}

void Physics::addDynamicBody(Ogre::SceneNode* node, Ogre::Real mass, int shape, short group,
                             short mask, bool hasContactResponse)
{
    createRigidBody(node, mass, false, shape, group, mask, hasContactResponse);
}

RigidBody* Physics::findBody(Ogre::SceneNode* node) const
{
    for (RigidBody* body : bodies)
        if (body->getRootNode() == node)
            return body;
    return nullptr;
}

void Physics::removeBody(Ogre::SceneNode* node)
{
    RigidBody* body = findBody(node);
    if (!body)
        return;
    // Hinge joints recorded in `constraints` go first, through removeConstraint.
    removeConstraintsOf(node);

    // Six-degree-of-freedom joints are not in the constraint record, but a
    // joint must never outlive a body it holds.
    btRigidBody* rb = body->getBulletRigidBody();
    // A body was found, so a world exists here.
    btDiscreteDynamicsWorld* bulletWorld = world->getBulletWorld();
    for (auto it = sixDofConstraints.begin(); it != sixDofConstraints.end();)
    {
        if (&(*it)->getRigidBodyA() == rb || &(*it)->getRigidBodyB() == rb)
        {
            bulletWorld->removeConstraint(*it);
            delete *it;
            // erase returns the next element, so the loop neither skips one nor reads a freed
            // joint.
            it = sixDofConstraints.erase(it);
        }
        else
            ++it;
    }

    // The body leaves Bullet's world before it is deleted, and only after every joint on it is
    // gone.
    bulletWorld->removeRigidBody(rb);
    bodies.erase(std::remove(bodies.begin(), bodies.end(), body), bodies.end());
    delete body;
}

// ============================================================================
// Per-body settings
// ============================================================================

void Physics::setDamping(Ogre::SceneNode* node, Ogre::Real linear, Ogre::Real angular)
{
    if (RigidBody* body = findBody(node))
        body->getBulletRigidBody()->setDamping(linear, angular);
}

void Physics::setGravity(Ogre::SceneNode* node, const Ogre::Vector3& acceleration)
{
    if (RigidBody* body = findBody(node))
        body->getBulletRigidBody()->setGravity(toBullet(acceleration));
}

void Physics::setFriction(Ogre::SceneNode* node, Ogre::Real friction)
{
    if (RigidBody* body = findBody(node))
        body->getBulletRigidBody()->setFriction(friction);
}

void Physics::setRestitution(Ogre::SceneNode* node, Ogre::Real restitution)
{
    if (RigidBody* body = findBody(node))
        body->getBulletRigidBody()->setRestitution(restitution);
}

// ============================================================================
// Velocities, forces and torques
// ============================================================================

Ogre::Vector3 Physics::toWorldFrame(RigidBody* body, const Ogre::Vector3& direction) const
{
    // Rotates a body-relative direction by the node's world orientation. Position plays no part.
    return body->getRootNode()->_getDerivedOrientation() * direction;
}

void Physics::setLinearVelocity(Ogre::SceneNode* node, const Ogre::Vector3& direction, Ogre::Real magnitude)
{
    if (RigidBody* body = findBody(node))
    {
        // Waking the body first matters: a sleeping body ignores a new velocity until something
        // wakes it.
        body->getBulletRigidBody()->activate(true);
        body->getBulletRigidBody()->setLinearVelocity(toBullet(direction * magnitude));
    }
}

void Physics::setLocalLinearVelocity(Ogre::SceneNode* node, const Ogre::Vector3& direction, Ogre::Real magnitude)
{
    if (RigidBody* body = findBody(node))
    {
        body->getBulletRigidBody()->activate(true);
        body->getBulletRigidBody()->setLinearVelocity(toBullet(toWorldFrame(body, direction) * magnitude));
    }
}

void Physics::setAngularVelocity(Ogre::SceneNode* node, const Ogre::Vector3& direction, Ogre::Real magnitude)
{
    if (RigidBody* body = findBody(node))
    {
        body->getBulletRigidBody()->activate(true);
        body->getBulletRigidBody()->setAngularVelocity(toBullet(direction * magnitude));
    }
}

void Physics::setLocalAngularVelocity(Ogre::SceneNode* node, const Ogre::Vector3& direction, Ogre::Real magnitude)
{
    if (RigidBody* body = findBody(node))
    {
        body->getBulletRigidBody()->activate(true);
        body->getBulletRigidBody()->setAngularVelocity(toBullet(toWorldFrame(body, direction) * magnitude));
    }
}

void Physics::applyForce(Ogre::SceneNode* node, const Ogre::Vector3& direction, Ogre::Real magnitude)
{
    if (RigidBody* body = findBody(node))
    {
        body->getBulletRigidBody()->activate(true);
        body->getBulletRigidBody()->applyCentralForce(toBullet(direction * magnitude));
    }
}

void Physics::applyLocalForce(Ogre::SceneNode* node, const Ogre::Vector3& direction, Ogre::Real magnitude)
{
    if (RigidBody* body = findBody(node))
    {
        body->getBulletRigidBody()->activate(true);
        body->getBulletRigidBody()->applyCentralForce(toBullet(toWorldFrame(body, direction) * magnitude));
    }
}

void Physics::applyTorque(Ogre::SceneNode* node, const Ogre::Vector3& direction, Ogre::Real magnitude)
{
    if (RigidBody* body = findBody(node))
        applyTorqueCouple(body, direction, magnitude);
}

void Physics::applyLocalTorque(Ogre::SceneNode* node, const Ogre::Vector3& direction, Ogre::Real magnitude)
{
    if (RigidBody* body = findBody(node))
        applyTorqueCouple(body, toWorldFrame(body, direction), magnitude);
}

// Torque from the two forces is p × (arm·m) + (−p) × (−arm·m) = m·p × (axis × p) = m·axis, because
// p is a unit vector perpendicular to the axis. Example: axis (0,1,0) with magnitude 10 gives
// torque (0,10,0) and no net force. Bullet's applyForce takes the point relative to the centre of
// mass.
void Physics::applyTorqueCouple(RigidBody* body, const Ogre::Vector3& axis, Ogre::Real magnitude)
{
    // Two opposite forces on opposite sides: no net force, torque magnitude * axis.
    const Ogre::Vector3 p   = axis.perpendicular().normalisedCopy();
    const Ogre::Vector3 arm = axis.crossProduct(p) * 0.5f;
    btRigidBody* rb = body->getBulletRigidBody();
    rb->activate(true);
    rb->applyForce(toBullet(arm * magnitude), toBullet(p));
    rb->applyForce(toBullet(-arm * magnitude), toBullet(-p));
}

// ============================================================================
// Queries
// ============================================================================

Ogre::Vector3 Physics::getLinearVelocity(Ogre::SceneNode* node) const
{
    RigidBody* body = findBody(node);
    // No body for the node gives zero rather than an error.
    return body ? toOgre(body->getBulletRigidBody()->getLinearVelocity()) : Ogre::Vector3::ZERO;
}

Ogre::Vector3 Physics::getAngularVelocity(Ogre::SceneNode* node) const
{
    RigidBody* body = findBody(node);
    return body ? toOgre(body->getBulletRigidBody()->getAngularVelocity()) : Ogre::Vector3::ZERO;
}

namespace
{
    // The first static body on a ray that a projectile's filter would meet.
    struct StageRay : btCollisionWorld::ClosestRayResultCallback
    {
        // The ray uses the projectile group and mask, so it meets what projectiles would meet.
        StageRay(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to)
        {
            m_collisionFilterGroup = CollisionGroups::PROJECTILE.group;
            m_collisionFilterMask = CollisionGroups::PROJECTILE.mask;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override
        {
            const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            // Only static objects are kept, so moving bodies such as cars never block the ray.
            return object && object->isStaticObject() && ClosestRayResultCallback::needsCollision(proxy);
        }
    };
}

bool Physics::isStageBetween(const Ogre::Vector3& from, const Ogre::Vector3& to) const
{
    // Without a world, or for a zero-length ray, nothing counts as between.
    if (!world || from.squaredDistance(to) == 0.0f)
        return false;
    const btVector3 a(from.x, from.y, from.z), b(to.x, to.y, to.z);
    StageRay ray(a, b);
    world->getBulletWorld()->rayTest(a, b, ray);
    return ray.hasHit();
}

// ============================================================================
// Constraints
// ============================================================================

void Physics::addHinge2Constraint(Ogre::SceneNode* nodeA, Ogre::SceneNode* nodeB,
                                  const Ogre::Vector3& anchor, const Ogre::Vector3& axis1,
                                  const Ogre::Vector3& axis2, const Ogre::Vector3& /*spare*/)
{
    // nodeA carries the chassis and nodeB the wheel. The anchor and both axes go to Bullet as
    // world coordinates.
    RigidBody* chassis = findBody(nodeA);
    RigidBody* wheel   = findBody(nodeB);
    if (!chassis || !wheel)
        return;
    btVector3 anchorBt = toBullet(anchor);
    btVector3 axis1Bt  = toBullet(axis1);
    btVector3 axis2Bt  = toBullet(axis2);
    btHinge2Constraint* joint = new btHinge2Constraint(*chassis->getBulletRigidBody(),
                                                       *wheel->getBulletRigidBody(),
                                                       anchorBt, axis1Bt, axis2Bt);
    // Equal lower and upper limits fix this axis at SUSPENSION_OFFSET.
    joint->setLimit(SUSPENSION_AXIS, SUSPENSION_OFFSET, SUSPENSION_OFFSET);
    // Records the joint's current offset on the suspension axis as its spring rest point.
    joint->setEquilibriumPoint(SUSPENSION_AXIS);
    joint->setLimit(STEERING_AXIS, 0, 0);  // straight until the car steers
    // False keeps collisions between chassis and wheel enabled.
    world->getBulletWorld()->addConstraint(joint, false);
    constraints.push_back(joint);
}

void Physics::addSixDofConstraint(Ogre::SceneNode* nodeA, Ogre::SceneNode* nodeB,
                                  const Ogre::Vector3& pivotA, const Ogre::Vector3& pivotB,
                                  const Ogre::Vector3& linearLower, const Ogre::Vector3& linearUpper,
                                  const Ogre::Vector3& angularLower, const Ogre::Vector3& angularUpper)
{
    RigidBody* bodyA = findBody(nodeA);
    RigidBody* bodyB = findBody(nodeB);
    if (!bodyA || !bodyB)
        return;
    // Each pivot is in its own body's local frame, with no rotation between the frames.
    const btTransform frameA(btQuaternion::getIdentity(), toBullet(pivotA));
    const btTransform frameB(btQuaternion::getIdentity(), toBullet(pivotB));
    // True takes body A's frame as the reference for the linear limits.
    btGeneric6DofConstraint* joint = new btGeneric6DofConstraint(
        *bodyA->getBulletRigidBody(), *bodyB->getBulletRigidBody(), frameA, frameB, true);
    // Indices 0 to 2 are the linear axes and 3 to 5 the angular ones, filled from the matching
    // vector components.
    for (int i = 0; i < 3; ++i)
    {
        joint->setLimit(i, linearLower[i], linearUpper[i]);
        joint->setLimit(i + 3, angularLower[i], angularUpper[i]);
    }
    world->getBulletWorld()->addConstraint(joint);
    sixDofConstraints.push_back(joint);
}

btTypedConstraint* Physics::findConstraint(Ogre::SceneNode* node) const
{
    RigidBody* body = findBody(node);
    if (!body)
        return nullptr;
    btRigidBody* rb = body->getBulletRigidBody();
    // Only hinge joints are searched, and the first one touching the body is returned.
    for (btTypedConstraint* c : constraints)
        if (&c->getRigidBodyA() == rb || &c->getRigidBodyB() == rb)
            return c;
    return nullptr;
}

void Physics::removeConstraintsOf(Ogre::SceneNode* node)
{
    RigidBody* body = findBody(node);
    if (!body)
        return;
    btRigidBody* rb = body->getBulletRigidBody();
    // Matches are collected first, because removeConstraint erases from `constraints` while the
    // loop would still be walking it.
    std::vector<btTypedConstraint*> found;
    for (btTypedConstraint* c : constraints)
        if (&c->getRigidBodyA() == rb || &c->getRigidBodyB() == rb)
            found.push_back(c);
    for (btTypedConstraint* c : found)
        removeConstraint(c);
}

void Physics::removeConstraint(btTypedConstraint* constraint)
{
    if (!constraint)
        return;
    // Only joints recorded in `constraints` are removed. Six-degree-of-freedom joints and unknown
    // pointers are logged and left in place.
    if (std::find(constraints.begin(), constraints.end(), constraint) == constraints.end())
    {
        // Not ours (or already gone): deleting it would free what we do not own.
        Log::line("Physics", "removeConstraint: the joint is not recorded in this world; left alone");
        return;
    }
    world->getBulletWorld()->removeConstraint(constraint);
    constraints.erase(std::remove(constraints.begin(), constraints.end(), constraint), constraints.end());
    delete constraint;
}
