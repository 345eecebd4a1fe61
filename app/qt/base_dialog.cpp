#include "app/qt/base_dialog.h"

#include <QAction>
#include <QApplication>
#include <QStatusBar>
#include <atomic>
#include <memory>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <algorithm>

#include "app/qt/about_dialog.h"
#include "app/qt/image_status.h"
#include "app/report_header.h"
#include "report/qt/session_charts.h"
#include "pages/save_log.h"
#include "platform/qt/app_icon.h"
#include "platform/qt/latin1.h"
#include "resources/dialog_template.h"
#include "resources/resource_ids.h"

using platform::qt::FromLatin1;

CBaseDialog::CBaseDialog(app::Shell& shell, platform::Dispatcher& dispatcher, platform::MessageBoxPresenter& boxes,
                         QWidget* parent)
    : QMainWindow(parent),
      shell_(shell),
      views_(app::Shell::kPageCount, nullptr),
      dispatcher_(dispatcher),
      boxes_(boxes),
      tabs_(new QTabWidget(this)) {
    setWindowTitle(FromLatin1(res::LoadString(IDS_APP_TITLE)));
    setWindowIcon(platform::qt::AppIcon());
    // A minimise box but no maximise box: the pages have a fixed layout.
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    tabs_->setObjectName(QStringLiteral("pages"));
    setCentralWidget(tabs_);

    QMenu* file = menuBar()->addMenu(tr("&File"));
    saveLogAction_ = file->addAction(tr("&Save Log..."));
    saveLogAction_->setShortcut(QKeySequence::Save);
    connect(saveLogAction_, &QAction::triggered, this, &CBaseDialog::SaveLog);
    saveReportAction_ = file->addAction(tr("Save &Report..."));
    saveReportAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(saveReportAction_, &QAction::triggered, this, &CBaseDialog::SaveReport);
    file->addSeparator();
    collectAction_ = file->addAction(tr("Collect &Impressions..."));
    collectAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    connect(collectAction_, &QAction::triggered, this, &CBaseDialog::CollectImpressions);
    collectSettings_.folder = QDir::current().absoluteFilePath(QStringLiteral("impressions"));
    evaluateAction_ = file->addAction(tr("&Evaluate..."));
    evaluateAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(evaluateAction_, &QAction::triggered, this, [this] { Evaluate(collectSettings_.folder); });

    imageStatus_ = new ImageStatus;
    statusBar()->addWidget(imageStatus_, 1);

    // The desktop gives no access to the window's system menu: the About
    // command lives where users of this desktop look for it.
    if (const auto aboutText = res::LoadString(IDS_ABOUTBOX); !aboutText.empty()) {
        QMenu* help = menuBar()->addMenu(tr("&Help"));
        aboutAction_ = help->addAction(FromLatin1(aboutText));
        aboutAction_->setMenuRole(QAction::AboutRole);
        connect(aboutAction_, &QAction::triggered, this, &CBaseDialog::ShowAbout);
    }

    // Each tab scrolls its page when the screen is smaller than the page.
    const QSignalBlocker quiet(tabs_);
    for (int i = 0; i < app::Shell::kPageCount; ++i) {
        auto* area = new QScrollArea;
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(false);
        tabs_->addTab(area, FromLatin1(res::LoadDialog(shell_.Page(i)->Traits().dialogId).caption));
    }
    tabs_->setCurrentIndex(shell_.CurrentPage());
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        shell_.Activate(index);
        ShowStatusOf(index);
    });
    FitToPage();
    shell_.SetView(this);
}

CBaseDialog::~CBaseDialog() {
    shell_.SetView(nullptr);
    for (int i = 0; i < int(views_.size()); ++i) RemovePageWindow(i);
}

platform::qt::DevicePageView* CBaseDialog::PageView(int index) const {
    return index >= 0 && index < int(views_.size()) ? views_[std::size_t(index)] : nullptr;
}

void CBaseDialog::FitToPage() {
    // All pages share one size; the window opens large enough to show a page whole.
    const res::DialogTemplate& templ = res::LoadDialog(shell_.Page(0)->Traits().dialogId);
    const auto units = platform::qt::DialogUnits::Of(platform::qt::DialogFont(templ));
    QSize page(units.X(templ.size.width), units.Y(templ.size.height));
    if (const QScreen* screen = this->screen()) {
        const QSize room = screen->availableGeometry().size() * 9 / 10;
        page = page.boundedTo(room);
    }
    for (int i = 0; i < tabs_->count(); ++i) tabs_->widget(i)->setMinimumSize(page);
}

void CBaseDialog::ShowPageWindow(int index, platform::Window& window) {
    if (index < 0 || index >= int(views_.size()) || views_[std::size_t(index)] != nullptr) return;
    auto* view = new platform::qt::DevicePageView(window);
    view->setFixedSize(view->sizeHint());
    static_cast<QScrollArea*>(tabs_->widget(index))->setWidget(view);
    views_[std::size_t(index)] = view;
    WatchRecord(index, view);
}

void CBaseDialog::WatchRecord(int index, platform::qt::DevicePageView* view) {
    // A capture recorded on the loop's thread asks for the page's next
    // coalesced repaint, unless an earlier one still waits for it: the
    // repaint reads whatever was recorded until then. So the GUI thread hears
    // of the record at most once per repaint, however fast the loop runs.
    auto pending = std::make_shared<std::atomic<bool>>(false);
    connect(view, &platform::qt::DevicePageView::Repainted, this, [this, index, pending] {
        pending->store(false);  // before the record is read: what comes later asks again
        if (tabs_->currentIndex() == index) ShowStatusOf(index);
    });
    shell_.Page(index)->State().record.SetObserver([view, pending] {
        if (pending->exchange(true)) return;
        QMetaObject::invokeMethod(view, [view] { view->RequestRepaint(); }, Qt::QueuedConnection);
    });
}

void CBaseDialog::UnwatchRecord(int index) {
    // Once this returns no thread posts to the view any more.
    if (pages::CBasePage* page = shell_.Page(index)) page->State().record.SetObserver(nullptr);
}

void CBaseDialog::ShowStatusOf(int index) {
    pages::CBasePage* page = shell_.Page(index);
    imageStatus_->ShowLastImageOf(page != nullptr && shell_.PageShown(index) ? &page->State().record : nullptr);
}

void CBaseDialog::RemovePageWindow(int index) {
    if (index < 0 || index >= int(views_.size())) return;
    auto*& view = views_[std::size_t(index)];
    if (view == nullptr) return;
    UnwatchRecord(index);
    delete static_cast<QScrollArea*>(tabs_->widget(index))->takeWidget();
    view = nullptr;
}

int CBaseDialog::RunModalLoop() {
    show();
    shell_.Activate(tabs_->currentIndex());
    ShowStatusOf(tabs_->currentIndex());
    if (!shell_.Ended()) {
        loopRunning_ = true;
        loop_.exec();
        loopRunning_ = false;
    }
    return shell_.Result();
}

void CBaseDialog::EndLoop(int result) {
    // The window goes at once: stopping the pages may wait for a reader that
    // does not answer, and the engineer has already closed the window.
    hide();
    // A page ended the loop behind the dialog (a screen reader can press
    // its Exit): the dialog's own loop must not keep the window's alive.
    if (collectDialog_) collectDialog_->reject();
    if (evaluateDialog_) evaluateDialog_->reject();
    if (loopRunning_) loop_.exit(result);
}

void CBaseDialog::ShowAbout() {
    CAboutDlg about(dispatcher_, boxes_, this);
    about.exec();
}

void CBaseDialog::SaveLog() {
    const QString fileName = QFileDialog::getSaveFileName(this, tr("Save Log"), QStringLiteral("log.txt"),
                                                          tr("Text files (*.txt);;All files (*)"));
    if (!fileName.isEmpty()) SaveLogTo(fileName);
}

void CBaseDialog::SaveLogTo(const QString& fileName) {
    pages::CBasePage* page = CurrentShownPage();
    if (page == nullptr) return;
    const std::filesystem::path path(QFile::encodeName(fileName).toStdString());
    if (const auto problem = pages::SaveLog(*page, path))
        boxes_.ShowWarning(res::LoadString(IDS_APP_TITLE), *problem);
}

pages::CBasePage* CBaseDialog::CurrentShownPage() const {
    pages::CBasePage* page = shell_.Page(tabs_->currentIndex());
    return page != nullptr && page->HasWindow() ? page : nullptr;
}

void CBaseDialog::SaveReport() {
    const QString fileName = QFileDialog::getSaveFileName(this, tr("Save Report"), QStringLiteral("report.html"),
                                                          tr("HTML files (*.html);;All files (*)"));
    if (!fileName.isEmpty()) SaveReportTo(fileName);
}

void CBaseDialog::SaveReportTo(const QString& fileName) {
    pages::CBasePage* page = CurrentShownPage();
    if (page == nullptr) return;
    const std::filesystem::path path(QFile::encodeName(fileName).toStdString());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto problem = report::qt::SaveSessionReport(page->State().record, app::ReportHeaderFor(*page), path);
    QApplication::restoreOverrideCursor();
    if (problem) boxes_.ShowWarning(res::LoadString(IDS_APP_TITLE), *problem);
}

void CBaseDialog::CollectImpressions() {
    pages::CBasePage* page = CurrentShownPage();
    if (page == nullptr) return;
    if (page->LoopWorker().Running()) {
        // The page's loop holds the reader, and the dialog would keep its Abort out of reach.
        boxes_.ShowWarning(res::LoadString(IDS_APP_TITLE),
                           "The page is capturing or enrolling: press Abort on the page (or let it end), then "
                           "collect impressions.");
        return;
    }
    CollectImpressionsDialog dialog(*page, collectSettings_, this);
    collectDialog_ = &dialog;
    dialog.exec();
    if (dialog.EvaluateAsked()) Evaluate(collectSettings_.folder);
}

void CBaseDialog::Evaluate(const QString& folder) {
    EvaluateDialog dialog(folder, this);
    evaluateDialog_ = &dialog;
    dialog.exec();
}

void CBaseDialog::closeEvent(QCloseEvent* event) {
    // The shell runs the pages' Cancel and ends the loop, which hides the window;
    // the window object stays until the pages are released.
    event->ignore();
    shell_.Close();
}
