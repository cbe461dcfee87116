#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace solvanta::test {

// A fresh data directory for one test: points APPDATA (and the config and data homes, so the
// key file of the sealing layer stays inside too) at a temporary folder, and restores them after.
class TempDataDir {
public:
    TempDataDir();
    ~TempDataDir();
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    QString root() const { return m_dir.path(); }
    // The data directory the application computes (root/VarnoIPTV).
    QString dataDir() const;
    QString file(const QString& name) const;
    // An empty playlist list: without a playlist file the program loads its demonstration playlist,
    // whose address is on the internet.
    void writeNoPlaylists() const;

    static void writeFile(const QString& path, const QByteArray& bytes);
    static QByteArray readFile(const QString& path);

private:
    QTemporaryDir m_dir;
    QByteArray m_oldAppData, m_oldConfig, m_oldData;
};

} // namespace solvanta::test
