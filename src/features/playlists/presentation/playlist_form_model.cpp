/*
 * Holds the inputs of the form that adds or edits a playlist, tests the source and stores the
 * result. save() checks the inputs, reuses a successful test result or runs a new test, and then
 * goes on to persist(); after a failed test it first asks, and answerConfirmation() continues or
 * ends the save. Changing the source raises a generation counter, by which a running test notices
 * that its answer is out of date. The form may be destroyed while a coroutine waits, so members
 * are reached through a QPointer after each wait. The three busy flags tell which stage is
 * running.
 */
#include "features/playlists/presentation/playlist_form_model.h"

#include "app/app_strings_scope.h"
#include "core/app_error.h"
#include "core/follow_controller.h"
#include "core/text/credential_masking.h"
#include "features/playlists/presentation/playlist_texts.h"

#include <exception>

namespace solvanta {

namespace {

const QString kRequired = QStringLiteral("Erforderlich");

// Credentials are masked before the text is kept for display. The replacement for an empty message
// is needed because errorMessage() takes an empty text as "no error".
QString failureText(const std::exception_ptr& failure) {
    QString message = text::maskedCredentials(errorMessage(failure));
    return message.isEmpty() ? QStringLiteral("Unknown error") : message;
}

} // namespace

PlaylistFormModel::PlaylistFormModel(QObject* parent)
    : QObject(parent) {
    // The result and error texts are put together anew on each read, so after a language change it
    // is enough to announce them again.
    connect(&AppStringsScope::instance(), &AppStringsScope::languageChanged, this, [this] {
        emit resultChanged();
        emit errorMessageChanged();
    });
}

void PlaylistFormModel::setPlaylists(PlaylistsController* playlists) {
    if (followController(m_playlists, playlists, this, &PlaylistFormModel::initializeForEdit)) {
        emit playlistsChanged();
        initializeForEdit();
    }
}

void PlaylistFormModel::setCatalog(CatalogController* catalog) {
    if (catalog != m_catalog) {
        m_catalog = catalog;
        emit catalogChanged();
    }
}

void PlaylistFormModel::setPlaylistId(const QString& id) {
    if (id == m_playlistId) {
        return;
    }
    m_playlistId = id;
    emit playlistIdChanged();
    // The id and the playlist list may be set in either order. Both setters try to fill the form,
    // and the one that comes last succeeds.
    initializeForEdit();
}

QString PlaylistFormModel::titleKey() const {
    return m_playlistId.isEmpty() ? QStringLiteral("Playlist hinzufügen")
                                  : QStringLiteral("Playlist bearbeiten");
}

QString PlaylistFormModel::sourceLabelKey() const {
    switch (m_type) {
    case PlaylistType::m3uFile:
        return QStringLiteral("M3U-Datei");
    case PlaylistType::xtream:
        return QStringLiteral("Server-URL");
    case PlaylistType::m3uUrl:
        break;
    }
    return QStringLiteral("M3U-URL");
}

QString PlaylistFormModel::sourceHintKey() const {
    switch (m_type) {
    case PlaylistType::m3uFile:
        return QStringLiteral("Datei auswählen");
    case PlaylistType::xtream:
        return QStringLiteral("https://server.example.com:8080/...");
    case PlaylistType::m3uUrl:
        break;
    }
    return QStringLiteral("https://example.com/...");
}

// Looks the playlist up in the current list and returns a copy. There is none while adding,
// without a list, or when the list does not hold the id.
std::optional<Playlist> PlaylistFormModel::editedPlaylist() const {
    if (m_playlistId.isEmpty() || !m_playlists) {
        return std::nullopt;
    }
    for (const Playlist& p : m_playlists->state()) {
        if (p.id() == m_playlistId) {
            return p;
        }
    }
    return std::nullopt;
}

void PlaylistFormModel::initializeForEdit() {
    // The form is filled once only; later changes of the list must not overwrite what the user has
    // typed since.
    if (m_initialized) {
        return;
    }
    const std::optional<Playlist> edited = editedPlaylist();
    // The list may not hold the playlist yet. The flag stays unset, so a later call can still fill
    // the form.
    if (!edited) {
        return;
    }
    m_initialized = true;
    m_type = edited->type();
    // The members are written directly, because setSource() would drop the result and announce
    // each change on its own.
    m_name = edited->name();
    m_source = edited->source();
    m_epgUrl = edited->epgUrl();
    m_username = edited->username();
    m_password = edited->password();
    emit typeChanged();
    emit inputsChanged();
    // The stored status serves as the first test result. A verified playlist whose source stays
    // the same can therefore be saved without a new test.
    setResult(PlaylistTestResult{edited->verified(), edited->statusMessage(), edited->channelCount(),
                                 edited->contentCounts(), edited->expiresAt()});
}

void PlaylistFormModel::setName(const QString& name) {
    if (name != m_name) {
        m_name = name;
        emit inputsChanged();
    }
}

void PlaylistFormModel::setSource(const QString& source) {
    if (source != m_source) {
        m_source = source;
        emit inputsChanged();
        // A result belongs to the source it was found for, so a new source drops it. A new name or
        // programme guide address does not.
        forgetResult();
    }
}

void PlaylistFormModel::setEpgUrl(const QString& epgUrl) {
    if (epgUrl != m_epgUrl) {
        m_epgUrl = epgUrl;
        emit inputsChanged();
    }
}

void PlaylistFormModel::setUsername(const QString& username) {
    if (username != m_username) {
        m_username = username;
        emit inputsChanged();
    }
}

void PlaylistFormModel::setPassword(const QString& password) {
    if (password != m_password) {
        m_password = password;
        emit inputsChanged();
    }
}

QString PlaylistFormModel::resultCounts() const {
    if (!m_result || !m_result->success) {
        return {};
    }
    return playlist_texts::countsLine(AppStringsScope::instance().strings(), m_result->contentCounts);
}

QString PlaylistFormModel::resultText() const {
    return playlist_texts::testTip(AppStringsScope::instance().strings(), resultSuccess());
}

QColor PlaylistFormModel::resultTone() const {
    return QColor::fromRgba(resultSuccess() ? playlist_texts::kVerifiedColor : playlist_texts::kFailureColor);
}

QString PlaylistFormModel::resultIcon() const {
    return resultSuccess() ? QStringLiteral("checkCircle") : QStringLiteral("errorCircle");
}

QString PlaylistFormModel::unconfirmedQuestion() const {
    const AppStrings strings = AppStringsScope::instance().strings();
    return strings.text(u"sourceTestFailed") + QStringLiteral("\n\n") +
           strings.text(u"saveAnywayExplanation");
}

QString PlaylistFormModel::errorMessage() const {
    if (m_error.isEmpty()) {
        return {};
    }
    const AppStrings strings = AppStringsScope::instance().strings();
    // Only the key and the raw failure are stored; the sentence is built here in the current
    // language.
    return strings.text(m_errorKey,
                        {{QStringLiteral("error"), playlist_texts::embeddedFailure(strings, m_error)}});
}

void PlaylistFormModel::chooseType(int index) {
    // The index is cast straight to PlaylistType, so the order of the choices on the page must be
    // that of the enum.
    if (index < 0 || index > 2) {
        return;
    }
    const auto type = static_cast<PlaylistType>(index);
    if (type != m_type) {
        m_type = type;
        emit typeChanged();
    }
    // Runs even if the same type is chosen again. The source is emptied as well, since a file path
    // is no use as an address and the other way round.
    forgetResult();
    if (!m_source.isEmpty()) {
        m_source.clear();
        emit inputsChanged();
    }
}

void PlaylistFormModel::toggleShowPassword() {
    m_showPassword = !m_showPassword;
    emit showPasswordChanged();
}

void PlaylistFormModel::chooseFile() {
    // The returned task is dropped here, as in test() and save(). A QCoro task starts at once and
    // runs on without its handle, so the end shows only through the signals.
    runChooseFile();
}

void PlaylistFormModel::test() {
    if (!actionsEnabled()) {
        return;
    }
    setError({});
    runTest();
}

void PlaylistFormModel::save() {
    if (!actionsEnabled()) {
        return;
    }
    setError({});
    runSave();
}

void PlaylistFormModel::answerConfirmation(bool saveAnyway) {
    // Only the first answer to a question counts; both branches below clear the flag, so a
    // repeated call ends here.
    if (!m_confirmationPending) {
        return;
    }
    // Moves the result out, so that no old one is left behind for a later question.
    std::optional<PlaylistTestResult> result = std::exchange(m_unconfirmed, std::nullopt);
    if (!saveAnyway || !result) {
        setBusy(false, false, false);
        return;
    }
    // Marks the form as saving again before persist(), which clears the flag when it is done.
    setBusy(false, true, false);
    persist(*result);
}

// Sets all four messages in one go, so the user sees every gap at once and messages of an earlier
// attempt disappear. For types other than xtream the two credential messages are always empty.
bool PlaylistFormModel::validate() {
    const bool needsCredentials = m_type == PlaylistType::xtream;
    m_nameError = m_name.trimmed().isEmpty() ? QStringLiteral("Bitte einen Namen eingeben.") : QString();
    m_sourceError = m_source.trimmed().isEmpty() ? QStringLiteral("Bitte eine Quelle angeben.") : QString();
    // The password is taken as typed: blanks may belong to it.
    m_usernameError = needsCredentials && m_username.trimmed().isEmpty() ? kRequired : QString();
    m_passwordError = needsCredentials && m_password.isEmpty() ? kRequired : QString();
    emit errorsChanged();
    return m_nameError.isEmpty() && m_sourceError.isEmpty() && m_usernameError.isEmpty() &&
           m_passwordError.isEmpty();
}

void PlaylistFormModel::setResult(std::optional<PlaylistTestResult> result) {
    m_result = std::move(result);
    emit resultChanged();
}

void PlaylistFormModel::forgetResult() {
    // Counts up even without a result: a running test has already cleared it, and this number is
    // then the only trace of the change.
    ++m_sourceGeneration;
    if (m_result) {
        setResult(std::nullopt);
    }
}

// Changes the three flags together with one signal, so that no reader sees a half-changed state
// between two stages.
void PlaylistFormModel::setBusy(bool testing, bool saving, bool confirmationPending) {
    if (testing == m_testing && saving == m_saving && confirmationPending == m_confirmationPending) {
        return;
    }
    m_testing = testing;
    m_saving = saving;
    m_confirmationPending = confirmationPending;
    emit busyChanged();
}

void PlaylistFormModel::setError(QString error, QString key) {
    if (error != m_error || key != m_errorKey) {
        m_error = std::move(error);
        m_errorKey = std::move(key);
        emit errorMessageChanged();
    }
}

// Gives no result when an input is missing, when the form has gone, or when the source changed
// during the test. A failed test is a result too, with success set to false.
QCoro::Task<std::optional<PlaylistTestResult>> PlaylistFormModel::runTest() {
    if (!validate()) {
        co_return std::nullopt;
    }
    QPointer<PlaylistFormModel> self(this);
    // During a save the saving flag is already set and has to stay so while the test runs; a plain
    // test keeps it false.
    const bool saving = m_saving;
    setBusy(true, saving, false);
    setResult(std::nullopt);
    // Remembered before the wait: if the counter goes from 4 to 5 meanwhile, the answer for number
    // 4 is dropped.
    const quint64 generation = m_sourceGeneration;
    // The copy lives in the coroutine, so the test can run to its end even if the form and its
    // m_tester are gone.
    const PlaylistSourceService tester = m_tester;
    PlaylistTestResult result =
        co_await tester.test(m_type, m_source.trimmed(), m_username.trimmed(), m_password);
    if (!self) {
        co_return std::nullopt;
    }
    // Comes before the generation check, so that a dropped answer does not leave the form marked
    // as testing.
    self->setBusy(false, self->m_saving, false);
    if (generation != self->m_sourceGeneration) {
        // The source changed while its old form was tested: that answer says nothing of the new one.
        co_return std::nullopt;
    }
    self->setResult(result);
    co_return result;
}

QCoro::Task<void> PlaylistFormModel::runSave() {
    // Needed here although runTest() checks as well: with a successful result at hand the test is
    // skipped, and a name emptied since then would go unnoticed.
    if (!validate()) {
        co_return;
    }
    QPointer<PlaylistFormModel> self(this);
    setBusy(false, true, false);
    std::optional<PlaylistTestResult> result = m_result;
    // An earlier failure is not reused; the source is tested again, as the server may answer by
    // now.
    if (!result || !result->success) {
        result = co_await runTest();
        if (!self) {
            co_return;
        }
        // Without an answer there is nothing to store or ask about, so the save ends and the form
        // can be used again.
        if (!result) {
            self->setBusy(false, false, false);
            co_return;
        }
    }
    if (!result->success) {
        self->m_unconfirmed = result;
        // The flag is set before the signal, because answerConfirmation() ignores answers while no
        // question is pending. This way even an answer given directly within the signal counts.
        self->setBusy(false, false, true);
        emit self->confirmationRequested();
        co_return;
    }
    co_await self->persist(*result);
}

// Collects the inputs before the first wait, so edits made while storing do not get into the
// stored playlist. The result is taken by value because it has to outlast those waits.
QCoro::Task<void> PlaylistFormModel::persist(PlaylistTestResult result) {
    QPointer<PlaylistFormModel> self(this);
    const std::optional<Playlist> edited = editedPlaylist();
    Playlist::Fields fields;
    // An edited playlist keeps its id, by which it is found again. A new one gets the current time
    // in microseconds as text, such as "1700000000000000".
    fields.id = edited ? edited->id() : QString::number(DateTime::now().microsecondsSinceEpoch());
    fields.name = m_name.trimmed();
    fields.type = m_type;
    fields.source = m_source.trimmed();
    fields.epgUrl = m_epgUrl.trimmed();
    fields.username = m_username.trimmed();
    fields.password = m_password;
    fields.channelCount = result.channelCount;
    fields.lastUpdated = DateTime::now();
    fields.enabled = true;
    fields.verified = result.success;
    fields.statusMessage = result.message;
    fields.contentCounts = result.contentCounts;
    fields.expiresAt = result.expiresAt;
    const Playlist playlist(std::move(fields));
    // Local pointers let the storing and the reload of the catalog go on after the form has
    // closed. Each turns null when its controller is destroyed, hence the checks before use.
    const QPointer<PlaylistsController> playlists = m_playlists;
    const QPointer<CatalogController> catalog = m_catalog;
    std::exception_ptr failure;
    try {
        if (!playlists) {
            throw AppError(AppError::Kind::Other, QStringLiteral("No playlist list"));
        }
        if (edited) {
            co_await playlists->update(playlist);
        } else {
            co_await playlists->add(playlist);
        }
        if (catalog) {
            co_await catalog->loadActivePlaylist();
        }
    } catch (...) {
        // Kept for later, because the form has to be checked and its busy state ended on success
        // and failure alike.
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    self->setBusy(false, false, false);
    if (failure) {
        self->setError(failureText(failure), QStringLiteral("playlistSaveFailed"));
        co_return;
    }
    // Reached only after success; on failure the form stays open with its inputs and the error.
    emit self->leaveRequested(QStringLiteral("/playlists"));
}

QCoro::Task<void> PlaylistFormModel::runChooseFile() {
    QPointer<PlaylistFormModel> self(this);
    std::optional<QString> path;
    std::exception_ptr failure;
    try {
        path = co_await PlaylistSourceService::chooseM3uFile();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        self->setError(failureText(failure), QStringLiteral("playlistFileDialogFailed"));
        co_return;
    }
    // Without a path the previous source and its result stay as they are.
    if (path) {
        // Written directly and not through setSource(), which ignores an equal path. Choosing the
        // same file again thus still drops the old result, as its content may have changed.
        self->m_source = *path;
        emit self->inputsChanged();
        self->forgetResult();
    }
}

} // namespace solvanta
