// Widgets for the controls of a dialog template: one widget per control, at
// its place, with the caption, alignment and accessible name it needs.
#pragma once

#include <QString>
#include <QWidget>

#include "platform/qt/dialog_units.h"
#include "resources/dialog_template.h"

namespace platform {
class Window;
}

namespace platform::qt {

// The caption without its '&' mnemonic markers ("&&" stays one '&').
QString StripMnemonic(const QString& caption);

// The caption broken into lines at blanks so that each line fits the width.
QString WrapCaption(const QString& caption, const QFontMetrics& metrics, int width);

// The name screen readers and automation use for a control: a button its
// caption, an edit the text of the label that names it, else its group.
QString AccessibleNameOf(const res::DialogTemplate& templ, const res::ControlTemplate& control);

// Creates the widget of one control (not the output log) inside parent.
QWidget* CreateControlWidget(const res::ControlTemplate& control, const DialogUnits& units, QWidget* parent);

// The width a button's or check box's caption may take.
int CaptionRoom(const QWidget* widget);

// Sets a button's, check box's or label's caption, wrapped where its style asks for it.
void SetCaption(QWidget* widget, const res::ControlTemplate& control, const QString& caption);

}  // namespace platform::qt
