// Tuning: the race's tuning values in one table (name, default, range,
// meaning), for the whole run of the program. The race reads them where it
// used fixed numbers; their defaults are those numbers, so an untouched
// table plays the race as designed.
//
// Each value is a console variable with the usual syntax ("shot_damage"
// shows it, "shot_damage 20" sets it) and can be given on the command line
// as --set name=value. A value outside its range, or text that is not a
// number, is refused with one line and never applied. The console command
// "tune" lists every value with its default and range; "tune reset"
// restores the defaults. Changes act at once, also in a running race.
#pragma once

#include <string>
#include <vector>

class Console;

class Tuning
{
public:
    enum Id
    {
        DRIVE_POWER_SCALE,    // times each car's "power": the drive torque
        BOOST_FACTOR,         // drive torque factor while the player boosts
        TOP_SPEED_SCALE,      // times each car's "maxvelocity" (the computer's look-ahead reach)
        SHOT_SPEED,           // launch speed of every projectile (units/s)
        SHOT_DAMAGE,          // hit points a projectile takes
        WALL_DAMAGE,          // hit points a wall strike takes
        FIRE_COOLDOWN,        // seconds between two shots of one car
        AI_LOOK_AHEAD,        // the computer's look-ahead: times the car's maxvelocity
        AI_PREDICTION,        // seconds of velocity the computer predicts its position with
        AI_SHARP_TURN_DEG,    // heading error above which the computer brakes at speed
        AI_SHARP_TURN_SPEED,  // ... when faster than this (units/s)
        AI_BRAKE_THROTTLE,    // throttle for such a sharp turn
        AI_TURN_DEG,          // heading error above which the computer eases off
        AI_TURN_THROTTLE,     // throttle while easing off
        PICKUP_RESPAWN,       // seconds an ammunition box stays away after a pickup
        COUNT
    };

    struct Entry
    {
        const char* name;          // console and --set name
        float       defaultValue;  // the race as it plays without tuning
        float       minimum;       // inclusive range of accepted values
        float       maximum;
        const char* meaning;       // one line for "tune"
    };

    // The current value; read every time it is used, so a change acts at once.
    static float get(Id id) { return values[id]; }
    static const Entry& entry(Id id);
    // The id of a name, or COUNT when there is none.
    static Id find(const std::string& name);

    // Sets a value from text. False, with the reason in `error` (one line),
    // for an unknown name, text that is not a number, or a value out of range;
    // the value is then left as it was.
    static bool set(const std::string& name, const std::string& text, std::string& error);
    // Parses "name=value" as given to --set.
    static bool setAssignment(const std::string& assignment, std::string& error);
    static void reset();   // every value back to its default
    // Sets a value kept in a replay; one outside its range is brought into it.
    static void setValue(Id id, float value);

    // "name = value" for the console.
    static std::string show(Id id);
    // The lines of "tune": one per value with its default and range.
    static std::vector<std::string> listing();

    // Registers every value and the "tune" command on the console; the
    // items point to functions of this class, which live for the program.
    static void addConsoleItems(Console& console);
    static void removeConsoleItems(Console& console);

private:
    static float values[COUNT];
};
