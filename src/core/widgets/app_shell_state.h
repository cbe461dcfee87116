#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace solvanta {

// What the application frame shows for its width and the current page: the fixed sidebar or the
// slide-in menu, and the floating menu button with its flag. The frame binds `availableWidth` and
// `path` and forwards two events; the decisions are made here.
class AppShellState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY changed FINAL)
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY changed FINAL)
    Q_PROPERTY(bool wide READ wide NOTIFY changed FINAL)
    Q_PROPERTY(bool primaryPage READ primaryPage NOTIFY changed FINAL)
    Q_PROPERTY(bool menuButtonFlag READ menuButtonFlag NOTIFY changed FINAL)
    Q_PROPERTY(bool menuButtonVisible READ menuButtonVisible NOTIFY changed FINAL)
    Q_PROPERTY(int sidebarWidth READ sidebarWidth CONSTANT FINAL)
    Q_PROPERTY(int menuWidth READ menuWidth CONSTANT FINAL)
    Q_PROPERTY(int menuButtonMargin READ menuButtonMargin CONSTANT FINAL)

public:
    static constexpr qreal wideFrom = 1100;

    explicit AppShellState(QObject* parent = nullptr);

    qreal availableWidth() const { return m_width; }
    void setAvailableWidth(qreal width);
    QString path() const { return m_path; }
    void setPath(const QString& path);

    // 1100 logical pixels and wider: the sidebar stands beside the page.
    bool wide() const { return m_width >= wideFrom; }
    bool primaryPage() const;
    bool menuButtonFlag() const { return m_menuButtonFlag; }
    // The floating button shows on a narrow frame, on pages that carry no menu button of their
    // own, while the flag is set.
    bool menuButtonVisible() const { return !wide() && !primaryPage() && m_menuButtonFlag; }

    int sidebarWidth() const { return 220; }
    int menuWidth() const { return 240; }
    int menuButtonMargin() const { return 12; }

    // The floating button was pressed (the frame opens the menu): the button hides.
    Q_INVOKABLE void menuButtonPressed();
    // A pointer press anywhere on the page: the button may show again.
    Q_INVOKABLE void pagePointerPressed();

signals:
    void changed();

private:
    qreal m_width = 0;
    QString m_path = QStringLiteral("/");
    bool m_menuButtonFlag = true;
};

} // namespace solvanta
