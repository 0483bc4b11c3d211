/*
 * Keeps a fixed table of named float tuning values, each with a default, inclusive bounds and a
 * description, and the current values in Tuning::values, indexed by Tuning::Id in table order.
 * Text input goes through set, which parses the value, checks the bounds and writes a message on
 * refusal; setAssignment splits name=value first. setValue clamps instead of refusing, and reset
 * restores every default. addConsoleItems registers each name, plus "tune", as a console function
 * and remembers that console for printing until removeConsoleItems forgets it.
 */
#include "race/tuning.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "console/console.h"

namespace
{
    // The whole vocabulary of tuning values, in the order of Tuning::Id.
    const Tuning::Entry ENTRIES[Tuning::COUNT] = {
        { "drive_power_scale",   1.0f,   0.0f,  10.0f, "times each car's power (drive torque)" },
        { "boost_factor",        3.0f,   0.0f,  10.0f, "drive torque factor while boosting" },
        { "top_speed_scale",     1.0f,   0.1f,  10.0f, "times each car's maxvelocity (the computer's look-ahead reach)" },
        { "shot_speed",         50.0f,   1.0f, 500.0f, "projectile launch speed, units/s" },
        { "shot_damage",        10.0f,   0.0f, 100.0f, "hit points a projectile takes" },
        { "wall_damage",         5.0f,   0.0f, 100.0f, "hit points a wall strike takes" },
        { "fire_cooldown",       0.5f,   0.0f,  10.0f, "seconds between two shots" },
        { "ai_look_ahead",       0.6f,   0.0f,  10.0f, "computer's look-ahead, times maxvelocity" },
        { "ai_prediction",       1.2f,   0.0f,  10.0f, "seconds the computer predicts ahead" },
        { "ai_sharp_turn_deg",  25.0f,   0.0f, 180.0f, "heading error that makes the computer brake" },
        { "ai_sharp_turn_speed", 5.0f,   0.0f, 100.0f, "... above this speed, units/s" },
        { "ai_brake_throttle",  -0.05f, -1.0f,   1.0f, "computer's throttle in a sharp turn" },
        { "ai_turn_deg",        10.0f,   0.0f, 180.0f, "heading error that makes the computer ease off" },
        { "ai_turn_throttle",    0.7f,  -1.0f,   1.0f, "computer's throttle while easing off" },
        { "pickup_respawn",     10.0f,   0.0f, 600.0f, "seconds an ammunition box stays away" },
    };

    Console* console = nullptr;   // where the console items print; set while they are registered

    std::string text(float value)
    {
        std::ostringstream out;
        out << value;
        return out.str();
    }

    // With no console registered, output is dropped.
    void print(const std::string& line)
    {
        if (console)
            console->print(line);
    }

    // A tuning value typed on the console: the variable syntax, with refusal.
    void onValue(const std::vector<std::string>& words)
    {
        // The first word names the value. A name outside the table is ignored.
        const Tuning::Id id = Tuning::find(words[0]);
        if (id == Tuning::COUNT)
            return;
        // A name alone prints the current value; a name with one more word tries to set it.
        if (words.size() == 1)
            print(Tuning::show(id));
        else if (words.size() == 2)
        {
            std::string error;
            if (!Tuning::set(words[0], words[1], error))
                print(error);
        }
        // More words change nothing, as for every console variable.
    }

    void onTune(const std::vector<std::string>& words)
    {
        // "tune reset" restores every default; any other form prints the full listing.
        if (words.size() >= 2 && words[1] == "reset")
        {
            Tuning::reset();
            print("tune: every value is back at its default");
            return;
        }
        for (const std::string& line : Tuning::listing())
            print(line);
    }
}

// Filled from ENTRIES in Id order. The static_assert below keeps this list in step with COUNT.
float Tuning::values[Tuning::COUNT] = {
    ENTRIES[0].defaultValue,  ENTRIES[1].defaultValue,  ENTRIES[2].defaultValue,
    ENTRIES[3].defaultValue,  ENTRIES[4].defaultValue,  ENTRIES[5].defaultValue,
    ENTRIES[6].defaultValue,  ENTRIES[7].defaultValue,  ENTRIES[8].defaultValue,
    ENTRIES[9].defaultValue,  ENTRIES[10].defaultValue, ENTRIES[11].defaultValue,
    ENTRIES[12].defaultValue, ENTRIES[13].defaultValue, ENTRIES[14].defaultValue,
};
static_assert(Tuning::COUNT == 15, "every tuning value has its default in Tuning::values");

const Tuning::Entry& Tuning::entry(Id id)
{
    return ENTRIES[id];
}

Tuning::Id Tuning::find(const std::string& name)
{
    for (int i = 0; i < COUNT; ++i)
        if (name == ENTRIES[i].name)
            return static_cast<Id>(i);
    // COUNT serves as the "not found" result, which the callers test for.
    return COUNT;
}

bool Tuning::set(const std::string& name, const std::string& valueText, std::string& error)
{
    const Id id = find(name);
    if (id == COUNT)
    {
        error = "tune: no tuning value is called '" + name + "' (tune lists them)";
        return false;
    }
    const Entry& e = ENTRIES[id];
    // end must reach the end of the text, so "5x" is refused. strtof skips leading spaces, so " 5"
    // is accepted, but "5 " is refused.
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(valueText.c_str(), &end);
    // ERANGE rejects overflow such as "1e50". A tiny value that underflows can also set it, and is
    // then refused.
    if (valueText.empty() || end != valueText.c_str() + valueText.size() || errno == ERANGE ||
        !std::isfinite(value))
    {
        error = std::string(e.name) + ": '" + valueText + "' is not a number; kept " + text(values[id]);
        return false;
    }
    // Bounds are inclusive: for top_speed_scale, 0.1 is kept and 0.05 is refused.
    if (value < e.minimum || value > e.maximum)
    {
        error = std::string(e.name) + ": " + valueText + " is outside " + text(e.minimum) + " to " +
                text(e.maximum) + "; kept " + text(values[id]);
        return false;
    }
    // Only a success changes the value; every refusal leaves it as it was and fills error.
    values[id] = value;
    return true;
}

bool Tuning::setAssignment(const std::string& assignment, std::string& error)
{
    // The text is split at the first '=', so "a=b=c" passes "b=c" as the value, which set then
    // refuses as not a number.
    const std::string::size_type equals = assignment.find('=');
    if (equals == std::string::npos)
    {
        error = "--set needs name=value, not '" + assignment + "'";
        return false;
    }
    return set(assignment.substr(0, equals), assignment.substr(equals + 1), error);
}

void Tuning::setValue(Id id, float value)
{
    // Out-of-range values are clamped rather than refused: shot_speed 1000 becomes 500.
    if (id < 0 || id >= COUNT || !std::isfinite(value))
        return;
    values[id] = std::max(ENTRIES[id].minimum, std::min(ENTRIES[id].maximum, value));
}

void Tuning::reset()
{
    for (int i = 0; i < COUNT; ++i)
        values[i] = ENTRIES[i].defaultValue;
}

std::string Tuning::show(Id id)
{
    return std::string(ENTRIES[id].name) + " = " + text(values[id]);
}

std::vector<std::string> Tuning::listing()
{
    std::vector<std::string> lines;
    for (int i = 0; i < COUNT; ++i)
    {
        const Entry& e = ENTRIES[i];
        std::string line = show(static_cast<Id>(i)) + " (default " + text(e.defaultValue) + ", " +
                           text(e.minimum) + " to " + text(e.maximum) + ")";
        // Marks values that differ from their default. The exact comparison holds after reset,
        // because reset copies the same defaults.
        if (values[i] != e.defaultValue)
            line += " *";
        lines.push_back(line);
    }
    return lines;
}

void Tuning::addConsoleItems(Console& target)
{
    console = &target;
    for (const Entry& e : ENTRIES)
        target.addItem(e.name, reinterpret_cast<void*>(&onValue), CTYPE_FUNCTION);
    target.addItem("tune", reinterpret_cast<void*>(&onTune), CTYPE_FUNCTION);
}

void Tuning::removeConsoleItems(Console& target)
{
    for (const Entry& e : ENTRIES)
        target.removeItem(e.name);
    target.removeItem("tune");
    // The print target is cleared only when it is this console, so removing the items from another
    // console leaves printing as it was.
    if (console == &target)
        console = nullptr;
}
