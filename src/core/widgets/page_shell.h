#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace solvanta {

// What a page may know of and ask from the frame around it. Primary pages show a menu button of
// their own in their header while the frame has a slide-in menu, and open the menu through here.
//
// QML: `PageShell.slideInMenu`, `PageShell.openMenu()`. The frame sets `slideInMenu` and opens its
// menu on `menuOpenRequested`; pages only read and ask.
class PageShell : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool slideInMenu READ slideInMenu WRITE setSlideInMenu NOTIFY slideInMenuChanged FINAL)

public:
    static PageShell& instance();
    static PageShell* create(QQmlEngine*, QJSEngine*);

    // True while the frame is narrow and keeps the sidebar in a slide-in menu.
    bool slideInMenu() const noexcept { return m_slideInMenu; }
    void setSlideInMenu(bool slideInMenu);

    // Asks the frame to open its slide-in menu; nothing happens while it has none.
    Q_INVOKABLE void openMenu();

signals:
    void slideInMenuChanged();
    void menuOpenRequested();

private:
    explicit PageShell(QObject* parent = nullptr);

    bool m_slideInMenu = false;
};

} // namespace solvanta
