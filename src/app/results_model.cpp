#include "app/results_model.h"

#include "app/figure_text.h"
#include "core/results/export.h"

using namespace kalvimo;

namespace {
constexpr int kColumns = 5;

QString LineText(const Line& line) { return tk::Q(TsvField(line.View())); }
} // namespace

ResultsModel::ResultsModel(ResultsOwner& owner, int row, QObject* parent)
    : QAbstractTableModel(parent), owner_(owner), row_(row)
{}

void ResultsModel::Refresh()
{
    beginResetModel();
    held_ = false;
    const FileTable& file = owner_.ResultsTable(row_);
    count_ = file.Figures.Count;
    repeated_ = RepeatedScoreLines(file.Table, count_);
    Arrange();
    endResetModel();
}

void ResultsModel::Hold()
{
    if (held_)
        return;
    beginResetModel();
    held_ = true;
    order_.clear();
    repeated_.clear();
    count_ = 0;
    endResetModel();
}

void ResultsModel::SetFilter(const ListFilter& filter)
{
    filter_ = filter;
    if (held_)
        return;
    beginResetModel();
    Arrange();
    endResetModel();
}

void ResultsModel::Arrange()
{
    const ResultTable& table = owner_.ResultsTable(row_).Table;
    order_ = FilteredPositions(table, count_, filter_);
    if (sortColumn_ != ListColumn::Position || descending_)
        SortPositions(table, count_, order_, sortColumn_, descending_, repeated_);
}

void ResultsModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= kColumns)
        return;
    sortColumn_ = static_cast<ListColumn>(column);
    descending_ = order == Qt::DescendingOrder;
    if (held_)
        return;
    beginResetModel();
    Arrange();
    endResetModel();
}

int ResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int ResultsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant ResultsModel::data(const QModelIndex& index, int role) const
{
    if (held_ || !index.isValid() || index.row() >= static_cast<int>(order_.size()))
        return {};
    const int32_t k = order_[static_cast<size_t>(index.row())];
    const auto column = static_cast<ListColumn>(index.column());
    if (role == Qt::TextAlignmentRole)
        return column == ListColumn::Design || column == ListColumn::Repeated
                   ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && !(role == Qt::ToolTipRole && column == ListColumn::Design))
        return {};
    const TResult& r = owner_.ResultsTable(row_).Table[k];
    switch (column) {
    case ListColumn::Position: return WholeText(k);
    case ListColumn::Percent: return BestText(r.Percent);
    case ListColumn::Points: return TenthsText(r.Points);
    case ListColumn::Repeated: return repeated_[static_cast<size_t>(k - 1)] ? QStringLiteral("ja") : QString();
    case ListColumn::Design: return LineText(r.DesignLine);
    }
    return {};
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        static const char* const kNames[kColumns] = {"Nr.", "Muon-%", "Punkte", "Doppelt", "Design"};
        return section >= 0 && section < kColumns ? QString::fromUtf8(kNames[section]) : QString();
    }
    if (role == Qt::ToolTipRole) {
        switch (static_cast<ListColumn>(section)) {
        case ListColumn::Position: return QStringLiteral("Die Stelle des Results in der Datei, von 1 an.");
        case ListColumn::Percent: return QStringLiteral("Das Muon-% des Results.");
        case ListColumn::Points: return QStringLiteral("Die Punkte des Results in Mpts.");
        case ListColumn::Repeated: return QStringLiteral("„ja“: die Score-Zeile steht mehr als einmal in der Datei.");
        case ListColumn::Design: return QStringLiteral("Die Design-Zeile des Results.");
        }
    }
    return {};
}

QString ResultsModel::CopyText(const std::vector<int>& viewRows) const
{
    QString text;
    if (held_)
        return text;
    const ResultTable& table = owner_.ResultsTable(row_).Table;
    for (const int viewRow : viewRows) {
        if (viewRow < 0 || viewRow >= static_cast<int>(order_.size()))
            continue;
        const int32_t k = order_[static_cast<size_t>(viewRow)];
        const TResult& r = table[k];
        text += WholeText(k) + QLatin1Char('\t') + BestText(r.Percent) + QLatin1Char('\t') + TenthsText(r.Points) +
                QLatin1Char('\t') + LineText(r.DesignLine) + QLatin1Char('\t') + LineText(r.ScoreLine) +
                QLatin1Char('\n');
    }
    return text;
}
