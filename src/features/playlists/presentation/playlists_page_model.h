#pragma once

#include "core/operation_reporter.h"
#include "features/catalog/presentation/catalog_controller.h"
#include "features/playlists/presentation/playlists_controller.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace solvanta {

// The rules of the playlist list page: what the card actions do (each change that can move the
// active playlist is followed by loading the active playlist's catalog), the import progress
// while the catalog loads, the badge colours, and the message of a failed action.
class PlaylistsPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(solvanta::PlaylistsController* playlists READ playlists WRITE setPlaylists NOTIFY
                   playlistsChanged FINAL)
    Q_PROPERTY(solvanta::CatalogController* catalog READ catalog WRITE setCatalog NOTIFY catalogChanged FINAL)
    Q_PROPERTY(bool empty READ empty NOTIFY contentChanged FINAL)
    // The catalog is being imported; progressText tells how many entries were read so far.
    Q_PROPERTY(bool importing READ importing NOTIFY catalogStateChanged FINAL)
    Q_PROPERTY(QString progressText READ progressText NOTIFY catalogStateChanged FINAL)
    // Why the last import failed (credentials masked), in the interface language; empty otherwise.
    Q_PROPERTY(QString importError READ importError NOTIFY catalogStateChanged FINAL)
    // Why the last card action failed, in the interface language; empty otherwise.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged FINAL)
    Q_PROPERTY(QColor activeColor READ activeColor CONSTANT FINAL)
    Q_PROPERTY(QColor inactiveColor READ inactiveColor CONSTANT FINAL)
    Q_PROPERTY(QColor verifiedColor READ verifiedColor CONSTANT FINAL)
    Q_PROPERTY(QColor unverifiedColor READ unverifiedColor CONSTANT FINAL)

public:
    explicit PlaylistsPageModel(QObject* parent = nullptr);

    PlaylistsController* playlists() const { return m_playlists; }
    void setPlaylists(PlaylistsController* playlists);
    CatalogController* catalog() const { return m_catalog; }
    void setCatalog(CatalogController* catalog);

    bool empty() const;
    bool importing() const;
    QString progressText() const;
    QString importError() const;
    QString errorMessage() const;
    static QColor activeColor();
    static QColor inactiveColor();
    static QColor verifiedColor();
    static QColor unverifiedColor();

    // The card's switch, whichever way it was flipped: the playlist becomes the active one (so the
    // active one stays active), then the catalog follows.
    Q_INVOKABLE void setActive(const QString& id);
    // Tests the source again; the catalog follows when the card showed the active playlist.
    Q_INVOKABLE void retest(const QString& id, bool wasActive);
    // Deletes without asking; the catalog follows.
    Q_INVOKABLE void remove(const QString& id);
    Q_INVOKABLE void dismissError();

signals:
    void playlistsChanged();
    void catalogChanged();
    void contentChanged();
    void catalogStateChanged();
    void errorMessageChanged();
    // A card action has ended; `error` is empty on success.
    void actionFinished(int action, const QString& error);

private:
    int start(QCoro::Task<void> task);

    QPointer<PlaylistsController> m_playlists;
    QPointer<CatalogController> m_catalog;
    OperationReporter m_operations;
    QString m_error; // the failure's own text; shown inside the localized frame text
};

} // namespace solvanta
