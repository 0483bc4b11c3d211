#include "scene/draworder.h"

#include <Ogre.h>

#include <string>

namespace
{
    struct Rank
    {
        const char*  material;
        Ogre::ushort priority;
    };

    // Stage surfaces, nearest and most covering first.
    const Rank TRACK_RANKS[] = {
        {"Ravelin/Track/Asphalt", 91},  {"Ravelin/Track/Kerb", 91},    {"Ravelin/Track/Checker", 91},
        {"Ravelin/Track/Verge", 92},    {"Ravelin/Track/Wall", 93},    {"Ravelin/Track/WallTop", 93},
        {"Ravelin/Track/Banner", 93},   {"Ravelin/Track/Crowd", 94},   {"Ravelin/Track/Concrete", 94},
        {"Ravelin/Track/Steel", 94},    {"Ravelin/Track/Garage", 94},  {"Ravelin/Track/Bark", 95},
        {"Ravelin/Track/Leaves", 95},   {"Ravelin/Track/Grass", 96},
    };
    const Ogre::ushort OTHER_TRACK_PART = 95;

    // The generated circuits name their surfaces "Ravelin/Circuit/THEME/Part"
    // and their walls "Ravelin/Circuit/wall/STYLE": the same ranks by part.
    const char* const CIRCUIT_PREFIX = "Ravelin/Circuit/";
    const char* const CIRCUIT_WALLS = "Ravelin/Circuit/wall/";
    const Rank CIRCUIT_RANKS[] = {
        {"Asphalt", 91}, {"Verge", 92}, {"Ground", 96},
    };
    const Ogre::ushort CIRCUIT_WALL = 93;
    // Buildings, rocks, trees and lamps: behind the road and walls, over the
    // ground.
    const Ogre::ushort CIRCUIT_SCENERY = 94;

    // Only opaque parts move forward: a transparent one drawn early would be
    // painted over by the opaque surfaces behind it that come later.
    void rank(Ogre::SubEntity* part, Ogre::ushort priority)
    {
        const Ogre::MaterialPtr& material = part->getMaterial();
        if (material && !material->isTransparent())
            part->setRenderQueueGroupAndPriority(Ogre::RENDER_QUEUE_MAIN, priority);
    }
}

const Ogre::ushort DrawOrder::FIRST = 90;

Ogre::ushort DrawOrder::trackRank(const Ogre::String& materialName)
{
    for (const Rank& rank : TRACK_RANKS)
        if (materialName == rank.material)
            return rank.priority;
    if (materialName.rfind(CIRCUIT_WALLS, 0) == 0)
        return CIRCUIT_WALL;
    if (materialName.rfind(CIRCUIT_PREFIX, 0) == 0)
    {
        const std::string part = materialName.substr(materialName.find_last_of('/') + 1);
        for (const Rank& rank : CIRCUIT_RANKS)
            if (part == rank.material)
                return rank.priority;
        return CIRCUIT_SCENERY;
    }
    return OTHER_TRACK_PART;
}

void DrawOrder::rankTrack(Ogre::Entity* track)
{
    for (size_t i = 0; i < track->getNumSubEntities(); ++i)
        rank(track->getSubEntity(i), trackRank(track->getSubEntity(i)->getMaterialName()));
}

void DrawOrder::drawFirst(Ogre::SceneNode* node)
{
    for (Ogre::MovableObject* object : node->getAttachedObjects())
        if (Ogre::Entity* entity = dynamic_cast<Ogre::Entity*>(object))
            for (size_t i = 0; i < entity->getNumSubEntities(); ++i)
                rank(entity->getSubEntity(i), FIRST);
    for (Ogre::Node* child : node->getChildren())
        if (Ogre::SceneNode* sceneChild = dynamic_cast<Ogre::SceneNode*>(child))
            drawFirst(sceneChild);
}
