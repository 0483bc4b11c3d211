/*
 * Reads and writes a minimap transform as a JSON object of four numbers. The FIELDS table ties
 * each name to a float member, so load and save share one list.
 */
#include "race/maptransform.h"

#include <cmath>
#include <fstream>
#include <iomanip>

#include <nlohmann/json.hpp>

namespace
{
    struct Field
    {
        const char*  name;
        float MapTransform::* member;
    };
    const Field FIELDS[] = {
        { "dot_right", &MapTransform::dotRight },
        { "dot_top",   &MapTransform::dotTop },
        { "scale_x",   &MapTransform::scaleX },
        { "scale_z",   &MapTransform::scaleZ },
    };
}

bool MapTransform::load(const std::string& fileName, std::string& error)
{
    std::ifstream in(fileName);
    if (!in)
    {
        error = fileName + " cannot be read";
        return false;
    }
    // Parsing with exceptions off yields a discarded value on malformed text instead of throwing.
    const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.is_object())
    {
        error = fileName + " is not a JSON object";
        return false;
    }
    // Values go into a copy first, so a file that lacks any field leaves this transform unchanged.
    MapTransform read;
    for (const Field& field : FIELDS)
    {
        const auto value = json.find(field.name);
        if (value == json.end() || !value->is_number() || !std::isfinite(value->get<double>()))
        {
            error = fileName + " has no number '" + field.name + "'";
            return false;
        }
        read.*field.member = value->get<float>();
    }
    *this = read;
    return true;
}

bool MapTransform::save(const std::string& fileName) const
{
    nlohmann::json json;
    for (const Field& field : FIELDS)
        json[field.name] = this->*field.member;
    std::ofstream out(fileName);
    out << std::setw(2) << json << "\n";
    return static_cast<bool>(out);
}

std::string MapTransform::fileOf(unsigned char stage)
{
    // Stage 0 maps to the Track2 file, and every other stage maps to the Track3 file.
    return stage == 0 ? "Track2.minimap" : "Track3.minimap";
}
