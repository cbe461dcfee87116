#pragma once

#include "core/widgets/media_category.h"

#include <QAbstractListModel>
#include <QList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace solvanta {

// The items of a category sidebar as its list shows them: those whose label contains the filter
// text (lower-cased and trimmed; empty shows all), each with its abbreviated count, its spoken
// label and whether it is the selected one (two absent ids count as equal, so the item that shows
// everything is selected while no category is).
//
// Screens publish their categories whole with `setCategories`; a list equal to the one shown is no
// change, and a list of the same ids only updates the rows' data, so the list keeps its place.
class MediaCategoryListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Published by the screen's view model")
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged FINAL)
    // The id of the selected category: a text, or null/undefined for none.
    Q_PROPERTY(QVariant selectedId READ selectedId WRITE setSelectedId NOTIFY selectedIdChanged FINAL)
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Role {
        // The id as a text, or undefined for the item that shows everything.
        CategoryIdRole = Qt::UserRole + 1,
        LabelRole,
        CountRole,
        CountTextRole,
        IconRole,
        SelectedRole,
        // The label, ", ", the whole count and " Inhalte": what a screen reader says.
        AccessibleLabelRole,
    };
    Q_ENUM(Role)

    explicit MediaCategoryListModel(QObject* parent = nullptr);

    void setCategories(QList<MediaCategory> categories);
    const QList<MediaCategory>& categories() const noexcept { return m_all; }
    // The items shown under the current filter.
    const QList<MediaCategory>& shown() const noexcept { return m_shown; }

    QString filterText() const { return m_filterText; }
    void setFilterText(const QString& text);
    QVariant selectedId() const;
    void setSelectedId(const QVariant& id);
    void setSelected(std::optional<QString> id);
    int count() const { return int(m_shown.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void filterTextChanged();
    void selectedIdChanged();
    void countChanged();

private:
    void refilter();

    QList<MediaCategory> m_all;
    QList<MediaCategory> m_shown;
    QString m_filterText;
    std::optional<QString> m_selected;
};

} // namespace solvanta
