// The device page view: input reaches the model, model changes reach the
// widgets, the image box and the page's drawings are painted where the page
// put them.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "imaging/image_display.h"
#include "platform/qt/image_box.h"
#include "platform/qt/output_log_view.h"
#include "resources/resource_ids.h"
#include "tests/qt/page_view_fixture.h"

namespace {

using qt_testing::PageViewFixture;

// Covers each kind of input widget and checks that the model sees the user's action.
TEST(PageView, ButtonsEditsChecksAndCombosReachTheModel) {
    PageViewFixture f(pages::PageKind::KV560);
    f.OpenAndShow();

    QTest::mouseClick(f.Widget<QPushButton>(IDC_CLEAR), Qt::LeftButton);
    // The model keeps "\r\n", while the log shows a single "\n" for it.
    EXPECT_EQ(f.Model().Get(IDC_OUTPUT).text, "Sorrel Technology Inc.\r\n ");
    EXPECT_EQ(f.Widget<platform::qt::OutputLogView>(IDC_OUTPUT)->ShownText().toStdString(), "Sorrel Technology Inc.\n ");

    auto* finger = f.Widget<QLineEdit>(IDC_FINGERID);
    finger->clear();
    // Both the widget and the model are emptied, so the typed "17" is the whole text afterwards.
    f.Model().SetDlgItemText(IDC_FINGERID, "");
    QTest::keyClicks(finger, "17");
    EXPECT_EQ(f.Model().Get(IDC_FINGERID).text, "17");

    // A digits-only field refuses a letter: model and widget keep the digits.
    auto* steup = f.Widget<QLineEdit>(IDC_STEUP_VALUE);
    f.Model().SetDlgItemText(IDC_STEUP_VALUE, "");
    // The 'x' is dropped and the digits on either side of it are kept, giving "50".
    QTest::keyClicks(steup, "5x0");
    EXPECT_EQ(f.Model().Get(IDC_STEUP_VALUE).text, "50");
    EXPECT_EQ(steup->text(), QStringLiteral("50"));

    // A character outside Latin-1 is refused instead of turning into '?'.
    QKeyEvent euro(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("\u20ac"));
    // `sendEvent` delivers synchronously, so the checks just below already see whether the
    // character was taken.
    QApplication::sendEvent(finger, &euro);
    EXPECT_EQ(f.Model().Get(IDC_FINGERID).text, "17");
    EXPECT_EQ(finger->text(), QStringLiteral("17"));

    QTest::mouseClick(f.Widget<QCheckBox>(IDC_SAVE_IMAGE), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(f.Model().Get(IDC_SAVE_IMAGE).checked, 1);

    auto* combo = f.Widget<QComboBox>(IDC_LED_SELECT);
    ASSERT_EQ(combo->count(), 3);
    combo->setCurrentIndex(0);
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    // From index 0, two Down presses move to index 2, and the model's selection follows the
    // keyboard.
    EXPECT_EQ(f.Model().Get(IDC_LED_SELECT).currentSelection, 2);
}

TEST(PageView, ModelChangesReachTheWidgets) {
    PageViewFixture f(pages::PageKind::KV560);
    f.OpenAndShow();
    auto* enroll = f.Widget<QPushButton>(IDC_ENROLL);
    // Sets the opposite of the current state, so the check proves that a change actually arrived
    // at the widget.
    f.Model().EnableWindow(IDC_ENROLL, !enroll->isEnabled());
    EXPECT_EQ(enroll->isEnabled(), f.Model().Get(IDC_ENROLL).enabled);
    f.Model().ShowWindow(IDC_EXIST, false);
    EXPECT_FALSE(f.Widget<QPushButton>(IDC_EXIST)->isVisible());
    f.Model().SetDlgItemText(IDC_USERNAME, "Failed");
    EXPECT_EQ(f.Widget<QLineEdit>(IDC_USERNAME)->text(), QStringLiteral("Failed"));
    f.Model().CheckDlgButton(IDC_LED_ON_AFTER_BLINK, 1);
    EXPECT_TRUE(f.Widget<QCheckBox>(IDC_LED_ON_AFTER_BLINK)->isChecked());
    f.Model().SetCurSel(IDC_LED_SELECT, 1);
    EXPECT_EQ(f.Widget<QComboBox>(IDC_LED_SELECT)->currentIndex(), 1);
}

TEST(PageView, EveryControlIsNamedAndPressableThroughAccessibility) {
    PageViewFixture f(pages::PageKind::KV560);
    f.OpenAndShow();
    // Yields an empty name when the widget has no accessible interface, which then fails the
    // emptiness check below.
    auto name = [](QWidget* w) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        return a ? a->text(QAccessible::Name) : QString();
    };
    EXPECT_EQ(name(f.view->ControlWidget(IDC_OUTPUT)), QStringLiteral("Output log"));
    EXPECT_EQ(name(f.view->ControlWidget(IDC_USERNAME)), QStringLiteral("User Name"));
    EXPECT_EQ(name(f.view->ControlWidget(IDC_BLINK_TIME)), QStringLiteral("Blink Time"));
    EXPECT_EQ(name(f.view->ImageBoxWidget()), QStringLiteral("Fingerprint image"));
    EXPECT_EQ(f.view->ControlWidget(IDC_LED_SELECT)->accessibleName(), QStringLiteral("LED selection"));
    for (const auto& control : f.Model().Template().controls) {
        if (control.id < 0 || control.kind == res::ControlKind::Label) continue;
        QWidget* widget = f.view->ControlWidget(control.id);
        ASSERT_NE(widget, nullptr) << control.id;
        // On Linux a combo box's accessible name is its current text; its own name is the widget's.
        const QString shownName =
            control.kind == res::ControlKind::ComboBox ? widget->accessibleName() : name(widget);
        EXPECT_FALSE(shownName.isEmpty()) << "control " << control.id << " has no accessible name";
        // A push button's accessible name must equal its template caption exactly.
        if (control.kind == res::ControlKind::PushButton) {
            EXPECT_EQ(name(widget).toStdString(), std::string(control.caption));
        }
    }
    QAccessibleInterface* clear = QAccessible::queryAccessibleInterface(f.view->ControlWidget(IDC_CLEAR));
    ASSERT_NE(clear->actionInterface(), nullptr);
    // Triggers the press action through accessibility, the way a screen reader would, rather than
    // with a mouse click.
    clear->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press is animated: the click arrives a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.Model().Get(IDC_OUTPUT).text == "Sorrel Technology Inc.\r\n "; }));
}

TEST(PageView, ImageBoxShowsTheDisplayUprightAndStretched) {
    PageViewFixture f(pages::PageKind::KV560);
    f.OpenAndShow();
    auto* box = f.view->ImageBoxWidget();
    // The image box is placed at (12, 12) and is 182 by 273 pixels.
    EXPECT_EQ(box->geometry(), QRect(12, 12, 182, 273));

    // One to one: memory row r is screen row 272 - r; the value encodes the row.
    imaging::SetupImageDisplay(182, 273);
    std::vector<std::uint8_t> pixels(182 * 273);
    // Each memory row is filled with the value r % 256, so rows 256 to 272 wrap around to 0 to 16.
    for (int r = 0; r < 273; ++r) std::fill_n(pixels.begin() + r * 182, 182, std::uint8_t(r % 256));
    ASSERT_TRUE(imaging::CopyToDisplay(pixels, 182, 273));
    QImage shown = box->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(182, 273));
    // Screen row 0 shows memory row 272, whose value is 272 % 256 = 16; screen row 100 shows
    // memory row 172.
    EXPECT_EQ(qGray(shown.pixel(5, 0)), 272 % 256);
    EXPECT_EQ(qGray(shown.pixel(5, 272)), 0);
    EXPECT_EQ(qGray(shown.pixel(100, 100)), (272 - 100) % 256);

    // A 256 x 360 image shows its middle 240 columns: values encode the column.
    imaging::SetupImageDisplay(256, 360);
    pixels.assign(256 * 360, 0);
    // With a width of 256, i % 256 equals the column, so every pixel's value names its own column.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i % 256);
    ASSERT_TRUE(imaging::CopyToDisplay(pixels, 256, 360));
    shown = box->grab().toImage();
    // The middle 240 of 256 columns are 8 to 247: the left edge shows column 8, and the right edge
    // about 247, with a tolerance of 1 because 240 columns are stretched over 182 pixels.
    EXPECT_EQ(qGray(shown.pixel(0, 100)), 8);
    EXPECT_NEAR(qGray(shown.pixel(181, 100)), 247, 1);

    // Without a display the box shows nothing of it and nothing breaks.
    imaging::ReleaseImageDisplay();
    EXPECT_FALSE(box->grab().isNull());
}

TEST(PageView, DrawingsShowOverTheImageUntilAnErasingInvalidate) {
    PageViewFixture f(pages::PageKind::KV560);
    f.OpenAndShow();
    imaging::SetupImageDisplay(182, 273);
    const platform::ColorRef fill = platform::Rgb(200, 30, 40);
    // The ellipse spans x 72 to 152 and y 215 to 295, centred at (112, 255). It reaches below the
    // box, whose bottom edge is at 12 + 273 = 285.
    f.Model().Draw(platform::EllipseShape{72, 215, 152, 295, {platform::PenStyle::Solid, 1, fill},
                                          platform::SolidBrush{fill}});
    f.Model().UpdateWindow();
    QImage page = f.view->grab().toImage();
    EXPECT_EQ(page.pixelColor(112, 255), QColor(200, 30, 40)) << "inside the image box";
    EXPECT_EQ(page.pixelColor(112, 290), QColor(200, 30, 40)) << "below the image box";

    // An erasing invalidate removes the drawing: inside the box the blank grey shows again, and
    // below the box the red is gone.
    f.Model().Invalidate(true);
    f.Model().UpdateWindow();
    page = f.view->grab().toImage();
    EXPECT_EQ(qGray(page.pixel(112, 255)), imaging::kBlankGrey);
    EXPECT_NE(page.pixelColor(112, 290), QColor(200, 30, 40));
}

TEST(PageView, RepaintsAreCoalescedButTheLastIsNotLost) {
    PageViewFixture f(pages::PageKind::KV560);
    f.OpenAndShow();
    const int before = f.view->Throttle().Repaints();
    const int draws = f.Model().ImageDrawCount();
    // No events run during the 500 calls, so at most one repaint can happen within the burst.
    for (int i = 0; i < 500; ++i) f.Model().DrawImage(12, 12);
    EXPECT_EQ(f.Model().ImageDrawCount(), draws + 500);  // the model still sees every call
    const int burst = f.view->Throttle().Repaints() - before;
    EXPECT_LE(burst, 1);
    // Exactly one more repaint follows later, carrying out the last request.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.view->Throttle().Repaints() - before == burst + 1; }, 2000));
}

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // Returns false so the widget still receives and handles its paint event.
        return false;
    }
};

TEST(PageView, UpdateWindowGoesThroughTheSameThrottle) {
    PageViewFixture f(pages::PageKind::KV560);
    f.OpenAndShow();
    PaintCounter counter;
    f.view->installEventFilter(&counter);
    const int before = f.view->Throttle().Repaints();
    for (int i = 0; i < 500; ++i) {
        f.Model().Invalidate(true);
        f.Model().UpdateWindow();
    }
    // A single pass of the event loop: with the throttle in place, the 500 requests produce at
    // most one paint here.
    QCoreApplication::processEvents();
    EXPECT_LE(counter.paints, 1) << "a burst of updates paints at most once at once";
    // The last request is carried out once the interval has passed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.view->Throttle().Repaints() > before; }, 2000));
    f.view->removeEventFilter(&counter);
}

TEST(PageView, ANewImageRepaintsTheImageBoxButNotTheControls) {
    PageViewFixture f(pages::PageKind::KV560);
    f.OpenAndShow();
    // Lets the paints caused by showing the page finish, so the counters only see what the test
    // causes.
    QTest::qWait(50);
    PaintCounter box, button;
    f.view->ImageBoxWidget()->installEventFilter(&box);
    f.view->ControlWidget(IDC_GETIMAGE)->installEventFilter(&button);
    for (int i = 0; i < 20; ++i) {
        f.Model().DrawImage(12, 12);
        QApplication::processEvents();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.paints > 0; }, 2000));
    QTest::qWait(50);
    // Fewer than 20 box paints, although the event loop ran after every one of the 20 draws.
    EXPECT_LT(box.paints, 20);  // coalesced
    EXPECT_EQ(button.paints, 0);
    // An erasing invalidate repaints where the drawings were, still not the controls.
    f.Model().Draw(platform::LineShape{300, 40, 320, 60, {}});
    f.Model().Invalidate(true);
    QTest::qWait(100);
    EXPECT_EQ(button.paints, 0);
}

}  // namespace
