/*
 * Drives the program's window in a test: it switches routes, finds items by object name and sends
 * mouse and key events. Construction loads the window, waits for its frame and then opens the
 * settings page; a step that fails leaves ready() false, so check that first. Items are looked up
 * anew on each call, because reopen() replaces the page. The route lives in AppRouter::instance(),
 * outside this object, so the destructor sets it back to "/".
 */
#include "support/settings_page_driver.h"

#include "app/app_router.h"
#include "app/main_window_loader.h"
#include "features/settings/presentation/backup_panel_model.h"

#include <QTest>

#include <memory>

namespace solvanta::test {

namespace {

// Several items may share a name, so hidden matches are skipped. An item with opacity 0 still
// counts as visible here.
QQuickItem* visibleNamed(QObject* root, const QString& objectName) {
    const auto items = root->findChildren<QQuickItem*>(objectName);
    for (QQuickItem* candidate : items) {
        if (candidate->isVisible()) {
            return candidate;
        }
    }
    return nullptr;
}

} // namespace

SettingsPageDriver::SettingsPageDriver() {
    m_window = loadMainWindow(m_engine);
    if (!m_window) {
        return;
    }
    m_window->resize(1280, 1700);
    if (!QTest::qWaitForWindowExposed(m_window)) {
        return;
    }
    // The frame's `item` property stays null until its content has been loaded, so wait for that
    // before changing the route.
    auto* frame = m_window->findChild<QQuickItem*>(QStringLiteral("appFrame"));
    if (!frame ||
        !QTest::qWaitFor([&] { return frame->property("item").value<QObject*>() != nullptr; }, 20000)) {
        return;
    }
    m_ready = showSettings();
}

SettingsPageDriver::~SettingsPageDriver() {
    AppRouter::instance().go(QStringLiteral("/"));
}

// Visibility alone would accept a page that is still fading in, hence the wait for an opacity of
// exactly 1.0.
bool SettingsPageDriver::showSettings() {
    AppRouter::instance().go(QStringLiteral("/settings"));
    return QTest::qWaitFor(
               [&] {
                   QQuickItem* panelItem = item(QStringLiteral("backupPanel"));
                   QQuickItem* page = item(QStringLiteral("page-settings"));
                   return panelItem && page && page->opacity() == 1.0 && panel();
               },
               10000) &&
           settle();
}

bool SettingsPageDriver::reopen() {
    AppRouter::instance().go(QStringLiteral("/"));
    // The old panel must be gone first, or showSettings() could succeed at once on the page being
    // left.
    if (!QTest::qWaitFor([&] { return item(QStringLiteral("backupPanel")) == nullptr; }, 10000)) {
        return false;
    }
    return showSettings();
}

QQuickItem* SettingsPageDriver::item(const QString& objectName) const {
    return m_window ? visibleNamed(m_window, objectName) : nullptr;
}

// Unlike item(), this also finds hidden items and objects that are not items.
QObject* SettingsPageDriver::object(const QString& objectName) const {
    return m_window ? m_window->findChild<QObject*>(objectName) : nullptr;
}

BackupPanelModel* SettingsPageDriver::panel() const {
    QQuickItem* panelItem = item(QStringLiteral("backupPanel"));
    return panelItem ? panelItem->property("model").value<BackupPanelModel*>() : nullptr;
}

QQuickItem* SettingsPageDriver::dropDownEntry(const QString& objectName, int index) const {
    QQuickItem* comboBox = item(objectName);
    QObject* popup = comboBox ? comboBox->property("popup").value<QObject*>() : nullptr;
    // `opened` is false while the popup's opening transition is still running, so callers may have
    // to retry.
    if (!popup || !popup->property("opened").toBool()) {
        return nullptr;
    }
    auto* list = popup->property("contentItem").value<QQuickItem*>();
    QQuickItem* entry = nullptr;
    if (!list || !QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, entry),
                                            Q_ARG(int, index))) {
        return nullptr;
    }
    return entry;
}

bool SettingsPageDriver::settle() {
    // The render thread signals a swapped frame through a queued call that can still arrive after
    // this function returned, so the counter is shared instead of living on this stack.
    const auto frames = std::make_shared<int>(0);
    const QMetaObject::Connection counting =
        QObject::connect(m_window, &QQuickWindow::frameSwapped, m_window, [frames] { ++*frames; });
    m_window->update();
    const bool drawn = QTest::qWaitFor(
        [&] {
            // An idle window draws nothing, so each missing frame is requested again until the
            // count reaches 2.
            if (*frames < 2) {
                m_window->update();
            }
            return *frames >= 2;
        },
        5000);
    QObject::disconnect(counting);
    return drawn;
}

bool SettingsPageDriver::clickItem(QQuickItem* target) {
    // settle() comes before the centre is computed, since a pending layout could still move the
    // item.
    if (!target || !target->isVisible() || !settle()) {
        return false;
    }
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

bool SettingsPageDriver::click(const QString& objectName) {
    return clickItem(item(objectName));
}

bool SettingsPageDriver::typeInto(const QString& objectName, const QString& text) {
    QQuickItem* field = item(objectName);
    if (!clickItem(field)) {
        return false;
    }
    // Key events go to the window's focused item, so typing before the field has focus would lose
    // the text.
    if (!QTest::qWaitFor([&] { return field->hasActiveFocus(); }, 2000)) {
        return false;
    }
    for (const QChar c : text) {
        // ASCII goes through keyClick; a character such as "ü" (0xFC) is sent as event text
        // without a key code.
        if (c.unicode() < 0x80) {
            QTest::keyClick(m_window, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Click, m_window, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    return true;
}

} // namespace solvanta::test
