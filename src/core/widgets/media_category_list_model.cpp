/*
 * Filters a published category list by label and abbreviates its counts. The full list and the
 * filter text are the inputs: a change to either runs refilter, which rebuilds the shown rows and
 * picks the lightest signal that covers the difference. The selection is held apart from the rows
 * as an id, so it outlasts a new list or filter even while no shown row carries it.
 */
#include "core/widgets/media_category_list_model.h"

#include "core/text/lower_case.h"

#include <cmath>

namespace solvanta {

QString abbreviatedCount(qint64 count) {
    // Negative counts also end here and are printed whole.
    if (count < 1000) {
        return QString::number(count);
    }
    // The tenths below the exact quotient, and the remainder that decides between it and the next.
    qint64 tenths = count / 100;
    const qint64 rest = count % 100;
    // 1260 gives 12 tenths and rest 60, so 13 and "1.3k"; 999960 rounds up to 10000 tenths and
    // reads "1000.0k", as there is no larger unit.
    if (rest > 50) {
        ++tenths;
    } else if (rest == 50) {
        // The quotient lies exactly between two tenths; the double that holds it lies a little
        // below, a little above or on that middle. The sign of quotient * 1000 - count, computed
        // with one rounding, tells which (counts up to 2^53 are exact doubles).
        const double quotient = double(count) / 1000.0;
        // A separate multiplication could round back to count and hide the difference; fma keeps
        // it. For 1150 the offset is negative and 11 tenths stay, for 1250 it is 0 and 12 become
        // 13.
        const double offset = std::fma(quotient, 1000.0, -double(count));
        if (offset >= 0) {
            ++tenths;
        }
    }
    return QStringLiteral("%1.%2k").arg(tenths / 10).arg(tenths % 10);
}

MediaCategoryListModel::MediaCategoryListModel(QObject* parent)
    : QAbstractListModel(parent) {
}

void MediaCategoryListModel::setCategories(QList<MediaCategory> categories) {
    if (categories == m_all) {
        return;
    }
    m_all = std::move(categories);
    refilter();
}

void MediaCategoryListModel::setFilterText(const QString& text) {
    if (text == m_filterText) {
        return;
    }
    m_filterText = text;
    // Handlers of this signal still see the rows of the previous filter.
    emit filterTextChanged();
    refilter();
}

void MediaCategoryListModel::refilter() {
    QList<MediaCategory> next;
    // Trimming affects only the comparison: a filter of blanks shows everything, while filterText
    // keeps them as typed.
    const QString filter = text::lowerCased(m_filterText).trimmed();
    for (const MediaCategory& c : m_all) {
        if (filter.isEmpty() || text::lowerCased(c.label).contains(filter)) {
            next << c;
        }
    }
    if (next == m_shown) {
        return;
    }
    // Ids must match position by position; the same ids in another order lead to a reset.
    bool sameIds = next.size() == m_shown.size();
    for (qsizetype i = 0; sameIds && i < next.size(); ++i) {
        sameIds = next[i].id == m_shown[i].id;
    }
    if (sameIds) {
        m_shown = std::move(next);
        // Two empty lists are equal and have returned above, so a last row exists here.
        emit dataChanged(index(0), index(int(m_shown.size()) - 1));
        return;
    }
    // Taken before the move, after which both sizes are no longer at hand.
    const bool countChanges = next.size() != m_shown.size();
    beginResetModel();
    m_shown = std::move(next);
    endResetModel();
    if (countChanges) {
        emit countChanged();
    }
}

QVariant MediaCategoryListModel::selectedId() const {
    return m_selected ? QVariant(*m_selected) : QVariant();
}

void MediaCategoryListModel::setSelectedId(const QVariant& id) {
    setSelected(id.isNull() || !id.isValid() ? std::nullopt : std::optional<QString>(id.toString()));
}

void MediaCategoryListModel::setSelected(std::optional<QString> id) {
    if (id == m_selected) {
        return;
    }
    m_selected = std::move(id);
    emit selectedIdChanged();
    // All shown rows are told, which covers the old and the new selection without searching for
    // them; with no rows there is no valid index to name.
    if (!m_shown.isEmpty()) {
        emit dataChanged(index(0), index(int(m_shown.size()) - 1), {SelectedRole});
    }
}

int MediaCategoryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant MediaCategoryListModel::data(const QModelIndex& index, int role) const {
    // Also turns away rows out of range and indexes of another model, so the lookup below stays
    // within m_shown.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const MediaCategory& c = m_shown.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return c.label;
    case CategoryIdRole:
        return c.id ? QVariant(*c.id) : QVariant();
    case CountRole:
        return c.count;
    case CountTextRole:
        return abbreviatedCount(c.count);
    case IconRole:
        return c.icon;
    case SelectedRole:
        return c.id == m_selected;
    case AccessibleLabelRole:
        return c.label + QStringLiteral(", ") + QString::number(c.count) + QStringLiteral(" Inhalte");
    default:
        return {};
    }
}

QHash<int, QByteArray> MediaCategoryListModel::roleNames() const {
    return {
        {CategoryIdRole, "categoryId"},
        {LabelRole, "label"},
        {CountRole, "count"},
        {CountTextRole, "countText"},
        {IconRole, "iconName"},
        {SelectedRole, "selected"},
        {AccessibleLabelRole, "accessibleLabel"},
    };
}

} // namespace solvanta
