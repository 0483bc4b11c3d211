#include "core/settings.h"

#include "core/atomicfile.h"
#include "core/gamepaths.h"
#include "core/log.h"

#include <OIS/OISKeyboard.h>
#include <OIS/OISMouse.h>

#include <fstream>
#include <sstream>

namespace
{
    const char* const SPEAKER = "Settings";
    const char* const FILE_NAME = "settings.json";

    struct ActionInfo
    {
        const char*       name;      // the file's name for it
        const char*       caption;   // the options screen's
        Settings::Binding binding;   // the default
    };
    const ActionInfo ACTIONS[Settings::ACTION_COUNT] = {
        {"accelerate",   "Accelerate",        Settings::Binding::key(OIS::KC_W)},
        {"brake",        "Brake / reverse",   Settings::Binding::key(OIS::KC_S)},
        {"steer_left",   "Steer left",        Settings::Binding::key(OIS::KC_A)},
        {"steer_right",  "Steer right",       Settings::Binding::key(OIS::KC_D)},
        {"handbrake",    "Hand-brake",        Settings::Binding::key(OIS::KC_SPACE)},
        {"boost",        "Boost",             Settings::Binding::key(OIS::KC_LSHIFT)},
        {"fire",         "Fire",              Settings::Binding::mouse(OIS::MB_Left)},
        {"next_view",    "Next chase view",   Settings::Binding::key(OIS::KC_V)},
        {"free_camera",  "Free camera",       Settings::Binding::key(OIS::KC_MINUS)},
        {"pause",        "Pause",             Settings::Binding::key(OIS::KC_ESCAPE)},
        {"console",      "Console",           Settings::Binding::key(OIS::KC_GRAVE)},
        {"screenshot",   "Screenshot",        Settings::Binding::key(OIS::KC_SYSRQ)},
        {"frame_stats",  "Frame statistics",  Settings::Binding::key(OIS::KC_F)},
    };
    const int MOUSE_BUTTONS = 8;   // OIS's MB_Left .. MB_Button7

    // One section's reader: takes each known value from `json` when it is
    // there and usable, logs it and keeps the default when it is not.
    class SectionReader
    {
    public:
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

        template <class T>
        void number(const char* key, T& value, T lowest, T highest)
        {
            const nlohmann::json* found = find(key);
            if (!found)
                return;
            if (found->is_number())
            {
                const double read = found->get<double>();
                if (read >= static_cast<double>(lowest) && read <= static_cast<double>(highest) &&
                    (!std::is_integral<T>::value || read == static_cast<double>(static_cast<long long>(read))))
                {
                    value = static_cast<T>(read);
                    return;
                }
            }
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

        const nlohmann::json* find(const char* key) const
        {
            if (!json)
                return nullptr;
            auto found = json->find(key);
            return found == json->end() ? nullptr : &*found;
        }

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

    nlohmann::json bindingJson(const Settings::Binding& binding)
    {
        switch (binding.device)
        {
        case Settings::Binding::KEY:   return {{"key", binding.code}};
        case Settings::Binding::MOUSE: return {{"mouse", binding.code}};
        default:                       return nullptr;
        }
    }

    // The binding `json` holds, or a NONE binding when it holds none.
    Settings::Binding bindingFrom(const nlohmann::json& json)
    {
        if (!json.is_object() || json.size() != 1)
            return Settings::Binding();
        auto readCode = [&](const char* device, int lowest, int highest, int& code) {
            auto found = json.find(device);
            if (found == json.end() || !found->is_number_integer())
                return false;
            const long long value = found->get<long long>();
            if (value < lowest || value > highest)
                return false;
            code = static_cast<int>(value);
            return true;
        };
        int code = 0;
        if (readCode("key", 1, 0xFF, code))
            return Settings::Binding::key(code);
        if (readCode("mouse", 0, MOUSE_BUTTONS - 1, code))
            return Settings::Binding::mouse(code);
        return Settings::Binding();
    }
}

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

Settings::Action Settings::actionOf(const Binding& input) const
{
    if (input.device == Binding::NONE)
        return ACTION_COUNT;
    for (int i = 0; i < ACTION_COUNT; ++i)
        if (bindings[i] == input)
            return static_cast<Action>(i);
    return ACTION_COUNT;
}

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

void Settings::resetControls()
{
    for (int i = 0; i < ACTION_COUNT; ++i)
        bindings[i] = ACTIONS[i].binding;
}

nlohmann::json& Settings::section(const std::string& name)
{
    nlohmann::json& found = others[name];
    if (!found.is_object())
        found = nlohmann::json::object();
    return found;
}

void Settings::read(const std::string& text, const std::string& origin)
{
    *this = Settings();
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object())
    {
        const std::string shown = text.size() > 60 ? text.substr(0, 60) + "..." : text;
        Log::line(SPEAKER, origin + " is not a JSON object (" + nlohmann::json(shown).dump(-1, ' ', true, 
                               nlohmann::json::error_handler_t::replace) + "); the defaults used");
        return;
    }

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

    // Controls: each action read on its own, then the ones that clash with
    // an earlier action go back to their defaults (or to nothing when the
    // default is taken too), so no input ever drives two actions.
    SectionReader controlSection(document, "controls", origin);
    Binding read[ACTION_COUNT];
    for (int i = 0; i < ACTION_COUNT; ++i)
    {
        read[i] = ACTIONS[i].binding;
        if (const nlohmann::json* found = controlSection.find(ACTIONS[i].name))
        {
            if (found->is_null())   // unbound on purpose
            {
                read[i] = Binding();
                continue;
            }
            const Binding binding = bindingFrom(*found);
            if (binding.device != Binding::NONE)
                read[i] = binding;
            else
                controlSection.refuse(ACTIONS[i].name, *found, bindingJson(read[i]),
                                      "{\"key\": a key code 1-255} or {\"mouse\": a button 0-7}");
        }
    }
    for (int i = 0; i < ACTION_COUNT; ++i)
        bindings[i] = Binding();
    for (int i = 0; i < ACTION_COUNT; ++i)
    {
        const Action action = static_cast<Action>(i);
        if (bind(action, read[i]))
            continue;
        Log::line(SPEAKER, origin + ": controls." + ACTIONS[i].name + " " + bindingJson(read[i]).dump() +
                               " is already " + ACTIONS[actionOf(read[i])].name + "'s; the default used");
        if (!bind(action, ACTIONS[i].binding))
            Log::line(SPEAKER, origin + ": controls." + ACTIONS[i].name + " left unbound (its default is taken)");
    }

    for (auto& entry : document.items())
        if (entry.key() != "sound" && entry.key() != "mouse" && entry.key() != "gamepad" &&
            entry.key() != "display" && entry.key() != "controls")
            others[entry.key()] = entry.value();
}

std::string Settings::write() const
{
    nlohmann::json document = others;
    document["sound"] = {{"master", sound.master}, {"effects", sound.effects},
                         {"engines", sound.engines}, {"ambience", sound.ambience}};
    document["mouse"] = {{"sensitivity", mouse.sensitivity}, {"invert_vertical", mouse.invertVertical}};
    document["gamepad"] = {{"dead_zone", gamepad.deadZone}, {"sensitivity", gamepad.sensitivity}};
    document["display"] = {{"frame_stats", display.frameStats}, {"chase_view", display.chaseView}};
    nlohmann::json controls = nlohmann::json::object();
    for (int i = 0; i < ACTION_COUNT; ++i)
        controls[ACTIONS[i].name] = bindingJson(bindings[i]);
    document["controls"] = controls;
    return document.dump(2) + "\n";
}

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
    const std::string problem = AtomicFile::write(path, write());
    if (problem.empty())
        return true;
    Log::line(SPEAKER, problem + "; the settings are not saved");
    return false;
}

std::string Settings::filePath()
{
    return GamePaths::settingsFolder() + FILE_NAME;
}

Settings& Settings::current()
{
    static Settings settings;
    return settings;
}
