#!/usr/bin/env python3
"""The computer's lap of every circuit, in every car at every level: one
headless race per circuit and level with four computer opponents, which
drive the computer's own car (aiCar1) and the player's three cars (aiCar2,
aiCar3, aiCar4), nobody firing first (--peaceful), so that the lap is the
driver's and not the fight's. Usage:

    python3 bench/circuits.py [--program build/game/ravelin] [--circuits Track3,...]
                              [--levels easy,normal,hard] [--laps 2] [--seed 1]

Prints a table: per circuit, level and car, the best of its laps without a
respawn (s; "-" when every lap had one) and, in brackets, its respawns of
the race (any cause: the field drives close, so a contact can overturn a
car). The circuits default to every
description in the game directory's data/circuits.
"""
import argparse
import json
import os
import subprocess
import tempfile


def race(program, circuit, level, laps, seed, folder):
    report = os.path.join(folder, "race_%s_%s.json" % (circuit, level))
    command = [program, "--headless", "--quiet", "--peaceful", "--stage", circuit, "--difficulty", level,
               "--opponents", "4", "--laps", str(laps), "--seed", str(seed), "--report", report]
    done = subprocess.run(command, check=False, capture_output=True, text=True)
    if done.returncode not in (0, 3):
        raise SystemExit("%s: %s" % (" ".join(command), done.stderr.strip()))
    with open(report) as f:
        return json.load(f)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default="build/game/ravelin")
    parser.add_argument("--circuits", default="")
    parser.add_argument("--levels", default="easy,normal,hard")
    parser.add_argument("--laps", type=int, default=2)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    circuits = [c for c in args.circuits.split(",") if c]
    if not circuits:
        folder = os.path.join(os.path.dirname(program), "data", "circuits")
        circuits = sorted(os.path.splitext(name)[0] for name in os.listdir(folder))
        circuits.sort(key=lambda name: name != "Track3")

    print("| Circuit | Level | computer's car | car1 | car2 | car3 |")
    print("|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory() as folder:
        for circuit in circuits:
            for level in args.levels.split(","):
                r = race(program, circuit, level, args.laps, args.seed, folder)
                laps = {}
                for car in r["cars"]:
                    if car["name"] == "userCar1":
                        continue
                    clean, start = [], 0.0
                    times = [respawn["time"] for respawn in car["respawns"]]
                    for lap in car["lap_times"]:
                        if not any(start <= t < start + lap for t in times):
                            clean.append(lap)
                        start += lap
                    laps[car["model"]] = "%s (%d)" % ("%.1f" % min(clean) if clean else "-", len(times))
                print("| %s | %s | %s | %s | %s | %s |" % (
                    circuit, level, laps.get("computer", "-"), laps.get("car1", "-"), laps.get("car2", "-"),
                    laps.get("car3", "-")))


if __name__ == "__main__":
    main()
