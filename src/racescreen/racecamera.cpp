/*
 * Keeps one perspective camera on its own node and moves that node between two modes. In free mode
 * the node sits under the scene root and an OgreBites camera controller flies it from keys and
 * mouse. In chase mode it sits under a node on the car's chassis, at one of the preset views.
 * create must run first, and followChassis must run before toggle, cycleView or turnChase, because
 * those use the chase and target nodes. The free flag decides which mode the input methods act on.
 */
#include "racescreen/racecamera.h"

#include "core/trayinput.h"

#include <Ogre.h>
#include <OgreCameraMan.h>

namespace
{
    const char* const CAMERA_NAME  = "PerspectiveCam";
    // Example: 30 mouse counts turn the chase camera by 3 degrees.
    const Ogre::Real  MOUSE_DEGREES = 0.1f;    // chase camera turn per mouse count

    // The free camera's controller reads SDL-style key symbols.
    OgreBites::KeyboardEvent toCameraKey(const OIS::KeyEvent& event, int type)
    {
        OgreBites::KeyboardEvent out;
        out.type = type;
        out.repeat = 0;
        out.keysym.mod = 0;
        switch (event.key)
        {
        case OIS::KC_W:      out.keysym.sym = 'w'; break;
        case OIS::KC_A:      out.keysym.sym = 'a'; break;
        case OIS::KC_S:      out.keysym.sym = 's'; break;
        case OIS::KC_D:      out.keysym.sym = 'd'; break;
        case OIS::KC_UP:     out.keysym.sym = OgreBites::SDLK_UP; break;
        case OIS::KC_DOWN:   out.keysym.sym = OgreBites::SDLK_DOWN; break;
        case OIS::KC_LEFT:   out.keysym.sym = OgreBites::SDLK_LEFT; break;
        case OIS::KC_RIGHT:  out.keysym.sym = OgreBites::SDLK_RIGHT; break;
        case OIS::KC_PGUP:   out.keysym.sym = OgreBites::SDLK_PAGEUP; break;
        case OIS::KC_PGDOWN: out.keysym.sym = OgreBites::SDLK_PAGEDOWN; break;
        case OIS::KC_LSHIFT: out.keysym.sym = OgreBites::SDLK_LSHIFT; break;
        // Keys outside this set are still forwarded, with symbol 0.
        default:             out.keysym.sym = 0; break;
        }
        return out;
    }
}

// Each eye is a position in the chase node's space, and each target is converted from the target
// node's space to world space in placeChase.
const RaceCamera::ChaseView RaceCamera::VIEWS[RaceCamera::VIEW_COUNT] = {
    // Behind and above the chassis (its forward axis is +Z), looking just
    // over it: the race's own view.
    { Ogre::Vector3(0.0f, 0.6f, -1.4f), Ogre::Vector3(0.0f, 0.6f, 0.0f) },
    // Further back and higher, looking down a little onto the car.
    { Ogre::Vector3(0.0f, 1.5f, -4.6f), Ogre::Vector3(0.0f, 0.7f, 2.0f) },
    { Ogre::Vector3(0.0f, 2.6f, -7.6f), Ogre::Vector3(0.0f, 0.7f, 3.0f) },
};

RaceCamera::~RaceCamera()
{
    delete cameraMan;
}

void RaceCamera::create(Ogre::SceneManager* scene, Ogre::RenderWindow* window)
{
    sceneManager = scene;
    // The camera starts in free mode, but the controller stays in manual style until toggle leaves
    // chase mode and sets free-look.
    free = true;
    mouseHeld = false;
    view = 0;

    camera = sceneManager->createCamera(CAMERA_NAME);
    cameraNode = sceneManager->getRootSceneNode()->createChildSceneNode(std::string(CAMERA_NAME) + "Node");
    cameraNode->attachObject(camera);
    cameraNode->setPosition(10, 10, 10);
    cameraNode->lookAt(Ogre::Vector3(0, 0, -1), Ogre::Node::TS_WORLD);
    camera->setNearClipDistance(0.1f);
    camera->setFarClipDistance(1000);
    // This is only a first ratio for the camera; it is replaced once the viewport exists and
    // reports its real size.
    camera->setAspectRatio(2);
    cameraMan = new OgreBites::CameraMan(cameraNode);
    cameraMan->setStyle(OgreBites::CS_MANUAL);
    cameraMan->setTopSpeed(50);

    viewport = window->addViewport(camera, 0, 0, 0, 1, 1);
    viewport->setBackgroundColour(Ogre::ColourValue(0, 0, 0, 1));
    camera->setAspectRatio(Ogre::Real(viewport->getActualWidth()) / Ogre::Real(viewport->getActualHeight()));
}

void RaceCamera::followChassis(Ogre::SceneNode* chassis, const std::string& carName)
{
    // Both nodes start at the chassis origin and move with it, and their names carry carName so
    // that several cars' nodes get distinct names in the scene manager.
    chaseNode = chassis->createChildSceneNode(carName + "_Camera");
    targetNode = chassis->createChildSceneNode(carName + "_Target");
}

void RaceCamera::destroy()
{
    // Only the controller is freed; the camera, viewport and nodes are not destroyed here, just
    // forgotten. Nulling cameraMan keeps the destructor from deleting it a second time.
    delete cameraMan;
    cameraMan = nullptr;
    sceneManager = nullptr;
    camera = nullptr;
    viewport = nullptr;
    cameraNode = nullptr;
    chaseNode = nullptr;
    targetNode = nullptr;
}

void RaceCamera::toggle()
{
    if (free)
    {
        cameraNode->getParentSceneNode()->removeChild(cameraNode);
        chaseNode->addChild(cameraNode);
        placeChase();
        free = false;
    }
    else
    {
        const Ogre::Vector3 from = chaseNode->_getDerivedPosition();
        const Ogre::Vector3 to = targetNode->_getDerivedPosition();
        chaseNode->removeChild(cameraNode);
        sceneManager->getRootSceneNode()->addChild(cameraNode);
        cameraNode->setPosition(from);
        cameraNode->setOrientation(Ogre::Quaternion::IDENTITY);
        cameraMan->setStyle(OgreBites::CS_FREELOOK);
        cameraNode->setAutoTracking(false);
        // When the two points coincide there is no direction to look along, so the identity
        // orientation set above is kept.
        if (!from.positionEquals(to))
            cameraNode->lookAt(to, Ogre::Node::TS_WORLD);
        free = true;
    }
}

void RaceCamera::placeChase()
{
    const ChaseView& chase = VIEWS[view];
    cameraNode->setPosition(chase.eye);
    cameraNode->setOrientation(chaseNode->getOrientation());
    // Example: with view 0 the eye sits 1.4 behind and 0.6 above the chase node's origin and looks
    // at the point 0.6 above the target node's origin.
    cameraNode->lookAt(targetNode->convertLocalToWorldPosition(chase.target), Ogre::Node::TS_WORLD);
}

void RaceCamera::cycleView()
{
    // In free mode only the index moves; the next toggle into chase mode places the camera at that
    // view.
    view = (view + 1) % VIEW_COUNT;
    if (!free)
        placeChase();
}

void RaceCamera::turnChase(int dx, int dy)
{
    // Yawing the chase node swings the camera around the car, while the pitch tilts only the
    // camera. The mode is not checked here.
    chaseNode->yaw(Ogre::Degree(-dx * MOUSE_DEGREES), Ogre::Node::TS_LOCAL);
    cameraNode->pitch(Ogre::Degree(-dy * MOUSE_DEGREES), Ogre::Node::TS_LOCAL);
}

void RaceCamera::keyPressed(const OIS::KeyEvent& event)
{
    if (free)
        cameraMan->keyPressed(toCameraKey(event, OgreBites::KEYDOWN));
}

void RaceCamera::keyReleased(const OIS::KeyEvent& event)
{
    if (free)
        cameraMan->keyReleased(toCameraKey(event, OgreBites::KEYUP));
}

void RaceCamera::mouseMoved(const OIS::MouseEvent& event)
{
    if (free && mouseHeld)
        cameraMan->mouseMoved(TrayInput::toMotionEvent(event));
}

void RaceCamera::mousePressed(const OIS::MouseEvent& event)
{
    // The free camera looks around while any button is held.
    mouseHeld = true;
    // Every button is passed on as the left button, and the press reaches the controller in either
    // mode.
    cameraMan->mousePressed(TrayInput::toButtonEvent(event, OIS::MB_Left, OgreBites::MOUSEBUTTONDOWN));
}

void RaceCamera::mouseReleased(const OIS::MouseEvent& event)
{
    // A release with no recorded press is dropped, so the controller only sees releases that pair
    // with presses.
    if (!mouseHeld)
        return;
    cameraMan->mouseReleased(TrayInput::toButtonEvent(event, OIS::MB_Left, OgreBites::MOUSEBUTTONUP));
    mouseHeld = false;
}
