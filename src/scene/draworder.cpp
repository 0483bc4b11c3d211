#include "scene/draworder.h"

#include <Ogre.h>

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
