#pragma once

namespace solvanta::platform {

// Answers "solvanta/data_protection" ("protect", "unprotect") with the platform's sealing.
void installDataProtectionHandler();

} // namespace solvanta::platform
