/*
 * Builds a closed, evenly spaced centre line from control points and answers geometry queries on
 * it. The constructor first lays 64 fine points on each span between neighbouring control points:
 * a centripetal Catmull-Rom curve gives x and z, and a uniform Catmull-Rom of the per-point
 * heights and banks gives y and the bank angle. It then walks that fine polyline and drops a
 * sample every equal step, filling pts, banks and the running arc lengths. The queries reach
 * neighbours through point(), which wraps indices modulo the sample count, so the last sample
 * joins the first.
 */
#include "trackpath.h"

#include <OgreMath.h>
#include <cmath>

using Ogre::Vector2;
using Ogre::Vector3;

namespace
{
// Centripetal Catmull-Rom between p1 and p2 (alpha 0.5): no cusps or loops.
Vector2 catmull(const Vector2& p0, const Vector2& p1, const Vector2& p2, const Vector2& p3, float t)
{
    // Each knot advances by the square root of its chord (alpha 0.5): a chord of 4 gives a step of
    // 2. The 1e-6 floor keeps coincident control points from giving a zero-width interval, which
    // would divide by zero below.
    auto knot = [](float ti, const Vector2& a, const Vector2& b) {
        return ti + std::sqrt(std::max(1e-6f, (b - a).length()));
    };
    float t0 = 0, t1 = knot(t0, p0, p1), t2 = knot(t1, p1, p2), t3 = knot(t2, p2, p3);
    // Maps t in [0, 1] onto [t1, t2], so t = 0 yields p1 exactly and t = 1 yields p2.
    float tt = t1 + (t2 - t1) * t;
    // Barry-Goldman pyramid: three linear blends of neighbouring points, then two blends of those,
    // then one final blend at tt.
    Vector2 a1 = p0 * ((t1 - tt) / (t1 - t0)) + p1 * ((tt - t0) / (t1 - t0));
    Vector2 a2 = p1 * ((t2 - tt) / (t2 - t1)) + p2 * ((tt - t1) / (t2 - t1));
    Vector2 a3 = p2 * ((t3 - tt) / (t3 - t2)) + p3 * ((tt - t2) / (t3 - t2));
    Vector2 b1 = a1 * ((t2 - tt) / (t2 - t0)) + a2 * ((tt - t0) / (t2 - t0));
    Vector2 b2 = a2 * ((t3 - tt) / (t3 - t1)) + a3 * ((tt - t1) / (t3 - t1));
    return b1 * ((t2 - tt) / (t2 - t1)) + b2 * ((tt - t1) / (t2 - t1));
}
}

TrackPath::TrackPath(const std::vector<Vector2>& c, float step, const std::vector<float>& heights,
                     const std::vector<float>& bankAngles)
    : total(0)
{
    // Fine polyline first, then even spacing along it. Heights and banking
    // follow a uniform Catmull-Rom between the control points, so a crest or
    // a banked curve comes and goes smoothly.
    std::vector<Vector3> fine;
    std::vector<float> fineBank;
    const size_t n = c.size();
    // A uniform Catmull-Rom of one scalar per control point, with wrapped neighbours; a vector not
    // one per control point reads as all zero. At t = 0 it returns p1 exactly. Worked: p0 = 0, p1
    // = 0, p2 = 10, p3 = 10, t = 0.5 gives 0.5 * (5 + 7.5 - 2.5) = 5.
    auto smooth = [n](const std::vector<float>& v, size_t i, float t) {
        if (v.size() != n)
            return 0.0f;
        const float p0 = v[(i + n - 1) % n], p1 = v[i], p2 = v[(i + 1) % n], p3 = v[(i + 2) % n];
        return 0.5f * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                       (3 * p1 - p0 - 3 * p2 + p3) * t * t * t);
    };
    // Each span starts at its own control point (k = 0) and stops before the next one (k < 64), so
    // the joins are not duplicated and there are 64 * n fine points.
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < 64; ++k)
        {
            Vector2 p = catmull(c[(i + n - 1) % n], c[i], c[(i + 1) % n], c[(i + 2) % n], k / 64.0f);
            // Overshoot of the height spline is clamped at 0 so the road never dips below ground
            // level; banks are not clamped.
            fine.push_back(Vector3(p.x, std::max(0.0f, smooth(heights, i, k / 64.0f)), p.y));
            fineBank.push_back(smooth(bankAngles, i, k / 64.0f));
        }
    // The modulo adds the closing segment from the last fine point back to the first.
    float fineLen = 0;
    for (size_t i = 0; i < fine.size(); ++i)
        fineLen += (fine[(i + 1) % fine.size()] - fine[i]).length();
    // At least 8 samples, and the spacing is stretched so the loop divides evenly: fineLen 1000
    // and step 3 give 333 samples 3.003 apart.
    const int count = std::max(8, static_cast<int>(std::lround(fineLen / step)));
    const float spacing = fineLen / count;
    float walked = 0, nextAt = 0;
    // nextAt starts at 0, so the first sample is fine[0]. The inner loop emits every target
    // distance that falls on the current segment. The count cap stops a sample at fineLen, which
    // would sit on top of sample 0.
    for (size_t i = 0; i < fine.size() && static_cast<int>(pts.size()) < count; ++i)
    {
        const Vector3& a = fine[i];
        const Vector3& b = fine[(i + 1) % fine.size()];
        float seg = (b - a).length();
        while (nextAt <= walked + seg && static_cast<int>(pts.size()) < count)
        {
            // A zero-length segment (repeated fine points) places the sample at its start instead
            // of dividing by zero.
            float t = seg > 0 ? (nextAt - walked) / seg : 0;
            pts.push_back(a + (b - a) * t);
            banks.push_back(fineBank[i] + (fineBank[(i + 1) % fine.size()] - fineBank[i]) * t);
            nextAt += spacing;
        }
        walked += seg;
    }
    // Sets sample 0 directly from the first control point and its authored height, or 0 when
    // heights is not one per control point.
    pts[0] = Vector3(c[0].x, heights.size() == n ? heights[0] : 0.0f, c[0].y);
    // arcs[i] is the distance from sample 0 to sample i. Through point(i + 1), total also takes in
    // the closing segment from the last sample back to sample 0.
    for (size_t i = 0; i < pts.size(); ++i)
    {
        arcs.push_back(total);
        total += (point(i + 1) - pts[i]).length();
    }
}

// A positive bank raises the right edge, so points to the left (positive offset) go down. With
// bank 10 and offset 5 the result is -5 * tan(10 degrees), about -0.88.
float TrackPath::lean(size_t i, float offset) const
{
    return -offset * std::tan(Ogre::Degree(bank(i)).valueRadians());
}

// A central difference between the next and the previous sample. Adding size - 1 instead of
// subtracting 1 keeps the size_t index from wrapping below zero at i = 0, and point() reduces it
// modulo the size. The y part is kept, so slopes tilt the tangent.
Vector3 TrackPath::tangent(size_t i) const
{
    return (point(i + 1) - point(i + pts.size() - 1)).normalisedCopy();
}

Vector3 TrackPath::left(size_t i) const
{
    // For a tangent along +Z this gives +X. Normalising again is needed because a sloped tangent
    // is not perpendicular to UNIT_Y.
    return Vector3::UNIT_Y.crossProduct(tangent(i)).normalisedCopy();
}

float TrackPath::curvature(size_t i) const
{
    // Compares the tangents one sample before and one after i over the chord that joins those two
    // samples. atan2 of the cross product's y and the dot product gives a signed angle in (-pi,
    // pi].
    Vector3 a = tangent(i + pts.size() - 1), b = tangent(i + 1);
    float ds = (point(i + 1) - point(i + pts.size() - 1)).length();
    float turn = std::atan2(a.crossProduct(b).y, a.dotProduct(b));
    return ds > 0 ? turn / ds : 0;
}

std::vector<Vector3> TrackPath::resample(float spacing) const
{
    std::vector<Vector3> out;
    // At least 3 points, spread evenly over the closed length: total 100 and spacing 7 give
    // lround(14.29) = 14 points 7.14 apart.
    const int count = std::max(3, static_cast<int>(std::lround(total / spacing)));
    size_t j = 0;
    for (int k = 0; k < count; ++k)
    {
        float s = total * k / count;
        // s only grows with k, so j only moves forward and the whole pass is linear in the number
        // of samples.
        while (j + 1 < pts.size() && arcs[j + 1] <= s)
            ++j;
        // The last sample's segment is the closing one, so its end is total and not a further arcs
        // entry.
        float segLen = (j + 1 < arcs.size() ? arcs[j + 1] : total) - arcs[j];
        float t = segLen > 0 ? (s - arcs[j]) / segLen : 0;
        out.push_back(pts[j] + (point(j + 1) - pts[j]) * t);
    }
    // Keeps the first output point exactly on sample 0.
    out[0] = pts[0];
    return out;
}

float TrackPath::distance(const Vector3& p) const
{
    float best = 1e30f;
    for (size_t i = 0; i < pts.size(); ++i)
    {
        Vector3 a = pts[i], b = point(i + 1), ab = b - a;
        // Projects p onto each segment, including the closing one, and clamps to the segment's
        // ends. A zero-length segment uses its start.
        float t = ab.squaredLength() > 0 ? std::clamp((p - a).dotProduct(ab) / ab.squaredLength(), 0.0f, 1.0f) : 0;
        Vector3 d = a + ab * t - p;
        // The nearest point is found in 3D, but only the horizontal gap to it is measured.
        d.y = 0;
        best = std::min(best, d.length());
    }
    return best;
}
