/*
 * Builds the Evaluate dialog's inputs, progress row and result tabs, runs one evaluation at a time
 * on a std::jthread, and shows what it found. Run turns the folder and resolution into evaluation
 * options and starts the worker. The worker's progress callback and final result go through Post
 * into the mutex-guarded mailbox, and at most one queued Drain carries them to the GUI thread.
 * Drain updates the progress bar, and once a result has arrived, Finished fills the Figures table,
 * the chart tabs and the Enrollment text. running_ and result_ decide which controls
 * UpdateControls enables, and SaveReportTo writes the HTML and CSV from the kept result.
 */
#include "app/qt/evaluate_dialog.h"

#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <utility>

#include "eval/command_options.h"
#include "eval/eval_output.h"
#include "eval/figures_table.h"
#include "eval/html_report.h"
#include "eval/result_charts.h"
#include "eval/sample_set.h"

namespace {

using halvard::eval::EvaluationResult;

// Passes the byte count explicitly, so the whole std::string is converted as UTF-8, including any
// embedded zero bytes, without scanning for a terminator.
QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// Converts through toStdString, that is, through the text's UTF-8 bytes.
std::filesystem::path PathOf(const QString& text) { return std::filesystem::path(text.toStdString()); }

// A chart widget for a tab, named on the accessibility bus by its title.
QChartView* ChartView(std::unique_ptr<QChart> chart, QWidget* parent) {
    // The title is read before release, since after release the unique_ptr no longer points at the
    // chart.
    const QString title = chart->title();
    auto* view = new QChartView(chart.release(), parent);  // the view owns the chart
    view->setRenderHint(QPainter::Antialiasing);
    view->setAccessibleName(title);
    view->setMinimumSize(480, 300);
    return view;
}

QString RefusalLines(const char* heading, const std::vector<std::string>& refusals) {
    // The heading ends with ": none" when the list is empty; otherwise each entry follows on its
    // own line, indented by two spaces. For example, "Files left out" with {"a.png"} gives "Files
    // left out:\n  a.png\n".
    QString text = QString::fromUtf8(heading) + (refusals.empty() ? QStringLiteral(": none\n") : QStringLiteral(":\n"));
    for (const std::string& line : refusals) text += QStringLiteral("  ") + FromUtf8(line) + QLatin1Char('\n');
    return text;
}

}  // namespace

EvaluateDialog::EvaluateDialog(const QString& folder, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr(kTitle));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildInputs());
    layout->addWidget(BuildResults(), 1);
    auto* buttons = new QHBoxLayout;
    saveReport_ = new QPushButton(tr("Save &Report..."), this);
    connect(saveReport_, &QPushButton::clicked, this, &EvaluateDialog::SaveReport);
    close_ = new QPushButton(tr("Close"), this);
    connect(close_, &QPushButton::clicked, this, &EvaluateDialog::reject);
    buttons->addWidget(saveReport_);
    buttons->addStretch(1);
    buttons->addWidget(close_);
    layout->addLayout(buttons);
    // cancel_ and run_ exist here only because BuildInputs ran above. With auto-default off,
    // focusing these buttons does not make them the default, so run_ stays the button that Enter
    // presses.
    for (QPushButton* b : {cancel_, saveReport_, close_}) b->setAutoDefault(false);
    run_->setDefault(true);
    folder_->setText(folder);
    // With running_ false and no result yet, this enables the inputs and Evaluate and disables
    // Cancel and Save Report.
    UpdateControls();
    resize(900, 640);
}

EvaluateDialog::~EvaluateDialog() {
    // The run reports to this window: it ends before the widgets go.
    worker_.request_stop();
    if (worker_.joinable()) worker_.join();
}

QWidget* EvaluateDialog::BuildInputs() {
    auto* box = new QWidget(this);
    auto* form = new QFormLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    auto* folderRow = new QHBoxLayout;
    folder_ = new QLineEdit(box);
    folder_->setAccessibleName(tr("Folder"));
    folder_->setPlaceholderText(tr("a folder of <finger>_<impression> images, or one subfolder per finger"));
    browse_ = new QPushButton(tr("&Browse..."), box);
    connect(browse_, &QPushButton::clicked, this, &EvaluateDialog::ChooseFolder);
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse_);
    auto* folderLabel = new QLabel(tr("&Folder:"), box);
    folderLabel->setBuddy(folder_);
    form->addRow(folderLabel, folderRow);

    dpi_ = new QSpinBox(box);
    // The resolution is limited to 100..2000 and starts at 500. Run passes the value unchanged as
    // the command's dpi.
    dpi_->setRange(100, 2000);
    dpi_->setValue(500);
    dpi_->setSuffix(tr(" dpi"));
    dpi_->setAccessibleName(tr("Resolution"));
    auto* dpiLabel = new QLabel(tr("Re&solution:"), box);
    dpiLabel->setBuddy(dpi_);
    form->addRow(dpiLabel, dpi_);

    auto* runRow = new QHBoxLayout;
    run_ = new QPushButton(tr("&Evaluate"), box);
    connect(run_, &QPushButton::clicked, this, &EvaluateDialog::Run);
    cancel_ = new QPushButton(tr("&Cancel"), box);
    connect(cancel_, &QPushButton::clicked, this, &EvaluateDialog::Cancel);
    progress_ = new QProgressBar(box);
    progress_->setAccessibleName(tr("Progress"));
    // A range of 0..1 at 0 shows an empty bar while idle. Run switches to 0..0, Qt's busy
    // indicator, and ShowProgress then switches to the real count.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    runRow->addWidget(run_);
    runRow->addWidget(cancel_);
    runRow->addWidget(progress_, 1);
    form->addRow(runRow);
    state_ = new QLabel(tr("Choose a folder and press Evaluate."), box);
    state_->setWordWrap(true);
    state_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(state_);
    return box;
}

QWidget* EvaluateDialog::BuildResults() {
    charts_ = new QTabWidget(this);
    charts_->setAccessibleName(tr("Results"));
    // Three columns, matching the three header labels and the figure, Halvard and libfprint cells
    // that ShowFigures writes.
    figures_ = new QTableWidget(0, 3, charts_);
    figures_->setAccessibleName(tr("Figures"));
    figures_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    figures_->setTabKeyNavigation(false);  // Tab leaves the table for the next control
    figures_->verticalHeader()->hide();
    figures_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    figures_->horizontalHeader()->setStretchLastSection(true);
    // Figures and Enrollment are tabs 0 and 1; ShowCharts treats every tab after them as a chart
    // of the last run.
    charts_->addTab(figures_, tr("Fi&gures"));
    refusals_ = new QPlainTextEdit(charts_);
    refusals_->setReadOnly(true);
    refusals_->setAccessibleName(tr("Fingers not enrolled"));
    charts_->addTab(refusals_, tr("Enro&llment"));
    return charts_;
}

void EvaluateDialog::ChooseFolder() {
    // Starts the chooser at the current folder text. A cancelled chooser returns an empty string
    // and leaves the field as it was.
    const QString chosen = QFileDialog::getExistingDirectory(this, tr("Folder to Evaluate"), folder_->text());
    if (!chosen.isEmpty()) folder_->setText(chosen);
}

void EvaluateDialog::Run() {
    // A second call while a run is going does nothing. The controls are disabled then too, but Run
    // is also public.
    if (running_) return;
    const QString folder = folder_->text().trimmed();
    // An empty or nonexistent folder, or a path that names a file, only sets a message: no run
    // starts and running_ stays false.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        state_->setText(tr("No folder %1: choose a folder of images.").arg(folder));
        return;
    }
    // Exactly what `halvard-eval --dpi N FOLDER` runs.
    halvard::eval::EvalCommand command;
    command.folder = folder.toStdString();
    command.dpi = dpi_->value();
    halvard::eval::EvalOptions options = halvard::eval::EvalOptionsFor(command);
    // The evaluated folder is kept for the messages and the report, since the text field becomes
    // editable again once the run ends.
    evaluatedFolder_ = PathOf(folder);
    running_ = true;
    // The previous result is dropped, so Result() is null and Save Report is disabled for the
    // whole run.
    result_.reset();
    {
        std::lock_guard lock(mailbox_.mutex);
        // Clearing the counts under the lock keeps a Drain still queued from an earlier run from
        // showing that run's last progress against this one.
        mailbox_.done = mailbox_.total = 0;
    }
    progress_->setRange(0, 0);  // busy until the first progress arrives
    state_->setText(tr("Evaluating %1 ...").arg(folder));
    UpdateControls();
    // Assigning to a jthread that still holds the previous, finished worker requests its stop and
    // joins it first. The lambda captures copies of the options and path, so the run reads no
    // widget; only Post touches this.
    worker_ = std::jthread([this, options = std::move(options), path = evaluatedFolder_](std::stop_token stop) mutable {
        // Gives the run the token that Cancel and the destructor signal.
        options.stop = stop;
        options.progress = [this](int done, int total) {
            // Progress only overwrites the counts, so several calls between two Drains show only
            // the last: 3 of 10 followed by 4 of 10 appears as 4 of 10.
            Post([done, total](Mailbox& box) { box.done = done, box.total = total; });
        };
        // The result goes into a shared_ptr, so the mailbox can hold it and Drain can take it by
        // moving the pointer.
        auto result = std::make_shared<EvaluationResult>(halvard::eval::Evaluate(halvard::eval::ScanSampleSet(path), options));
        // Posting the result is the run's last step; Drain then sees it and calls Finished, which
        // clears running_.
        Post([&result](Mailbox& box) { box.result = std::move(result); });
    });
}

// Applies put to the mailbox under its lock. A Drain is queued on this object's thread only when
// none is already pending, so a fast run cannot flood the event queue with one call per progress
// step.
void EvaluateDialog::Post(const std::function<void(Mailbox&)>& put) {
    bool call = false;
    {
        std::lock_guard lock(mailbox_.mutex);
        put(mailbox_);
        // std::exchange sets called and returns its old value. The first Post after a Drain gets
        // false and queues the call; later ones get true and only update the mailbox.
        call = !std::exchange(mailbox_.called, true);
    }
    // Invoking by name needs Drain to be Q_INVOKABLE. The queued connection runs it on the GUI
    // thread, after the lock is released.
    if (call) QMetaObject::invokeMethod(this, "Drain", Qt::QueuedConnection);
}

void EvaluateDialog::Drain() {
    int done = 0, total = 0;
    std::shared_ptr<EvaluationResult> result;
    {
        std::lock_guard lock(mailbox_.mutex);
        // Clearing called in the same locked section as the reads means any Post that comes after
        // them queues a new Drain, so no update is left behind.
        mailbox_.called = false;
        done = mailbox_.done;
        total = mailbox_.total;
        // Moving out leaves the mailbox empty, so each result is handed to Finished once.
        result = std::move(mailbox_.result);
    }
    ShowProgress(done, total);
    if (result) Finished(std::move(result));
}

void EvaluateDialog::Cancel() {
    // Cancel only requests a stop. running_ stays true until the run posts its result and Finished
    // clears it.
    if (!running_) return;
    worker_.request_stop();
    state_->setText(tr("Cancelling..."));
    // Disabling Cancel shows that the request was taken; it is enabled again only when the next
    // run starts.
    cancel_->setEnabled(false);
}

void EvaluateDialog::reject() {
    Cancel();
    QDialog::reject();
}

void EvaluateDialog::ShowProgress(int done, int total) {
    // Before the first progress the total is 0, so the bar keeps the busy 0..0 range. A late Drain
    // after Finished leaves the final bar alone.
    if (!running_ || total <= 0) return;
    progress_->setRange(0, total);
    // done is clamped to total, so 12 of 10 shows a full bar.
    progress_->setValue(std::min(done, total));
}

void EvaluateDialog::Finished(std::shared_ptr<EvaluationResult> result) {
    running_ = false;
    // The result is moved out of the shared object into result_, which the dialog then owns alone.
    result_ = std::make_unique<EvaluationResult>(std::move(*result));
    progress_->setRange(0, 1);
    // A cancelled run leaves an empty bar and any other finished run a full one.
    progress_->setValue(result_->cancelled ? 0 : 1);
    if (result_->cancelled)
        state_->setText(tr("Cancelled: no figures."));
    else if (!result_->Evaluated())
        state_->setText(tr("Nothing could be evaluated: no finger with two usable impressions in %1.")
                            .arg(FromUtf8(evaluatedFolder_.string())));
    else
        state_->setText(tr("%1 usable images of %2, %3 fingers; %4 s. %5")
                            .arg(result_->usableImages)
                            .arg(result_->images.size())
                            .arg(result_->fingerNames.size())
                            .arg(result_->seconds, 0, 'f', 1)
                            .arg(result_->libfprint.ran ? tr("libfprint's matcher measured beside.")
                                                        : FromUtf8("libfprint's matcher not measured: " + result_->libfprint.failure)));
    // The three views read result_, and each one clears itself for a cancelled run.
    ShowFigures();
    ShowCharts();
    ShowRefusals();
    // running_ is already false here, so the inputs are enabled, and Save Report is enabled only
    // for an evaluated result.
    UpdateControls();
}

void EvaluateDialog::ShowFigures() {
    // Rows are cleared first, so a missing or cancelled result leaves an empty table.
    figures_->setRowCount(0);
    if (!result_ || result_->cancelled) return;
    const auto table = halvard::eval::MakeFiguresTable(*result_);
    // The header is indexed at 0 to 2, matching the widget's three columns.
    figures_->setHorizontalHeaderLabels({FromUtf8(table.header[0]), FromUtf8(table.header[1]), FromUtf8(table.header[2])});
    figures_->setRowCount(int(table.rows.size()));
    for (int r = 0; r < int(table.rows.size()); ++r) {
        const auto& row = table.rows[size_t(r)];
        int column = 0;
        for (const std::string* text : {&row.figure, &row.halvard, &row.libfprint}) {
            auto* item = new QTableWidgetItem(FromUtf8(*text));  // the table owns its items
            // Column 0 names the figure and stays left-aligned; the two matchers' values are
            // right-aligned.
            if (column > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            figures_->setItem(r, column++, item);
        }
    }
}

void EvaluateDialog::ShowCharts() {
    // Tabs after Figures and Enrollment are the last run's charts.
    while (charts_->count() > 2) {
        QWidget* old = charts_->widget(2);
        charts_->removeTab(2);
        old->deleteLater();
    }
    if (!result_ || result_->cancelled) return;
    const EvaluationResult& r = *result_;
    // The DET tab appears when either matcher has rates. Each histogram appears only when that
    // matcher's pairs were measured, and libfprint's also needs its scores known.
    if (r.halvard.pairs.rates || r.libfprint.pairs.rates)
        charts_->addTab(ChartView(report::qt::BuildChart(halvard::eval::DetChartSpec(r)), charts_), tr("&DET Curve"));
    if (r.halvard.pairs.measured)
        charts_->addTab(ChartView(report::qt::BuildChart(halvard::eval::HalvardHistogramSpec(r)), charts_), tr("&Halvard's Scores"));
    if (r.libfprint.pairs.measured && r.libfprint.scoresKnown)
        charts_->addTab(ChartView(report::qt::BuildChart(halvard::eval::LibfprintHistogramSpec(r)), charts_), tr("b&ozorth3's Scores"));
}

void EvaluateDialog::ShowRefusals() {
    // Without a result, or after a cancel, the tab is emptied.
    if (!result_ || result_->cancelled) {
        refusals_->clear();
        return;
    }
    QString text = RefusalLines("Fingers Halvard's enrollment refused (three impressions)", result_->halvard.page.refusals);
    // The two libfprint sections appear only when libfprint ran, so its empty lists never read as
    // "none refused".
    if (result_->libfprint.ran) {
        text += RefusalLines("Fingers libfprint could not enroll from three impressions", result_->libfprint.page.refusals);
        text += RefusalLines("Fingers libfprint's own enrollment refused", result_->libfprint.own.refusals);
    }
    // The Halvard section always appears, with ": none" when it is empty; files left out are
    // listed only when there are any.
    if (!result_->problems.empty()) text += RefusalLines("Files left out", result_->problems);
    refusals_->setPlainText(text);
}

QString EvaluateDialog::SaveReportTo(const QString& path) const {
    // Nothing is written unless a result exists for which Evaluated() holds.
    if (!result_ || !result_->Evaluated()) return tr("There is no evaluation to save.");
    const std::filesystem::path html = PathOf(path);
    std::filesystem::path csv = html;
    // The CSV goes beside the HTML with its extension replaced: "out/report.html" gives
    // "out/report.csv", and a name without an extension gains ".csv".
    csv.replace_extension(".csv");
    const std::string htmlProblem = halvard::eval::WriteTextFile(html, halvard::eval::HtmlReport(*result_, evaluatedFolder_));
    // An HTML failure returns at once, so no CSV is written. Otherwise the CSV's outcome, empty or
    // not, is the result.
    if (!htmlProblem.empty()) return FromUtf8(htmlProblem);
    return FromUtf8(halvard::eval::WriteTextFile(csv, halvard::eval::ScoresCsv(*result_, evaluatedFolder_)));
}

void EvaluateDialog::SaveReport() {
    const QString path = QFileDialog::getSaveFileName(this, tr("Save Evaluation Report"), QStringLiteral("halvard-eval.html"),
                                                      tr("HTML files (*.html);;All files (*)"));
    // An empty path means the user cancelled the chooser.
    if (path.isEmpty()) return;
    const QString problem = SaveReportTo(path);
    // Success is reported in the status line; a failure opens a warning box with the problem text.
    if (problem.isEmpty())
        state_->setText(tr("Saved %1 and the scores beside it (.csv).").arg(path));
    else
        QMessageBox::warning(this, tr(kTitle), problem);
}

void EvaluateDialog::UpdateControls() {
    // Inputs and Evaluate are enabled only while idle, Cancel only while running, and Save Report
    // only when idle with an evaluated result.
    for (QWidget* w : std::initializer_list<QWidget*>{folder_, browse_, dpi_, run_}) w->setEnabled(!running_);
    cancel_->setEnabled(running_);
    saveReport_->setEnabled(!running_ && result_ && result_->Evaluated());
}
