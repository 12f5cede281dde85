#include "app/results_window.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "app/figure_text.h"
#include "core/errors.h"
#include "core/numbers/convert.h"
#include "core/results/export.h"
#include "toolkit/application.h"
#include "toolkit/dispatch.h"
#include "toolkit/safe_file.h"

using namespace kalvimo;

namespace {

// The list: Ctrl+C copies the selected results.
class ResultsView : public QTableView {
public:
    ResultsView(QWidget* parent, std::function<void()> copy) : QTableView(parent), copy_(std::move(copy)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->matches(QKeySequence::Copy)) {
            copy_();
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
    }

private:
    std::function<void()> copy_;
};

// A number of a filter field, nothing when empty; a text that is no number
// colours the field and lets every result through.
template <class T, class Read>
std::optional<T> FieldNumber(QLineEdit* field, Read read)
{
    const QString text = field->text().trimmed();
    std::optional<T> value;
    bool ok = true;
    if (!text.isEmpty()) {
        try {
            value = read(tk::S(text));
        } catch (const kalvimo::Error&) {
            ok = false;
        }
    }
    field->setStyleSheet(ok ? QString() : QStringLiteral("color: #c00000;"));
    return value;
}

QLineEdit* FilterField(QWidget* parent, int width, const QString& tip)
{
    auto* field = new QLineEdit(parent);
    field->setFixedWidth(width);
    field->setClearButtonEnabled(true);
    field->setToolTip(tip);
    return field;
}

} // namespace

ResultsWindow::ResultsWindow(ResultsOwner& owner, int row) : QWidget(nullptr, Qt::Window), owner_(owner), row_(row)
{
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(860, 580);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);

    // "Liste": the filter row above the list.
    auto* listTab = new QWidget(tabs_);
    auto* listLayout = new QVBoxLayout(listTab);
    auto* filters = new QHBoxLayout;
    minPercent_ = FilterField(listTab, 90,
                              QStringLiteral("Zeigt nur Results mit mindestens diesem Muon-%, zum "
                                             "Beispiel 12,5."));
    minPoints_ = FilterField(listTab, 90,
                             QStringLiteral("Zeigt nur Results mit mindestens so vielen Punkten in Mpts, "
                                            "zum Beispiel 1,5."));
    design_ = FilterField(listTab, 200,
                          QStringLiteral("Zeigt nur Results, deren Design-Zeile diesen Text enthält "
                                         "(Groß- und Kleinschreibung zählt)."));
    const auto addField = [&](const QString& caption, QLineEdit* field) {
        auto* label = new QLabel(caption, listTab);
        label->setBuddy(field);
        filters->addWidget(label);
        filters->addWidget(field);
        filters->addSpacing(8);
    };
    addField(QStringLiteral("Mindestens &Muon-%"), minPercent_);
    addField(QStringLiteral("Mindestens &Punkte"), minPoints_);
    addField(QStringLiteral("&Design enthält"), design_);
    filters->addStretch(1);
    listed_ = new QLabel(listTab);
    filters->addWidget(listed_);
    listLayout->addLayout(filters);

    model_ = new ResultsModel(owner_, row_, this);
    list_ = new ResultsView(listTab, [this] { tk::Dispatch([this] { CopySelection(); }); });
    list_->setModel(model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setWordWrap(false);
    list_->setTextElideMode(Qt::ElideRight);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 6);
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    list_->setSortingEnabled(true);
    const int digit = list_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (const auto& [column, digits] : {std::pair{0, 9}, std::pair{1, 12}, std::pair{2, 9}, std::pair{3, 8}})
        list_->setColumnWidth(column, digit * digits + 16);
    list_->setToolTip(QStringLiteral("Ein Klick auf eine Spaltenüberschrift sortiert; Strg+C kopiert die markierten "
                                     "Results, je Result eine Zeile mit Nr., Muon-%, Punkten, Design- und "
                                     "Score-Zeile, durch Tabulatoren getrennt."));
    listLayout->addWidget(list_, 1);
    auto* listButtons = new QHBoxLayout;
    listButtons->addStretch(1);
    export_ = new QPushButton(QStringLiteral("Als CSV exportieren…"), listTab);
    export_->setToolTip(QStringLiteral("Schreibt alle Results der Datei in ihrer Reihenfolge als CSV-Datei für eine "
                                       "Tabellenkalkulation."));
    listButtons->addWidget(export_);
    listLayout->addLayout(listButtons);
    tabs_->addTab(listTab, QStringLiteral("Liste"));

    // "Verlauf": the chart, the result under the mouse and the save.
    auto* chartTab = new QWidget(tabs_);
    auto* chartLayout = new QVBoxLayout(chartTab);
    chart_ = new HistoryChart(chartTab);
    chartLayout->addWidget(chart_, 1);
    auto* chartButtons = new QHBoxLayout;
    hover_ = new QLabel(chartTab);
    hover_->setMinimumWidth(digit * 40);
    chartButtons->addWidget(hover_);
    chartButtons->addStretch(1);
    saveChart_ = new QPushButton(QStringLiteral("Diagramm speichern…"), chartTab);
    saveChart_->setToolTip(QStringLiteral("Speichert das Diagramm, wie es zu sehen ist, als PNG- oder SVG-Bild."));
    chartButtons->addWidget(saveChart_);
    chartLayout->addLayout(chartButtons);
    tabs_->addTab(chartTab, QStringLiteral("Verlauf"));

    status_ = new QLabel(this);
    layout->addWidget(status_);

    filterPause_.setSingleShot(true);
    filterPause_.setInterval(300);
    connect(&filterPause_, &QTimer::timeout, this, [this] { tk::Dispatch([this] { ApplyFilter(); }); });
    for (QLineEdit* field : {minPercent_, minPoints_, design_}) {
        connect(field, &QLineEdit::textChanged, this, [this] { filterPause_.start(); });
        connect(field, &QLineEdit::returnPressed, this, [this] { tk::Dispatch([this] { ApplyFilter(); }); });
    }
    // Away from the results the label says how to zoom.
    const QString hint = QStringLiteral("Ziehen mit der Maus vergrößert einen Bereich, ein Doppelklick zeigt alle.");
    hover_->setText(hint);
    connect(chart_, &HistoryChart::HoverChanged, hover_,
            [this, hint](const QString& text) { hover_->setText(text.isEmpty() ? hint : text); });
    connect(export_, &QPushButton::clicked, this,
            [this] { tk::Dispatch([this] { owner_.ExportResults(row_, this); }); });
    connect(saveChart_, &QPushButton::clicked, this, [this] { tk::Dispatch([this] { SaveChart(); }); });
    ShowTitle();
}

void ResultsWindow::Refresh()
{
    model_->Refresh();
    const FileTable& file = owner_.ResultsTable(row_);
    chart_->SetHistory(MakeHistory(file.Table, file.Figures.Count));
    export_->setEnabled(file.Figures.Count > 0);
    saveChart_->setEnabled(true);
    ShowTitle();
    ShowListed();
}

void ResultsWindow::Hold()
{
    model_->Hold();
    export_->setEnabled(false);
    listed_->setText(QStringLiteral("Die Tabelle wird gerade geändert …"));
}

void ResultsWindow::ShowTab(ResultsTab tab) { tabs_->setCurrentIndex(static_cast<int>(tab)); }

ResultsTab ResultsWindow::Tab() const { return static_cast<ResultsTab>(tabs_->currentIndex()); }

void ResultsWindow::ShowTitle()
{
    const FileTable& file = owner_.ResultsTable(row_);
    setWindowTitle(QStringLiteral("%1 – %2 Results").arg(owner_.ResultsFileName(row_), WholeText(file.Figures.Count)));
}

void ResultsWindow::ShowListed()
{
    listed_->setText(QStringLiteral("%1 von %2 Results")
                         .arg(WholeText(static_cast<int64_t>(model_->Order().size())), WholeText(model_->Count())));
}

void ResultsWindow::ApplyFilter()
{
    filterPause_.stop();
    ListFilter filter;
    filter.minPercent = FieldNumber<double>(minPercent_, [](const std::string& s) { return StrToFloat(s); });
    filter.minPoints = FieldNumber<int32_t>(minPoints_, [](const std::string& s) { return StrToTenths(s); });
    filter.designContains = tk::S(design_->text());
    model_->SetFilter(filter);
    if (!model_->Held())
        ShowListed();
}

void ResultsWindow::CopySelection()
{
    std::vector<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    if (rows.empty())
        return;
    QApplication::clipboard()->setText(model_->CopyText(rows));
    status_->setText(QStringLiteral("%1 Results kopiert").arg(WholeText(static_cast<int64_t>(rows.size()))));
}

void ResultsWindow::SaveChart()
{
    const QString start = QDir::toNativeSeparators(
        QDir::current().absoluteFilePath(owner_.ResultsFileName(row_) + QStringLiteral("-verlauf.png")));
    const std::optional<QString> path = tk::Application::Boxes().PickSaveFile(
        this, QStringLiteral("Diagramm speichern"), start, QStringLiteral("PNG-Bilder (*.png);;SVG-Bilder (*.svg)"));
    if (!path)
        return;
    if (IsOwnFileName(tk::S(*path)))
        return tk::Application::Boxes().ShowMessage(tk::Q(OwnFileMessage(tk::S(*path))));
    const bool svg = path->endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
    const QByteArray bytes = svg ? ChartSvg(chart_->Drawing()) : ChartPng(chart_->Drawing(), devicePixelRatioF());
    tk::WriteFileSafely(*path,
                        [&bytes](ByteSink& sink) { sink.Write(bytes.constData(), static_cast<size_t>(bytes.size())); });
    status_->setText(QStringLiteral("Diagramm gesichert: %1").arg(QDir::toNativeSeparators(*path)));
}
