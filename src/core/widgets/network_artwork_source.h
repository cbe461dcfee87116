#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace solvanta {

class ArtworkEntry;

// What a NetworkArtwork shows for its raw address: nothing usable (the placeholder, no download),
// a pending download (the placeholder), or an image source for the decoder once the bytes are
// there. Asking starts the address' one download through the process-wide cache.
class ArtworkSource : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged FINAL)
    Q_PROPERTY(QUrl source READ source NOTIFY stateChanged FINAL)
    Q_PROPERTY(Status status READ status NOTIFY stateChanged FINAL)

public:
    enum Status { Unusable, Loading, Ready, Failed };
    Q_ENUM(Status)

    explicit ArtworkSource(QObject* parent = nullptr);

    QString url() const { return m_url; }
    void setUrl(const QString& url);
    QUrl source() const;
    Status status() const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void urlChanged();
    void stateChanged();

private:
    void resolve();

    QString m_url;
    QString m_address;
    QPointer<ArtworkEntry> m_entry;
    bool m_complete = false;
};

} // namespace solvanta
