/*
 * Adds selection, position text and guide line to the rows of LibraryEntryListModel. The selected
 * id is the lasting state and the selected row is derived from it, again for each new list, so a
 * selection survives a list that lacks its channel. Setters signal just the roles they touch, and
 * data() works out the values when a view asks.
 */
#include "features/live_tv/presentation/live_channel_list_model.h"

#include "features/guide/presentation/now_next_line.h"

namespace solvanta {

LiveChannelListModel::LiveChannelListModel(QObject* parent)
    : LibraryEntryListModel(parent) {
}

QString LiveChannelListModel::positionText(int row) {
    return QStringLiteral("%1").arg(row + 1, 2, 10, QLatin1Char('0'));
}

int LiveChannelListModel::rowOf(const QList<IptvEntry>& rows, const std::optional<QString>& id) {
    if (!id) {
        return -1;
    }
    // With duplicate ids the first row counts as selected.
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (rows[r].id() == *id) {
            return int(r);
        }
    }
    return -1;
}

void LiveChannelListModel::show(QList<IptvEntry> channels) {
    // Known before the reset, so that the rows the view makes for the new list read it.
    const int selected = rowOf(channels, m_selectedId);
    // Compares the shared buffer, not the contents, so an equal list built separately still resets
    // the model. Two empty lists need the second test because they may share no buffer.
    const bool sameList = channels.isSharedWith(entries()) || (channels.isEmpty() && entries().isEmpty());
    if (sameList) {
        return;
    }
    m_selectedRow = selected;
    LibraryEntryListModel::show(std::move(channels));
}

void LiveChannelListModel::setSelectedId(std::optional<QString> id) {
    if (id == m_selectedId) {
        return;
    }
    const int before = m_selectedRow;
    m_selectedId = std::move(id);
    m_selectedRow = rowOf(entries(), m_selectedId);
    // Either row may be -1, when the old or new channel is not in the list; then that side has
    // nothing to repaint.
    for (int row : {before, m_selectedRow}) {
        if (row >= 0) {
            emit dataChanged(index(row), index(row), {SelectedRole});
        }
    }
}

void LiveChannelListModel::setGuide(std::shared_ptr<const guide::GuideIndex> guide, const QDateTime& at) {
    m_guide = std::move(guide);
    setGuideTime(at);
}

void LiveChannelListModel::setGuideTime(const QDateTime& at) {
    m_guideTime = at;
    // An empty list has no first or last row to build the signal's range from.
    if (rowCount() > 0) {
        emit dataChanged(index(0), index(rowCount() - 1), {GuideRole});
    }
}

QVariant LiveChannelListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    switch (role) {
    case SelectedRole:
        return index.row() == m_selectedRow;
    case PositionTextRole:
        return positionText(index.row());
    case GuideRole:
        if (!m_guide) {
            // An empty map rather than an invalid value, so QML can read its fields without a null
            // check.
            return QVariantMap();
        }
        ++m_guideLookups;
        return guide::NowNextLine::of(m_guide.get(), entries()[index.row()].id(), m_guideTime).toVariant();
    default:
        return LibraryEntryListModel::data(index, role);
    }
}

QHash<int, QByteArray> LiveChannelListModel::roleNames() const {
    QHash<int, QByteArray> names = LibraryEntryListModel::roleNames();
    names.insert(SelectedRole, "selected");
    names.insert(PositionTextRole, "positionText");
    names.insert(GuideRole, "guide");
    return names;
}

} // namespace solvanta
