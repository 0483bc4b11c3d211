#!/usr/bin/env python3
"""The computer drivers' figures: headless races of each level, one per seed,
and what their reports say. Usage:

    python3 bench/drivers.py [--program build/game/ravelin] [--seeds 20]
                             [--opponents 5] [--laps 3] [--levels easy,normal,hard]
                             [--peaceful]

Per level: the median lap time of the computer cars (completed laps; the
player's stand-in drives at Normal and is left out), shots, hits and wrecks
per race, the accuracy (hits over shots), respawns in the first 10 s of
race time, distinct final hashes and races with at least one hit.
"""
import argparse
import json
import os
import statistics
import subprocess
import tempfile


def race(program, level, seed, opponents, laps, peaceful, folder):
    report = os.path.join(folder, "race_%s_%d.json" % (level, seed))
    command = [program, "--headless", "--quiet", "--difficulty", level, "--seed", str(seed),
               "--opponents", str(opponents), "--laps", str(laps), "--report", report]
    if peaceful:
        command.append("--peaceful")
    subprocess.run(command, check=False)
    with open(report) as f:
        return json.load(f)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default="build/game/ravelin")
    parser.add_argument("--seeds", type=int, default=20)
    parser.add_argument("--opponents", type=int, default=5)
    parser.add_argument("--laps", type=int, default=3)
    parser.add_argument("--levels", default="easy,normal,hard")
    parser.add_argument("--peaceful", action="store_true")
    args = parser.parse_args()
    program = os.path.abspath(args.program)

    print("| level | median lap (s) | shots/race | hits/race | accuracy | wrecks/race | "
          "respawns in 10 s | distinct hashes | races with a hit |")
    print("|---|---|---|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory() as folder:
        for level in args.levels.split(","):
            laps, shots, hits, wrecks, early, hashes, hitRaces = [], 0, 0, 0, 0, set(), 0
            for seed in range(1, args.seeds + 1):
                r = race(program, level, seed, args.opponents, args.laps, args.peaceful, folder)
                raceHits = 0
                for car in r["cars"]:
                    if car["name"] != "userCar1":
                        laps.extend(car["lap_times"])
                    shots += car["shots_fired"]
                    raceHits += car["hits"]
                    wrecks += len(car["wrecks"])
                    early += sum(1 for respawn in car["respawns"] if respawn["time"] < 10.0)
                hits += raceHits
                hitRaces += 1 if raceHits > 0 else 0
                hashes.add(r["final_hash"])
            n = float(args.seeds)
            print("| %s | %s | %.1f | %.1f | %s | %.1f | %d | %d of %d | %d of %d |" % (
                level.capitalize(), "%.2f" % statistics.median(laps) if laps else "-",
                shots / n, hits / n, "%.3f" % (hits / shots) if shots else "-", wrecks / n, early,
                len(hashes), args.seeds, hitRaces, args.seeds))


if __name__ == "__main__":
    main()
