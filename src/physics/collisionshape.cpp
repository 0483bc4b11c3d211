#include "physics/collisionshape.h"

#include <btBulletCollisionCommon.h>

CollisionShape::CollisionShape(btCollisionShape* shape, btStridingMeshInterface* meshData,
                               btCollisionShape* child)
    : shape(shape), meshData(meshData), child(child)
{
}

CollisionShape::~CollisionShape()
{
    // The outer shape refers to the child and to the triangle data: it goes first.
    delete shape;
    delete child;
    delete meshData;
}
