/*
 * Keeps the width, path and flag from which the frame's layout answers are worked out on each
 * read. A real change to one of them emits the single shared signal, so bindings reread them
 * together.
 */
#include "core/widgets/app_shell_state.h"

#include "app/route_table.h"

namespace solvanta {

AppShellState::AppShellState(QObject* parent)
    : QObject(parent) {
}

void AppShellState::setAvailableWidth(qreal width) {
    // The tolerance scales with the smaller value, so against the initial 0 only an exact 0 counts
    // as equal.
    if (qFuzzyCompare(width, m_width)) {
        return;
    }
    m_width = width;
    emit changed();
}

void AppShellState::setPath(const QString& path) {
    if (path == m_path) {
        return;
    }
    m_path = path;
    emit changed();
}

bool AppShellState::primaryPage() const {
    return routes::isPrimary(m_path);
}

void AppShellState::menuButtonPressed() {
    if (!m_menuButtonFlag) {
        return;
    }
    m_menuButtonFlag = false;
    emit changed();
}

void AppShellState::pagePointerPressed() {
    if (m_menuButtonFlag) {
        return;
    }
    m_menuButtonFlag = true;
    emit changed();
}

} // namespace solvanta
