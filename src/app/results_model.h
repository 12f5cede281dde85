#pragma once
// The list of a results window: a model over a row's table itself, whose
// rows are a view order of positions into the table (filtered and sorted
// here, the table's own order untouched). No line of the table is copied.
#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <vector>

#include "app/results_owner.h"
#include "core/results/listing.h"

class ResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ResultsModel(ResultsOwner& owner, int row, QObject* parent);

    // Takes the table as it stands now: the marks of repeated score lines,
    // the filter and the sort are applied anew.
    void Refresh();
    // The table is about to change: every row shows nothing until Refresh.
    void Hold();
    bool Held() const { return held_; }
    void SetFilter(const kalvimo::ListFilter& filter);

    // The position in the table of a row of the list.
    int32_t PositionAt(int viewRow) const { return order_.at(static_cast<size_t>(viewRow)); }
    const std::vector<int32_t>& Order() const { return order_; }
    int32_t Count() const { return count_; }
    // The text Ctrl+C copies for rows of the list, in the order given: per
    // result one line "Nr.<TAB>Muon-%<TAB>Punkte<TAB>design line<TAB>score
    // line", numbers in the display form, tabs of the lines as blanks, each
    // line ended by LF.
    QString CopyText(const std::vector<int>& viewRows) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void Arrange();

    ResultsOwner& owner_;
    int row_;
    int32_t count_ = 0;
    std::vector<int32_t> order_;
    std::vector<uint8_t> repeated_;
    kalvimo::ListFilter filter_;
    kalvimo::ListColumn sortColumn_ = kalvimo::ListColumn::Position;
    bool descending_ = false;
    bool held_ = false;
};
