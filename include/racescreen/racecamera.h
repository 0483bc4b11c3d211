// RaceCamera: the race's one camera and the two ways it is carried.
//
// The chase camera rides on a node under the player's chassis ("<car>_Camera")
// and looks at a second one ("<car>_Target"); V steps through the chase views
// (the race's own first, then two further back and higher) and the mouse
// turns the chase node. The free camera hangs from the scene's root and is
// flown by the engine's camera controller while a mouse button is held.
// Minus switches between the two; a race starts on the free camera, as the
// player first sees the stage from above.
//
// Ownership, create() to destroy(): the scene manager owns the camera and
// every node; the window owns the viewport; this owns the free camera's
// controller. Held by value by the race state, one race at a time.
#pragma once

#include <OIS/OISKeyboard.h>
#include <OIS/OISMouse.h>
#include <OgreVector.h>

#include <string>

namespace Ogre
{
    class Camera;
    class RenderWindow;
    class SceneManager;
    class SceneNode;
    class Viewport;
}
namespace OgreBites { class CameraMan; }

class RaceCamera
{
public:
    struct ChaseView
    {
        Ogre::Vector3 eye;      // camera position under the chase camera node (chassis frame)
        Ogre::Vector3 target;   // what it looks at, in the target node's frame
    };
    static const int VIEW_COUNT = 3;
    static const ChaseView VIEWS[VIEW_COUNT];

    RaceCamera() = default;
    RaceCamera(const RaceCamera&) = delete;
    RaceCamera& operator=(const RaceCamera&) = delete;
    ~RaceCamera();

    // The camera "PerspectiveCam" on the free camera, and its viewport
    // filling `window`.
    void create(Ogre::SceneManager* sceneManager, Ogre::RenderWindow* window);
    // The chase nodes under `chassis`, named after `carName`.
    void followChassis(Ogre::SceneNode* chassis, const std::string& carName);
    // Releases the controller and forgets what the scene manager and the
    // window destroy with the race (cameras, viewports, nodes).
    void destroy();

    void toggle();        // free camera <-> chase camera
    void cycleView();     // the next chase view; kept while the free camera is on
    // Mouse counts turn the chase camera: `dx` about the chassis's up axis,
    // `dy` the camera's pitch.
    void turnChase(int dx, int dy);

    // The free camera's controls: keys fly it, the mouse looks around
    // while a button is held. Without the free camera they do nothing.
    void keyPressed(const OIS::KeyEvent& event);
    void keyReleased(const OIS::KeyEvent& event);
    void mouseMoved(const OIS::MouseEvent& event);
    void mousePressed(const OIS::MouseEvent& event);
    void mouseReleased(const OIS::MouseEvent& event);

    Ogre::Camera*    getCamera() const { return camera; }
    Ogre::SceneNode* getNode() const { return cameraNode; }
    Ogre::SceneNode* getChaseNode() const { return chaseNode; }
    Ogre::Viewport*  getViewport() const { return viewport; }
    bool             isFree() const { return free; }
    int              getView() const { return view; }

private:
    void placeChase();   // the camera node under the chase node, at the current view

    Ogre::SceneManager*    sceneManager = nullptr;   // not owned
    Ogre::Camera*          camera = nullptr;         // owned by the scene manager
    Ogre::Viewport*        viewport = nullptr;       // owned by the window
    Ogre::SceneNode*       cameraNode = nullptr;     // carries the camera; under chaseNode or the root
    OgreBites::CameraMan*  cameraMan = nullptr;      // flies cameraNode; owned, create() to destroy()
    Ogre::SceneNode*       chaseNode = nullptr;      // "<car>_Camera" under the chassis
    Ogre::SceneNode*       targetNode = nullptr;     // "<car>_Target" under the chassis
    bool                   free = true;              // the free camera is on (else the chase camera)
    bool                   mouseHeld = false;        // a mouse button is down
    int                    view = 0;                 // index into VIEWS; 0, the race's own, at every start
};
