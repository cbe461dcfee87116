#pragma once

#include "domain/models/iptv_entry.h"
#include "domain/models/playlist.h"
#include "support/temp_data_dir.h"

#include <QList>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <memory>

namespace solvanta::test {

// The whole application frame in a window, over a temporary data directory whose playlists and
// catalog cache a test writes before the application's controllers first read them: pages are
// opened through the router and used with real clicks and keys.
//
// The application context lives for the process, so one test program sets up one data directory
// (in initTestCase) and changes it afterwards only through the controllers' own operations.
class AppWindowBed {
public:
    AppWindowBed();
    ~AppWindowBed();

    TempDataDir& dataDir() { return m_dir; }

    // Writes the playlists file and the catalog cache of the enabled playlists.
    void savePlaylists(const QList<Playlist>& playlists);
    void saveCatalog(const QList<Playlist>& playlists, const QList<IptvEntry>& entries);
    // Waits until the catalog controller shows this many entries (and their series are grouped).
    bool waitForCatalog(qsizetype entryCount);

    // Opens the frame at this width and height in a language ("de", "en", "ar").
    QQuickWindow* open(int width, int height, const QString& language = QStringLiteral("de"));
    void close();
    QQuickWindow* window() const { return m_window.get(); }

    // Goes to the location and waits until its page is the current one of the page view.
    QQuickItem* goTo(const QString& location);
    QQuickItem* currentPage() const;

    // The first item of that name that is visible on screen (every ancestor visible), or null.
    QQuickItem* findVisible(const QString& objectName) const;
    QList<QQuickItem*> findAllVisible(const QString& objectName) const;
    // A left click in the middle of the item, scrolled into the window first.
    void click(QQuickItem* item);
    // Types the text into the item that has the keyboard.
    void typeText(const QString& text);
    // Scrolls the flickables around the item until its middle lies inside the window.
    void scrollIntoView(QQuickItem* item);

private:
    TempDataDir m_dir;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace solvanta::test
