#include "core/storage/app_data_directory.h"

#include <QDir>
#include <QtGlobal>

namespace solvanta {

namespace {
const QString folderName = QStringLiteral("VarnoIPTV");
}

QString AppDataDirectory::base() {
    const QString appData = qEnvironmentVariable("APPDATA");
    if (!appData.isEmpty()) {
        return QDir::cleanPath(appData + QLatin1Char('/') + folderName);
    }
#ifdef Q_OS_WIN
    return QDir::current().absoluteFilePath(folderName);
#else
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty()) {
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(dataHome + QLatin1Char('/') + folderName);
#endif
}

QString AppDataDirectory::childDirectory(const QString& name) {
    return base() + QLatin1Char('/') + name;
}

QString AppDataDirectory::file(const QString& name) {
    return base() + QLatin1Char('/') + name;
}

} // namespace solvanta
