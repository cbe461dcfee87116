/*
 * Backs a page with state read from two controllers and with actions that change a playlist. An
 * action becomes a coroutine that first awaits the playlists controller and then, where the active
 * playlist may be affected, has the catalog load it. start() passes the coroutine to the operation
 * reporter, whose callback keeps the failure text and announces the end. The texts are built anew
 * on each read, so the change signals merely tell readers to ask again.
 */
#include "features/playlists/presentation/playlists_page_model.h"

#include "app/app_strings_scope.h"
#include "core/follow_controller.h"
#include "core/navigation/navigator.h"
#include "core/navigation/uri_component.h"
#include "core/text/credential_masking.h"
#include "features/playlists/presentation/playlist_texts.h"

namespace solvanta {

namespace {

// The coroutine can outlive the call that started it. It therefore takes the id by value, since a
// reference could dangle after the first suspension, and holds the controllers in QPointers, which
// read as null once the object is destroyed. An exception from the first await skips the catalog
// load.
QCoro::Task<void> activate(QPointer<PlaylistsController> playlists, QPointer<CatalogController> catalog,
                           QString id) {
    if (playlists) {
        co_await playlists->setActive(id);
    }
    if (catalog) {
        co_await catalog->loadActivePlaylist();
    }
}

QCoro::Task<void> testAgain(QPointer<PlaylistsController> playlists, QPointer<CatalogController> catalog,
                            QString id, bool wasActive) {
    if (playlists) {
        co_await playlists->retest(id);
    }
    // The catalog is checked after the await, as it may have been destroyed meanwhile.
    if (wasActive && catalog) {
        co_await catalog->loadActivePlaylist();
    }
}

QCoro::Task<void> removeAndFollow(QPointer<PlaylistsController> playlists,
                                  QPointer<CatalogController> catalog, QString id) {
    if (playlists) {
        co_await playlists->remove(id);
    }
    if (catalog) {
        co_await catalog->loadActivePlaylist();
    }
}

} // namespace

PlaylistsPageModel::PlaylistsPageModel(QObject* parent)
    : QObject(parent) {
    // The texts depend on the language but are not stored, so a language change has to announce
    // them: the first signal covers progressText and importError, the second errorMessage.
    connect(&AppStringsScope::instance(), &AppStringsScope::languageChanged, this, [this] {
        emit catalogStateChanged();
        emit errorMessageChanged();
    });
}

void PlaylistsPageModel::setPlaylists(PlaylistsController* playlists) {
    if (followController(m_playlists, playlists, this, &PlaylistsPageModel::contentChanged)) {
        emit playlistsChanged();
        // empty() depends on which controller is set, so replacing it changes the content too.
        emit contentChanged();
    }
}

void PlaylistsPageModel::setCatalog(CatalogController* catalog) {
    if (followController(m_catalog, catalog, this, &PlaylistsPageModel::catalogStateChanged)) {
        emit catalogChanged();
        emit catalogStateChanged();
    }
}

bool PlaylistsPageModel::empty() const {
    // Until the file has been read the page shows neither cards nor the empty view's invitation.
    return m_playlists && m_playlists->loaded() && m_playlists->count() == 0;
}

bool PlaylistsPageModel::importing() const {
    return m_catalog && m_catalog->loading();
}

QString PlaylistsPageModel::progressText() const {
    // This check also guarantees that m_catalog is not null when processed() is read below.
    if (!importing()) {
        return {};
    }
    return AppStringsScope::instance().strings().text(
        u"entriesProcessed", {{QStringLiteral("count"), QString::number(m_catalog->processed())}});
}

QString PlaylistsPageModel::importError() const {
    // An error text still present while a new load runs is held back until that load ends.
    if (!m_catalog || m_catalog->loading() || m_catalog->errorText().isEmpty()) {
        return {};
    }
    return AppStringsScope::instance().strings().text(
        u"playlistImportFailed",
        {{QStringLiteral("error"), text::maskedCredentials(m_catalog->errorText())}});
}

QString PlaylistsPageModel::errorMessage() const {
    if (m_error.isEmpty()) {
        return {};
    }
    const AppStrings strings = AppStringsScope::instance().strings();
    return strings.text(u"playlistChangeFailed",
                        {{QStringLiteral("error"), playlist_texts::embeddedFailure(strings, m_error)}});
}

void PlaylistsPageModel::setActive(const QString& id) {
    start(activate(m_playlists, m_catalog, id));
}

void PlaylistsPageModel::retest(const QString& id, bool wasActive) {
    start(testAgain(m_playlists, m_catalog, id, wasActive));
}

void PlaylistsPageModel::remove(const QString& id) {
    start(removeAndFollow(m_playlists, m_catalog, id));
}

void PlaylistsPageModel::dismissError() {
    if (!m_error.isEmpty()) {
        m_error.clear();
        emit errorMessageChanged();
    }
}

int PlaylistsPageModel::start(QCoro::Task<void> task) {
    dismissError();
    return m_operations.start(this, std::move(task), [this](int action, const QString& error) {
        // The message is stored and announced before actionFinished, so a handler of that signal
        // already reads the new errorMessage.
        if (!error.isEmpty()) {
            m_error = error;
            emit errorMessageChanged();
        }
        emit actionFinished(action, error);
    });
}

void PlaylistsPageModel::setNavigator(QObject* navigator) {
    if (navigator == m_navigator) {
        return;
    }
    m_navigator = navigator;
    emit navigatorChanged();
}

void PlaylistsPageModel::edit(const QString& id) {
    // A null navigator, or an object that is no Navigator, makes the cast null and the call does
    // nothing.
    if (auto* navigator = dynamic_cast<Navigator*>(m_navigator.data())) {
        navigator->push(QStringLiteral("/playlists/edit/") + uriComponent(id));
    }
}

} // namespace solvanta
