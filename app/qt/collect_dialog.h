// Collect Impressions: a set of impressions from the current page's reader,
// one capture at a time, into a folder as <finger>_<impression>.png with
// collection.csv beside them. The dialog shows the set, the next impression,
// each image as it arrives with its checks and verdict, and the history; the
// flow itself is collect::CollectionSession's.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>

#include "app/qt/page_capture_driver.h"
#include "collect/collection_session.h"

class QCheckBox;
class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace pages {
class CBasePage;
}

// What the dialog shows when it opens: the last settings of this run of the program.
struct CollectDialogSettings {
    QString folder;
    collect::CollectionPlan plan;
    collect::GateSettings gate;
};

class CollectImpressionsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Collect Impressions";

    // settings: read at the start and updated as the engineer changes them.
    CollectImpressionsDialog(pages::CBasePage& page, CollectDialogSettings& settings, QWidget* parent = nullptr);
    ~CollectImpressionsDialog() override;

    const collect::CollectionSession& Session() const { return *session_; }

    void Start();
    void Retake();
    void SkipFinger();
    void Stop();
    // Evaluate, offered once the collection is complete: closes the dialog,
    // and the window evaluates the folder.
    void EvaluateCollection();
    bool EvaluateAsked() const { return evaluateAsked_; }

public slots:
    void reject() override;  // Close, Escape, the close box: a pending capture is aborted

private:
    QWidget* BuildSet();
    QWidget* BuildGate();
    void BuildProgress();
    QLayout* BuildButtons();
    void ChooseFolder();
    void Captured(collect::JudgedCapture capture);
    void StoreSettings();
    // Shows the session's state: controls, guidance, image, checks, history.
    void Refresh();
    void ShowImage();
    void ShowVerdict();
    void AppendHistory();
    void Warn(const std::string& text);

    CollectDialogSettings& settings_;
    PageCaptureDriver driver_;
    std::unique_ptr<collect::CollectionSession> session_;
    std::uint64_t historyShown_ = 0;

    QLineEdit* folder_ = nullptr;
    QPushButton* browse_ = nullptr;
    QSpinBox* fingers_ = nullptr;
    QSpinBox* firstFinger_ = nullptr;
    QSpinBox* impressions_ = nullptr;
    QSpinBox* lowestQuality_ = nullptr;
    QCheckBox* refuseDefects_ = nullptr;
    QLabel* next_ = nullptr;
    QLabel* guidance_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* image_ = nullptr;
    QLabel* checks_ = nullptr;
    QLabel* sensorVerdict_ = nullptr;
    QLabel* verdict_ = nullptr;
    QListWidget* history_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* retake_ = nullptr;
    QPushButton* skipFinger_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* evaluate_ = nullptr;
    QPushButton* close_ = nullptr;
    bool evaluateAsked_ = false;
};
