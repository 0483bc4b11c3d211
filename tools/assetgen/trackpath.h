// TrackPath: the closed centre line of a circuit, a centripetal Catmull-Rom
// spline through authored control points, resampled by arc length, with the
// road's height (y of every point) and banking blended between them. The
// waypoint files, the track mesh and the mini-map picture are all made from
// one TrackPath, so they always agree.
#pragma once

#include <OgreVector.h>
#include <vector>

class TrackPath
{
public:
    // control: closed loop of (x, z) points; step: spacing of the dense
    // samples; heights and banks (degrees), one a control point, or empty
    // for a level road.
    TrackPath(const std::vector<Ogre::Vector2>& control, float step, const std::vector<float>& heights = {},
              const std::vector<float>& banks = {});

    float length() const { return total; }
    size_t size() const { return pts.size(); }
    const Ogre::Vector3& point(size_t i) const { return pts[i % pts.size()]; }
    Ogre::Vector3 tangent(size_t i) const;     // unit, direction of travel
    Ogre::Vector3 left(size_t i) const;        // unit, up x tangent
    float curvature(size_t i) const;           // 1 / radius, signed (+ turns left)
    float arc(size_t i) const { return arcs[i % arcs.size()]; }
    float bank(size_t i) const { return banks[i % banks.size()]; }   // degrees, + raises the right edge
    // Height above the centre of a point `offset` to the left (+) of sample i
    // on the banked road.
    float lean(size_t i, float offset) const;
    // Samples at (about) every 'spacing' units, starting at sample 0.
    std::vector<Ogre::Vector3> resample(float spacing) const;
    // Shortest distance from p (on the ground plane) to the centre line.
    float distance(const Ogre::Vector3& p) const;

private:
    std::vector<Ogre::Vector3> pts;   // dense samples, y = road height, first = control[0]
    std::vector<float>         banks; // banking at each sample, degrees
    std::vector<float>         arcs;  // arc length at each sample
    float                      total; // closed length
};
