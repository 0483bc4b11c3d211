/*
 * Records a car's run as poses at fixed GhostRun::INTERVAL_MS steps, whatever the frame times.
 * start stores the pose at the go as pose 0. Each sample then fills in every interval mark reached
 * since the previous sample by blending the last pose toward the new one. take hands the poses
 * over as a GhostRun and stops recording.
 */
#include "race/ghostrecorder.h"

#include <utility>

void GhostRecorder::start(const GhostRun::Pose& atGo)
{
    poses.clear();
    poses.push_back(atGo);
    last = atGo;
    lastMs = 0;
    recording = true;
}

void GhostRecorder::sample(unsigned long long elapsedMs, const GhostRun::Pose& pose)
{
    if (!recording || elapsedMs <= lastMs)
        return;
    const double span = static_cast<double>(elapsedMs - lastMs);
    // Pose k belongs at k intervals. With 3 poses and an interval of 100, a sample at 430 ms after
    // one at 250 ms adds the poses for 300 and 400 ms.
    for (unsigned long long due = poses.size() * static_cast<unsigned long long>(GhostRun::INTERVAL_MS);
         due <= elapsedMs; due += GhostRun::INTERVAL_MS)
    {
        const float share = static_cast<float>(static_cast<double>(due - lastMs) / span);
        GhostRun::Pose between;
        between.position = last.position + (pose.position - last.position) * share;
        between.orientation = Ogre::Quaternion::Slerp(share, last.orientation, pose.orientation, true);
        poses.push_back(between);
    }
    last = pose;
    lastMs = elapsedMs;
}

GhostRun GhostRecorder::take(const std::string& circuit, const std::string& car, int laps, float raceTime)
{
    GhostRun run;
    run.circuit = circuit;
    run.car = car;
    run.laps = laps;
    run.raceTime = raceTime;
    run.intervalMs = GhostRun::INTERVAL_MS;
    run.poses = std::move(poses);
    // The step that crossed the line closes the run, at the next pose's place.
    if (recording && !run.poses.empty() && lastMs > (run.poses.size() - 1) * static_cast<unsigned long long>(GhostRun::INTERVAL_MS))
        run.poses.push_back(last);
    poses.clear();
    recording = false;
    return run;
}
