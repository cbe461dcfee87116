/*
 * Serves one channel's programmes to a list view. show() replaces the whole content in a model
 * reset, while setAt() keeps the rows and only moves the mark. Both store the clock time and let
 * rowAt() find the running row; data() derives the current flag and the progress from these two
 * members, so they have to change together.
 */
#include "features/guide/presentation/programme_list_model.h"

#include "features/guide/presentation/now_next_line.h"

#include <QStringList>

namespace solvanta {

ProgrammeListModel::ProgrammeListModel(QObject* parent)
    : QAbstractListModel(parent) {
}

QDateTime ProgrammeListModel::firstInstant(const QDate& today) {
    return today.startOfDay().toUTC();
}

QDateTime ProgrammeListModel::endInstant(const QDate& today) {
    // The calendar moves by days before the conversion to UTC, so a span with a one-hour clock
    // change lasts 47 or 49 hours rather than a fixed 48.
    return today.addDays(2).startOfDay().toUTC();
}

void ProgrammeListModel::show(QList<guide::Programme> programmes, const QDate& today, const QDateTime& at) {
    beginResetModel();
    m_programmes = std::move(programmes);
    m_secondDay = today.addDays(1).startOfDay().toUTC();
    m_at = at;
    const int before = m_currentRow;
    m_currentRow = rowAt(at);
    endResetModel();
    // Sent after the reset, so a listener already reads the new rows. Only row numbers are
    // compared: a new list whose running programme sits in the same row sends no signal.
    if (before != m_currentRow) {
        emit currentRowChanged();
    }
}

void ProgrammeListModel::setAt(const QDateTime& at) {
    m_at = at;
    const int before = m_currentRow;
    m_currentRow = rowAt(at);
    // The old row loses its mark and the new one gains it. When the row is unchanged its progress
    // has still moved, so it is announced as well; -1 has no index to report.
    for (int row : {before, m_currentRow}) {
        if (row >= 0) {
            emit dataChanged(index(row), index(row), {CurrentRole, ProgressRole});
        }
    }
    if (before != m_currentRow) {
        emit currentRowChanged();
    }
}

int ProgrammeListModel::rowAt(const QDateTime& at) const {
    for (qsizetype r = 0; r < m_programmes.size(); ++r) {
        // The stop is exclusive: at 21:45 a programme ending then gives way to one starting then.
        // A gap leads to -1, and of overlapping programmes the earlier row wins.
        if (m_programmes[r].start <= at && at < m_programmes[r].stop) {
            return int(r);
        }
    }
    return -1;
}

int ProgrammeListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_programmes.size());
}

QVariant ProgrammeListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const guide::Programme& p = m_programmes[index.row()];
    switch (role) {
    case TimeTextRole:
        return guide::localTimeRange(p);
    case TitleRole:
        return p.title;
    case DetailRole: {
        QStringList parts;
        for (const QString& part : {p.subTitle, p.episode, p.category}) {
            if (!part.isEmpty()) {
                parts << part;
            }
        }
        return parts.join(QStringLiteral(" · "));
    }
    case DayKeyRole:
        return p.start < m_secondDay ? QStringLiteral("Heute") : QStringLiteral("Morgen");
    case CurrentRole:
        return index.row() == m_currentRow;
    case ProgressRole:
        return index.row() == m_currentRow ? guide::progressAt(p, m_at) : 0.0;
    default:
        return {};
    }
}

QHash<int, QByteArray> ProgrammeListModel::roleNames() const {
    return {
        {TimeTextRole, "timeText"}, {TitleRole, "title"},     {DetailRole, "detail"},
        {DayKeyRole, "dayKey"},     {CurrentRole, "current"}, {ProgressRole, "progress"},
    };
}

} // namespace solvanta
