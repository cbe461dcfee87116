#pragma once

#include "features/catalog/presentation/library_entry_list_model.h"

#include <QtQml/qqmlregistration.h>

#include <optional>

namespace solvanta {

// The channel column of the live TV page: the visible channels in catalog order, each with its
// place in the list as the row shows it (counted from 1, at least two digits: "01", "02", ...),
// whether it is the selected channel and whether it is a favorite. A new selection updates only the
// rows it leaves and enters.
class LiveChannelListModel : public LibraryEntryListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Published by the live TV page's view model")

public:
    enum Role {
        SelectedRole = PlaceholderColorsRole + 1,
        PositionTextRole,
    };
    Q_ENUM(Role)

    explicit LiveChannelListModel(QObject* parent = nullptr);

    void show(QList<IptvEntry> channels);
    void setSelectedId(std::optional<QString> id);
    // The row of the selected channel, or -1 when it is not among the rows.
    int selectedRow() const { return m_selectedRow; }

    static QString positionText(int row);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    static int rowOf(const QList<IptvEntry>& rows, const std::optional<QString>& id);

    std::optional<QString> m_selectedId;
    int m_selectedRow = -1;
};

} // namespace solvanta
