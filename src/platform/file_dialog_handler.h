#pragma once

namespace solvanta::platform {

// Answers "solvanta/file_dialog" ("openM3uFile") with the system's open-file dialog for M3U
// playlists: the reply is the chosen path, or null when the user cancelled. Windows shows the
// Windows Forms dialog through PowerShell; Linux the desktop's dialog through zenity or kdialog,
// whichever is installed. No user input ever reaches a command line.
void installFileDialogHandler();

} // namespace solvanta::platform
