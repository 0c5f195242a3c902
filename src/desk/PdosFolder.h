#pragma once

namespace zelt::platform
{
class Dialogs;
} // namespace zelt::platform

namespace zelt::desk
{

/// Prepares "C:\vomp" before the login window: on first use creates it, copies the two auxiliary programs from
/// the installation's Resource\pdos folder and asks for the Turbo C folder; otherwise restores only what is
/// missing (the batch file by asking again, PDUMMY.COM from its repair copy RePDUMMY.COM). Every step runs even
/// when an earlier one failed; nothing is reported. The Turbo C folder is asked through ask, the caller's dialogs.
void prepareDosFolderAtLogin(platform::Dialogs &ask);

/// Rebuilds "C:\vomp" from scratch for the "设置TC路径" menu entry: removes it, recreates it with the auxiliary
/// programs from the application folder itself and asks for the Turbo C folder. When the old folder could not be
/// removed, only the missing pieces are restored. Nothing is reported. The folder is asked through ask.
void prepareDosFolderFromMenu(platform::Dialogs &ask);

/// Gives C:\vomp the START program of the application folder's Resource\pdos (DOSBox's shell has no START
/// command, and the batch file's "start /B" line needs one). Replaces an older copy; failures are skipped.
void provideStartProgram();

} // namespace zelt::desk
