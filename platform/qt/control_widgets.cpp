/*
 * Turns dialog template controls into Qt widgets, placed in pixels converted from dialog units.
 * CreateControlWidget picks the widget class by control kind, sets its geometry and then calls
 * SetCaption. SetCaption wraps multiline button captions with WrapCaption and narrows the font
 * with FitCaption to fit the room that CaptionRoom computes. Every measurement uses text with its
 * '&' markers stripped, and AccessibleNameOf chooses the name from the template.
 */
#include "platform/qt/control_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>

#include "platform/qt/app_icon.h"
#include "platform/qt/latin1.h"

namespace platform::qt {

namespace {

constexpr int kIconPixels = 32;  // the size an icon control shows its icon at

constexpr int kButtonPadding = 4;  // between a push button's edge and its caption, each side
constexpr int kNarrowestStretch = 80;  // a caption is narrowed at most this far (percent) to fit

bool Has(const res::ControlTemplate& control, std::uint32_t flag) { return (control.style & flag) != 0; }

// Narrows the widget's font just enough for every caption line to fit, so a
// wide desktop font does not cut off a caption that fits with the narrow font
// the dialog was designed for.
void FitCaption(QWidget* widget, const QString& caption, int room) {
    // Starts from the parent's font so that a repeated call measures with the unnarrowed dialog
    // font, not with a stretch left by an earlier call.
    QFont font = widget->parentWidget() ? widget->parentWidget()->font() : widget->font();
    int widest = 0;
    for (const QString& line : caption.split(QLatin1Char('\n')))
        widest = std::max(widest, QFontMetrics(font).horizontalAdvance(StripMnemonic(line)));
    // Example: room 90 and widest 100 give stretch 90; widest 150 would give 60, which is clamped
    // to 80. With room zero or less the font stays as it is.
    if (widest > room && room > 0) font.setStretch(std::max(kNarrowestStretch, room * 100 / widest));
    // Set even when the caption fits, so a caption that becomes shorter gets the full-width font
    // back.
    widget->setFont(font);
}

}  // namespace

QString StripMnemonic(const QString& caption) {
    QString plain;
    plain.reserve(caption.size());
    // A lone '&' is dropped, '&&' yields one '&', and a trailing '&' is dropped: "Sa&ve && Quit&"
    // becomes "Save & Quit".
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) {
            plain += caption[i];
        } else if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
            plain += QLatin1Char('&');
            ++i;
        }
    }
    return plain;
}

QString WrapCaption(const QString& caption, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(StripMnemonic(caption)) <= width) return caption;
    QStringList lines;
    QString line;
    // Greedy: words join the line until the next one would overflow. The first word of a line is
    // always taken, so a word wider than the width gets a line of its own. Runs of blanks collapse
    // to one.
    for (const QString& word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(StripMnemonic(candidate)) > width) {
            lines << line;
            line = word;
        } else {
            line = candidate;
        }
    }
    if (!line.isEmpty()) lines << line;
    return lines.join(QLatin1Char('\n'));
}

// Order: the explicit accessible name, then a non-edit control's own caption, then for edits and
// combo boxes the caption of a label whose labelFor equals their non-negative id, and last the
// control's group text.
QString AccessibleNameOf(const res::DialogTemplate& templ, const res::ControlTemplate& control) {
    if (!control.accessibleName.empty()) return FromLatin1(control.accessibleName);
    if (control.kind != res::ControlKind::Edit && control.kind != res::ControlKind::ComboBox)
        return StripMnemonic(FromLatin1(control.caption));
    for (const auto& other : templ.controls)
        if (other.kind == res::ControlKind::Label && other.labelFor == control.id && control.id >= 0)
            return StripMnemonic(FromLatin1(other.caption));
    return StripMnemonic(FromLatin1(control.group));
}

int CaptionRoom(const QWidget* widget) {
    const QStyle* style = widget->style();
    // Example: a 100-pixel push button leaves 92 pixels for its caption.
    if (qobject_cast<const QPushButton*>(widget)) return widget->width() - 2 * kButtonPadding;
    // Check boxes and radios also lose their indicator, the spacing after it and one more pixel.
    if (qobject_cast<const QAbstractButton*>(widget))
        return widget->width() - style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget) -
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, widget) - 1;
    return widget->width();
}

void SetCaption(QWidget* widget, const res::ControlTemplate& control, const QString& caption) {
    // CaptionRoom reads the widget's current width, so the geometry must be set before this call,
    // as CreateControlWidget does.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        const QString wrapped =
            Has(control, res::kMultiline) ? WrapCaption(caption, widget->fontMetrics(), CaptionRoom(widget)) : caption;
        FitCaption(widget, wrapped, CaptionRoom(widget));
        button->setText(wrapped);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        // Labels rely on their own word wrap, and group titles are neither wrapped nor fitted.
        label->setText(caption);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(caption);
    }
}

QWidget* CreateControlWidget(const res::ControlTemplate& control, const DialogUnits& units, QWidget* parent) {
    const QRect place = units.ToPixels(control.position);
    const QString caption = FromLatin1(control.caption);
    QWidget* widget = nullptr;
    switch (control.kind) {
        case res::ControlKind::PushButton:
        case res::ControlKind::DefPushButton: {
            auto* button = new QPushButton(parent);
            // With autoDefault off, only the template's default button becomes the default; a
            // focused button does not take that role.
            button->setDefault(control.kind == res::ControlKind::DefPushButton);
            button->setAutoDefault(false);
            widget = button;
            break;
        }
        case res::ControlKind::CheckBox: widget = new QCheckBox(parent); break;
        case res::ControlKind::RadioButton: {
            // The radios of a window form one automatic group: the arrow keys
            // move between them and check them, and checking one unchecks the
            // others, whatever checked it. The model still decides what is shown.
            auto* radio = new QRadioButton(parent);
            radio->setAutoExclusive(true);
            widget = radio;
            break;
        }
        case res::ControlKind::Edit: {
            auto* edit = new QLineEdit(parent);
            edit->setAlignment(Has(control, res::kCentered) ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
            if (Has(control, res::kReadOnly)) edit->setReadOnly(true);
            widget = edit;
            break;
        }
        case res::ControlKind::ComboBox: {
            // The template's height includes the opened list; the closed box is one line high.
            auto* combo = new QComboBox(parent);
            widget = combo;
            widget->setGeometry(place.x(), place.y(), place.width(), combo->sizeHint().height());
            break;
        }
        case res::ControlKind::Label: {
            auto* label = new QLabel(parent);
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            widget = label;
            break;
        }
        case res::ControlKind::GroupBox: widget = new QGroupBox(parent); break;
        case res::ControlKind::Icon: {
            auto* icon = new QLabel(parent);
            icon->setPixmap(AppIconPixmap(kIconPixels));
            widget = icon;
            widget->setGeometry(place.x(), place.y(), kIconPixels, kIconPixels);
            break;
        }
    }
    // Combo boxes and icons have already set their own geometry; the template rectangle would give
    // a combo box the height of its opened list.
    if (control.kind != res::ControlKind::ComboBox && control.kind != res::ControlKind::Icon)
        widget->setGeometry(place);
    SetCaption(widget, control, caption);
    // The object name carries the template id, so id 7 gives "control_7"; a control with a
    // negative id gets no name.
    if (control.id >= 0) widget->setObjectName(QStringLiteral("control_%1").arg(control.id));
    return widget;
}

}  // namespace platform::qt
