#pragma once

#include "core/widgets/shared_list_model.h"
#include "domain/models/playlist.h"
#include "features/playlists/presentation/playlists_controller.h"

#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace solvanta {

// The user's playlists in the order of the file, as the playlist cards show them. The model
// resets once whenever the controller publishes a new list. Sources are shown with their
// credentials masked. The card texts follow the interface language.
class PlaylistListModel : public SharedListModel<Playlist> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(solvanta::PlaylistsController* playlists READ playlists WRITE setPlaylists NOTIFY
                   playlistsChanged FINAL)

public:
    enum Role {
        PlaylistIdRole = Qt::UserRole + 1,
        NameRole,
        // "m3uUrl", "m3uFile" or "xtream", and its label ("M3U URL", ...).
        TypeRole,
        TypeLabelRole,
        // The source with the values of user names and passwords masked.
        MaskedSourceRole,
        ActiveRole,
        VerifiedRole,
        StatusMessageRole,
        ChannelCountRole,
        LiveCountRole,
        MovieCountRole,
        SeriesCountRole,
        LastUpdatedRole,
        // The account's expiry, or an invalid date when none is known.
        ExpiresAtRole,
        // The card's texts in the interface language: "{type} · {count} Inhalte · aktualisiert
        // {date}", and the counts line (empty when nothing was counted).
        SummaryRole,
        CountsLineRole,
        // A re-test of the playlist is under way.
        RetestingRole,
        // The badges: their texts in the interface language, their colours, and the test badge's tip.
        ActiveBadgeRole,
        ActiveTintRole,
        TestBadgeRole,
        TestTintRole,
        TestTipRole,
    };
    Q_ENUM(Role)

    explicit PlaylistListModel(QObject* parent = nullptr);

    PlaylistsController* playlists() const { return m_controller; }
    void setPlaylists(PlaylistsController* playlists);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void playlistsChanged();

private:
    void follow();
    void showRetesting(const QString& id);

    QPointer<PlaylistsController> m_controller;
};

} // namespace solvanta
