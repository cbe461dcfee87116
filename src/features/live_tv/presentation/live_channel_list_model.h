#pragma once

#include "features/catalog/presentation/library_entry_list_model.h"
#include "features/guide/data/guide_index.h"

#include <QDateTime>

#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace solvanta {

// The channel column of the live TV page: the visible channels in catalog order, each with its
// place in the list as the row shows it (counted from 1, at least two digits: "01", "02", ...),
// whether it is the selected channel and whether it is a favorite. A new selection updates only the
// rows it leaves and enters.
//
// Each row also has its line of the programme guide (see guide::NowNextLine), looked up only when a
// view asks for the row: a new guide or a new minute marks every row changed in one signal, and
// only the rows a view shows read their line again, however many channels the list holds.
class LiveChannelListModel : public LibraryEntryListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Published by the live TV page's view model")

public:
    enum Role {
        SelectedRole = PlaceholderColorsRole + 1,
        PositionTextRole,
        // The guide's now and next of the channel as a map (empty without a guide for it).
        GuideRole,
    };
    Q_ENUM(Role)

    explicit LiveChannelListModel(QObject* parent = nullptr);

    void show(QList<IptvEntry> channels);
    void setSelectedId(std::optional<QString> id);
    // The row of the selected channel, or -1 when it is not among the rows.
    int selectedRow() const { return m_selectedRow; }

    static QString positionText(int row);

    void setGuide(std::shared_ptr<const guide::GuideIndex> guide, const QDateTime& at);
    void setGuideTime(const QDateTime& at);
    // How many rows have looked up their guide line so far.
    qint64 guideLookups() const { return m_guideLookups; }

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    static int rowOf(const QList<IptvEntry>& rows, const std::optional<QString>& id);

    std::optional<QString> m_selectedId;
    int m_selectedRow = -1;
    std::shared_ptr<const guide::GuideIndex> m_guide;
    QDateTime m_guideTime;
    mutable qint64 m_guideLookups = 0;
};

} // namespace solvanta
