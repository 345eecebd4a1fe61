// The main window, the Qt view of the shell (app/shell.h): the three device
// pages as tabs, a File menu whose Save Log command writes the current page's
// log to a file, whose Save Report command writes the page's session report
// and whose Collect Impressions command collects a set of impressions from
// the current page's reader, a Help menu with the About command, a status bar with the current
// page's last image, and a modal loop that runs until the shell ends it. Showing a tab activates its page in the shell,
// the close box closes the shell; when a page shows for the first time the
// shell asks for its view here.
#pragma once

#include <QEventLoop>
#include <QMainWindow>
#include <QPointer>
#include <vector>

#include "app/qt/collect_dialog.h"
#include "app/qt/evaluate_dialog.h"
#include "app/shell.h"
#include "platform/qt/device_page_view.h"

class ImageStatus;
class QAction;
class QTabWidget;

class CBaseDialog : public QMainWindow, public app::ShellView {
    Q_OBJECT
public:
    // A tab for each of the shell's pages; the shell's current page is shown first.
    CBaseDialog(app::Shell& shell, platform::Dispatcher& dispatcher, platform::MessageBoxPresenter& boxes,
                QWidget* parent = nullptr);
    ~CBaseDialog() override;

    QTabWidget* Tabs() const { return tabs_; }
    QAction* AboutAction() const { return aboutAction_; }  // nullptr when there is no About text
    // The view of the page at a tab index, or nullptr while the page was never shown.
    platform::qt::DevicePageView* PageView(int index) const;

    // Shows the window, activates the current page and runs the loop until the
    // shell ends it; returns the shell's result.
    int RunModalLoop();
    void ShowAbout();
    QAction* SaveLogAction() const { return saveLogAction_; }
    // Asks for a file name, then saves the current page's log there.
    void SaveLog();
    // Saves the current page's log to the file; a failure is shown in a message box.
    void SaveLogTo(const QString& fileName);
    QAction* SaveReportAction() const { return saveReportAction_; }
    // Asks for a file name, then saves the current page's session report there.
    void SaveReport();
    // Writes the current page's session report (HTML) and its capture table
    // (CSV beside it); a failure is shown in a message box.
    void SaveReportTo(const QString& fileName);
    ImageStatus* ImageStatusLine() const { return imageStatus_; }
    QAction* CollectAction() const { return collectAction_; }
    // Collect Impressions on the current page's reader (a modal dialog).
    void CollectImpressions();
    QAction* EvaluateAction() const { return evaluateAction_; }
    // Evaluate a folder of impressions (a modal dialog; the evaluation runs on a worker thread).
    void Evaluate(const QString& folder);

    // ShellView.
    void ShowPageWindow(int index, platform::Window& window) override;
    void RemovePageWindow(int index) override;
    void EndLoop(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FitToPage();
    // The status bar follows the current page's record, repainted with the page.
    void ShowStatusOf(int index);
    void WatchRecord(int index, platform::qt::DevicePageView* view);
    void UnwatchRecord(int index);
    pages::CBasePage* CurrentShownPage() const;

    app::Shell& shell_;
    std::vector<platform::qt::DevicePageView*> views_;
    platform::Dispatcher& dispatcher_;
    platform::MessageBoxPresenter& boxes_;
    QTabWidget* tabs_;
    QAction* aboutAction_ = nullptr;
    QAction* saveLogAction_ = nullptr;
    QAction* saveReportAction_ = nullptr;
    QAction* collectAction_ = nullptr;
    CollectDialogSettings collectSettings_;  // what the dialog showed last
    QPointer<CollectImpressionsDialog> collectDialog_;  // while it is open
    QAction* evaluateAction_ = nullptr;
    QPointer<EvaluateDialog> evaluateDialog_;  // while it is open
    ImageStatus* imageStatus_ = nullptr;
    QEventLoop loop_;
    bool loopRunning_ = false;
};
