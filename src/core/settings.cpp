/*
 * Holds the player's settings and converts them to and from a JSON document. read() starts from
 * the defaults and reads each known section through SectionReader. SectionReader takes a value
 * only when its type and range fit, and otherwise logs it and keeps the default. The
 * keyboard/mouse and pad controls are then read so that no input drives two actions, and unknown
 * top-level entries are kept in `others`. write() rebuilds every known section on top of those
 * kept entries, so a read followed by a write keeps sections this code does not know. load() falls
 * back to defaults when the file cannot be opened; save() goes through AtomicFile.
 */
#include "core/settings.h"

#include "core/atomicfile.h"
#include "core/gamepaths.h"
#include "core/log.h"

#include <OIS/OISKeyboard.h>
#include <OIS/OISMouse.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <type_traits>

namespace
{
    const char* const SPEAKER = "Settings";
    const char* const FILE_NAME = "settings.json";

    using Pad = Settings::PadBinding;

    // The default pad layout is the one racing games use, as Linux's
    // joystick driver numbers an XInput-style pad: left stick axis 0, left
    // trigger axis 2, right trigger axis 5; A 0, B 1, X 2, Y 3, Start 7.
    struct ActionInfo
    {
        const char*          name;      // the file's name for it
        const char*          caption;   // the options screen's
        Settings::Binding    binding;   // the default key or mouse button
        Settings::PadBinding pad;       // the default pad input
    };
    // Each row sits at the index of the Action it describes; actionName, defaultBinding,
    // defaultPadBinding and both control readers index this table by action. Rows with Pad() have
    // no default pad input.
    const ActionInfo ACTIONS[Settings::ACTION_COUNT] = {
        {"accelerate",   "Accelerate",        Settings::Binding::key(OIS::KC_W),      Pad::trigger(5)},
        {"brake",        "Brake / reverse",   Settings::Binding::key(OIS::KC_S),      Pad::trigger(2)},
        {"steer_left",   "Steer left",        Settings::Binding::key(OIS::KC_A),      Pad::axisMinus(0)},
        {"steer_right",  "Steer right",       Settings::Binding::key(OIS::KC_D),      Pad::axisPlus(0)},
        {"handbrake",    "Hand-brake",        Settings::Binding::key(OIS::KC_SPACE),  Pad::button(1)},
        {"boost",        "Boost",             Settings::Binding::key(OIS::KC_LSHIFT), Pad::button(2)},
        {"fire",         "Fire",              Settings::Binding::mouse(OIS::MB_Left), Pad::button(0)},
        {"next_view",    "Next chase view",   Settings::Binding::key(OIS::KC_V),      Pad::button(3)},
        {"free_camera",  "Free camera",       Settings::Binding::key(OIS::KC_MINUS),  Pad()},
        {"pause",        "Pause",             Settings::Binding::key(OIS::KC_ESCAPE), Pad::button(7)},
        {"console",      "Console",           Settings::Binding::key(OIS::KC_GRAVE),  Pad()},
        {"screenshot",   "Screenshot",        Settings::Binding::key(OIS::KC_SYSRQ),  Pad()},
        {"frame_stats",  "Frame statistics",  Settings::Binding::key(OIS::KC_F),      Pad()},
    };
    // Bounds the mouse codes bindingFrom accepts to 0..7.
    const int MOUSE_BUTTONS = 8;   // OIS's MB_Left .. MB_Button7
    // The null entry ends the list for SectionReader::word.
    const char* const DIFFICULTIES[] = {"easy", "normal", "hard", nullptr};

    // One section's reader: takes each known value from `json` when it is
    // there and usable, logs it and keeps the default when it is not.
    class SectionReader
    {
    public:
        // A missing section leaves `json` null without a log line; a present one that is not an
        // object is logged. In both cases every later read of this section keeps its default.
        SectionReader(const nlohmann::json& document, const std::string& name, const std::string& origin)
            : name(name), origin(origin)
        {
            auto found = document.find(name);
            if (found == document.end())
                return;
            if (found->is_object())
                json = &*found;
            else
                Log::line(SPEAKER, origin + ": \"" + name + "\" is " + found->dump() +
                                       ", not a section; its defaults used");
        }

        void percent(const char* key, int& value) { number(key, value, 0, 100); }

        // Every number goes through double, so ints and floats share one check. For an integral T
        // the value must also be whole. With percent (int, 0..100): 100 is taken, 101 and 50.5 are
        // refused, and 50.0 is taken as 50.
        template <class T>
        void number(const char* key, T& value, T lowest, T highest)
        {
            const nlohmann::json* found = find(key);
            if (!found)
                return;
            if (found->is_number())
            {
                const double read = found->get<double>();
                // The range test comes first and short-circuits, so the cast to long long only
                // ever sees in-range values. Casting back to double and comparing detects any
                // fractional part.
                if (read >= static_cast<double>(lowest) && read <= static_cast<double>(highest) &&
                    (!std::is_integral<T>::value || read == static_cast<double>(static_cast<long long>(read))))
                {
                    value = static_cast<T>(read);
                    return;
                }
            }
            // Reached both for non-numbers and for out-of-range or fractional numbers; the log
            // names the accepted range and the default kept.
            refuse(key, *found, value, "a number from " + show(lowest) + " to " + show(highest));
        }

        void flag(const char* key, bool& value)
        {
            const nlohmann::json* found = find(key);
            if (!found)
                return;
            if (found->is_boolean())
                value = found->get<bool>();
            else
                refuse(key, *found, value, "true or false");
        }

        // A string that is one of `allowed` (null-terminated list of words),
        // or any name of letters, digits, '_' and '-' when `allowed` is null.
        void word(const char* key, std::string& value, const char* const* allowed, const std::string& wanted)
        {
            const nlohmann::json* found = find(key);
            if (!found)
                return;
            if (found->is_string())
            {
                const std::string read = found->get<std::string>();
                // Without a list, each character must keep `good` true, so "oval-2" passes and
                // "oval 2" fails on the space.
                bool good = !read.empty();
                if (allowed)
                {
                    good = false;
                    for (const char* const* word = allowed; *word; ++word)
                        good = good || read == *word;
                }
                else
                    for (char c : read)
                        good = good && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-');
                if (good)
                {
                    value = read;
                    return;
                }
            }
            refuse(key, *found, value, wanted);
        }

        // Returns null when the section itself is missing or unusable, so every reader of that
        // section silently keeps its default.
        const nlohmann::json* find(const char* key) const
        {
            if (!json)
                return nullptr;
            auto found = json->find(key);
            return found == json->end() ? nullptr : &*found;
        }

        // Public because the controls reader also uses it. `used` is the value that stays, shown
        // in its JSON form.
        template <class T>
        void refuse(const char* key, const nlohmann::json& found, const T& used, const std::string& wanted) const
        {
            Log::line(SPEAKER, origin + ": " + name + "." + key + " is " + found.dump() + ", not " + wanted +
                                   "; " + nlohmann::json(used).dump() + " used");
        }

    private:
        template <class T>
        static std::string show(T value) { return nlohmann::json(value).dump(); }

        const nlohmann::json* json = nullptr;   // the section; null when missing or unusable
        std::string           name;
        std::string           origin;
    };

    // NONE, and any device not handled here, is written as null, which readControls reads back as
    // unbound on purpose.
    nlohmann::json bindingJson(const Settings::Binding& binding)
    {
        switch (binding.device)
        {
        case Settings::Binding::KEY:   return {{"key", binding.code}};
        case Settings::Binding::MOUSE: return {{"mouse", binding.code}};
        default:                       return nullptr;
        }
    }

    // Reads {"<name>": code} with code in lowest..highest; false when `json`
    // is not that.
    bool codeOf(const nlohmann::json& json, const char* name, int lowest, int highest, int& code)
    {
        auto found = json.find(name);
        if (found == json.end() || !found->is_number_integer())
            return false;
        const long long value = found->get<long long>();
        if (value < lowest || value > highest)
            return false;
        code = static_cast<int>(value);
        return true;
    }

    // The binding `json` holds, or a NONE binding when it holds none.
    Settings::Binding bindingFrom(const nlohmann::json& json)
    {
        // Exactly one member is required, so {"key": 30, "mouse": 0} is refused rather than
        // half-read. Key code 0 is refused by the 1..255 range.
        if (!json.is_object() || json.size() != 1)
            return Settings::Binding();
        int code = 0;
        if (codeOf(json, "key", 1, 0xFF, code))
            return Settings::Binding::key(code);
        if (codeOf(json, "mouse", 0, MOUSE_BUTTONS - 1, code))
            return Settings::Binding::mouse(code);
        return Settings::Binding();
    }

    // The pad inputs' names in the file, by PadBinding::Kind.
    const char* const PAD_KINDS[] = {"", "button", "axis_minus", "axis_plus", "trigger"};

    nlohmann::json padJson(const Pad& pad)
    {
        if (pad.kind == Pad::NONE)
            return nullptr;
        // NONE is written as null, which readControls reads back as unbound on purpose.
        return {{PAD_KINDS[pad.kind], pad.index}};
    }

    // Tries a button (0..PAD_BUTTONS-1) first, then each axis kind (0..PAD_AXES-1). For example,
    // {"trigger": 5} gives Pad{TRIGGER, 5} when PAD_AXES is above 5; anything else gives Pad(),
    // which the caller treats as a refusal.
    Pad padFrom(const nlohmann::json& json)
    {
        if (!json.is_object() || json.size() != 1)
            return Pad();
        int code = 0;
        if (codeOf(json, PAD_KINDS[Pad::BUTTON], 0, Settings::PAD_BUTTONS - 1, code))
            return Pad::button(code);
        for (Pad::Kind kind : {Pad::AXIS_MINUS, Pad::AXIS_PLUS, Pad::TRIGGER})
            if (codeOf(json, PAD_KINDS[kind], 0, Settings::PAD_AXES - 1, code))
                return Pad{kind, code};
        return Pad();
    }

    // The file's form of both kinds of binding, for the one reader of the
    // "controls" and "gamepad_controls" sections.
    nlohmann::json toJson(const Settings::Binding& binding) { return bindingJson(binding); }
    nlohmann::json toJson(const Pad& pad) { return padJson(pad); }
    bool isNone(const Settings::Binding& binding) { return binding.device == Settings::Binding::NONE; }
    bool isNone(const Pad& pad) { return pad.kind == Pad::NONE; }
}

// `others` starts as an empty object, so write() can always copy it as the document's base.
Settings::Settings()
    : others(nlohmann::json::object())
{
    resetControls();
}

const char* Settings::actionName(Action action)
{
    return ACTIONS[action].name;
}

const char* Settings::actionCaption(Action action)
{
    return ACTIONS[action].caption;
}

Settings::Binding Settings::defaultBinding(Action action)
{
    return ACTIONS[action].binding;
}

// A NONE input is never reported as held, so any number of actions can be unbound at once.
// ACTION_COUNT means no action holds the input.
Settings::Action Settings::actionOf(const Binding& input) const
{
    if (input.device == Binding::NONE)
        return ACTION_COUNT;
    for (int i = 0; i < ACTION_COUNT; ++i)
        if (bindings[i] == input)
            return static_cast<Action>(i);
    return ACTION_COUNT;
}

// Rebinding an action to the input it already has succeeds. On a clash the bindings are left
// unchanged and the holder is reported; on success `holder` is not written.
bool Settings::bind(Action action, const Binding& input, Action* holder)
{
    const Action current = actionOf(input);
    if (current != ACTION_COUNT && current != action)
    {
        if (holder)
            *holder = current;
        return false;
    }
    bindings[action] = input;
    return true;
}

Settings::PadBinding Settings::defaultPadBinding(Action action)
{
    return ACTIONS[action].pad;
}

// Matches by overlaps() rather than equality; the first overlapping action in ACTIONS order is
// returned.
Settings::Action Settings::padActionOf(const PadBinding& input) const
{
    for (int i = 0; i < ACTION_COUNT; ++i)
        if (padBindings[i].overlaps(input))
            return static_cast<Action>(i);
    return ACTION_COUNT;
}

// `holder` is set to ACTION_COUNT first, so a refusal because the action takes no pad input can be
// told apart from a clash, which names the holder.
bool Settings::bindPad(Action action, const PadBinding& input, Action* holder)
{
    if (holder)
        *holder = ACTION_COUNT;
    if (!takesPadInput(action) && input.kind != PadBinding::NONE)
        return false;
    for (int i = 0; i < ACTION_COUNT; ++i)
        if (i != action && padBindings[i].overlaps(input))
        {
            if (holder)
                *holder = static_cast<Action>(i);
            return false;
        }
    padBindings[action] = input;
    return true;
}

void Settings::resetControls()
{
    for (int i = 0; i < ACTION_COUNT; ++i)
    {
        bindings[i] = ACTIONS[i].binding;
        padBindings[i] = ACTIONS[i].pad;
    }
}

// Gives the caller a writable section kept in `others`, replacing a non-object value there with an
// empty object. write() overwrites the seven known section names, so only other names persist.
nlohmann::json& Settings::section(const std::string& name)
{
    nlohmann::json& found = others[name];
    if (!found.is_object())
        found = nlohmann::json::object();
    return found;
}

// Assigning a fresh Settings resets everything, including `others`, so a second read never mixes
// in the previous file.
void Settings::read(const std::string& text, const std::string& origin)
{
    *this = Settings();
    // With exceptions turned off, invalid text comes back as a discarded value instead of
    // throwing.
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object())
    {
        // Only the first 60 characters are quoted. The replace error handler keeps invalid UTF-8
        // in the file from throwing while the log line is built.
        const std::string shown = text.size() > 60 ? text.substr(0, 60) + "..." : text;
        Log::line(SPEAKER, origin + " is not a JSON object (" + nlohmann::json(shown).dump(-1, ' ', true, 
                               nlohmann::json::error_handler_t::replace) + "); the defaults used");
        return;
    }

    // Each section is read independently, so a bad section costs only its own values.
    SectionReader soundSection(document, "sound", origin);
    soundSection.percent("master", sound.master);
    soundSection.percent("effects", sound.effects);
    soundSection.percent("engines", sound.engines);
    soundSection.percent("ambience", sound.ambience);

    SectionReader mouseSection(document, "mouse", origin);
    mouseSection.number("sensitivity", mouse.sensitivity, 0.1, 5.0);
    mouseSection.flag("invert_vertical", mouse.invertVertical);

    SectionReader padSection(document, "gamepad", origin);
    padSection.number("dead_zone", gamepad.deadZone, 0.0, 0.9);
    padSection.number("sensitivity", gamepad.sensitivity, 0.2, 3.0);

    SectionReader displaySection(document, "display", origin);
    displaySection.flag("frame_stats", display.frameStats);
    displaySection.number("chase_view", display.chaseView, 0, CHASE_VIEWS - 1);

    SectionReader raceSection(document, "race", origin);
    raceSection.word("circuit", race.circuit, nullptr, "a circuit's name");
    raceSection.number("opponents", race.opponents, Race::MIN_OPPONENTS, Race::MAX_OPPONENTS);
    raceSection.number("laps", race.laps, Race::MIN_LAPS, Race::MAX_LAPS);
    raceSection.word("difficulty", race.difficulty, DIFFICULTIES, "\"easy\", \"normal\" or \"hard\"");

    // Controls: each action read on its own, then the ones that clash with
    // an earlier action go back to their defaults (or to nothing when the
    // default is taken too), so no input ever drives two actions. The keys
    // and the pad are read alike.
    auto readControls = [&](const char* name, auto defaultOf, auto parse, auto bindOne, auto holderOf,
                            auto* bound, const std::string& wanted) {
        using Input = std::decay_t<decltype(bound[0])>;
        // Pass one: each action's wanted input is its default when the key is missing, nothing
        // when the key is null, and the default (with a log line) when the value cannot be parsed.
        SectionReader section(document, name, origin);
        Input read[ACTION_COUNT];
        for (int i = 0; i < ACTION_COUNT; ++i)
        {
            const Action action = static_cast<Action>(i);
            read[i] = defaultOf(action);
            if (const nlohmann::json* found = section.find(ACTIONS[i].name))
            {
                if (found->is_null())   // unbound on purpose
                {
                    read[i] = Input();
                    continue;
                }
                const Input input = parse(action, *found);
                // parse returns a NONE input to signal a value it refuses.
                if (!isNone(input))
                    read[i] = input;
                else
                    section.refuse(ACTIONS[i].name, *found, toJson(read[i]), wanted);
            }
        }
        // Everything is cleared before pass two, so a clash can only be with an action placed
        // earlier in this pass. For example, if accelerate and brake both name {"key": 30},
        // accelerate takes it, brake falls back to its default, and brake is left unbound if that
        // default is already held too.
        for (int i = 0; i < ACTION_COUNT; ++i)
            bound[i] = Input();
        for (int i = 0; i < ACTION_COUNT; ++i)
        {
            const Action action = static_cast<Action>(i);
            // For keys an unbound read always succeeds, since actionOf never reports NONE as held.
            if (bindOne(action, read[i]))
                continue;
            Log::line(SPEAKER, origin + ": " + name + "." + ACTIONS[i].name + " " + toJson(read[i]).dump() +
                                   " is already " + ACTIONS[holderOf(read[i])].name + "'s; the default used");
            if (!bindOne(action, defaultOf(action)))
                Log::line(SPEAKER, origin + ": " + name + "." + ACTIONS[i].name + " left unbound (its default is taken)");
        }
    };
    readControls(
        "controls", defaultBinding, [](Action, const nlohmann::json& json) { return bindingFrom(json); },
        [this](Action action, const Binding& input) { return bind(action, input); },
        [this](const Binding& input) { return actionOf(input); }, bindings,
        "{\"key\": a key code 1-255} or {\"mouse\": a button 0-7}");
    // For an action that takesPadInput rejects, every non-null value parses as none, so it is
    // logged as refused and the default stays.
    readControls(
        "gamepad_controls", defaultPadBinding,
        [](Action action, const nlohmann::json& json) { return takesPadInput(action) ? padFrom(json) : Pad(); },
        [this](Action action, const PadBinding& input) { return bindPad(action, input); },
        [this](const PadBinding& input) { return padActionOf(input); }, padBindings,
        "{\"button\": 0-" + std::to_string(PAD_BUTTONS - 1) + "}, {\"axis_minus\" / \"axis_plus\" / \"trigger\": 0-" +
            std::to_string(PAD_AXES - 1) + "} (the console: null)");

    // Unknown top-level entries are kept verbatim for write(); the seven known ones are always
    // rebuilt from the members.
    for (auto& entry : document.items())
        if (entry.key() != "sound" && entry.key() != "mouse" && entry.key() != "gamepad" &&
            entry.key() != "display" && entry.key() != "controls" && entry.key() != "gamepad_controls" &&
            entry.key() != "race")
            others[entry.key()] = entry.value();
}

// Starts from `others`, so unknown sections survive; the known sections then overwrite any
// same-named entry. The output is indented by two spaces and ends with a newline.
std::string Settings::write() const
{
    nlohmann::json document = others;
    document["sound"] = {{"master", sound.master}, {"effects", sound.effects},
                         {"engines", sound.engines}, {"ambience", sound.ambience}};
    document["mouse"] = {{"sensitivity", mouse.sensitivity}, {"invert_vertical", mouse.invertVertical}};
    document["gamepad"] = {{"dead_zone", gamepad.deadZone}, {"sensitivity", gamepad.sensitivity}};
    document["display"] = {{"frame_stats", display.frameStats}, {"chase_view", display.chaseView}};
    document["race"] = {{"circuit", race.circuit}, {"opponents", race.opponents}, {"laps", race.laps},
                        {"difficulty", race.difficulty}};
    nlohmann::json controls = nlohmann::json::object();
    for (int i = 0; i < ACTION_COUNT; ++i)
        controls[ACTIONS[i].name] = bindingJson(bindings[i]);
    document["controls"] = controls;
    nlohmann::json padControls = nlohmann::json::object();
    for (int i = 0; i < ACTION_COUNT; ++i)
        padControls[ACTIONS[i].name] = padJson(padBindings[i]);
    document["gamepad_controls"] = padControls;
    return document.dump(2) + "\n";
}

// A missing or unreadable file gives the defaults without a log line. Binary mode hands the bytes
// to the parser unchanged.
void Settings::load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        *this = Settings();
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    read(text.str(), path);
}

bool Settings::save(const std::string& path) const
{
    // AtomicFile::write returns an empty string on success and a description of the problem
    // otherwise.
    const std::string problem = AtomicFile::write(path, write());
    if (problem.empty())
        return true;
    Log::line(SPEAKER, problem + "; the settings are not saved");
    return false;
}

std::string Settings::filePath()
{
    // Joined without a separator, so settingsFolder() must end with one.
    return GamePaths::settingsFolder() + FILE_NAME;
}

Settings& Settings::current()
{
    // Created on the first call; C++11 makes that first initialisation safe across threads.
    static Settings settings;
    return settings;
}
