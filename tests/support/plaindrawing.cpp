#include "plaindrawing.h"

#include <Ogre.h>

void PlainDrawing::on(Ogre::SceneManager* raceScene)
{
    scene = raceScene;
    for (const auto& entry : scene->getMovableObjects("ManualObject"))
        entry.second->setVisible(false);   // the far-plane sky
    scene->setSkyBox(true, "Examples/MorningSkyBox", 200, true);
    saved.clear();
    for (const auto& entry : scene->getMovableObjects("Entity"))
    {
        Ogre::Entity* entity = static_cast<Ogre::Entity*>(entry.second);
        for (size_t i = 0; i < entity->getNumSubEntities(); ++i)
        {
            Ogre::SubEntity* part = entity->getSubEntity(i);
            saved.emplace_back(part, part->isRenderQueuePrioritySet() ? part->getRenderQueuePriority()
                                                                       : Ogre::ushort(OGRE_RENDERABLE_DEFAULT_PRIORITY));
            part->setRenderQueueGroupAndPriority(Ogre::RENDER_QUEUE_MAIN, OGRE_RENDERABLE_DEFAULT_PRIORITY);
        }
    }
}

void PlainDrawing::off()
{
    if (!scene)
        return;
    for (const auto& entry : scene->getMovableObjects("ManualObject"))
        entry.second->setVisible(true);
    scene->setSkyBoxEnabled(false);
    for (const auto& part : saved)
        part.first->setRenderQueueGroupAndPriority(Ogre::RENDER_QUEUE_MAIN, part.second);
    saved.clear();
    scene = nullptr;
}
