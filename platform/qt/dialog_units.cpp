/*
 * Chooses the dialog font and converts dialog template units to pixels from that font's
 * measurements.
 */
#include "platform/qt/dialog_units.h"

#include <QApplication>
#include <QFontMetrics>
#include <cmath>

namespace platform::qt {

namespace {
// Rounded a * b / c, like the window system's dialog-unit conversion.
int MulDiv(int a, int b, int c) { return int(std::lround(double(a) * b / c)); }
}  // namespace

QFont DialogFont(const res::DialogTemplate& templ) {
    QFont font = QApplication::font();
    font.setStyleHint(QFont::SansSerif);
    // A template without a positive point size falls back to 8 points.
    font.setPointSize(templ.fontPoints > 0 ? templ.fontPoints : 8);
    return font;
}

DialogUnits DialogUnits::Of(const QFont& font) {
    const QFontMetrics metrics(font);
    const int alphabetWidth =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Half the average letter width, rounded: 52 letters taking 338 pixels give (13 + 1) / 2 = 7
    // as baseX.
    return {(alphabetWidth / 26 + 1) / 2, metrics.height()};
}

// With baseX 7, 10 units give 70 / 4 = 17.5 pixels, which lround rounds to 18.
int DialogUnits::X(int units) const { return MulDiv(units, baseX, 4); }
int DialogUnits::Y(int units) const { return MulDiv(units, baseY, 8); }

QRect DialogUnits::ToPixels(const res::Rect& rect) const {
    return {X(rect.x), Y(rect.y), X(rect.width), Y(rect.height)};
}

}  // namespace platform::qt
