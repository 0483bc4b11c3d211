// Precompiled header for the layers below physics: the heavy engine headers
// that nearly every translation unit pulls in, without Bullet (whose inline
// code would make those layers need the physics library).
#pragma once
#include <Ogre.h>
#include <OgreOverlaySystem.h>
#include <OgreOverlayManager.h>
#include <string>
#include <vector>
#include <map>
