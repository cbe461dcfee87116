/*
 * Presents the controller's playlists as rows for QML, holding a copy of the list and turning a
 * row and role into a display value on demand. A new list from the controller replaces the rows in
 * follow(), while the re-test state stays in the controller and is announced row by row in
 * showRetesting(). Texts are built from the current AppStrings at the moment data() is called, so
 * a language change needs no new rows, just a notice that certain roles must be read again.
 */
#include "features/playlists/presentation/playlist_list_model.h"

#include "app/app_strings_scope.h"
#include "core/follow_controller.h"
#include "core/text/credential_masking.h"
#include "features/playlists/presentation/playlist_texts.h"

#include <QColor>

namespace solvanta {

PlaylistListModel::PlaylistListModel(QObject* parent)
    : SharedListModel(parent) {
    // Lists the roles to read again after a language change; names, counts, dates and tints are
    // left out because their values do not depend on the language. A new role with a translated
    // text belongs in this list too, or its old text stays on screen.
    connect(&AppStringsScope::instance(), &AppStringsScope::languageChanged, this, [this] {
        rowsChanged(
            {TypeLabelRole, SummaryRole, CountsLineRole, ActiveBadgeRole, TestBadgeRole, TestTipRole});
    });
}

void PlaylistListModel::setPlaylists(PlaylistsController* playlists) {
    if (followController(m_controller, playlists, this, &PlaylistListModel::follow)) {
        if (m_controller) {
            connect(m_controller, &PlaylistsController::retestingChanged, this,
                    &PlaylistListModel::showRetesting);
        }
        emit playlistsChanged();
        // Fills the rows at once, because the controller may have published its list before it was
        // set here. With a null controller this empties the model.
        follow();
    }
}

void PlaylistListModel::follow() {
    replaceItems(m_controller ? m_controller->state() : QList<Playlist>());
}

// The re-test state is not part of the Playlist rows, so no list change announces it and this
// signal has to. The loop goes on after a match, so rows sharing an id are all refreshed; an
// unknown id signals nothing.
void PlaylistListModel::showRetesting(const QString& id) {
    for (int row = 0; row < rowCount(); ++row) {
        if (items().at(row).id() == id) {
            emit dataChanged(index(row), index(row), {RetestingRole});
        }
    }
}

QVariant PlaylistListModel::data(const QModelIndex& index, int role) const {
    // Rejects an invalid or out-of-range index before items().at(), which requires a valid row.
    // The list is flat, so an index with a parent is refused as well.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Playlist& p = items().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return p.name();
    case PlaylistIdRole:
        return p.id();
    case TypeRole:
        return playlistTypeName(p.type());
    case TypeLabelRole:
        return playlistTypeLabel(p.type());
    case MaskedSourceRole:
        return text::maskedPlaylistSource(p.source());
    case ActiveRole:
        return p.enabled();
    case VerifiedRole:
        return p.verified();
    case StatusMessageRole:
        // A status message can quote the address that was tested, so it is masked like the source.
        return text::maskedCredentials(p.statusMessage());
    case ChannelCountRole:
        return p.channelCount();
    case LiveCountRole:
        return p.contentCounts().live;
    case MovieCountRole:
        return p.contentCounts().movies;
    case SeriesCountRole:
        return p.contentCounts().series;
    case LastUpdatedRole:
        return p.lastUpdated().toQDateTime();
    case ExpiresAtRole:
        return p.expiresAt() ? p.expiresAt()->toQDateTime() : QDateTime();
    case SummaryRole:
        return playlist_texts::summary(AppStringsScope::instance().strings(), p);
    case CountsLineRole:
        return playlist_texts::countsLine(AppStringsScope::instance().strings(), p.contentCounts());
    case RetestingRole:
        // Asks the controller live; without one the answer is false.
        return m_controller && m_controller->retesting(p.id());
    case ActiveBadgeRole:
        return playlist_texts::activeBadge(AppStringsScope::instance().strings(), p.enabled());
    case ActiveTintRole:
        return QColor::fromRgba(p.enabled() ? playlist_texts::kActiveColor : playlist_texts::kInactiveColor);
    case TestBadgeRole:
        return playlist_texts::testBadge(AppStringsScope::instance().strings(), p.verified());
    case TestTintRole:
        return QColor::fromRgba(p.verified() ? playlist_texts::kVerifiedColor
                                             : playlist_texts::kUnverifiedColor);
    case TestTipRole:
        return playlist_texts::testTip(AppStringsScope::instance().strings(), p.verified());
    default:
        return {};
    }
}

QHash<int, QByteArray> PlaylistListModel::roleNames() const {
    // This table replaces Qt's default role names, so QML reaches the name as "name" and not as
    // "display". A role missing here cannot be used by name in a delegate, even if data() handles
    // it.
    return {
        {PlaylistIdRole, "playlistId"},
        {NameRole, "name"},
        {TypeRole, "type"},
        {TypeLabelRole, "typeLabel"},
        {MaskedSourceRole, "maskedSource"},
        {ActiveRole, "active"},
        {VerifiedRole, "verified"},
        {StatusMessageRole, "statusMessage"},
        {ChannelCountRole, "channelCount"},
        {LiveCountRole, "liveCount"},
        {MovieCountRole, "movieCount"},
        {SeriesCountRole, "seriesCount"},
        {LastUpdatedRole, "lastUpdated"},
        {ExpiresAtRole, "expiresAt"},
        {SummaryRole, "summary"},
        {CountsLineRole, "countsLine"},
        {RetestingRole, "retesting"},
        {ActiveBadgeRole, "activeBadge"},
        {ActiveTintRole, "activeTint"},
        {TestBadgeRole, "testBadge"},
        {TestTintRole, "testTint"},
        {TestTipRole, "testTip"},
    };
}

} // namespace solvanta
