// The main window: the three device pages as tabs, a File menu whose Save Log
// command writes the current page's log to a file, a Help menu with the About
// command, and a modal loop that runs until a page ends it.
//
// A page's window and set-up are created the first time its tab is shown;
// every showing of a tab is an activation of its page.
#pragma once

#include <QEventLoop>
#include <QMainWindow>
#include <vector>

#include "pages/base_page.h"
#include "platform/qt/device_page_view.h"

class QAction;
class QTabWidget;

class CBaseDialog : public QMainWindow {
    Q_OBJECT
public:
    // pages in tab order; initialPage is clamped to them (-1 counts as 0).
    CBaseDialog(std::vector<pages::CBasePage*> pages, int initialPage, platform::Dispatcher& dispatcher,
                platform::MessageBoxPresenter& boxes, QWidget* parent = nullptr);
    ~CBaseDialog() override;

    QTabWidget* Tabs() const { return tabs_; }
    QAction* AboutAction() const { return aboutAction_; }  // nullptr when there is no About text
    // The view of the page at a tab index, or nullptr while the page was never shown.
    platform::qt::DevicePageView* PageView(int index) const;

    // Shows the window, sets up the initial page and runs the loop until a page ends it.
    int RunModalLoop();
    // Ends the loop with result; only the first call counts.
    void EndLoop(int result);
    // The page's window goes with the page: remove its view before the page is deleted.
    void DestroyPageView(int index);
    void ShowAbout();
    QAction* SaveLogAction() const { return saveLogAction_; }
    // Asks for a file name, then saves the current page's log there.
    void SaveLog();
    // Saves the current page's log to the file; a failure is shown in a message box.
    void SaveLogTo(const QString& fileName);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ActivatePage(int index);
    void FitToPage();

    std::vector<pages::CBasePage*> pages_;
    std::vector<platform::qt::DevicePageView*> views_;
    platform::Dispatcher& dispatcher_;
    platform::MessageBoxPresenter& boxes_;
    QTabWidget* tabs_;
    QAction* aboutAction_ = nullptr;
    QAction* saveLogAction_ = nullptr;
    QEventLoop loop_;
    bool loopRunning_ = false;
    bool ended_ = false;
    int result_ = 0;
};
