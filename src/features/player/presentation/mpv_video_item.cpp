#include "features/player/presentation/mpv_video_item.h"

#include "features/player/data/mpv_core.h"
#include "features/player/data/video_picture_layout.h"

#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <mutex>

namespace solvanta {

// Lets libmpv's threads and the render thread reach the item only while it exists: the item clears
// the pointer under the lock when it goes, and the renderer may outlive it.
struct MpvVideoItem::UpdateGuard {
    std::mutex mutex;
    MpvVideoItem* item = nullptr;

    template <typename Function> void post(Function function) {
        std::lock_guard lock(mutex);
        if (item != nullptr) {
            MpvVideoItem* target = item;
            QMetaObject::invokeMethod(
                target, [target, function] { function(target); }, Qt::QueuedConnection);
        }
    }

    // libmpv's render update callback: a new frame is waiting or the picture must be redrawn.
    static void requestUpdate(void* data) {
        static_cast<UpdateGuard*>(data)->post([](MpvVideoItem* target) { target->update(); });
    }
};

// Runs on the scene graph's render thread with its OpenGL context current.
class MpvVideoRenderer : public QQuickFramebufferObject::Renderer {
public:
    explicit MpvVideoRenderer(std::shared_ptr<MpvVideoItem::UpdateGuard> guard)
        : m_guard(std::move(guard)) {}

    ~MpvVideoRenderer() override { freeContext(); }

    MpvVideoRenderer(const MpvVideoRenderer&) = delete;
    MpvVideoRenderer& operator=(const MpvVideoRenderer&) = delete;

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override {
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
        return new QOpenGLFramebufferObject(size, format);
    }

    // The item's thread waits while this runs, so reading the item is safe here.
    void synchronize(QQuickFramebufferObject* item) override {
        auto* video = static_cast<MpvVideoItem*>(item);
        MpvPlayer* player = video->m_player.data();
        std::shared_ptr<MpvCore> core = player != nullptr ? player->core() : nullptr;
        if (core != m_core) {
            freeContext();
            m_core = std::move(core);
            m_failedCreations = 0;
        }
        // A core takes one render context at a time: an item that takes the player from another
        // may be synchronised before the other let go, so a failed creation is tried again on the
        // next frames. One that keeps failing ends with the player's wait for its output.
        if (m_core && m_context == nullptr && m_failedCreations < maxFailedCreations) {
            createContext();
            if (m_context == nullptr) {
                ++m_failedCreations;
                m_guard->post([](MpvVideoItem* target) { target->update(); });
            }
        }
        if (m_context != nullptr && video->m_awaitingRenderContext) {
            video->m_awaitingRenderContext = false;
            QPointer<MpvPlayer> ready(player);
            QMetaObject::invokeMethod(
                video, [video, ready] { video->renderContextReady(ready.data()); }, Qt::QueuedConnection);
        }
    }

    void render() override {
        QOpenGLFramebufferObject* target = framebufferObject();
        if (m_context == nullptr) {
            QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
            gl->glClearColor(0, 0, 0, 1);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        mpv_render_context_update(m_context);
        mpv_render_frame_info frameInfo{};
        const bool videoFrame =
            mpv_render_context_get_info(m_context, {MPV_RENDER_PARAM_NEXT_FRAME_INFO, &frameInfo}) >= 0 &&
            (frameInfo.flags & MPV_RENDER_FRAME_INFO_PRESENT) != 0;
        mpv_opengl_fbo fbo{static_cast<int>(target->handle()), target->width(), target->height(), 0};
        int flipY = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
            {MPV_RENDER_PARAM_FLIP_Y, &flipY},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        mpv_render_context_render(m_context, params);
        // libmpv leaves its own OpenGL state behind; the scene graph expects its defaults.
        QQuickOpenGLUtils::resetOpenGLState();
        if (videoFrame) {
            m_guard->post([](MpvVideoItem* video) { emit video->frameRendered(); });
        }
    }

private:
    static void* procAddress(void*, const char* name) {
        QOpenGLContext* context = QOpenGLContext::currentContext();
        return context != nullptr ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
    }

    void createContext() {
        if (!m_core) {
            return;
        }
        mpv_opengl_init_params glInit{&MpvVideoRenderer::procAddress, nullptr};
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv_render_context_create(&m_context, m_core->handle(), params) < 0) {
            m_context = nullptr;
            return;
        }
        mpv_render_context_set_update_callback(m_context, &MpvVideoItem::UpdateGuard::requestUpdate,
                                               m_guard.get());
    }

    // The render context goes before the core: destroying a core that still has one aborts.
    void freeContext() {
        if (m_context != nullptr) {
            mpv_render_context_set_update_callback(m_context, nullptr, nullptr);
            mpv_render_context_free(m_context);
            m_context = nullptr;
        }
        m_core.reset();
    }

    static constexpr int maxFailedCreations = 60;

    std::shared_ptr<MpvVideoItem::UpdateGuard> m_guard;
    std::shared_ptr<MpvCore> m_core;
    mpv_render_context* m_context = nullptr;
    int m_failedCreations = 0;
};

MpvVideoItem::MpvVideoItem(QQuickItem* parent)
    : QQuickFramebufferObject(parent)
    , m_updateGuard(std::make_shared<UpdateGuard>()) {
    m_updateGuard->item = this;
}

MpvVideoItem::~MpvVideoItem() {
    {
        std::lock_guard lock(m_updateGuard->mutex);
        m_updateGuard->item = nullptr;
    }
    if (m_player) {
        m_player->detachVideoOutput(this);
    }
}

QQuickFramebufferObject::Renderer* MpvVideoItem::createRenderer() const {
    return new MpvVideoRenderer(m_updateGuard);
}

void MpvVideoItem::setPlayer(MpvPlayer* player) {
    if (m_player == player) {
        return;
    }
    if (m_player) {
        disconnect(m_player, nullptr, this, nullptr);
        m_player->detachVideoOutput(this);
    }
    QString error;
    if (player != nullptr && !player->attachVideoOutput(this)) {
        error = QStringLiteral("This player is already drawn by another video item");
        player = nullptr;
    }
    m_player = player;
    m_awaitingRenderContext = player != nullptr;
    if (player != nullptr) {
        connect(player, &QObject::destroyed, this, [this] { update(); });
        applyPictureLayout();
    }
    update();
    emit playerChanged();
    if (error != m_error) {
        m_error = std::move(error);
        emit errorChanged();
    }
}

void MpvVideoItem::setPictureMode(const QString& mode) {
    if (m_pictureMode == mode) {
        return;
    }
    m_pictureMode = mode;
    applyPictureLayout();
    emit pictureModeChanged();
}

void MpvVideoItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickFramebufferObject::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        applyPictureLayout();
    }
}

void MpvVideoItem::renderContextReady(MpvPlayer* player) {
    if (player != nullptr && player == m_player) {
        player->videoOutputReady();
    }
}

void MpvVideoItem::applyPictureLayout() {
    if (m_player) {
        m_player->setPictureLayout(videoPictureLayout(m_pictureMode, size()));
        update();
    }
}

} // namespace solvanta
