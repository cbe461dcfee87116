/*
 * Builds the palette and fonts of the theme once and hands the same object to QML and to the
 * application-wide defaults. install sets the controls style first and then copies the font and
 * colours from dark; each QML engine gets its own AppTheme, but they all share that one data
 * object.
 */
#include "app/app_theme.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>
#include <QQuickStyle>

namespace solvanta {

namespace {

QColor withAlpha(QColor c, qreal alpha) {
    // The colour comes in by value, so the caller's colour keeps its own alpha.
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

} // namespace

QStringList AppThemeData::fontFamilies() {
    return {QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic"),
            QStringLiteral("DejaVu Sans")};
}

QFont AppThemeData::font(int pixelSize, QFont::Weight weight) {
    QFont f;
    f.setFamilies(fontFamilies());
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

// Only values that need a computation or a fourth component are set here; the rest come from the
// initializers in the class. An alpha of 128 out of 255 is about 50 % opacity, 31 about 12 %.
AppThemeData::AppThemeData(QObject* parent)
    : QObject(parent)
    , focus(withAlpha(QColor(0x19, 0xE6, 0xFF), 0.38))
    , scrollBar(withAlpha(QColor(0xAA, 0xB6, 0xC3), 0.25))
    , highlight(0x14, 0x27, 0x3B)
    , modalDim(0x28, 0x29, 0x2B, 128)
    , modelessDim(0x28, 0x29, 0x2B, 31)
    , largeTitle(font(28, QFont::Bold))
    , sectionHeadline(font(18, QFont::Bold))
    , itemTitle(font(14, QFont::DemiBold))
    , body(font(13, QFont::Normal))
    , small(font(11, QFont::Normal)) {
}

AppTheme::AppTheme(QObject* parent)
    : QObject(parent) {
}

AppThemeData* AppTheme::dark() {
    // Created on first use and never deleted, so pointers held by QML stay valid while engines
    // shut down.
    static AppThemeData* data = new AppThemeData();
    return data;
}

AppTheme* AppTheme::create(QQmlEngine* engine, QJSEngine*) {
    // The engine is the parent and deletes the object with itself.
    return new AppTheme(engine);
}

void AppTheme::install() {
    QQuickStyle::setStyle(QStringLiteral("Solvanta.Style"));
    const AppThemeData& t = *dark();
    QGuiApplication::setFont(t.body);

    QPalette p;
    p.setColor(QPalette::Window, t.pageBackground);
    p.setColor(QPalette::WindowText, t.text);
    p.setColor(QPalette::Base, t.surface);
    p.setColor(QPalette::AlternateBase, t.raisedSurface);
    p.setColor(QPalette::Text, t.text);
    p.setColor(QPalette::PlaceholderText, t.secondaryText);
    p.setColor(QPalette::Button, t.raisedSurface);
    p.setColor(QPalette::ButtonText, t.text);
    p.setColor(QPalette::BrightText, t.text);
    p.setColor(QPalette::Highlight, t.primary);
    p.setColor(QPalette::HighlightedText, t.text);
    p.setColor(QPalette::ToolTipBase, t.raisedSurface);
    p.setColor(QPalette::ToolTipText, t.text);
    p.setColor(QPalette::Link, t.primary);
    p.setColor(QPalette::Light, t.line);
    p.setColor(QPalette::Midlight, t.line);
    p.setColor(QPalette::Mid, t.line);
    p.setColor(QPalette::Dark, t.sidebarBackground);
    p.setColor(QPalette::Shadow, Qt::black);
    // setColor without a group writes the colour for all groups, so the disabled colours must come
    // after the general ones or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Text, t.secondaryText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, t.secondaryText);
    p.setColor(QPalette::Disabled, QPalette::WindowText, t.secondaryText);
    QGuiApplication::setPalette(p);
}

} // namespace solvanta
