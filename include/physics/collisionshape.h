// ============================================================================
// CollisionShape: a Bullet collision shape together with whatever it borrows
// (the triangle data of a mesh shape, the child of an offset compound). One
// RigidBody owns one CollisionShape; the shape outlives the converter that
// built it and dies after the body that uses it.
// ============================================================================
#pragma once

#include <memory>

class btCollisionShape;
class btStridingMeshInterface;
struct btTriangleInfoMap;

class CollisionShape
{
public:
    // Takes ownership of everything given. `child` is the real shape when
    // `shape` is a compound that only moves it off the body's origin.
    CollisionShape(btCollisionShape* shape,
                   btStridingMeshInterface* meshData = nullptr,
                   btCollisionShape* child = nullptr,
                   btTriangleInfoMap* edgeInfo = nullptr);
    ~CollisionShape();

    CollisionShape(const CollisionShape&) = delete;
    CollisionShape& operator=(const CollisionShape&) = delete;

    btCollisionShape* getBulletShape() const { return shape; }
    // The fitted shape itself: `shape`, or the child of the offset compound.
    btCollisionShape* getInnerShape() const { return child ? child : shape; }

private:
    btCollisionShape*        shape;     // owned: the shape handed to the body
    btStridingMeshInterface* meshData;  // owned: triangles of a mesh shape, or null
    btCollisionShape*        child;     // owned: fitted shape inside an offset compound, or null
    btTriangleInfoMap*       edgeInfo;  // owned: a mesh shape's inner edges, or null
};
