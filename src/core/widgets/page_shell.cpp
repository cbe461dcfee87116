/*
 * Links pages and the frame around them through one process-wide object that carries the menu
 * state one way and requests to open the menu the other.
 */
#include "core/widgets/page_shell.h"

#include <QQmlEngine>

namespace solvanta {

PageShell::PageShell(QObject* parent)
    : QObject(parent) {
}

PageShell& PageShell::instance() {
    static PageShell* shell = new PageShell();
    return *shell;
}

PageShell* PageShell::create(QQmlEngine*, QJSEngine*) {
    PageShell* shell = &instance();
    // Otherwise the QML engine could delete the object while instance() still hands it out.
    QQmlEngine::setObjectOwnership(shell, QQmlEngine::CppOwnership);
    return shell;
}

void PageShell::setSlideInMenu(bool slideInMenu) {
    if (slideInMenu == m_slideInMenu) {
        return;
    }
    m_slideInMenu = slideInMenu;
    emit slideInMenuChanged();
}

void PageShell::openMenu() {
    if (m_slideInMenu) {
        emit menuOpenRequested();
    }
}

} // namespace solvanta
