#pragma once

#include "features/player/data/mpv_player.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace solvanta {

// Makes the player's type known to QML so that pages can hand a player to the video item.
struct MpvPlayerForeign {
    Q_GADGET
    QML_FOREIGN(solvanta::MpvPlayer)
    QML_NAMED_ELEMENT(MpvPlayer)
    QML_UNCREATABLE("A player is created by its page's controller")
};

// Draws a player's picture through libmpv's OpenGL render API, on black, in one of the picture
// modes ("automatic", "original", "wide", "classic", "fill", "fit", "crop"; others count as
// "automatic"). Needs the OpenGL scene graph (QQuickWindow::setGraphicsApi before the first window).
// A player is drawn by one item at a time: an item given a player that another item draws refuses
// it, keeps no player and reports why in `error` (a full-screen view moves the one item instead).
class MpvVideoItem : public QQuickFramebufferObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(solvanta::MpvPlayer* player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(QString pictureMode READ pictureMode WRITE setPictureMode NOTIFY pictureModeChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit MpvVideoItem(QQuickItem* parent = nullptr);
    ~MpvVideoItem() override;

    MpvPlayer* player() const { return m_player; }
    void setPlayer(MpvPlayer* player);
    const QString& pictureMode() const { return m_pictureMode; }
    void setPictureMode(const QString& mode);
    // Why the last player handed to the item was refused; empty when it was taken.
    const QString& error() const { return m_error; }

    Renderer* createRenderer() const override;

    // The guard through which libmpv's render thread asks this item for a new frame; shared with
    // the renderer, which may outlive the item.
    struct UpdateGuard;
    std::shared_ptr<UpdateGuard> updateGuard() const { return m_updateGuard; }

signals:
    void playerChanged();
    void pictureModeChanged();
    void errorChanged();
    // A frame of the video (not just the black background) was drawn.
    void frameRendered();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    friend class MpvVideoRenderer;
    void renderContextReady(MpvPlayer* player);
    void applyPictureLayout();

    QPointer<MpvPlayer> m_player;
    // Set when a player is attached; the renderer clears it once it can draw that player's picture.
    bool m_awaitingRenderContext = false;
    QString m_pictureMode = QStringLiteral("automatic");
    QString m_error;
    std::shared_ptr<UpdateGuard> m_updateGuard;
};

} // namespace solvanta
