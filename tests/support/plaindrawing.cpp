/*
 * Switches a race scene to a plain look and back. on() hides the far sky, shows a sky box cloned
 * with trilinear filtering, and moves every entity part into the main render queue at default
 * priority, saving each part's old priority. off() shows the far sky again, drops the sky box and
 * restores those priorities in the main queue. off() does nothing unless on() has set a scene.
 */
#include "plaindrawing.h"

#include "scene/farsky.h"

#include <Ogre.h>

void PlainDrawing::on(Ogre::SceneManager* raceScene)
{
    scene = raceScene;
    if (scene->hasSceneNode(FarSky::NODE_NAME))
        scene->getSceneNode(FarSky::NODE_NAME)->setVisible(false);
    // The sky box as it was first shipped: trilinear filtering.
    const Ogre::String plainSky = "Plain/MorningSkyBox";
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    // The clone is made once; later calls find it by name and reuse it.
    if (!materials.resourceExists(plainSky))
    {
        Ogre::MaterialPtr sky = materials.getByName("Examples/MorningSkyBox")->clone(plainSky);
        sky->getTechnique(0)->getPass(0)->getTextureUnitState(0)->setTextureFiltering(Ogre::TFO_TRILINEAR);
    }
    scene->setSkyBox(true, plainSky, 200, true);
    // Emptied so entries from an earlier on() are not restored as well.
    saved.clear();
    for (const auto& entry : scene->getMovableObjects("Entity"))
    {
        Ogre::Entity* entity = static_cast<Ogre::Entity*>(entry.second);
        for (size_t i = 0; i < entity->getNumSubEntities(); ++i)
        {
            Ogre::SubEntity* part = entity->getSubEntity(i);
            // A part without an explicit priority is recorded at the default, so off() later sets
            // it to the default explicitly.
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
    if (scene->hasSceneNode(FarSky::NODE_NAME))
        scene->getSceneNode(FarSky::NODE_NAME)->setVisible(true);
    scene->setSkyBoxEnabled(false);
    for (const auto& part : saved)
        part.first->setRenderQueueGroupAndPriority(Ogre::RENDER_QUEUE_MAIN, part.second);
    saved.clear();
    // Cleared so a second off() returns at once.
    scene = nullptr;
}
