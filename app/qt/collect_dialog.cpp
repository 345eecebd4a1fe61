/*
 * Builds the Collect Impressions dialog and wires it to a collect::CollectionSession that works
 * through a PageCaptureDriver on the page. The constructor creates the session, then lays out the
 * set form, the quality gate, the progress labels, the image column and the button row. Each
 * button calls one session method and then Refresh, which sets every control's enabled state, the
 * next-impression text, the progress bar, the verdict and the history from the session alone.
 * Captures come back through the driver's callback into Captured. Every edit to a setting is
 * written straight into the shared CollectDialogSettings, so the next dialog opens with it.
 */
#include "app/qt/collect_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/report_header.h"
#include "pages/base_page.h"
#include "platform/qt/app_icon.h"
#include "quality/image_checks.h"

namespace {

// The image box: room for the modules' frames (254 x 356 to 384 x 512) at about their size.
constexpr QSize kImageBox(256, 342);

// Converts exactly text.size() bytes, so an embedded zero byte does not cut the text short.
QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// A label for a control; the control is named as the label reads.
QLabel* LabelFor(const QString& text, QWidget* control) {
    auto* label = new QLabel(text);
    label->setBuddy(control);
    // The accessible name drops the '&' mnemonic marker, so "Fol&der" is announced as "Folder".
    control->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    return label;
}

// The range is set before the value: QSpinBox starts at 0-99, so setting a stored 150 first would
// clamp it to 99 and keep it there.
QSpinBox* SpinBox(int lowest, int highest, int value) {
    auto* box = new QSpinBox;
    box->setRange(lowest, highest);
    box->setValue(value);
    return box;
}

// "~/sets/a" is the engineer's home, a relative folder lies in the working folder.
std::filesystem::path FolderPath(const QString& text) {
    QString path = text;
    // Only a lone "~" or a leading "~/" is expanded, so "~/sets/a" becomes the home folder plus
    // "/sets/a", while "~user" stays literal and resolves against the working folder.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/"))) path.replace(0, 1, QDir::homePath());
    // An empty field gives an empty path rather than resolving to the working folder itself.
    if (path.isEmpty()) return {};
    // encodeName turns the text into the local file-name encoding before it becomes a
    // std::filesystem::path.
    return QFile::encodeName(QDir::current().absoluteFilePath(path)).toStdString();
}

collect::ReaderFacts ReaderOf(const report::ReportHeader& header) { return {header.module, header.device}; }

}  // namespace

// driver_ is declared before session_, so it is built first and the session can be made over it in
// the body; each judged capture it reports goes to Captured.
CollectImpressionsDialog::CollectImpressionsDialog(pages::CBasePage& page, CollectDialogSettings& settings,
                                                   QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      driver_(page, this, [this](collect::JudgedCapture capture) { Captured(std::move(capture)); }) {
    // The page's report header supplies both the reader facts and the verdict names handed to the
    // session.
    const report::ReportHeader header = app::ReportHeaderFor(page);
    session_ = std::make_unique<collect::CollectionSession>(driver_, ReaderOf(header), header.verdictNames);
    // The gate from the last dialog applies before the first capture.
    session_->SetGate(settings_.gate);
    setWindowTitle(QString::fromLatin1(kTitle));
    setWindowIcon(platform::qt::AppIcon());
    setObjectName(QStringLiteral("collectImpressions"));

    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right);
    auto* whole = new QVBoxLayout(this);
    whole->addLayout(columns);

    // BuildProgress returns nothing but creates next_, guidance_, progress_, history_ and the
    // image column, so it must run before any of them is added below.
    left->addWidget(BuildSet());
    left->addWidget(BuildGate());
    BuildProgress();
    left->addWidget(next_);
    left->addWidget(guidance_);
    left->addWidget(progress_);
    left->addWidget(LabelFor(tr("&History"), history_));
    left->addWidget(history_, 1);
    right->addWidget(image_);
    right->addWidget(checks_);
    right->addWidget(sensorVerdict_);
    right->addWidget(verdict_);
    right->addStretch(1);
    whole->addLayout(BuildButtons());
    // One Refresh up front so the controls match the new session's state before the dialog is
    // shown.
    Refresh();
}

CollectImpressionsDialog::~CollectImpressionsDialog() {
    // The reader is freed; its answer finds no dialog and is dropped.
    if (session_->State() == collect::SessionState::Capturing) driver_.AbortCapture();
}

QWidget* CollectImpressionsDialog::BuildSet() {
    auto* set = new QGroupBox(tr("Set"), this);
    auto* form = new QFormLayout(set);
    // Each field starts from the stored settings, so the dialog reopens with what was last entered
    // in this run.
    folder_ = new QLineEdit(settings_.folder);
    browse_ = new QPushButton(tr("&Browse..."));
    // With autoDefault off, Enter in the folder field goes to Start, the default button, and not
    // to Browse.
    browse_->setAutoDefault(false);
    connect(browse_, &QPushButton::clicked, this, &CollectImpressionsDialog::ChooseFolder);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse_);
    form->addRow(LabelFor(tr("Fol&der"), folder_), folderRow);
    fingers_ = SpinBox(1, collect::kMaxFingers, settings_.plan.fingers);
    form->addRow(LabelFor(tr("F&ingers"), fingers_), fingers_);
    firstFinger_ = SpinBox(0, collect::kMaxFingerNumber, settings_.plan.firstFinger);
    form->addRow(LabelFor(tr("First finger &number"), firstFinger_), firstFinger_);
    impressions_ = SpinBox(1, collect::kMaxImpressionsPerFinger, settings_.plan.impressionsPerFinger);
    form->addRow(LabelFor(tr("Impressions &per finger"), impressions_), impressions_);
    // Connected only after every control holds its stored value. StoreSettings reads all controls,
    // including the gate controls that BuildGate creates later.
    connect(folder_, &QLineEdit::textChanged, this, &CollectImpressionsDialog::StoreSettings);
    for (QSpinBox* box : {fingers_, firstFinger_, impressions_})
        connect(box, &QSpinBox::valueChanged, this, &CollectImpressionsDialog::StoreSettings);
    return set;
}

QWidget* CollectImpressionsDialog::BuildGate() {
    auto* gate = new QGroupBox(tr("Quality gate"), this);
    auto* gateForm = new QFormLayout(gate);
    lowestQuality_ = SpinBox(0, 100, settings_.gate.lowestQuality);
    gateForm->addRow(LabelFor(tr("Lowest &quality"), lowestQuality_), lowestQuality_);
    refuseDefects_ = new QCheckBox(tr("Refuse stuck rows or &columns"));
    refuseDefects_->setChecked(settings_.gate.refuseDefects);
    gateForm->addRow(refuseDefects_);
    connect(lowestQuality_, &QSpinBox::valueChanged, this, &CollectImpressionsDialog::StoreSettings);
    connect(refuseDefects_, &QCheckBox::toggled, this, &CollectImpressionsDialog::StoreSettings);
    return gate;
}

void CollectImpressionsDialog::BuildProgress() {
    next_ = new QLabel(this);
    QFont bold = next_->font();
    bold.setBold(true);
    next_->setFont(bold);
    guidance_ = new QLabel(this);
    guidance_->setWordWrap(true);
    progress_ = new QProgressBar(this);
    progress_->setAccessibleName(tr("Impressions kept"));
    history_ = new QListWidget(this);
    history_->setMinimumSize(420, 120);
    history_->setWordWrap(true);
    history_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    image_ = new QLabel(tr("No image yet"), this);
    // A fixed size keeps the layout still whatever frame size the module delivers.
    image_->setFixedSize(kImageBox);
    image_->setAlignment(Qt::AlignCenter);
    image_->setFrameShape(QFrame::StyledPanel);
    image_->setAccessibleName(tr("Captured image"));
    // Looping over the member pointers' addresses lets one block create and style all three
    // labels.
    for (QLabel** label : {&checks_, &sensorVerdict_, &verdict_}) {
        *label = new QLabel(this);
        (*label)->setWordWrap(true);
        (*label)->setMaximumWidth(kImageBox.width());
        (*label)->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    verdict_->setFont(bold);
}

QLayout* CollectImpressionsDialog::BuildButtons() {
    auto* row = new QHBoxLayout;
    // Creates a button, connects its click to the member function act, and appends it to the row
    // in call order.
    auto button = [&](const QString& text, void (CollectImpressionsDialog::*act)()) {
        auto* b = new QPushButton(text, this);
        connect(b, &QPushButton::clicked, this, act);
        row->addWidget(b);
        return b;
    };
    start_ = button(tr("&Start"), &CollectImpressionsDialog::Start);
    retake_ = button(tr("&Retake"), &CollectImpressionsDialog::Retake);
    skipFinger_ = button(tr("S&kip Finger"), &CollectImpressionsDialog::SkipFinger);
    stop_ = button(tr("S&top"), &CollectImpressionsDialog::Stop);
    row->addStretch(1);
    evaluate_ = button(tr("&Evaluate..."), &CollectImpressionsDialog::EvaluateCollection);
    // Close goes through reject, so it shares the capture-stopping path with Escape and the close
    // box.
    close_ = new QPushButton(tr("Close"), this);
    connect(close_, &QPushButton::clicked, this, &CollectImpressionsDialog::reject);
    row->addWidget(close_);
    start_->setDefault(true);
    for (QPushButton* b : {retake_, skipFinger_, stop_, evaluate_, close_}) b->setAutoDefault(false);
    return row;
}

void CollectImpressionsDialog::ChooseFolder() {
    // A cancelled folder dialog returns an empty string, which leaves the field unchanged.
    const QString chosen = QFileDialog::getExistingDirectory(this, tr("Collection Folder"), folder_->text());
    if (!chosen.isEmpty()) folder_->setText(chosen);
}

void CollectImpressionsDialog::StoreSettings() {
    settings_.folder = folder_->text();
    // The brace order must follow CollectionPlan's member order: first finger, fingers,
    // impressions per finger.
    settings_.plan = {firstFinger_->value(), fingers_->value(), impressions_->value()};
    settings_.gate = {lowestQuality_->value(), refuseDefects_->isChecked()};
    // Refresh disables only the set fields, so the gate can change during a run; each change is
    // passed to the session at once.
    session_->SetGate(settings_.gate);
}

void CollectImpressionsDialog::Start() {
    // Stores first, so the folder and plan handed to the session are the ones on screen.
    StoreSettings();
    const auto problem = session_->Start({FolderPath(folder_->text()), settings_.plan});
    // Refresh runs before Warn, so the controls already show the session's state while the message
    // box is up.
    Refresh();
    if (problem) Warn(*problem);
}

void CollectImpressionsDialog::Retake() {
    session_->Retake();
    Refresh();
}

void CollectImpressionsDialog::SkipFinger() {
    session_->SkipFinger();
    Refresh();
}

void CollectImpressionsDialog::Stop() {
    session_->Stop();
    Refresh();
}

void CollectImpressionsDialog::EvaluateCollection() {
    // Matches Refresh, which shows Evaluate only for a complete session. The flag is set before
    // accept so the opener can read it once exec returns.
    if (!session_->Complete()) return;
    evaluateAsked_ = true;
    accept();
}

void CollectImpressionsDialog::reject() {
    if (session_->State() == collect::SessionState::Capturing) session_->Stop();
    QDialog::reject();
}

void CollectImpressionsDialog::Captured(collect::JudgedCapture capture) {
    // The result is read before the capture is moved into the session.
    const bool image = capture.result == collect::JudgedCapture::Result::Image;
    session_->Captured(std::move(capture));
    if (image) ShowImage();
    Refresh();
}

void CollectImpressionsDialog::Refresh() {
    using collect::SessionState;
    const SessionState state = session_->State();
    const collect::CollectionRun* run = session_->Run();
    for (QWidget* w : std::initializer_list<QWidget*>{folder_, browse_, fingers_, firstFinger_, impressions_})
        w->setEnabled(state == SessionState::Idle);
    // Start is offered when idle, when paused, or when finished with impressions still missing.
    start_->setEnabled(state == SessionState::Idle || state == SessionState::Paused ||
                       (state == SessionState::Finished && !session_->Complete()));
    retake_->setEnabled(session_->CanRetake());
    skipFinger_->setEnabled(run != nullptr && session_->Next().has_value());
    stop_->setEnabled(run != nullptr);
    evaluate_->setVisible(session_->Complete());

    // For example "Next: finger 3, impression 2 of 5". Without a next slot an open run reads
    // "nothing left to take", and no run reads "-".
    if (const auto next = session_->Next(); next && run)
        next_->setText(tr("Next: finger %1, impression %2 of %3")
                           .arg(next->finger)
                           .arg(next->impression)
                           .arg(run->Plan().impressionsPerFinger));
    else
        next_->setText(run ? tr("Next: nothing left to take") : tr("Next: -"));
    guidance_->setText(FromUtf8(session_->Guidance()));
    if (run) {
        // With a plan of size 6 and 4 held, the bar reads "4 of 6 impressions kept".
        progress_->setRange(0, run->Plan().Size());
        progress_->setValue(run->Held());
        progress_->setFormat(tr("%v of %m impressions kept"));
    } else {
        // The range is 0-1 and not 0-0, because QProgressBar shows a busy indicator for a 0-0
        // range.
        progress_->setRange(0, 1);
        progress_->setValue(0);
        progress_->setFormat(tr("No collection open"));
    }
    ShowVerdict();
    AppendHistory();
    // The alert is shown only after the controls are refreshed.
    if (const auto alert = session_->TakeAlert()) Warn(*alert);
}

void CollectImpressionsDialog::ShowImage() {
    const auto& capture = session_->LastImage();
    if (!capture) return;
    // bytesPerLine equals width, one byte per grey pixel. This QImage wraps the buffer without
    // copying, but scaled() makes a new image, so the pixmap does not depend on the buffer.
    const QImage picture(capture->picture.data(), capture->width, capture->height, capture->width,
                         QImage::Format_Grayscale8);
    // Keeping the aspect ratio inside 256 x 342 turns a 384 x 512 frame into 256 x 341.
    image_->setPixmap(QPixmap::fromImage(picture.scaled(kImageBox, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    checks_->setText(FromUtf8(halvard::quality::StatusText(capture->checks)));
    // Without a verdict name, the sensor's raw verdict number is shown.
    sensorVerdict_->setText(capture->verdictName.empty() ? tr("Sensor: verdict %1").arg(capture->sensorVerdict)
                                                         : tr("Sensor: %1").arg(FromUtf8(capture->verdictName)));
}

void CollectImpressionsDialog::ShowVerdict() {
    const auto& step = session_->LastStep();
    if (!step) return;
    const QString name = FromUtf8(collect::ImpressionName(step->slot));
    switch (step->kind) {
    case collect::StepKind::Kept: verdict_->setText(tr("Kept as %1.png").arg(name)); break;
    case collect::StepKind::Refused: {
        const auto& capture = session_->LastImage();
        // A refusal lists the gate's reasons from the last image, or nothing if there is none.
        verdict_->setText(tr("Taken again: %1").arg(capture ? FromUtf8(capture->gate.reasons) : QString()));
        break;
    }
    case collect::StepKind::Failed:
    case collect::StepKind::NotWritten: verdict_->setText(FromUtf8(step->text)); break;
    }
    // The image's accessible description pairs the impression name with the check text.
    image_->setAccessibleDescription(tr("%1: %2").arg(name, checks_->text()));
}

void CollectImpressionsDialog::AppendHistory() {
    const auto& lines = session_->History();
    const std::uint64_t total = session_->NotesTaken();
    // The session keeps only recent lines, while NotesTaken counts every note. For example, 50
    // taken with 40 shown and 8 kept gives min(10, 8) = 8, so the last 8 are added and 2 that were
    // never shown are lost.
    const std::uint64_t fresh = std::min<std::uint64_t>(total - historyShown_, lines.size());
    for (std::size_t i = lines.size() - std::size_t(fresh); i < lines.size(); ++i) history_->addItem(FromUtf8(lines[i]));
    while (history_->count() > int(collect::CollectionSession::kHistoryLines)) delete history_->takeItem(0);
    // Scrolls only when lines were added, so a Refresh with nothing new leaves the scroll position
    // alone.
    if (fresh > 0) history_->scrollToBottom();
    historyShown_ = total;
}

void CollectImpressionsDialog::Warn(const std::string& text) {
    QMessageBox::warning(this, QString::fromLatin1(kTitle), FromUtf8(text));
}
