#include "features/catalog/presentation/catalog_entry_list_model.h"

namespace solvanta {

namespace {

QList<IptvEntry> listOf(const CatalogController* catalog, const QString& type) {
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
    : QAbstractListModel(parent) {
}

void CatalogEntryListModel::setCatalog(CatalogController* catalog) {
    if (catalog == m_catalog) {
        return;
    }
    if (m_catalog) {
        disconnect(m_catalog, nullptr, this, nullptr);
    }
    m_catalog = catalog;
    if (m_catalog) {
        connect(m_catalog, &CatalogController::stateChanged, this, &CatalogEntryListModel::follow);
    }
    emit catalogChanged();
    follow();
}

void CatalogEntryListModel::setContentType(const QString& contentType) {
    if (contentType == m_contentType) {
        return;
    }
    m_contentType = contentType;
    emit contentTypeChanged();
    follow();
}

void CatalogEntryListModel::follow() {
    QList<IptvEntry> next = listOf(m_catalog, m_contentType);
    // The controller replaces a list whole when it changes, so the same list means no change.
    if (next.isSharedWith(m_entries) || (next.isEmpty() && m_entries.isEmpty())) {
        return;
    }
    const bool countChanges = next.size() != m_entries.size();
    beginResetModel();
    m_entries = std::move(next);
    endResetModel();
    if (countChanges) {
        emit countChanged();
    }
}

int CatalogEntryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant CatalogEntryListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const IptvEntry& e = m_entries.at(index.row());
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
