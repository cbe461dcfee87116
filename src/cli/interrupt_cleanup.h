#pragma once

namespace solvanta::cli {

// On SIGINT or SIGTERM, ends every running download (its curl and its body file) and then lets the
// signal end the process as it would have. Call once, after the application object exists.
void endDownloadsOnInterrupt();

} // namespace solvanta::cli
