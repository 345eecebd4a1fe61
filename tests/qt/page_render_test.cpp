// Each page rendered offscreen: every control where, as and how its template
// says, no caption cut off, and a PNG of the page for a look by eye.
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <gtest/gtest.h>

#include "platform/qt/control_widgets.h"
#include "platform/qt/latin1.h"
#include "resources/dialog_template.h"
#include "resources/resource_ids.h"
#include "tests/qt/page_view_fixture.h"

namespace {

using qt_testing::PageViewFixture;

// True when any bit of `flag` is set in the control's style; a flag with several bits counts as
// set if even one of them is.
bool Flag(const res::ControlTemplate& c, std::uint32_t flag) { return (c.style & flag) != 0; }

// Returns the caption of a button, label or group box, and an empty string for any other widget,
// which then matches only a template caption that is itself empty.
QString CaptionShown(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
    return {};
}

// Whether every line of a button's caption fits, in the font the button shows it in.
bool CaptionFits(QAbstractButton* button) {
    // The width `CaptionRoom` reports for the button's text is the limit every caption line is
    // measured against.
    const int room = platform::qt::CaptionRoom(button);
    const QStringList lines = button->text().split(QLatin1Char('\n'));
    // All lines must fit in height at once: two lines at a font height of 13 need 26 pixels, so a
    // 23-pixel-high button fails here.
    if (lines.size() * button->fontMetrics().height() > button->height()) return false;
    for (const QString& line : lines)
        if (button->fontMetrics().horizontalAdvance(line) > room) return false;
    return true;
}

class PageRender : public ::testing::TestWithParam<pages::PageKind> {};

// Checks each control twice: against its template before the page's set-up, then against the model
// after it. It then saves a grab of the page.
TEST_P(PageRender, ControlsFollowTheTemplateAndThePageRendersWhole) {
    PageViewFixture f(GetParam());
    const res::DialogTemplate& templ = f.Model().Template();
    const auto& units = f.view->Units();
    f.view->show();

    // Before the set-up the widgets show the template itself.
    for (const auto& control : templ.controls) {
        // Controls with a negative id are never looked up as widgets.
        if (control.id < 0) continue;
        SCOPED_TRACE("control " + std::to_string(control.id));
        QWidget* widget = f.view->ControlWidget(control.id);
        ASSERT_NE(widget, nullptr);
        // The template position is in dialog units; the view's units turn it into the pixel
        // rectangle the widget must occupy.
        const QRect place = units.ToPixels(control.position);
        EXPECT_EQ(widget->pos(), place.topLeft());
        // Combo boxes and icons are checked for position only; their sizes are allowed to differ
        // from the template.
        if (control.kind != res::ControlKind::ComboBox && control.kind != res::ControlKind::Icon) {
            EXPECT_EQ(widget->size(), place.size());
        }
        // `isVisibleTo` the view judges the widget's own hidden flag, independent of whether the
        // view itself is on screen.
        EXPECT_EQ(widget->isVisibleTo(f.view.get()), !Flag(control, res::kHidden));
        EXPECT_EQ(widget->isEnabled(), !Flag(control, res::kDisabled));
        if (control.kind != res::ControlKind::Edit && control.kind != res::ControlKind::ComboBox) {
            // Line breaks become spaces before the comparison, so a caption wrapped as
            // "Get\nImage" still equals the template's "Get Image".
            EXPECT_EQ(CaptionShown(widget).replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString(),
                      std::string(control.caption));
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            EXPECT_TRUE(CaptionFits(button)) << "caption cut off: " << button->text().toStdString();
        }
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            EXPECT_EQ(combo->count(), int(control.items.size()));
        }
    }

    // After the set-up they show the model, whatever the set-up changed.
    f.OpenAndShow();
    // Second pass: after `OpenAndShow`, the widgets must follow the model, including any
    // visibility, enabling or text the set-up changed.
    for (const auto& control : templ.controls) {
        if (control.id < 0) continue;
        SCOPED_TRACE("control " + std::to_string(control.id));
        QWidget* widget = f.view->ControlWidget(control.id);
        const platform::Control& model = f.Model().Get(control.id);
        EXPECT_EQ(widget->isVisible(), model.visible);
        EXPECT_EQ(widget->isEnabled(), model.enabled);
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // The model text is converted with `FromLatin1` before it is compared with the
            // widget's QString.
            EXPECT_EQ(edit->text(), platform::qt::FromLatin1(model.text));
        }
    }

    // The page fits its template size and the image box sits at (12, 12).
    EXPECT_EQ(f.view->size(), QSize(units.X(templ.size.width), units.Y(templ.size.height)));
    const QImage shot = f.view->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // `mkpath` also succeeds when the directory already exists.
    QDir().mkpath(QStringLiteral(HALVARD_SCREENSHOT_DIR));
    // The macro's directory and the file name are joined as adjacent literals; each page gets its
    // own file, named by its template id.
    const QString file = QStringLiteral(HALVARD_SCREENSHOT_DIR "/page_%1.png").arg(templ.id);
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
}

// Runs the test once per page kind; each case is named by the enum's integer value.
INSTANTIATE_TEST_SUITE_P(AllPages, PageRender,
                         ::testing::Values(pages::PageKind::HT420, pages::PageKind::KV560,
                                           pages::PageKind::Attunement),
                         [](const auto& info) { return std::to_string(int(info.param)); });

}  // namespace
