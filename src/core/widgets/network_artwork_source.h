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
// there. Asking starts the address' download through the process-wide cache, or queues it there;
// a source that goes away or changes its address before the download started lets the cache drop
// it, so a grid scrolled past quickly does not keep its tiles' downloads waiting.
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
    ~ArtworkSource() override;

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
    void releaseAddress();
    void follow(ArtworkEntry* entry);

    QString m_url;
    QString m_address;
    // The address is held in the cache (acquired, not yet released).
    bool m_holding = false;
    // The entry whose end it waits for.
    QPointer<ArtworkEntry> m_pending;
    Status m_status = Unusable;
    bool m_complete = false;
};

} // namespace solvanta
