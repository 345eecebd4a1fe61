#include "app/qt/image_status.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "quality/image_checks.h"
#include "report/session_record.h"

namespace {

const QString kNoImage = QStringLiteral("No image yet");

// Name "Last image"; the line is the value, the description and the text
// (read-only), so a screen reader reads it whichever it asks for.
class ImageStatusAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ImageStatusAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StatusBar) {}

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
            case QAccessible::Name: return QString::fromLatin1(ImageStatus::kAccessibleName);
            case QAccessible::Value:
            case QAccessible::Description: return Line();
            default: return QAccessibleWidget::text(kind);
        }
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The text, read-only and without a caret or selection.
    QString text(int start, int end) const override { return Line().mid(start, end - start); }
    int characterCount() const override { return int(Line().size()); }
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
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QString Line() const { return static_cast<QLabel*>(widget())->text(); }
};

QAccessibleInterface* ImageStatusFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("ImageStatus")) return nullptr;
    auto* label = qobject_cast<QLabel*>(object);
    return label != nullptr ? new ImageStatusAccessible(label) : nullptr;
}

}  // namespace

ImageStatus::ImageStatus(QWidget* parent) : QLabel(kNoImage, parent) {
    static const bool installed = (QAccessible::installFactory(ImageStatusFactory), true);
    (void)installed;
    setObjectName(QStringLiteral("imageStatus"));
    setAccessibleName(QString::fromLatin1(kAccessibleName));
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void ImageStatus::ShowLastImageOf(const report::SessionRecord* record) {
    const std::uint64_t revision = record != nullptr ? record->Revision() : 0;
    if (showing_ && record == shown_ && revision == revision_) return;
    shown_ = record;
    revision_ = revision;
    showing_ = true;
    const auto checks = record != nullptr ? record->LastImage() : std::nullopt;
    const QString line = checks ? QString::fromStdString(halvard::quality::StatusText(*checks)) : kNoImage;
    if (line == text()) return;
    setText(line);
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}
