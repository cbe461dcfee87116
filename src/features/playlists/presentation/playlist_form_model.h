#pragma once

#include "features/catalog/presentation/catalog_controller.h"
#include "features/playlists/data/playlist_source_service.h"
#include "features/playlists/data/playlist_test_result.h"
#include "features/playlists/presentation/playlists_controller.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <qcoro/qcorotask.h>

namespace solvanta {

// The add/edit form of a playlist: its inputs, their checks, the source test, the question when a
// test failed, and saving (add or update, then the active playlist's catalog is loaded, then the
// page asks to go to the list). Texts are given as keys of the keyed text table (the German text),
// counts lines and messages as texts of the interface language.
//
// States: idle -> testing (test and save disabled) -> idle with a result; saving with a failed
// result waits in `confirmationPending` for the answer; a failure while saving leaves the form open
// with `errorMessage`. A result is kept until the source, the chosen file or the type changes.
class PlaylistFormModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(solvanta::PlaylistsController* playlists READ playlists WRITE setPlaylists NOTIFY
                   playlistsChanged FINAL)
    Q_PROPERTY(solvanta::CatalogController* catalog READ catalog WRITE setCatalog NOTIFY catalogChanged FINAL)
    // Empty for a new playlist.
    Q_PROPERTY(QString playlistId READ playlistId WRITE setPlaylistId NOTIFY playlistIdChanged FINAL)
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY playlistIdChanged FINAL)

    // 0 m3uUrl, 1 m3uFile, 2 xtream.
    Q_PROPERTY(int typeIndex READ typeIndex NOTIFY typeChanged FINAL)
    Q_PROPERTY(bool xtream READ xtream NOTIFY typeChanged FINAL)
    Q_PROPERTY(bool fileSource READ fileSource NOTIFY typeChanged FINAL)
    Q_PROPERTY(QString sourceLabelKey READ sourceLabelKey NOTIFY typeChanged FINAL)
    Q_PROPERTY(QString sourceHintKey READ sourceHintKey NOTIFY typeChanged FINAL)

    Q_PROPERTY(QString name READ name WRITE setName NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString epgUrl READ epgUrl WRITE setEpgUrl NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY inputsChanged FINAL)
    Q_PROPERTY(bool showPassword READ showPassword NOTIFY showPasswordChanged FINAL)

    // The messages under the inputs after the last check, as keys; empty when the input passed.
    Q_PROPERTY(QString nameError READ nameError NOTIFY errorsChanged FINAL)
    Q_PROPERTY(QString sourceError READ sourceError NOTIFY errorsChanged FINAL)
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY errorsChanged FINAL)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged FINAL)

    Q_PROPERTY(bool testing READ testing NOTIFY busyChanged FINAL)
    Q_PROPERTY(bool saving READ saving NOTIFY busyChanged FINAL)
    Q_PROPERTY(bool actionsEnabled READ actionsEnabled NOTIFY busyChanged FINAL)
    Q_PROPERTY(bool confirmationPending READ confirmationPending NOTIFY busyChanged FINAL)

    Q_PROPERTY(bool hasResult READ hasResult NOTIFY resultChanged FINAL)
    Q_PROPERTY(bool resultSuccess READ resultSuccess NOTIFY resultChanged FINAL)
    // The counts of a successful result in the interface language; empty when none was counted.
    Q_PROPERTY(QString resultCounts READ resultCounts NOTIFY resultChanged FINAL)
    // The result box: its line in the interface language, its colour and its icon's name.
    Q_PROPERTY(QString resultText READ resultText NOTIFY resultChanged FINAL)
    Q_PROPERTY(QColor resultTone READ resultTone NOTIFY resultChanged FINAL)
    Q_PROPERTY(QString resultIcon READ resultIcon NOTIFY resultChanged FINAL)
    // The question before saving a source that failed its test.
    Q_PROPERTY(QString unconfirmedQuestion READ unconfirmedQuestion NOTIFY resultChanged FINAL)

    // Why saving failed, in the interface language (credentials masked); empty otherwise.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged FINAL)

public:
    explicit PlaylistFormModel(QObject* parent = nullptr);

    PlaylistsController* playlists() const { return m_playlists; }
    void setPlaylists(PlaylistsController* playlists);
    CatalogController* catalog() const { return m_catalog; }
    void setCatalog(CatalogController* catalog);
    QString playlistId() const { return m_playlistId; }
    void setPlaylistId(const QString& id);
    QString titleKey() const;

    int typeIndex() const { return static_cast<int>(m_type); }
    bool xtream() const { return m_type == PlaylistType::xtream; }
    bool fileSource() const { return m_type == PlaylistType::m3uFile; }
    QString sourceLabelKey() const;
    QString sourceHintKey() const;

    QString name() const { return m_name; }
    void setName(const QString& name);
    QString source() const { return m_source; }
    void setSource(const QString& source);
    QString epgUrl() const { return m_epgUrl; }
    void setEpgUrl(const QString& epgUrl);
    QString username() const { return m_username; }
    void setUsername(const QString& username);
    QString password() const { return m_password; }
    void setPassword(const QString& password);
    bool showPassword() const { return m_showPassword; }

    QString nameError() const { return m_nameError; }
    QString sourceError() const { return m_sourceError; }
    QString usernameError() const { return m_usernameError; }
    QString passwordError() const { return m_passwordError; }

    bool testing() const { return m_testing; }
    bool saving() const { return m_saving; }
    bool actionsEnabled() const { return !m_testing && !m_saving && !m_confirmationPending; }
    bool confirmationPending() const { return m_confirmationPending; }

    bool hasResult() const { return m_result.has_value(); }
    bool resultSuccess() const { return m_result && m_result->success; }
    QString resultCounts() const;
    QString resultText() const;
    QColor resultTone() const;
    QString resultIcon() const;
    QString unconfirmedQuestion() const;
    QString errorMessage() const;

    // Sets the type, forgets the result and empties the source.
    Q_INVOKABLE void chooseType(int index);
    Q_INVOKABLE void toggleShowPassword();
    // The system's file dialog; a chosen file replaces the source and forgets the result.
    Q_INVOKABLE void chooseFile();
    // "Quelle testen": checks the inputs, then tests the source and shows the result.
    Q_INVOKABLE void test();
    // "Speichern": checks the inputs, tests first unless a successful result is there, asks when
    // the result is a failure, then saves.
    Q_INVOKABLE void save();
    // The answer to "Quelle nicht bestätigt": true saves the unconfirmed playlist.
    Q_INVOKABLE void answerConfirmation(bool saveAnyway);

    // The tester (tests shorten its limits).
    void setTester(PlaylistSourceService tester) { m_tester = tester; }
    std::optional<PlaylistTestResult> result() const { return m_result; }

signals:
    void playlistsChanged();
    void catalogChanged();
    void playlistIdChanged();
    void typeChanged();
    void inputsChanged();
    void showPasswordChanged();
    void errorsChanged();
    void busyChanged();
    void resultChanged();
    void errorMessageChanged();
    // Ask the user "Quelle nicht bestätigt"; answer with answerConfirmation.
    void confirmationRequested();
    // Saved: the page goes to `location`.
    void leaveRequested(const QString& location);

private:
    // Copies the edited playlist into the form, once, as soon as the list holds it.
    void initializeForEdit();
    bool validate();
    void setResult(std::optional<PlaylistTestResult> result);
    void forgetResult();
    void setBusy(bool testing, bool saving, bool confirmationPending);
    // `error` is the failure's own text, shown inside the keyed text `key`.
    void setError(QString error, QString key = {});
    std::optional<Playlist> editedPlaylist() const;

    // The test of the current inputs: none when the inputs are invalid, the page closed, or the
    // source changed while the test ran.
    QCoro::Task<std::optional<PlaylistTestResult>> runTest();
    QCoro::Task<void> runSave();
    QCoro::Task<void> persist(PlaylistTestResult result);
    QCoro::Task<void> runChooseFile();

    QPointer<PlaylistsController> m_playlists;
    QPointer<CatalogController> m_catalog;
    PlaylistSourceService m_tester;
    QString m_playlistId;
    bool m_initialized = false;

    PlaylistType m_type = PlaylistType::m3uUrl;
    QString m_name, m_source, m_epgUrl, m_username, m_password;
    bool m_showPassword = false;
    QString m_nameError, m_sourceError, m_usernameError, m_passwordError;

    bool m_testing = false;
    bool m_saving = false;
    bool m_confirmationPending = false;
    std::optional<PlaylistTestResult> m_result;
    std::optional<PlaylistTestResult> m_unconfirmed;
    // Counts the changes that make a result stale (source, file, type), so a test that ran across
    // one is dropped.
    quint64 m_sourceGeneration = 0;
    QString m_error;
    QString m_errorKey;
};

} // namespace solvanta
