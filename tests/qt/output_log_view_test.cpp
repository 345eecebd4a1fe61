// The output log view: what it shows of the model's bytes, the engineer's
// caret and selection, copying, following the end, and what a screen reader
// or automation reads.
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/qt/output_log_view.h"
#include "resources/resource_ids.h"
#include "tests/qt/page_view_fixture.h"

namespace {

using platform::qt::OutputLogView;
using qt_testing::PageViewFixture;

std::string Shown(std::string text) {
    std::erase(text, '\r');
    return text;
}

struct LogFixture : PageViewFixture {
    LogFixture() : PageViewFixture(pages::PageKind::KV560) {
        OpenAndShow();
        log = Widget<OutputLogView>(IDC_OUTPUT);
        Model().SetDlgItemText(IDC_OUTPUT, "");
        log->setFocus();
    }
    // Lets the coalesced refresh (scroll bar, drawing) happen.
    void Settle() { QTest::qWait(3 * int(platform::qt::ScreenFrameInterval().count()) + 10); }
    std::string Text() { return Model().Get(IDC_OUTPUT).text; }

    OutputLogView* log = nullptr;
};

TEST(OutputLogView, ShowsEachLineBreakOnceAndPaintsTheVisibleLines) {
    LogFixture f;
    f.Model().ReplaceSel(IDC_OUTPUT, "first\r\nsecond\nthird\rstill third\r\n");
    EXPECT_EQ(f.log->ShownText().toStdString(), "first\nsecond\nthirdstill third\n");
    EXPECT_EQ(f.log->Lines().LineCount(), 4u);

    // Pixels: a line of text is drawn near the top, nothing below the last line.
    f.Settle();
    const QImage image = f.log->viewport()->grab().toImage();
    auto inkInRows = [&](int top, int bottom) {
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return ink;
    };
    const int spacing = f.log->fontMetrics().lineSpacing();
    EXPECT_GT(inkInRows(0, spacing + 4), 0);
    EXPECT_EQ(inkInRows(4 * spacing + 8, image.height()), 0);  // the caret is on the empty fourth line
}

TEST(OutputLogView, AppendsFollowTheCaretButNeverEatTheEngineersSelection) {
    LogFixture f;
    f.page.page->AppendLog("one\r\ntwo\r\n");
    EXPECT_EQ(f.log->Caret(), f.Text().size());  // the caret behind the inserted text

    // The engineer puts the caret at the start of "two": later messages go there.
    QTest::keyClick(f.log, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(f.log, Qt::Key_Down);
    EXPECT_EQ(f.Model().Get(IDC_OUTPUT).selectionEnd, 5u);
    f.page.page->AppendLog("X\r\n");
    EXPECT_EQ(f.Text(), "one\r\nX\r\ntwo\r\n");

    // Shift+arrows select "two"; the next message lands in front of it and the selection stays.
    QTest::keyClick(f.log, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(f.log, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(f.log, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(f.log->SelectedText(), QStringLiteral("two"));
    f.page.page->AppendLog("Y");
    EXPECT_EQ(f.Text(), "one\r\nX\r\nYtwo\r\n");
    EXPECT_EQ(f.log->SelectedText(), QStringLiteral("two"));
    QTest::keyClick(f.log, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("two"));

    // Select all copies the log as shown; a line break selected whole is one "\n".
    QTest::keyClick(f.log, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f.log, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), Shown(f.Text()));

    // A range the page selects is replaced, and the caret stands behind the new text.
    f.Model().SetSel(IDC_OUTPUT, 0, 3);
    f.Model().ReplaceSel(IDC_OUTPUT, "ONE");
    EXPECT_EQ(f.log->Anchor(), f.log->Caret());
    EXPECT_EQ(f.log->Caret(), 3u);

    // Clear puts the caret back with the model; the arrow never stops inside "\r\n".
    f.page.page->OnClear();
    EXPECT_EQ(f.log->Anchor(), f.log->Caret());
    EXPECT_EQ(f.log->Caret(), f.Text().find('\n') + 1);  // behind the heading, in front of the " "
    QTest::keyClick(f.log, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(f.log, Qt::Key_End);
    EXPECT_EQ(f.log->Caret(), f.Text().find('\r'));
    QTest::keyClick(f.log, Qt::Key_Right);
    EXPECT_EQ(f.log->Caret(), f.Text().find('\n') + 1);
    QTest::keyClick(f.log, Qt::Key_Left);
    EXPECT_EQ(f.log->Caret(), f.Text().find('\r'));
}

TEST(OutputLogView, MouseClickAndDragSelectWhatIsUnderThePointer) {
    LogFixture f;
    f.page.page->AppendLog("alpha beta\r\ngamma\r\n");
    f.Settle();
    const int spacing = f.log->fontMetrics().lineSpacing();
    // Press in front of "gamma" (second row, left edge) and drag to the far right of it.
    QTest::mousePress(f.log->viewport(), Qt::LeftButton, {}, QPoint(4, 4 + spacing + spacing / 2));
    EXPECT_EQ(f.log->Caret(), 12u);
    EXPECT_EQ(f.Model().Get(IDC_OUTPUT).selectionEnd, 12u);
    QMouseEvent drag(QEvent::MouseMove, QPointF(f.log->viewport()->width() - 10, 4 + spacing + spacing / 2),
                     f.log->viewport()->mapToGlobal(QPointF(0, 0)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.log->viewport(), &drag);
    QTest::mouseRelease(f.log->viewport(), Qt::LeftButton);
    EXPECT_EQ(f.log->SelectedText(), QStringLiteral("gamma"));
    // The model keeps only a caret, at the selection's start.
    EXPECT_EQ(f.Model().Get(IDC_OUTPUT).selectionStart, 12u);
    EXPECT_EQ(f.Model().Get(IDC_OUTPUT).selectionEnd, 12u);
}

TEST(OutputLogView, FollowsTheEndUnlessTheEngineerScrolledAway) {
    LogFixture f;
    for (int i = 0; i < 300; ++i) f.page.page->AppendLine("OK, 1100 frames/s, 44.0 cm/s,  iter= " + std::to_string(i));
    QScrollBar* bar = f.log->verticalScrollBar();
    auto atTheEnd = [&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); };
    EXPECT_TRUE(QTest::qWaitFor(atTheEnd, 2000));

    bar->setValue(10);  // the engineer reads further up
    EXPECT_FALSE(f.log->FollowsCaret());
    for (int i = 0; i < 50; ++i) f.page.page->AppendLine("more");
    f.Settle();
    EXPECT_EQ(bar->value(), 10);

    // Going back to the end follows again.
    QTest::keyClick(f.log, Qt::Key_End, Qt::ControlModifier);
    f.page.page->AppendLine("last");
    EXPECT_TRUE(f.log->FollowsCaret());
    EXPECT_TRUE(QTest::qWaitFor(atTheEnd, 2000));
    EXPECT_FALSE(f.log->CaretRect().isNull());
}

TEST(OutputLogView, ScreenReadersReadTheShownTextLineByLine) {
    LogFixture f;
    f.page.page->AppendLog("first\r\nsecond\ne\rf\r\n");
    QAccessibleInterface* log = QAccessible::queryAccessibleInterface(f.log);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->text(QAccessible::Name), QStringLiteral("Output log"));
    EXPECT_TRUE(log->state().readOnly);
    QAccessibleTextInterface* text = log->textInterface();
    ASSERT_NE(text, nullptr);
    const QString shown = QStringLiteral("first\nsecond\nef\n");
    EXPECT_EQ(text->characterCount(), shown.size());
    EXPECT_EQ(text->text(0, text->characterCount()), shown);
    EXPECT_EQ(text->text(6, 9), QStringLiteral("sec"));
    EXPECT_EQ(text->cursorPosition(), shown.size());

    struct Line {
        int offset;
        QString text;
        int start, end;
    };
    const Line lines[] = {{0, "first\n", 0, 6}, {8, "second\n", 6, 13}, {13, "ef\n", 13, 16}, {14, "ef\n", 13, 16}};
    for (const Line& line : lines) {
        int start = -1, end = -1;
        EXPECT_EQ(text->textAtOffset(line.offset, QAccessible::LineBoundary, &start, &end), line.text);
        EXPECT_EQ(start, line.start) << line.offset;
        EXPECT_EQ(end, line.end) << line.offset;
    }
    int start = -1, end = -1;
    EXPECT_EQ(text->textAfterOffset(0, QAccessible::LineBoundary, &start, &end), QStringLiteral("second\n"));
    EXPECT_EQ(text->textBeforeOffset(8, QAccessible::LineBoundary, &start, &end), QStringLiteral("first\n"));

    // Selecting through the interface selects in the view; the model gets the caret.
    text->setSelection(0, 6, 12);
    EXPECT_EQ(f.log->SelectedText(), QStringLiteral("second"));
    int selStart = -1, selEnd = -1;
    text->selection(0, &selStart, &selEnd);
    EXPECT_EQ(selStart, 6);
    EXPECT_EQ(selEnd, 12);
    EXPECT_EQ(f.Model().Get(IDC_OUTPUT).selectionEnd, 7u);
}

}  // namespace
