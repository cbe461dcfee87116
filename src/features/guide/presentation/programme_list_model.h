#pragma once

#include "features/guide/data/guide_programme.h"

#include <QAbstractListModel>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace solvanta {

// A channel's programmes of one local day and the next, in order, as the programme sheet lists them
// under "Heute" and "Morgen": each with its local time range, title and details, and the one
// running at the clock's time marked current (with its progress). A programme that began the day
// before belongs to the first day.
class ProgrammeListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Published by the pages that show a channel's programmes")
    // The row of the running programme, or -1.
    Q_PROPERTY(int currentRow READ currentRow NOTIFY currentRowChanged FINAL)

public:
    enum Role {
        TimeTextRole = Qt::UserRole + 1,
        TitleRole,
        DetailRole,
        // "Heute" or "Morgen", a key of the keyed texts.
        DayKeyRole,
        CurrentRole,
        ProgressRole,
    };
    Q_ENUM(Role)

    explicit ProgrammeListModel(QObject* parent = nullptr);

    // The instants the two local days of `today` span: from its start to the start of the day
    // after the next.
    static QDateTime firstInstant(const QDate& today);
    static QDateTime endInstant(const QDate& today);

    // The programmes overlapping the two days of `today`, by start.
    void show(QList<guide::Programme> programmes, const QDate& today, const QDateTime& at);
    // A new clock time: the mark moves to the programme now running.
    void setAt(const QDateTime& at);

    int currentRow() const { return m_currentRow; }
    const QList<guide::Programme>& programmes() const { return m_programmes; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void currentRowChanged();

private:
    int rowAt(const QDateTime& at) const;

    QList<guide::Programme> m_programmes;
    QDateTime m_secondDay;
    QDateTime m_at;
    int m_currentRow = -1;
};

} // namespace solvanta
