// Precompiled header for the game library: the heavy engine headers that
// nearly every translation unit pulls in.
#pragma once
#include <Ogre.h>
#include <OgreOverlaySystem.h>
#include <OgreOverlayManager.h>
#include <btBulletDynamicsCommon.h>
#include <string>
#include <vector>
#include <map>
