#include "library_fixture_shots.h"

#include "app/app_context.h"
#include "support/library_fixture.h"
#include "support/loopback_http_server.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>

namespace solvanta::screenshots {

namespace {

// A poster of 300 x 450 with a gradient and its number, distinct per number.
QByteArray posterPng(int number) {
    QImage image(300, 450, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 300, 450);
    gradient.setColorAt(0, QColor::fromHsv((number * 47) % 360, 160, 210));
    gradient.setColorAt(1, QColor::fromHsv((number * 47 + 140) % 360, 200, 70));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QColor(255, 255, 255, 220));
    QFont font;
    font.setPixelSize(96);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(number));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

struct LibraryFixture::Parts {
    test::TempDataDir dir;
    test::LoopbackHttpServer server;
};

LibraryFixture::LibraryFixture()
    : m(std::make_unique<Parts>()) {
    test::installKeyFileSealingAt(m->dir.root() + QStringLiteral("/master.key"));
    for (int i = 1; i <= 60; ++i) {
        m->server.setRoute("/poster/" + QByteArray::number(i) + ".png",
                           test::HttpResponse::ok(posterPng(i), "image/png"));
    }
    test::writeLibraryFixture(test::libraryFixtureEntries(m->server.baseUrl()),
                              m->server.url(QStringLiteral("/list.m3u")));
}

LibraryFixture::~LibraryFixture() = default;

bool LibraryFixture::load() {
    CatalogController* catalog = AppContext::instance().catalog();
    AppPreferencesController* preferences = AppContext::instance().preferences();
    if (!QTest::qWaitFor([&] { return catalog->entryCount() > 0 && preferences->loaded(); }, 10000)) {
        return false;
    }
    for (const char* id :
         {"p1:live/1", "p1:movie/knight", "p1:movie/drama1", "p1:movie/action03", "p1:series/dark-s1e1"}) {
        if (!preferences->isFavorite(QString::fromLatin1(id))) {
            preferences->toggleFavorite(QString::fromLatin1(id));
        }
    }
    if (!preferences->historyIds().contains(QStringLiteral("p1:movie/drama2"))) {
        preferences->addHistory(QStringLiteral("p1:movie/drama2"));
    }
    return true;
}

} // namespace solvanta::screenshots
