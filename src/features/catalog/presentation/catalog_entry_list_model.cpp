/*
 * Serves one of the catalog controller's lists to QML item views. A new catalog, a new content
 * type or a state change of the catalog ends in follow(), which picks the list by type and hands
 * it to the base class; data() then reads single fields from the list last handed over.
 */
#include "features/catalog/presentation/catalog_entry_list_model.h"

#include "core/follow_controller.h"

namespace solvanta {

namespace {

QList<IptvEntry> listOf(const CatalogController* catalog, const QString& type) {
    // The caller's QPointer turns null once the controller is destroyed, so a later follow()
    // empties the model instead of reading a dead object.
    if (!catalog) {
        return {};
    }
    if (type.isEmpty()) {
        return catalog->state().entries;
    }
    if (type == QLatin1String("live")) {
        return catalog->liveEntries();
    }
    if (type == QLatin1String("movie")) {
        return catalog->movieEntries();
    }
    return {};
}

} // namespace

CatalogEntryListModel::CatalogEntryListModel(QObject* parent)
    : SharedListModel(parent) {
}

void CatalogEntryListModel::setCatalog(CatalogController* catalog) {
    if (followController(m_catalog, catalog, this, &CatalogEntryListModel::follow)) {
        emit catalogChanged();
        follow();
    }
}

void CatalogEntryListModel::setContentType(const QString& contentType) {
    if (contentType == m_contentType) {
        return;
    }
    // Stored before the signal so that a handler reads the new type; the rows still belong to the
    // old type until follow() has run.
    m_contentType = contentType;
    emit contentTypeChanged();
    follow();
}

void CatalogEntryListModel::follow() {
    replaceItems(listOf(m_catalog, m_contentType));
}

QVariant CatalogEntryListModel::data(const QModelIndex& index, int role) const {
    // The list is flat, so an index with a parent is refused along with invalid ones; at() below
    // needs a row in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const IptvEntry& e = items().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return e.name();
    case EntryIdRole:
        return e.id();
    case GroupRole:
        return e.group();
    case LogoUrlRole:
        return e.logoUrl();
    case ContentTypeRole:
        return iptvContentTypeName(e.type());
    case YearRole:
        return e.year() ? QVariant(*e.year()) : QVariant();
    case UrlRole:
        return e.url();
    default:
        return {};
    }
}

QHash<int, QByteArray> CatalogEntryListModel::roleNames() const {
    return {
        {EntryIdRole, "entryId"},         {NameRole, "name"}, {GroupRole, "group"},
        {LogoUrlRole, "logoUrl"},         {YearRole, "year"}, {UrlRole, "url"},
        {ContentTypeRole, "contentType"},
    };
}

} // namespace solvanta
