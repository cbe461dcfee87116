#pragma once

#include "core/operation_reporter.h"
#include "features/catalog/presentation/catalog_controller.h"
#include "features/playlists/presentation/playlists_controller.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace solvanta {

// The rules of the playlist list page: what the card actions do (each change that can move the
// active playlist is followed by loading the active playlist's catalog), the import progress
// while the catalog loads, opening a card's form, and the message of a failed action.
class PlaylistsPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(solvanta::PlaylistsController* playlists READ playlists WRITE setPlaylists NOTIFY
                   playlistsChanged FINAL)
    Q_PROPERTY(solvanta::CatalogController* catalog READ catalog WRITE setCatalog NOTIFY catalogChanged FINAL)
    // The router (a Navigator) through which a card opens its form.
    Q_PROPERTY(QObject* navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged FINAL)
    Q_PROPERTY(bool empty READ empty NOTIFY contentChanged FINAL)
    // The catalog is being imported; progressText tells how many entries were read so far.
    Q_PROPERTY(bool importing READ importing NOTIFY catalogStateChanged FINAL)
    Q_PROPERTY(QString progressText READ progressText NOTIFY catalogStateChanged FINAL)
    // Why the last import failed (credentials masked), in the interface language; empty otherwise.
    Q_PROPERTY(QString importError READ importError NOTIFY catalogStateChanged FINAL)
    // Why the last card action failed, in the interface language; empty otherwise.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged FINAL)

public:
    explicit PlaylistsPageModel(QObject* parent = nullptr);

    PlaylistsController* playlists() const { return m_playlists; }
    void setPlaylists(PlaylistsController* playlists);
    CatalogController* catalog() const { return m_catalog; }
    void setCatalog(CatalogController* catalog);
    QObject* navigator() const { return m_navigator; }
    void setNavigator(QObject* navigator);

    bool empty() const;
    bool importing() const;
    QString progressText() const;
    QString importError() const;
    QString errorMessage() const;

    // The card's switch, whichever way it was flipped: the playlist becomes the active one (so the
    // active one stays active), then the catalog follows.
    Q_INVOKABLE void setActive(const QString& id);
    // Tests the source again; the catalog follows when the card showed the active playlist.
    Q_INVOKABLE void retest(const QString& id, bool wasActive);
    // Deletes without asking; the catalog follows.
    Q_INVOKABLE void remove(const QString& id);
    Q_INVOKABLE void dismissError();
    // Opens the playlist's form.
    Q_INVOKABLE void edit(const QString& id);

signals:
    void playlistsChanged();
    void catalogChanged();
    void navigatorChanged();
    void contentChanged();
    void catalogStateChanged();
    void errorMessageChanged();
    // A card action has ended; `error` is empty on success.
    void actionFinished(int action, const QString& error);

private:
    int start(QCoro::Task<void> task);

    QPointer<PlaylistsController> m_playlists;
    QPointer<CatalogController> m_catalog;
    QPointer<QObject> m_navigator;
    OperationReporter m_operations;
    QString m_error; // the failure's own text; shown inside the localized frame text
};

} // namespace solvanta
