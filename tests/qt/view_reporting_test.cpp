// How the view reports input: every change of a widget's value reaches the
// model once, whatever caused it (typing, paste, undo, the accessibility
// interface, the keyboard), and the view's own mirroring of the model is
// never reported back.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/qt/device_select_dialog.h"
#include "platform/qt/image_box.h"
#include "platform/qt/qt_dispatcher.h"
#include "resources/resource_ids.h"
#include "tests/qt/page_view_fixture.h"
#include "tests/support/headless_platform.h"

namespace {

using platform::Notification;
using qt_testing::PageViewFixture;

// A shown KV560 page whose notifications are counted instead of handled.
struct ReportingFixture : PageViewFixture {
    ReportingFixture() : PageViewFixture(pages::PageKind::KV560) {
        OpenAndShow();
        Model().SetCommandHandler([this](int id, Notification code) { reports.push_back({id, code}); });
    }
    int Reports(int id, Notification code) const {
        return int(std::count_if(reports.begin(), reports.end(),
                                 [&](const auto& r) { return r.first == id && r.second == code; }));
    }
    std::vector<std::pair<int, Notification>> reports;
};

QAccessibleInterface* Accessible(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

TEST(ViewReporting, EveryWayOfChangingAnEditReachesTheModelOnce) {
    struct Case {
        const char* how;
        std::function<void(QLineEdit*)> change;
        std::string expected;
        int changes = 1;  // changes of the text, each reported once
    };
    const Case cases[] = {
        {"typing", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_7); }, "07"},
        {"paste",
         [](QLineEdit* e) {
             QGuiApplication::clipboard()->setText(QStringLiteral("42"));
             e->paste();
         },
         "042"},
        {"undo of typing",
         [](QLineEdit* e) {
             QTest::keyClick(e, Qt::Key_9);
             e->undo();
         },
         "0", 2},
        {"accessibility: insert text",
         [](QLineEdit* e) { Accessible(e)->editableTextInterface()->insertText(0, QStringLiteral("25")); }, "250"},
        {"accessibility: replace the contents",
         [](QLineEdit* e) { Accessible(e)->editableTextInterface()->replaceText(0, 1, QStringLiteral("258")); },
         "258"},
        {"a program setting the widget's text", [](QLineEdit* e) { e->setText(QStringLiteral("500")); }, "500"},
    };
    for (const Case& c : cases) {
        ReportingFixture f;
        auto* edit = f.Widget<QLineEdit>(IDC_FINGERID);
        ASSERT_EQ(f.Model().Get(IDC_FINGERID).text, "0");
        edit->setFocus();
        edit->setCursorPosition(int(edit->text().size()));
        c.change(edit);
        EXPECT_EQ(f.Model().Get(IDC_FINGERID).text, c.expected) << c.how;
        EXPECT_EQ(edit->text().toStdString(), c.expected) << c.how;
        EXPECT_EQ(f.Reports(IDC_FINGERID, Notification::EditUpdate), c.changes) << c.how;
    }
}

TEST(ViewReporting, ModelChangesAreShownButNeverEchoed) {
    ReportingFixture f;
    f.Model().SetDlgItemText(IDC_FINGERID, "123");
    f.Model().CheckDlgButton(IDC_SAVE_IMAGE, 1);
    f.Model().SetCurSel(IDC_LED_SELECT, 1);
    EXPECT_EQ(f.Widget<QLineEdit>(IDC_FINGERID)->text(), QStringLiteral("123"));
    EXPECT_TRUE(f.Widget<QCheckBox>(IDC_SAVE_IMAGE)->isChecked());
    EXPECT_EQ(f.Widget<QComboBox>(IDC_LED_SELECT)->currentIndex(), 1);
    // The model's own text change notifies once (from the model); the view adds nothing.
    EXPECT_EQ(f.Reports(IDC_FINGERID, Notification::EditUpdate), 1);
    EXPECT_EQ(f.Reports(IDC_SAVE_IMAGE, Notification::Clicked), 0);
    EXPECT_EQ(f.Reports(IDC_LED_SELECT, Notification::SelChange), 0);

    // A refused edit (a letter in a digits-only field) is undone in the widget, unreported.
    auto* steup = f.Widget<QLineEdit>(IDC_STEUP_VALUE);
    Accessible(steup)->editableTextInterface()->replaceText(0, 1, QStringLiteral("5x"));
    EXPECT_EQ(steup->text(), QStringLiteral("0"));
    EXPECT_EQ(f.Model().Get(IDC_STEUP_VALUE).text, "0");
    EXPECT_EQ(f.Reports(IDC_STEUP_VALUE, Notification::EditUpdate), 0);
}

TEST(ViewReporting, AnEditThePageResetsWhileItReportsShowsThePagesText) {
    // The Attunement page refuses a bad user name by setting the last accepted
    // one back from inside the change notification.
    PageViewFixture f(pages::PageKind::Attunement);
    f.OpenAndShow();
    auto* name = f.Widget<QLineEdit>(IDC_USERNAME);
    Accessible(name)->editableTextInterface()->replaceText(0, int(name->text().size()), QStringLiteral("Bob"));
    ASSERT_EQ(f.Model().Get(IDC_USERNAME).text, "Bob");
    const std::size_t boxes = f.page.boxes.boxes.size();
    Accessible(name)->editableTextInterface()->insertText(3, QStringLiteral("!"));
    EXPECT_EQ(f.Model().Get(IDC_USERNAME).text, "Bob");
    EXPECT_EQ(name->text(), QStringLiteral("Bob"));
    EXPECT_EQ(f.page.boxes.boxes.size(), boxes + 1) << "one refusal, not one per echo";
}

TEST(ViewReporting, CheckBoxesAndCombosReportEveryWayOnce) {
    ReportingFixture f;
    auto* save = f.Widget<QCheckBox>(IDC_SAVE_IMAGE);
    Accessible(save)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(f.Model().Get(IDC_SAVE_IMAGE).checked, 1);
    QTest::mouseClick(save, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(f.Model().Get(IDC_SAVE_IMAGE).checked, 0);
    save->setFocus();
    QTest::keyClick(save, Qt::Key_Space);
    EXPECT_EQ(f.Model().Get(IDC_SAVE_IMAGE).checked, 1);
    EXPECT_EQ(f.Reports(IDC_SAVE_IMAGE, Notification::Clicked), 3);

    // A toggle the model refuses (the control is disabled there) springs back.
    f.Model().EnableWindow(IDC_SAVE_IMAGE, false);
    save->setChecked(false);
    EXPECT_TRUE(save->isChecked());
    EXPECT_EQ(f.Reports(IDC_SAVE_IMAGE, Notification::Clicked), 3);

    auto* combo = f.Widget<QComboBox>(IDC_LED_SELECT);
    combo->setCurrentIndex(2);
    EXPECT_EQ(f.Model().Get(IDC_LED_SELECT).currentSelection, 2);
    EXPECT_EQ(f.Reports(IDC_LED_SELECT, Notification::SelChange), 1);
}

TEST(ViewReporting, AccessibleNamesStayAfterChoicesAndUpdates) {
    ReportingFixture f;
    auto* combo = f.Widget<QComboBox>(IDC_LED_SELECT);
    combo->setCurrentIndex(1);
    EXPECT_EQ(Accessible(combo)->text(QAccessible::Name), QStringLiteral("LED selection"));
    EXPECT_EQ(Accessible(combo)->text(QAccessible::Value), combo->itemText(1));
    f.page.page->AppendLog("more\r\n");
    f.Model().Invalidate(true);
    EXPECT_EQ(Accessible(f.view->ControlWidget(IDC_OUTPUT))->text(QAccessible::Name), QStringLiteral("Output log"));
    EXPECT_EQ(Accessible(f.view->ImageBoxWidget())->text(QAccessible::Name), QStringLiteral("Fingerprint image"));
}

struct StartupDialog {
    platform::qt::QtDispatcher dispatcher;
    testing_support::RecordingMessageBoxes boxes;
    CDeviceSelectDialog dialog{dispatcher, boxes};
    QRadioButton* Radio(int id) { return qobject_cast<QRadioButton*>(dialog.View().ControlWidget(id)); }
    int Checked(int id) { return dialog.Model().Get(id).checked; }
};

TEST(ViewReporting, TheRadiosAreOneAutomaticGroupWhateverChecksThem) {
    StartupDialog s;
    s.dialog.Model().CheckDlgButton(IDC_RADIO_HT420, 1);
    QRadioButton* ht420 = s.Radio(IDC_RADIO_HT420);
    QRadioButton* kv560 = s.Radio(IDC_RADIO_KV560);
    EXPECT_EQ(Accessible(kv560)->role(), QAccessible::RadioButton);

    Accessible(kv560)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(s.Checked(IDC_RADIO_KV560), 1);
    EXPECT_EQ(s.Checked(IDC_RADIO_HT420), 0);
    EXPECT_FALSE(ht420->isChecked());

    // The arrow keys move between the radios and check the one they reach.
    s.dialog.show();
    s.dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s.dialog));
    kv560->setFocus();
    QTest::keyClick(kv560, Qt::Key_Up);
    EXPECT_TRUE(ht420->hasFocus());
    EXPECT_EQ(s.Checked(IDC_RADIO_HT420), 1);
    EXPECT_EQ(s.Checked(IDC_RADIO_KV560), 0);
    EXPECT_FALSE(kv560->isChecked());

    // A radio the model refuses (disabled there) leaves the group as the model has it.
    s.dialog.Model().EnableWindow(IDC_RADIO_KV560, false);
    kv560->setEnabled(true);
    kv560->setChecked(true);
    EXPECT_EQ(s.Checked(IDC_RADIO_KV560), 0);
    EXPECT_FALSE(kv560->isChecked());
    EXPECT_TRUE(ht420->isChecked());
    s.dialog.Model().EnableWindow(IDC_RADIO_KV560, true);

    // The model may clear every radio; the view shows that too.
    s.dialog.Model().CheckDlgButton(IDC_RADIO_HT420, 0);
    EXPECT_FALSE(ht420->isChecked());
    EXPECT_FALSE(kv560->isChecked());
}

}  // namespace
