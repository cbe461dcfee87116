#pragma once

#include "core/widgets/shared_list_model.h"
#include "domain/models/iptv_entry.h"

#include "features/catalog/presentation/catalog_controller.h"

#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace solvanta {

// The entries of the catalog as the tiles of a screen show them: the whole catalog, its live
// channels or its movies, in catalog order. The model holds the controller's own list (one shared
// handle, never a copy of the entries) and resets once when that list is replaced; progress and
// error changes of the catalog leave it alone.
class CatalogEntryListModel : public SharedListModel<IptvEntry> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(solvanta::CatalogController* catalog READ catalog WRITE setCatalog NOTIFY catalogChanged FINAL)
    // "" for every entry, "live" or "movie"; any other type gives no entries.
    Q_PROPERTY(QString contentType READ contentType WRITE setContentType NOTIFY contentTypeChanged FINAL)

public:
    enum Role {
        EntryIdRole = Qt::UserRole + 1,
        NameRole,
        GroupRole,
        LogoUrlRole,
        ContentTypeRole,
        // The year, or undefined when the entry has none.
        YearRole,
        UrlRole,
    };
    Q_ENUM(Role)

    explicit CatalogEntryListModel(QObject* parent = nullptr);

    CatalogController* catalog() const { return m_catalog; }
    void setCatalog(CatalogController* catalog);
    QString contentType() const { return m_contentType; }
    void setContentType(const QString& contentType);
    const QList<IptvEntry>& entries() const noexcept { return items(); }

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void catalogChanged();
    void contentTypeChanged();

private:
    // Takes the controller's current list; resets only when it is another list.
    void follow();

    QPointer<CatalogController> m_catalog;
    QString m_contentType;
};

} // namespace solvanta
