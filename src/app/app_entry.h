#pragma once

class QGuiApplication;

namespace solvanta {

// The application module's entry function. The host builds the application object and installs the
// channel handlers, then hands over; returns the event loop's exit code.
int runApplication(QGuiApplication& app);

} // namespace solvanta
