/*
 * Points three environment variables at a temporary folder while the object lives, and reads and
 * writes test files. The old values are saved in the initializer list, before the constructor's
 * body overwrites them. The environment belongs to the whole process, so objects that overlap must
 * be destroyed in reverse order.
 */
#include "support/temp_data_dir.h"

#include "core/storage/app_data_directory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace solvanta::test {

TempDataDir::TempDataDir()
    : m_oldAppData(qgetenv("APPDATA"))
    , m_oldConfig(qgetenv("XDG_CONFIG_HOME"))
    , m_oldData(qgetenv("XDG_DATA_HOME")) {
    qputenv("APPDATA", m_dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (m_dir.path() + QStringLiteral("/data")).toUtf8());
}

TempDataDir::~TempDataDir() {
    qputenv("APPDATA", m_oldAppData);
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
    qputenv("XDG_DATA_HOME", m_oldData);
}

QString TempDataDir::dataDir() const {
    return AppDataDirectory::base();
}

QString TempDataDir::file(const QString& name) const {
    return AppDataDirectory::file(name);
}

void TempDataDir::writeNoPlaylists() const {
    writeFile(file(QStringLiteral("playlists.json")), "[]");
}

// Creates missing parent folders and replaces old content; a failed or short write ends the whole
// test program through qFatal.
void TempDataDir::writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write test file %s", qPrintable(path));
    }
}

// A missing file and an empty one both give an empty array.
QByteArray TempDataDir::readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

} // namespace solvanta::test
