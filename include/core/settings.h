// ============================================================================
// Settings: the player's own choices, kept from one run to the next in
// "settings.json" in the settings folder (beside Ogre.cfg, GamePaths).
//
// The file is one JSON object with a section per area:
//   "sound"    volumes, 0-100 %: master, effects, engines, ambience
//   "mouse"    look sensitivity (0.1-5, 1 = as the camera comes), invert vertical
//   "gamepad"  steering dead zone (0-0.9 of the stick's travel), steering sensitivity (0.2-3)
//   "display"  frame statistics shown at start, the chase view a race starts with
//   "controls" every race action's key or mouse button ({"key": OIS code} / {"mouse": button})
//   "gamepad_controls"  every race action's pad input: {"button": n}, one way of an axis
//              ({"axis_minus": n} / {"axis_plus": n}) or a trigger ({"trigger": n}, the
//              whole travel of an axis that rests at its lowest value)
//   "race"     the race last chosen in car selection: circuit, opponents (0-5), laps (1-5),
//              difficulty ("easy", "normal", "hard")
// Other areas keep their own sections through section(); a section this
// class does not know is kept as read and written back unchanged.
//
// Reading never fails: a file that is not JSON, a section that is not an
// object or a value of the wrong kind or out of range is logged with what
// was found and the default used. Saving writes a temporary file beside the
// real one and renames it over, so a crash mid-write leaves the old file.
//
// The game reads the file once at start into current(); the options screen
// changes current() and saves it.
// ============================================================================
#pragma once

#include <nlohmann/json.hpp>

#include <string>

class Settings
{
public:
    // The race actions a player can bind, in the options screen's order.
    enum Action
    {
        ACCELERATE, BRAKE, STEER_LEFT, STEER_RIGHT, HANDBRAKE, BOOST, FIRE,
        NEXT_VIEW, FREE_CAMERA, PAUSE, CONSOLE, SCREENSHOT, FRAME_STATS,
        ACTION_COUNT
    };

    // A key (OIS key code) or a mouse button (OIS mouse button id).
    struct Binding
    {
        enum Device { NONE, KEY, MOUSE };
        Device device = NONE;
        int    code   = 0;

        static Binding key(int code) { return Binding{KEY, code}; }
        static Binding mouse(int button) { return Binding{MOUSE, button}; }
        bool operator==(const Binding& other) const { return device == other.device && code == other.code; }
        bool operator!=(const Binding& other) const { return !(*this == other); }
    };

    // A gamepad input, as OIS numbers the pad's buttons and axes.
    struct PadBinding
    {
        enum Kind { NONE, BUTTON, AXIS_MINUS, AXIS_PLUS, TRIGGER };
        Kind kind  = NONE;
        int  index = 0;   // the button's or the axis's number

        static PadBinding button(int index) { return PadBinding{BUTTON, index}; }
        static PadBinding axisMinus(int axis) { return PadBinding{AXIS_MINUS, axis}; }
        static PadBinding axisPlus(int axis) { return PadBinding{AXIS_PLUS, axis}; }
        static PadBinding trigger(int axis) { return PadBinding{TRIGGER, axis}; }
        bool isAxis() const { return kind == AXIS_MINUS || kind == AXIS_PLUS || kind == TRIGGER; }
        // Whether the two cannot be told apart in play: the same input, or a
        // trigger and either way of its own axis.
        bool overlaps(const PadBinding& other) const
        {
            if (kind == NONE || other.kind == NONE || index != other.index)
                return false;
            if (isAxis() != other.isAxis())
                return false;
            return kind == other.kind || kind == TRIGGER || other.kind == TRIGGER;
        }
        bool operator==(const PadBinding& other) const { return kind == other.kind && index == other.index; }
        bool operator!=(const PadBinding& other) const { return !(*this == other); }
    };
    static constexpr int PAD_BUTTONS = 64;   // button numbers 0 .. PAD_BUTTONS-1
    static constexpr int PAD_AXES    = 64;   // axis numbers 0 .. PAD_AXES-1

    struct Sound
    {
        int master   = 100;   // percent, 0-100
        int effects  = 100;
        int engines  = 100;
        int ambience = 100;
    };
    struct Mouse
    {
        double sensitivity    = 1.0;     // times the camera's own turn per pixel, 0.1-5
        bool   invertVertical = false;   // mouse forward looks down
    };
    struct Gamepad
    {
        double deadZone    = 0.15;   // fraction of the stick's travel that steers nothing, 0-0.9
        double sensitivity = 1.0;    // steering curve: 1 linear, above 1 quicker off centre, 0.2-3
    };
    struct Display
    {
        bool frameStats = false;   // the frame statistics panel shown when a race starts
        int  chaseView  = 0;       // the chase view a race starts with, 0 .. CHASE_VIEWS-1
    };
    static constexpr int CHASE_VIEWS = 3;
    // The race last chosen; whether the circuit is one the game has is for
    // car selection to say (the circuits live above this layer).
    struct Race
    {
        std::string circuit    = "Track3";   // a name of [A-Za-z0-9_-]
        int         opponents  = 1;          // MIN_OPPONENTS .. MAX_OPPONENTS
        int         laps       = 1;          // MIN_LAPS .. MAX_LAPS
        std::string difficulty = "normal";   // "easy", "normal" or "hard"

        static constexpr int MIN_OPPONENTS = 0;
        static constexpr int MAX_OPPONENTS = 5;
        static constexpr int MIN_LAPS      = 1;
        static constexpr int MAX_LAPS      = 5;

        bool operator==(const Race& other) const
        {
            return circuit == other.circuit && opponents == other.opponents && laps == other.laps &&
                   difficulty == other.difficulty;
        }
        bool operator!=(const Race& other) const { return !(*this == other); }
    };

    Settings();

    Sound   sound;
    Mouse   mouse;
    Gamepad gamepad;
    Display display;
    Race    race;

    // Controls.
    static const char* actionName(Action action);      // "accelerate", as in the file
    static const char* actionCaption(Action action);   // "Accelerate", as on the options screen
    static Binding defaultBinding(Action action);
    const Binding& binding(Action action) const { return bindings[action]; }
    // The action bound to `input`, or ACTION_COUNT when none is.
    Action actionOf(const Binding& input) const;
    // Binds `input` to `action`. Refused (false, `holder` set to the other
    // action) when another action already has it; binding an action to what
    // it already has succeeds.
    bool bind(Action action, const Binding& input, Action* holder = nullptr);
    // The pad's side of the same: an input that overlaps another action's
    // (PadBinding::overlaps) is refused naming it. The console takes no pad
    // input (it is typed into): binding one is refused with `holder` left
    // at ACTION_COUNT.
    static PadBinding defaultPadBinding(Action action);
    static bool takesPadInput(Action action) { return action != CONSOLE; }
    const PadBinding& padBinding(Action action) const { return padBindings[action]; }
    Action padActionOf(const PadBinding& input) const;
    bool bindPad(Action action, const PadBinding& input, Action* holder = nullptr);
    // Every key, mouse button and pad input back to its default.
    void resetControls();

    // A section another area keeps in the same file (made empty when missing).
    nlohmann::json& section(const std::string& name);

    // Replaces everything with what `text` holds (defaults where it holds
    // nothing usable); `origin` names the text in the log lines.
    void read(const std::string& text, const std::string& origin);
    std::string write() const;

    // The file: load() keeps the defaults when there is no file (not a
    // problem) and logs what it could not use; save() logs and returns false
    // when the file could not be written.
    void load(const std::string& path);
    bool save(const std::string& path) const;

    // "settings.json" in the settings folder of this run.
    static std::string filePath();
    // The settings of this run.
    static Settings& current();

private:
    Binding        bindings[ACTION_COUNT];      // indexed by Action
    PadBinding     padBindings[ACTION_COUNT];   // indexed by Action
    nlohmann::json others;                   // sections owned by other areas, as read
};
