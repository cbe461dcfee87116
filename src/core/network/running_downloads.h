#pragma once

#include <QString>

class QProcess;

namespace solvanta {

// Keeps a download's helper process and its body file known while the download runs, so that a run
// that ends early (the application quits with downloads pending, or an interrupted command line)
// leaves neither a running process nor a body file behind.
class RunningDownload {
public:
    RunningDownload(QProcess& process, QString bodyFile);
    ~RunningDownload();
    RunningDownload(const RunningDownload&) = delete;
    RunningDownload& operator=(const RunningDownload&) = delete;

private:
    QProcess* m_process;
};

// Kills every running download process, waits for its end and removes its body file. Runs by
// itself when the application object goes; an interrupt handler calls it before the process dies.
void endRunningDownloads();

} // namespace solvanta
