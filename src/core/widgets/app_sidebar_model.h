#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace solvanta {

// The navigation sidebar: its entries in order, which one is selected for the current path, the
// clock it shows, and what choosing an entry does. One lives inside each sidebar on screen.
//
// An entry is a map of "label" (the name of its text), "path", "icon" and "identity"
// ("nav-" + label, the entry's name for focus traversal).
class AppSidebarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList entries READ entries CONSTANT FINAL)
    Q_PROPERTY(QString currentPath READ currentPath WRITE setCurrentPath NOTIFY currentPathChanged FINAL)
    Q_PROPERTY(QString selectedPath READ selectedPath NOTIFY currentPathChanged FINAL)
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged FINAL)
    Q_PROPERTY(QString time READ time NOTIFY clockChanged FINAL)
    Q_PROPERTY(QString date READ date NOTIFY clockChanged FINAL)

public:
    explicit AppSidebarModel(QObject* parent = nullptr);

    static QVariantList entries();
    // "/" is selected on "/" only; every other entry on its path and everything below it.
    static bool isSelected(const QString& entryPath, const QString& currentPath);
    // "14:05" and "03.07.2026": 24-hour clock, two-digit fields.
    static QString clockTime(const QDateTime& at);
    static QString clockDate(const QDateTime& at);

    QString currentPath() const { return m_currentPath; }
    void setCurrentPath(const QString& path);
    QString selectedPath() const;
    bool onScreen() const { return m_onScreen; }
    void setOnScreen(bool onScreen);
    QString time() const { return m_time; }
    QString date() const { return m_date; }

    // Reads the clock again; the sidebar has no timer and shows a new time whenever it is rebuilt
    // (navigation, resizing, language change).
    Q_INVOKABLE void rebuild();

    // Choosing an entry: stop every running player and wait for it, then, if this sidebar is still
    // on screen, close the slide-in menu and go to the entry's path, replacing the location.
    Q_INVOKABLE void activate(const QString& path);

signals:
    void currentPathChanged();
    void onScreenChanged();
    void clockChanged();
    // The slide-in menu that holds this sidebar should close.
    void closeMenuRequested();
    // Emitted when an activation has finished going (or found the sidebar gone).
    void activationFinished(const QString& path, bool navigated);

private:
    QString m_currentPath = QStringLiteral("/");
    bool m_onScreen = true;
    QString m_time;
    QString m_date;
};

} // namespace solvanta
