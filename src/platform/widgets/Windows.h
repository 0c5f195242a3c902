#pragma once

#include <functional>

// Hand-over between windows of different folders: a window opens the next one by its screen, and each folder
// registers how its screens are opened. So a login window can open the exam desk without knowing its classes,
// and a test can stand in for a screen that it does not drive.
namespace zelt::ui
{

/// The screens that windows hand over to.
enum class Screen {
    Splash,  ///< splash window
    Login,   ///< login window
    Notice,  ///< exam notice window (draws or resumes the paper)
    Desk,    ///< main exam window with the exam bar (shown again when it already exists)
    Results, ///< results window after a graded hand-in
};

/// Registers how screen is opened, replacing an earlier registration.
void setOpener(Screen screen, std::function<void()> opener);

/// True when something is registered for screen.
bool hasOpener(Screen screen);

/// Opens screen; false when nothing is registered for it.
bool open(Screen screen);

/// Forgets every registration (tests).
void clearOpeners();

} // namespace zelt::ui
