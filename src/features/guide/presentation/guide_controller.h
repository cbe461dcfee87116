#pragma once

#include "features/guide/data/guide_index.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace solvanta {

// The programme guide of the active playlists for the whole run. Pages read `guide()` whenever
// `revision` changes; the index is immutable and may be handed to workers. Use on the UI thread.
class GuideController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through AppContext.guide")
    // Grows by one with every guide adopted.
    Q_PROPERTY(int revision READ revision NOTIFY guideChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
    // How many live channels the guide covers and by which rule, in the interface language.
    Q_PROPERTY(QString diagnostics READ diagnostics NOTIFY guideChanged FINAL)
    // Why the last refresh failed, credentials masked; empty after a success.
    Q_PROPERTY(QString error READ error NOTIFY guideChanged FINAL)

public:
    explicit GuideController(QObject* parent = nullptr);

    int revision() const { return m_revision; }
    bool busy() const { return m_busy; }
    QString diagnostics() const;
    QString error() const { return m_error; }

    // The current guide; never null (an empty guide before the first one is read).
    std::shared_ptr<const guide::GuideIndex> guide() const { return m_guide; }
    // Makes `index` the current guide and tells the pages.
    void adopt(std::shared_ptr<const guide::GuideIndex> index);

    // Reads the guide of the active playlists afresh.
    Q_INVOKABLE void refresh();

signals:
    void guideChanged();
    void busyChanged();

private:
    std::shared_ptr<const guide::GuideIndex> m_guide;
    int m_revision = 0;
    bool m_busy = false;
    QString m_error;
};

} // namespace solvanta
