#include "physics/collisionshape.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <btBulletCollisionCommon.h>

CollisionShape::CollisionShape(btCollisionShape* shape, btStridingMeshInterface* meshData,
                               btCollisionShape* child, btTriangleInfoMap* edgeInfo)
    : shape(shape), meshData(meshData), child(child), edgeInfo(edgeInfo)
{
}

CollisionShape::~CollisionShape()
{
    // The outer shape refers to the child and to the triangle data: it goes first.
    delete shape;
    delete child;
    delete meshData;
    delete edgeInfo;
}
