// Precompiled header for physics and everything above it: the engine headers
// and Bullet.
#pragma once
#include "pchengine.h"
#include <btBulletDynamicsCommon.h>
