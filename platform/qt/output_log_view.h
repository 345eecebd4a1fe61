// The output log: a read-only multi-line view of one edit of the model.
//
// The view keeps no copy of the text. It draws only the lines on screen,
// straight from the model's bytes (Latin-1), found through a compact line
// index that an append extends by the appended bytes alone, so a log of
// millions of characters costs little memory and appending stays cheap.
// Lines wrap at the view's width; "\r\n" and a lone "\n" each break the line
// once, a '\r' shows nothing.
//
// Model changes only update the index and the caret; the scroll bar and the
// drawing catch up at most once per screen refresh, so a capture loop running
// flat out does not flood the GUI thread.
//
// The engineer's caret is reported to the model, so later messages follow it;
// a selection the engineer makes to copy text is kept in the view and never
// handed to the model, where the next message would replace it.
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <QTextLayout>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/qt/log_line_index.h"
#include "platform/qt/log_offset_map.h"
#include "platform/qt/repaint_throttle.h"

namespace platform {
class Window;
}

namespace platform::qt {

class OutputLogView : public QAbstractScrollArea {
    Q_OBJECT
public:
    OutputLogView(Window& model, int id, QWidget* parent);

    // Mirrors of model changes.
    void ShowWholeText();
    void ShowInsertion(std::size_t position, std::size_t removed, std::string_view inserted);
    void ShowSelection();

    // The log as shown: the model's text without its '\r' bytes.
    QString ShownText() const;
    QString SelectedText() const;
    // The shown text of model bytes [first, last).
    QString ShownTextBetween(std::size_t first, std::size_t last) const;
    std::size_t TextSize() const { return Text().size(); }
    // The selection in model byte offsets; anchor == caret when nothing is selected.
    std::size_t Anchor() const { return anchor_; }
    std::size_t Caret() const { return caret_; }
    // Selects [anchor, caret) (model byte offsets) as the engineer would.
    void Select(std::size_t anchor, std::size_t caret);
    void SelectAll();
    void CopySelection() const;
    // Whether the caret's line is on screen and later messages keep it there.
    bool FollowsCaret() const { return follow_; }
    const LogLineIndex& Lines() const { return lines_; }
    // Where the caret is drawn, in viewport coordinates (null when off screen).
    QRect CaretRect();

    // Shown positions (the accessible text's offsets) against model offsets.
    std::size_t ShownPosition(std::size_t offset);
    std::size_t ModelOffset(std::size_t shownPosition);
    std::size_t ShownLength();
    // The model offset under a viewport point.
    std::size_t OffsetAt(QPoint point);
    // The rectangle of the character at a model offset, in viewport coordinates.
    QRect CharacterRect(std::size_t offset);
    void ScrollToOffset(std::size_t offset);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::string_view Text() const;
    QString ShownLine(std::size_t line) const;
    // The line's text laid out at the viewport's width; returns its height.
    int LayOut(std::size_t line, QTextLayout& layout) const;
    int LineHeight(std::size_t line) const;
    int TextWidth() const;
    int ColumnOf(std::size_t offset, std::size_t line) const;
    std::size_t OffsetOfColumn(std::size_t line, int column) const;
    std::size_t NextPosition(std::size_t offset) const;
    std::size_t PreviousPosition(std::size_t offset) const;
    std::size_t VerticalMove(std::size_t offset, int rows);
    // The model offset in front of any '\r' bytes before offset.
    std::size_t Normalized(std::size_t offset) const;
    void MoveCaret(std::size_t offset, bool keepAnchor);
    void ReportCaret();
    void PlaceCaretFromModel();
    void RequestRefresh();
    void Refresh();
    void UpdateScrollRange();
    // The first line of the last screenful.
    std::size_t LastTopLine() const;
    void ScrollToLine(std::size_t line);
    void NotifyCaretMoved();

    Window& model_;
    const int id_;
    LogLineIndex lines_;
    LogOffsetMap shownMap_;
    std::size_t anchor_ = 0;
    std::size_t caret_ = 0;
    bool engineerSelected_ = false; // the selection was made in the view, not set by the page
    bool follow_ = true;            // keep the caret on screen as messages arrive
    bool revealCaret_ = false;      // at the next refresh, scroll the caret into view
    bool mirroring_ = false;        // the view is changed from the model: no reports back
    bool scrolling_ = false;        // the view moves its own scroll bar
    bool caretShown_ = false;
    RepaintThrottle refresh_;
};

}  // namespace platform::qt
