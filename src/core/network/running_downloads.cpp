/*
 * Keeps a process-wide list of helper processes and their body files, guarded by one mutex. Each
 * RunningDownload enters itself on construction and leaves on destruction; endRunningDownloads
 * works through whatever is still listed.
 */
#include "core/network/running_downloads.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace solvanta {

namespace {

struct Entry {
    QProcess* process;
    QString bodyFile;
};

std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<Entry>& registry() {
    static std::vector<Entry> entries;
    return entries;
}

void endAtApplicationExit() {
    static std::once_flag installed;
    // Registered once per process, however many downloads start.
    std::call_once(installed, [] { qAddPostRoutine(endRunningDownloads); });
}

} // namespace

RunningDownload::RunningDownload(QProcess& process, QString bodyFile)
    : m_process(&process) {
    // Without an application object no exit routine is installed here.
    if (QCoreApplication::instance() != nullptr) {
        endAtApplicationExit();
    }
    const std::lock_guard lock(registryMutex());
    registry().push_back({&process, std::move(bodyFile)});
}

RunningDownload::~RunningDownload() {
    const std::lock_guard lock(registryMutex());
    auto& entries = registry();
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [this](const Entry& entry) { return entry.process == m_process; }),
                  entries.end());
}

void endRunningDownloads() {
    std::vector<Entry> entries;
    {
        // Copied so that the mutex is not held during the waits below, up to 2 seconds per
        // process.
        const std::lock_guard lock(registryMutex());
        entries = registry();
    }
    for (const Entry& entry : entries) {
        if (entry.process->state() != QProcess::NotRunning) {
            entry.process->kill();
            entry.process->waitForFinished(2000);
        }
        // Removed after the wait, since a running process could still hold the file open.
        QFile::remove(entry.bodyFile);
    }
}

} // namespace solvanta
