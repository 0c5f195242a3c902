#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace zelt::ui
{

class frmMain;
class frmSuspend;

/// Registers the exam desk (Screen::Desk): shows the existing main window and exam bar, or creates them.
void registerDeskWindows();

/// Opens the desk: the main window (created afresh when it was unloaded), then the exam bar, and gives the main
/// window the focus.
void openDesk();

/// The main window and the exam bar of the desk while they exist.
frmMain *deskMain();
frmSuspend *deskBar();

/// The session ends (logout, shutdown): stops the clock and saves the exam of this run with its remaining time,
/// keeping the examinee folder. Returns true when the save was complete (or nothing needed saving).
bool saveForSessionEnd();

/// Opens the syllabus, the About window or the help viewer; each exists once and is brought forward when open.
void showSyllabus();
void showAbout();
void showHelp();

/// Logical pixels of a length in twips (15 twips a pixel at 96 dpi; high-DPI scaling does the rest).
constexpr int twips(int t)
{
    return (t + 7) / 15;
}

/// Registers the desk's pictures and texts (:/desk/...); the windows call it themselves.
void ensureDeskResources();

/// The desk's window font: SimSun in the given points.
QFont deskFont(double points, bool bold = false);

/// Host path of the help file in the application folder.
QString helpFilePath();

} // namespace zelt::ui
