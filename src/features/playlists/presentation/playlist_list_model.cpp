#include "features/playlists/presentation/playlist_list_model.h"

#include "core/text/credential_masking.h"

namespace solvanta {

PlaylistListModel::PlaylistListModel(QObject* parent)
    : QAbstractListModel(parent) {
}

void PlaylistListModel::setPlaylists(PlaylistsController* playlists) {
    if (playlists == m_controller) {
        return;
    }
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
    }
    m_controller = playlists;
    if (m_controller) {
        connect(m_controller, &PlaylistsController::stateChanged, this, &PlaylistListModel::follow);
    }
    emit playlistsChanged();
    follow();
}

void PlaylistListModel::follow() {
    QList<Playlist> next = m_controller ? m_controller->state() : QList<Playlist>();
    // Every operation publishes a new list; the same list means nothing changed.
    if (next.isSharedWith(m_playlists) || (next.isEmpty() && m_playlists.isEmpty())) {
        return;
    }
    const bool countChanges = next.size() != m_playlists.size();
    beginResetModel();
    m_playlists = std::move(next);
    endResetModel();
    if (countChanges) {
        emit countChanged();
    }
}

int PlaylistListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_playlists.size());
}

QVariant PlaylistListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Playlist& p = m_playlists.at(index.row());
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
        return text::maskedSourceQuery(p.source());
    case ActiveRole:
        return p.enabled();
    case VerifiedRole:
        return p.verified();
    case StatusMessageRole:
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
    default:
        return {};
    }
}

QHash<int, QByteArray> PlaylistListModel::roleNames() const {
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
    };
}

} // namespace solvanta
