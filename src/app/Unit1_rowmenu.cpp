// The grid rows' own commands: the row menu (right mouse button), the
// double-click on a row's figures, the row's results window and its export
// as CSV.
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>

#include "app/Unit1.h"
#include "app/Unit1_rows.h"
#include "app/results_window.h"
#include "core/results/export.h"
#include "toolkit/application.h"
#include "toolkit/dispatch.h"
#include "toolkit/safe_file.h"

using namespace kalvimo;

namespace {

// Where the rows lie in the window (their frames) and where their figures begin.
constexpr int kRowsLeft = 8, kRowsRight = 353, kRowsTop = 64, kRowHeight = 32, kFiguresLeft = 128;

// The row at a point of the window's client area, -1 outside the rows.
int RowAtPoint(QPoint at)
{
    if (at.x() < kRowsLeft || at.x() >= kRowsRight || at.y() < kRowsTop || at.y() >= kRowsTop + 3 * kRowHeight)
        return -1;
    return (at.y() - kRowsTop) / kRowHeight;
}

// Sees the right mouse button and the double-click that reach the window
// from its rows (the labels and frames there pass them on).
class RowMouse : public QObject {
public:
    explicit RowMouse(TForm1& form) : QObject(&form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &form_)
            return false;
        if (event->type() == QEvent::ContextMenu) {
            const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
            const int row = RowAtPoint(menuEvent->pos());
            if (row < 0)
                return false;
            form_.RowMenu(row)->popup(menuEvent->globalPos());
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            const int row = RowAtPoint(at);
            if (mouse->button() != Qt::LeftButton || row < 0 || at.x() < kFiguresLeft)
                return false;
            if (form_.RowHasResults(row))
                tk::Dispatch([&] { form_.OpenResults(row, ResultsTab::List); });
            return true;
        }
        return false;
    }

private:
    TForm1& form_;
};

// A new results window below the main window, each row's a little further
// right, kept on the main window's screen.
void PlaceResultsWindow(QWidget& window, const QWidget& main, int row)
{
    const QRect frame = main.frameGeometry();
    QPoint at(frame.left() + 24 * row, frame.bottom() + 8);
    if (const QScreen* screen = main.screen()) {
        const QRect area = screen->availableGeometry();
        const QSize size = window.frameGeometry().size();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width() + 1)));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - size.height() + 1)));
    }
    window.move(at);
}

} // namespace

void TForm1::CreateRowMouse() { installEventFilter(new RowMouse(*this)); }

QMenu* TForm1::RowMenu(int row)
{
    // The entries' commands run once the menu is done with the click or key
    // that chose them (queued): a chooser they open runs an event loop of its
    // own, in which the menu, closed, is deleted, and the menu's own event
    // handling would go on in a menu no longer there.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool readable = RowHasResults(row);
    const auto add = [&](const QString& caption, const std::function<void()>& run) {
        QAction* action = menu->addAction(caption);
        action->setEnabled(readable);
        connect(
            action, &QAction::triggered, this, [run] { tk::Dispatch(run); }, Qt::QueuedConnection);
    };
    add(QStringLiteral("Results ansehen…"), [this, row] { OpenResults(row, ResultsTab::List); });
    add(QStringLiteral("Verlauf…"), [this, row] { OpenResults(row, ResultsTab::Chart); });
    add(QStringLiteral("Als CSV exportieren…"), [this, row] { ExportResults(row, this); });
    // Open to every row while no command runs: a row that cannot take
    // results yet is told why (MergeFromFolder).
    menu->addSeparator();
    QAction* merge = menu->addAction(QStringLiteral("Aus anderem Ordner hinzufügen…"));
    merge->setEnabled(!tablesChanging_ && commandsRunning_ == 0);
    connect(
        merge, &QAction::triggered, this, [this, row] { tk::Dispatch([this, row] { MergeFromFolder(row); }); },
        Qt::QueuedConnection);
    return menu;
}

bool TForm1::RowHasResults(int row) const
{
    return row >= RowDat && row <= RowBunker && !tablesChanging_ && ResultsTable(row).Figures.Count > 0;
}

const FileTable& TForm1::ResultsTable(int row) const { return store_->File(static_cast<TableId>(row)); }

QString TForm1::ResultsFileName(int row) const
{
    static const char* const kNames[] = {"results.dat", "results.txt", "bunker.rst"};
    return QString::fromUtf8(kNames[std::clamp(row, 0, 2)]);
}

ResultsWindow* TForm1::ResultsWindowOf(int row) const { return results_.at(static_cast<size_t>(row)).get(); }

void TForm1::OpenResults(int row, ResultsTab tab)
{
    if (!RowHasResults(row))
        return;
    std::unique_ptr<ResultsWindow>& window = results_.at(static_cast<size_t>(row));
    if (!window) {
        window = std::make_unique<ResultsWindow>(*this, row);
        window->Refresh();
        PlaceResultsWindow(*window, *this, row);
    }
    window->ShowTab(tab);
    window->show();
    window->raise();
    window->activateWindow();
}

void TForm1::HoldResults()
{
    tablesChanging_ = true;
    for (const auto& window : results_)
        if (window)
            window->Hold();
}

void TForm1::ShowResultsAnew()
{
    tablesChanging_ = false;
    for (const auto& window : results_)
        if (window)
            window->Refresh();
}

void TForm1::ExportResults(int row, QWidget* over)
{
    if (!RowHasResults(row))
        return;
    const QString file = ResultsFileName(row);
    // Beside the file in the source folder, in the system's own writing.
    const QString start = QDir::toNativeSeparators(
        QDir(FolderInEffect(run_.Settings.SourceDir)).absoluteFilePath(file + QStringLiteral(".csv")));
    const std::optional<QString> path = tk::Application::Boxes().PickSaveFile(
        over, QStringLiteral("Als CSV exportieren"), start, QStringLiteral("CSV-Dateien (*.csv)"));
    if (!path)
        return;
    if (IsOwnFileName(tk::S(*path)))
        return tk::Application::Boxes().ShowMessage(tk::Q(OwnFileMessage(tk::S(*path))));
    const FileTable& table = ResultsTable(row);
    const int32_t count = table.Figures.Count;
    tk::WriteFileSafely(
        *path, [&](ByteSink& sink) { WriteExport(table.Table, FileOrder(count, count), ExportFormat::Csv, sink); });
    ClearStatus();
    ShowDone({tk::Q(WrittenText(tk::S(QFileInfo(*path).fileName()), count))});
}
