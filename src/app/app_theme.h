#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace solvanta {

// The colours, text styles and measures of the dark theme, the application's only theme.
class AppThemeData : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT FINAL)
    Q_PROPERTY(QColor accent MEMBER accent CONSTANT FINAL)
    Q_PROPERTY(QColor focus MEMBER focus CONSTANT FINAL)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT FINAL)
    Q_PROPERTY(QColor error MEMBER error CONSTANT FINAL)
    Q_PROPERTY(QColor pageBackground MEMBER pageBackground CONSTANT FINAL)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT FINAL)
    Q_PROPERTY(QColor raisedSurface MEMBER raisedSurface CONSTANT FINAL)
    Q_PROPERTY(QColor sidebarBackground MEMBER sidebarBackground CONSTANT FINAL)
    Q_PROPERTY(QColor line MEMBER line CONSTANT FINAL)
    Q_PROPERTY(QColor text MEMBER text CONSTANT FINAL)
    Q_PROPERTY(QColor secondaryText MEMBER secondaryText CONSTANT FINAL)
    Q_PROPERTY(QColor scrollBar MEMBER scrollBar CONSTANT FINAL)
    Q_PROPERTY(QColor highlight MEMBER highlight CONSTANT FINAL)
    Q_PROPERTY(QColor modalDim MEMBER modalDim CONSTANT FINAL)
    Q_PROPERTY(QColor modelessDim MEMBER modelessDim CONSTANT FINAL)

    Q_PROPERTY(QString fontFamily MEMBER fontFamily CONSTANT FINAL)
    Q_PROPERTY(QFont largeTitle MEMBER largeTitle CONSTANT FINAL)
    Q_PROPERTY(QFont sectionHeadline MEMBER sectionHeadline CONSTANT FINAL)
    Q_PROPERTY(QFont itemTitle MEMBER itemTitle CONSTANT FINAL)
    Q_PROPERTY(QFont body MEMBER body CONSTANT FINAL)
    Q_PROPERTY(QFont small MEMBER small CONSTANT FINAL)

    Q_PROPERTY(int inputRadius MEMBER inputRadius CONSTANT FINAL)
    Q_PROPERTY(qreal inputFocusBorder MEMBER inputFocusBorder CONSTANT FINAL)
    Q_PROPERTY(int scrollBarThickness MEMBER scrollBarThickness CONSTANT FINAL)
    Q_PROPERTY(int hoverAnimationMs MEMBER hoverAnimationMs CONSTANT FINAL)
    Q_PROPERTY(int sidebarAnimationMs MEMBER sidebarAnimationMs CONSTANT FINAL)
    Q_PROPERTY(int themeAnimationMs MEMBER themeAnimationMs CONSTANT FINAL)

public:
    explicit AppThemeData(QObject* parent = nullptr);

    QColor primary{0x16, 0x8B, 0xFF};
    QColor accent{0x19, 0xE6, 0xFF};
    QColor focus; // the accent at 38 % opacity
    QColor secondary{0x03, 0xDA, 0xC6};
    QColor error{0xFF, 0x5A, 0x67};
    QColor pageBackground{0x06, 0x11, 0x1D};
    QColor surface{0x0D, 0x1A, 0x28};
    QColor raisedSurface{0x10, 0x1F, 0x2F};
    QColor sidebarBackground{0x07, 0x13, 0x1F};
    QColor line{0x24, 0x34, 0x46};
    QColor text{Qt::white};
    QColor secondaryText{0xAA, 0xB6, 0xC3};
    QColor scrollBar;   // the secondary text at 25 % opacity
    QColor highlight;   // hover and keyboard-focus fill of list entries
    QColor modalDim;    // laid over the window behind a modal popup (the slide-in menu)
    QColor modelessDim; // the same behind a popup that lets the window be used

    QString fontFamily = QStringLiteral("Segoe UI");
    QFont largeTitle;
    QFont sectionHeadline;
    QFont itemTitle;
    QFont body;
    QFont small;

    int inputRadius = 10;
    qreal inputFocusBorder = 3.5;
    int scrollBarThickness = 5;
    int hoverAnimationMs = 160;
    int sidebarAnimationMs = 170;
    int themeAnimationMs = 200;

    // "Segoe UI" where it exists (Windows), then fonts that cover Latin and Arabic on Linux.
    static QStringList fontFamilies();
    static QFont font(int pixelSize, QFont::Weight weight);
};

// `AppTheme.dark` in QML.
class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(solvanta::AppThemeData* dark READ dark CONSTANT FINAL)

public:
    static AppTheme* create(QQmlEngine*, QJSEngine*);
    static AppThemeData* dark();

    // Applies the theme to the whole application before the first view is built: our controls
    // style "Solvanta.Style" (derived from Basic: no touch ripples), the default font with its
    // fallbacks, and a dark palette for the built-in dialogs. Call once, after the application
    // object exists and before the first QML engine imports the controls.
    static void install();

private:
    explicit AppTheme(QObject* parent = nullptr);
};

} // namespace solvanta
