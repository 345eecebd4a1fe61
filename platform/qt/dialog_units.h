// Dialog units to pixels. A dialog unit is a quarter of the dialog font's
// average character width horizontally and an eighth of its height
// vertically, so a layout follows the font and the screen.
#pragma once

#include <QFont>
#include <QRect>

#include "resources/dialog_template.h"

namespace platform::qt {

// The font dialogs are laid out in: the desktop's sans serif face at the
// template's point size (the templates name a font that Linux desktops lack).
QFont DialogFont(const res::DialogTemplate& templ);

struct DialogUnits {
    int baseX = 0;  // average character width in pixels
    int baseY = 0;  // font height in pixels

    static DialogUnits Of(const QFont& font);
    int X(int units) const;
    int Y(int units) const;
    QRect ToPixels(const res::Rect& rect) const;
};

}  // namespace platform::qt
