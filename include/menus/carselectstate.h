// CarSelectState: choosing the player's car between the main menu and the
// race. The three cars are loaded into a small lit scene and the chosen one
// turns on the spot; a select menu, a carousel of three pictures at the right
// edge, the mouse wheel and a click on a picture choose. "Apply Changes"
// hands the car's name to the race and starts it, "Go Back" returns to the
// main menu.
//
// A setup tray at the bottom right chooses the race: circuit, opponents,
// laps and the computer drivers' level, with the player's best time for that
// circuit, car and laps. It opens with the race last chosen (the settings
// file's "race" section); "Apply Changes" hands it to the race and saves it.
//
// Ownership: the scene manager owns the camera, the car nodes and the light
// "pointLight"; the overlay manager owns the pictures (destroyed by exit);
// the material manager owns the picture materials. The light and the
// materials are kept after exit and reused by the next visit. The car loader
// and the display car live only while enter loads the cars.
// Singleton owned by the game manager.
#pragma once

#include "core/gamestate.h"
#include "core/singleton.h"
#include "race/carroster.h"
#include "race/racesetup.h"

#include <OgreFrameListener.h>
#include <OgreTrays.h>

#include <string>
#include <vector>

namespace Ogre
{
    class Root;
    class Camera;
    class Viewport;
    class SceneManager;
    class SceneNode;
    class Entity;
    class Rectangle2D;
    class OverlayManager;
    class OverlayElement;
}
class InputManager;

class CarSelectState : public Singleton<CarSelectState>, public GameState, public Ogre::FrameListener, public OgreBites::TrayListener
{
public:
    static const int CAR_COUNT = CarRoster::PLAYER_CAR_COUNT;

    ~CarSelectState() override;

    void enter() override;
    void exit() override;
    void pause() override {}
    void resume() override {}
    void update(unsigned long elapsedMilliseconds) override;

    void keyPressed(const OIS::KeyEvent& event) override {}
    void keyReleased(const OIS::KeyEvent& event) override {}
    void mouseMoved(const OIS::MouseEvent& event) override;
    void mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID id) override;
    void mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID id) override;
    // A gamepad: the d-pad goes from button to button, A clicks.
    void padDirection(int direction) override;
    void padButton(int button, bool pressed) override;

    // The carousel, the selection, a second input capture and the trays.
    bool frameRenderingQueued(const Ogre::FrameEvent& event) override;

    void buttonHit(OgreBites::Button* button) override;
    void itemSelected(OgreBites::SelectMenu* menu) override;
    void sliderMoved(OgreBites::Slider* slider) override;

    // ---- read by tests and benchmarks
    OgreBites::SelectMenu*                    getCarMenu() const { return carMenu; }
    const std::vector<Ogre::OverlayElement*>& getPictures() const { return pictures; }
    Ogre::SceneNode*                          getSelectedCar() const { return selectedCar; }
    Ogre::SceneNode*                          getCarNode(int index) const { return carNodes[index]; }
    bool                                      canRace(int index) const { return carRaces[index]; }
    float                                     getCarouselPlace() const { return carouselPlace; }
    OgreBites::Label*                         getCarNameLabel() const { return carNameLabel; }
    OgreBites::ProgressBar*                   getCharacterBar(int figure) const { return characterBars[figure]; }
    const RaceSetup&                          getSetup() const { return setup; }
    OgreBites::Label*                         getBestTimeLabel() const { return bestTimeLabel; }
    // The chosen circuit's picture beside the setup tray, and the circuit it shows.
    Ogre::OverlayElement*                     getCircuitPreview() const { return circuitPreview; }
    const std::string&                        getPreviewedCircuit() const { return previewedCircuit; }

    // The car's character as car selection shows it: one bar per figure.
    enum Figure { FIGURE_ACCELERATION = 0, FIGURE_HANDLING, FIGURE_TOP_SPEED, FIGURE_COUNT };
    // How full the bar of `figure` is for the player's car `index`: 1 for
    // the best of the three cars, 0.4 for the last, in proportion between.
    static float barOf(int index, Figure figure);

private:
    CarSelectState();
    friend class Singleton<CarSelectState>;

    void createPictures();
    // The chosen circuit's preview picture, beside the setup tray.
    void showCircuitPreview();
    void loadCars();
    void createStage();
    void placeCarousel(Ogre::Real timeSinceLastFrame);
    void createCharacterPanel();
    void showCharacter(int index);
    void createSetupTray();
    void showBestTime();

    Ogre::Root*                        root;            // engine root of the pass; not owned
    Ogre::Camera*                      camera;          // "CarSelectCamera"; owned by the scene manager
    Ogre::Viewport*                    viewport;        // its viewport; owned by the window
    Ogre::SceneManager*                sceneManager;    // "ST_GENERIC"; not owned
    Ogre::OverlayManager*              overlayManager;  // not owned
    OgreBites::TrayManager*            trayManager;     // shared trays; owned by the game manager
    InputManager*                      inputManager;    // input of the pass; owned by the game manager
    OgreBites::SelectMenu*             carMenu;         // "CarMenu"; owned by the tray manager
    Ogre::StringVector                 carMenuItems;    // "car_1" ... "car_3"
    std::vector<Ogre::OverlayElement*> pictures;        // carousel pictures in car order; destroyed by exit
    float                              carouselPlace;   // moves towards the selection; kept between visits
    Ogre::SceneNode*                   selectedCar;     // the car on show
    Ogre::SceneNode*                   carNodes[CAR_COUNT]; // "car1" ... "car3"; owned by the scene manager
    Ogre::Entity*                      floor;           // what the cars stand on; owned by the scene manager,
                                                        //   destroyed by exit with its mesh
    Ogre::Rectangle2D*                 backdrop;        // the picture behind the cars; owned, destroyed by exit
    bool                               carRaces[CAR_COUNT]; // its scene gave a chassis and sound meshes: it can race
    OgreBites::Label*                  carNameLabel;    // "CarName", left tray: the car's name; owned by the tray manager
    OgreBites::ProgressBar*            characterBars[FIGURE_COUNT]; // left tray, under the name; owned by the tray manager
    int                                shownCharacter;  // car whose name and bars show; -1 before the first
    std::string                        carProblems[CAR_COUNT]; // why it cannot race (RaceWorld::carProblem); empty when it can
    RaceSetup                          setup;           // the race the setup tray shows
    OgreBites::SelectMenu*             circuitMenu;     // "CircuitMenu", bottom-right tray; owned by the tray manager
    OgreBites::Slider*                 opponentsSlider; // "OpponentsSlider", likewise
    OgreBites::Slider*                 lapsSlider;      // "LapsSlider", likewise
    OgreBites::SelectMenu*             difficultyMenu;  // "DifficultyMenu", likewise
    OgreBites::Label*                  bestTimeLabel;   // "BestTime", likewise: the record of circuit, car and laps
    int                                bestTimeCar;     // car whose best time shows; -1 before the first
    std::vector<std::string>           circuitNames;    // the circuits of the circuit menu's items, in its order
    Ogre::OverlayElement*              circuitPreview;  // the chosen circuit's picture left of the setup tray;
                                                        //   owned, destroyed by exit
    std::string                        previewedCircuit; // the circuit circuitPreview shows; empty when none
};
