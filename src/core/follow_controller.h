#pragma once

#include <QObject>
#include <QPointer>

namespace solvanta {

// Models are handed the application's controllers from QML and follow each controller's
// stateChanged. Handing over another controller must cut everything the old one still sends to
// the model, or a page would go on reacting to a controller it no longer shows. Returns false when
// `next` is the controller held already: the caller then has nothing to tell or recompute.
template <typename Controller, typename Receiver, typename Slot>
bool followController(QPointer<Controller>& held, Controller* next, Receiver* receiver, Slot onStateChanged) {
    if (next == held) {
        return false;
    }
    if (held) {
        QObject::disconnect(held, nullptr, receiver, nullptr);
    }
    held = next;
    if (next) {
        QObject::connect(next, &Controller::stateChanged, receiver, onStateChanged);
    }
    return true;
}

} // namespace solvanta
