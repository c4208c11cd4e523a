// The application's save panels that documents use: Save To, with its format pop-up and
// its whole-page or selection choice, and Save Image, with its switch that adds the saved
// picture to the user's art menu.
#pragma once

#include <QComboBox>
#include <QPointer>
#include <QRadioButton>
#include <functional>
#include <string>

#include "platform/appkit/SavePanel.h"

namespace pellum {

class SaveToPanels {
public:
    // The "Save To" panel, made once, starting in "DefaultSavePath" or the home folder;
    // each call sets its title and the required type of the chosen format.
    static kit::SavePanel* saveToPanel();
    // The format pop-up's choice: 0 "pellum", 1 "eps", 2 "tiff", 3 "pellumImage";
    // other tags change nothing.
    static void changeSaveType(int tag);
    static const char* typeForTag(int tag);
    // Whether only the selection is to be saved.
    static bool saveSelection();
    // The "Save Image" panel, made once, required type "pellumImage".
    static kit::SavePanel* saveToPanelEff();
    // The state of the Save Image panel's add-to-menu switch.
    static bool autoAddImage();

    // The accessories' controls (tests drive them as a user would).
    static QComboBox* formatPopUp();
    static QRadioButton* selectionButton();
    static QAbstractButton* addToMenuSwitch();

    // The user's art menu takes a saved picture (addEffectNamed:); set by the art menus.
    static std::function<void(const std::string&)>& userEffects();
};

}  // namespace pellum
