#include "app/base_dialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <algorithm>

#include "app/about_dialog.h"
#include "pages/save_log.h"
#include "platform/qt/app_icon.h"
#include "platform/qt/latin1.h"
#include "resources/dialog_template.h"
#include "resources/resource_ids.h"

using platform::qt::FromLatin1;

CBaseDialog::CBaseDialog(std::vector<pages::CBasePage*> pages, int initialPage, platform::Dispatcher& dispatcher,
                         platform::MessageBoxPresenter& boxes, QWidget* parent)
    : QMainWindow(parent),
      pages_(std::move(pages)),
      views_(pages_.size(), nullptr),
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
    for (auto* page : pages_) {
        auto* area = new QScrollArea;
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(false);
        tabs_->addTab(area, FromLatin1(res::LoadDialog(page->Traits().dialogId).caption));
    }
    tabs_->setCurrentIndex(std::clamp(initialPage, 0, int(pages_.size()) - 1));
    connect(tabs_, &QTabWidget::currentChanged, this, &CBaseDialog::ActivatePage);
    FitToPage();
}

CBaseDialog::~CBaseDialog() {
    for (int i = 0; i < int(views_.size()); ++i) DestroyPageView(i);
}

platform::qt::DevicePageView* CBaseDialog::PageView(int index) const {
    return index >= 0 && index < int(views_.size()) ? views_[std::size_t(index)] : nullptr;
}

void CBaseDialog::FitToPage() {
    if (pages_.empty()) return;
    // All pages share one size; the window opens large enough to show a page whole.
    const res::DialogTemplate& templ = res::LoadDialog(pages_.front()->Traits().dialogId);
    const auto units = platform::qt::DialogUnits::Of(platform::qt::DialogFont(templ));
    QSize page(units.X(templ.size.width), units.Y(templ.size.height));
    if (const QScreen* screen = this->screen()) {
        const QSize room = screen->availableGeometry().size() * 9 / 10;
        page = page.boundedTo(room);
    }
    for (int i = 0; i < tabs_->count(); ++i) tabs_->widget(i)->setMinimumSize(page);
}

void CBaseDialog::ActivatePage(int index) {
    if (index < 0 || index >= int(pages_.size())) return;
    pages::CBasePage& page = *pages_[std::size_t(index)];
    if (views_[std::size_t(index)] == nullptr) {
        auto* view = new platform::qt::DevicePageView(page.CreatePageWindow());
        view->setFixedSize(view->sizeHint());
        static_cast<QScrollArea*>(tabs_->widget(index))->setWidget(view);
        views_[std::size_t(index)] = view;
        page.OnInitDialog();
    }
    page.OnSetActive();
}

void CBaseDialog::DestroyPageView(int index) {
    auto*& view = views_[std::size_t(index)];
    if (view == nullptr) return;
    delete static_cast<QScrollArea*>(tabs_->widget(index))->takeWidget();
    view = nullptr;
}

int CBaseDialog::RunModalLoop() {
    show();
    ActivatePage(tabs_->currentIndex());
    if (!ended_) {
        loopRunning_ = true;
        result_ = loop_.exec();
        loopRunning_ = false;
    }
    return result_;
}

void CBaseDialog::EndLoop(int result) {
    if (ended_) return;
    ended_ = true;
    result_ = result;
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
    const int index = tabs_->currentIndex();
    if (index < 0 || index >= int(pages_.size()) || !pages_[std::size_t(index)]->HasWindow()) return;
    const std::filesystem::path path(QFile::encodeName(fileName).toStdString());
    if (const auto problem = pages::SaveLog(*pages_[std::size_t(index)], path))
        boxes_.ShowWarning(res::LoadString(IDS_APP_TITLE), *problem);
}

void CBaseDialog::closeEvent(QCloseEvent* event) {
    // The window stays; closing runs the Cancel action of every page that has
    // a window, and the first of them ends the loop.
    event->ignore();
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (views_[i] != nullptr && pages_[i]->HasWindow()) pages_[i]->OnCancel();
    // A window that cannot be closed would be worse than a loop ended without a page.
    EndLoop(2);
}
