// PhysicsController: common base of the controllers that own the physics
// side of world objects (car rigs, projectile bodies). No data.
#pragma once

class PhysicsController
{
public:
    virtual ~PhysicsController() {}
};
