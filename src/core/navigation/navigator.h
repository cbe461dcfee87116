#pragma once

#include <QString>

namespace solvanta {

// What the player and the pages need from the router: locations are paths such as "/player" or
// "/series/abc?season=2". The application router implements it.
class Navigator {
public:
    virtual ~Navigator() = default;
    virtual void push(const QString& location) = 0;
    virtual void pop() = 0;
    // Replaces the current stack with the page of this location.
    virtual void go(const QString& location) = 0;
    // True when a page lies below the current one.
    virtual bool canPop() const = 0;
};

} // namespace solvanta
