/*
 * Shows the start countdown as one large centred numeral on an overlay layer of its own. create
 * builds the layer, an empty centred panel and a text area inside it. show sets the caption for a
 * number and reveals or hides the layer, and destroy takes the pieces down in reverse order. The
 * paused flag and the current text together decide visibility, so pausing hides the numeral and
 * unpausing brings back whatever was last shown.
 */
#include "racescreen/countdowndisplay.h"

#include <Ogre.h>
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayManager.h>
#include <OgreTextAreaOverlayElement.h>

namespace
{
    const char* const LAYER   = "CountdownLayer";
    const char* const PANEL   = "Countdown/Panel";
    const char* const NUMERAL = "Countdown/Numeral";
    const char* const FONT    = "SdkTrays/Caption";   // loaded with the trays
    const int         Z_ORDER = 360;                  // over the dot layer, under the pause menu's trays
    const float       CHAR_HEIGHT = 160;              // pixels
}

// Maps 3, 2 and 1 to their digits and 0 to "GO"; any other number gives empty text, which hides
// the layer.
std::string CountdownDisplay::textFor(int number)
{
    if (number >= 1 && number <= 3)
        return std::to_string(number);
    return number == 0 ? "GO" : "";
}

void CountdownDisplay::create()
{
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    layer = overlays.create(LAYER);
    layer->setZOrder(Z_ORDER);
    panel = static_cast<Ogre::OverlayContainer*>(overlays.createOverlayElement("Panel", PANEL));
    panel->setMetricsMode(Ogre::GMM_PIXELS);
    panel->setHorizontalAlignment(Ogre::GHA_CENTER);
    panel->setVerticalAlignment(Ogre::GVA_CENTER);
    // The zero-sized panel sits at the screen centre, raised by half the character height so the
    // numeral's middle lands on the centre line.
    panel->setPosition(0, -CHAR_HEIGHT / 2);
    panel->setDimensions(0, 0);

    auto* area = static_cast<Ogre::TextAreaOverlayElement*>(overlays.createOverlayElement("TextArea", NUMERAL));
    area->setMetricsMode(Ogre::GMM_PIXELS);
    area->setFontName(FONT);
    area->setCharHeight(CHAR_HEIGHT);
    area->setAlignment(Ogre::TextAreaOverlayElement::Center);
    area->setColourTop(Ogre::ColourValue(1.0f, 0.95f, 0.4f));
    area->setColourBottom(Ogre::ColourValue(1.0f, 0.6f, 0.1f));
    numeral = area;
    panel->addChild(numeral);
    layer->add2D(panel);
    text.clear();
    paused = false;
}

void CountdownDisplay::destroy()
{
    // Does nothing before create or after an earlier destroy.
    if (!layer)
        return;
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    // The numeral is detached from its panel, and the panel from the layer, before each is
    // destroyed.
    panel->removeChild(NUMERAL);
    overlays.destroyOverlayElement(numeral);
    layer->remove2D(panel);
    overlays.destroyOverlayElement(panel);
    overlays.destroy(layer);
    layer = nullptr;
    panel = nullptr;
    numeral = nullptr;
    text.clear();
}

void CountdownDisplay::show(int number)
{
    if (!layer)
        return;
    text = textFor(number);
    numeral->setCaption(text);
    if (text.empty() || paused)
        layer->hide();
    else
        layer->show();
}

void CountdownDisplay::hide()
{
    // Hiding is showing a number that has no text.
    show(-1);
}

void CountdownDisplay::setPaused(bool nowPaused)
{
    // The flag is stored even with no layer, though create resets it to false.
    paused = nowPaused;
    if (!layer)
        return;
    if (paused || text.empty())
        layer->hide();
    else
        layer->show();
}
