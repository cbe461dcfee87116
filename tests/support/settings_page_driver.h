#pragma once

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <memory>

namespace solvanta {
class BackupPanelModel;
}

namespace solvanta::test {

// The whole program's window (start-up, then the frame) on the settings page, driven the way a
// user drives it: clicks on the items' centres and typed keys. The window is tall enough to show
// the whole page without scrolling.
class SettingsPageDriver {
public:
    // Loads the program's main view and waits until the frame shows the settings page; check ready().
    SettingsPageDriver();
    ~SettingsPageDriver();

    bool ready() const { return m_ready; }
    QQuickWindow* window() const { return m_window; }

    // The visible item of that name (dialogs included), or null.
    QQuickItem* item(const QString& objectName) const;
    QObject* object(const QString& objectName) const;
    BackupPanelModel* panel() const;

    // The entry at `index` of the named drop-down's open list, or null.
    QQuickItem* dropDownEntry(const QString& objectName, int index) const;
    // Clicks the centre of the named item; false when it is not there or not visible.
    bool click(const QString& objectName);
    bool clickItem(QQuickItem* item);
    // Clicks the field and types the text into it.
    bool typeInto(const QString& objectName, const QString& text);
    // Leaves the page and comes back to it (a new page, a new panel).
    bool reopen();
    // Waits until the window has drawn two frames, so that every layout has been done.
    bool settle();

private:
    bool showSettings();

    QQmlApplicationEngine m_engine;
    QPointer<QQuickWindow> m_window;
    bool m_ready = false;
};

} // namespace solvanta::test
