/*
 * Draws the status bar's one-line summary of the current page's last image, or of its failed
 * capture, and exposes the same line to screen readers. ShowLastImageOf compares the record
 * pointer and revision with the last call, and reads the record only when they differ. SetText
 * repaints and raises an accessibility event only when the text really changes. An accessibility
 * factory, installed by the first ImageStatus built, gives each widget an interface with a fixed
 * name and the line as its value, description and read-only text.
 */
#include "app/qt/image_status.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include "quality/image_checks.h"
#include "report/session_record.h"

namespace {

const QString kNoImage = QStringLiteral("No image yet");

// Name "Last image"; the line is the value, the description and the text
// (read-only), so a screen reader reads it whichever it asks for.
class ImageStatusAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    // Reported with the status bar role. QAccessibleWidget keeps the widget pointer, which Line
    // reads back.
    explicit ImageStatusAccessible(ImageStatus* line) : QAccessibleWidget(line, QAccessible::StatusBar) {}

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
            case QAccessible::Name: return QString::fromLatin1(ImageStatus::kAccessibleName);
            case QAccessible::Value:
            case QAccessible::Description: return Line();
            default: return QAccessibleWidget::text(kind);
        }
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // Only the text interface is added; every other interface request goes to the widget's
        // defaults.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The text, read-only and without a caret or selection.
    QString text(int start, int end) const override { return Line().mid(start, end - start); }
    int characterCount() const override { return int(Line().size()); }
    // No selection exists: both ends are reported as 0, and the setters below do nothing.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // The whole line is one run without attributes, from 0 to its length.
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QString Line() const { return static_cast<ImageStatus*>(widget())->text(); }
};

QAccessibleInterface* ImageStatusFactory(const QString& className, QObject* object) {
    // Qt asks each installed factory in turn. This one answers only for ImageStatus objects and
    // returns null for anything else.
    if (className != QLatin1String("ImageStatus")) return nullptr;
    auto* line = qobject_cast<ImageStatus*>(object);
    return line != nullptr ? new ImageStatusAccessible(line) : nullptr;
}

}  // namespace

ImageStatus::ImageStatus(QWidget* parent) : QWidget(parent), text_(kNoImage) {
    // The static local runs its initializer once, so the factory is installed on the first
    // construction only, however many status lines are built.
    static const bool installed = (QAccessible::installFactory(ImageStatusFactory), true);
    (void)installed;
    setObjectName(QStringLiteral("imageStatus"));
    setAccessibleName(QString::fromLatin1(kAccessibleName));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ImageStatus::sizeHint() const {
    // Room for a long line, whatever line shows now: the hint never changes.
    const QFontMetrics metrics = fontMetrics();
    // The width is that of this sample line in the widget's font; the height is one text line plus
    // 4 px.
    return {metrics.horizontalAdvance(QStringLiteral("0000 x 0000 px · quality 100 · 100 minutiae · area 100 % · "
                                                     "clarity 0.00 · 00 stuck rows, 00 stuck columns")),
            metrics.height() + 4};
}

// The widget may shrink to about 12 average characters; paintEvent elides the rest.
QSize ImageStatus::minimumSizeHint() const { return {fontMetrics().averageCharWidth() * 12, sizeHint().height()}; }

void ImageStatus::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Leaves 2 px margins on the left and right. Text too long for the remaining width is cut with
    // an ellipsis at the right.
    const QRect room = rect().adjusted(2, 0, -2, 0);
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text_, Qt::ElideRight, room.width()));
}

void ImageStatus::SetText(const QString& text) {
    // An unchanged text returns early, so repeated calls cost neither a repaint nor an
    // accessibility event.
    if (text == text_) return;
    text_ = text;
    update();  // the line alone: its size never changes
    // DescriptionChanged matches the Description text that the accessible interface reports.
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

void ImageStatus::ShowLastImageOf(const report::SessionRecord* record) {
    const std::uint64_t revision = record != nullptr ? record->Revision() : 0;
    // showing_ makes the first call always run, even for nullptr, whose pointer and revision 0
    // equal the initial fields.
    if (showing_ && record == shown_ && revision == revision_) return;
    shown_ = record;
    revision_ = revision;
    showing_ = true;
    // A failed capture leaves the page's picture blank: the line says so
    // rather than describe an image no longer shown.
    if (const auto failure = record != nullptr ? record->LastFailure() : std::nullopt) {
        SetText(QStringLiteral("Last capture failed: ") + QString::fromStdString(*failure));
        return;
    }
    const auto checks = record != nullptr ? record->LastImage() : std::nullopt;
    SetText(checks ? QString::fromStdString(halvard::quality::StatusText(*checks)) : kNoImage);
}
