// Evaluate: a folder of impressions (any set halvard-eval reads) evaluated
// by the same library code on a worker thread, with a progress bar and
// Cancel; the figures of both matchers as halvard-eval prints them, the DET
// curves and score histograms as charts, the fingers enrollment refused, and
// Save Report writing halvard-eval's HTML and CSV.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "eval/evaluation.h"

class QChartView;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;

class EvaluateDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Evaluate";

    explicit EvaluateDialog(const QString& folder, QWidget* parent = nullptr);
    ~EvaluateDialog() override;

    void Run();     // evaluates the folder at the resolution given
    void Cancel();  // ends a run within a fraction of a second
    bool Running() const { return running_; }
    // The last run's result; null before one ended.
    const halvard::eval::EvaluationResult* Result() const { return result_.get(); }
    const QTableWidget& FiguresTable() const { return *figures_; }
    // Writes the HTML report to `path` and the scores beside it (.csv); an
    // empty text when both were written, else what went wrong.
    QString SaveReportTo(const QString& path) const;

public slots:
    void reject() override;  // Close, Escape, the close box: a run is cancelled first

private:
    // What the run hands to the window, under a lock of our own: Qt's queued
    // call only says that something is there (its own locking is invisible to
    // the thread checker, ours is not).
    struct Mailbox {
        std::mutex mutex;
        int done = 0, total = 0;
        std::shared_ptr<halvard::eval::EvaluationResult> result;
        bool called = false;  // a Drain is on its way
    };
    void Post(const std::function<void(Mailbox&)>& put);
    Q_INVOKABLE void Drain();

    QWidget* BuildInputs();
    QWidget* BuildResults();
    void ChooseFolder();
    void ShowProgress(int done, int total);
    void Finished(std::shared_ptr<halvard::eval::EvaluationResult> result);
    void ShowFigures();
    void ShowCharts();
    void ShowRefusals();
    void SaveReport();
    void UpdateControls();

    QLineEdit* folder_ = nullptr;
    QPushButton* browse_ = nullptr;
    QSpinBox* dpi_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* state_ = nullptr;
    QTableWidget* figures_ = nullptr;
    QTabWidget* charts_ = nullptr;
    QPlainTextEdit* refusals_ = nullptr;
    QPushButton* saveReport_ = nullptr;
    QPushButton* close_ = nullptr;

    Mailbox mailbox_;
    bool running_ = false;
    std::filesystem::path evaluatedFolder_;
    std::unique_ptr<halvard::eval::EvaluationResult> result_;
    std::jthread worker_;  // stopped and joined in the destructor, before the widgets go
};
