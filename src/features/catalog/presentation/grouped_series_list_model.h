#pragma once

#include "core/widgets/shared_list_model.h"
#include "domain/models/iptv_series.h"

#include "features/catalog/presentation/catalog_controller.h"

#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace solvanta {

// The series grouped from the catalog, in the order of grouping, as the series tiles show them.
// The model holds the controller's own list and resets once when the catalog's series are
// replaced; other changes of the catalog leave it alone.
class GroupedSeriesListModel : public SharedListModel<IptvSeries> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(solvanta::CatalogController* catalog READ catalog WRITE setCatalog NOTIFY catalogChanged FINAL)

public:
    enum Role {
        SeriesKeyRole = Qt::UserRole + 1,
        TitleRole,
        GroupRole,
        PosterUrlRole,
        // The year, or undefined when the series has none.
        YearRole,
        SeasonCountRole,
        EpisodeCountRole,
    };
    Q_ENUM(Role)

    explicit GroupedSeriesListModel(QObject* parent = nullptr);

    CatalogController* catalog() const { return m_catalog; }
    void setCatalog(CatalogController* catalog);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void catalogChanged();

private:
    void follow();

    QPointer<CatalogController> m_catalog;
};

} // namespace solvanta
