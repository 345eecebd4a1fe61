/*
 * Draws an output log's model text line by line and handles the engineer's caret, selection,
 * scrolling and copying over it, reading the text from the model each time. ShowWholeText and
 * ShowInsertion keep the line index and offset map in step with the model. ShowSelection and
 * PlaceCaretFromModel take the model's caret, while MoveCaret reports the engineer's caret back
 * through ReportCaret; the mirroring_ flag keeps the model's echo of that report from being
 * applied again. Scroll values are line numbers, and every wrapped row is one font line spacing
 * high, which painting, hit testing and scrolling all rely on.
 */
#include "platform/qt/output_log_view.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLine>
#include <algorithm>

#include "platform/qt/latin1.h"
#include "platform/qt/output_log_accessible.h"
#include "platform/window.h"

namespace platform::qt {

namespace {

constexpr int kMargin = 4;  // between the frame and the text

// Resets a flag on every way out of a scope.
class FlagScope {
public:
    // Restores the value the flag had before, not false, so a nested scope leaves an outer one
    // still set.
    explicit FlagScope(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = old_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool old_;
};

bool IsWordByte(char ch) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes 0xC0 and above count as word bytes, so Latin-1 letters stay inside a word on
    // double-click.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0xC0;
}

// Moves an offset that lies at or behind position by the change.
std::size_t Shifted(std::size_t offset, std::size_t position, std::size_t removed, std::size_t inserted) {
    // Example with position 10, removed 4, inserted 6: offset 8 stays 8, offset 12 lies in the
    // removed bytes and becomes 10, offset 20 becomes 22.
    if (offset < position) return offset;
    if (offset < position + removed) return position;
    return offset - removed + inserted;
}

}  // namespace

// refresh_ runs Refresh when RequestRefresh asks for it.
OutputLogView::OutputLogView(Window& model, int id, QWidget* parent)
    : QAbstractScrollArea(parent), model_(model), id_(id), refresh_([this] { Refresh(); }) {
    // Registering here makes the factory ready before any client asks about this view.
    InstallOutputLogAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(1);
    ShowWholeText();
}

std::string_view OutputLogView::Text() const { return model_.Get(id_).text; }

void OutputLogView::ShowWholeText() {
    // While the text is reset, a ShowSelection that arrives does nothing.
    FlagScope mirroring(mirroring_);
    lines_.Reset(Text());
    shownMap_.Reset();
    // A new text brings the caret back into view, even if the engineer had scrolled away.
    follow_ = true;
    PlaceCaretFromModel();
}

void OutputLogView::ShowInsertion(std::size_t position, std::size_t removed, std::string_view inserted) {
    FlagScope mirroring(mirroring_);
    lines_.Replaced(position, removed, inserted);
    // The map's checkpoint holds only in front of the change, so mapping the insertion point below
    // stays correct.
    shownMap_.ChangedFrom(position);
    if (QAccessible::isActive()) {
        // Reported at the insertion point in shown characters, with the '\r' bytes left out of the
        // inserted text.
        QAccessibleTextInsertEvent event(this, int(ShownPosition(position)), FromLatin1ShownText(inserted));
        QAccessible::updateAccessibility(&event);
    }
    // Only a non-empty selection the engineer made survives the change; a bare caret follows the
    // model.
    if (engineerSelected_ && anchor_ != caret_) {
        // The engineer's selection stays on the text it covered.
        anchor_ = Normalized(Shifted(anchor_, position, removed, inserted.size()));
        caret_ = Normalized(Shifted(caret_, position, removed, inserted.size()));
        RequestRefresh();
        return;
    }
    // Otherwise the caret follows the model.
    PlaceCaretFromModel();
}

void OutputLogView::ShowSelection() {
    if (mirroring_) return;  // the model repeats what the view just reported
    FlagScope mirroring(mirroring_);
    PlaceCaretFromModel();
}

// The model's offsets are clamped to its text, and revealCaret_ has the next Refresh scroll to the
// caret if follow_ allows it.
void OutputLogView::PlaceCaretFromModel() {
    const Control& control = model_.Get(id_);
    engineerSelected_ = false;
    anchor_ = Normalized(std::min(control.selectionStart, control.text.size()));
    caret_ = Normalized(std::min(control.selectionEnd, control.text.size()));
    revealCaret_ = true;
    NotifyCaretMoved();
    RequestRefresh();
}

void OutputLogView::ReportCaret() {
    // Changes the view makes while mirroring the model are not sent back.
    if (mirroring_) return;
    // Only a caret goes to the model, never a range, which the next message
    // would replace. With a selection it is the selection's start, so messages
    // land in front of the selected text and leave it whole.
    const std::size_t caret = std::min(anchor_, caret_);
    // While the model is told, its echo through ShowSelection is ignored, so the engineer's
    // selection is not replaced by the collapsed caret.
    FlagScope mirroring(mirroring_);
    model_.UserSetSel(id_, caret, caret);
}

void OutputLogView::NotifyCaretMoved() {
    if (!QAccessible::isActive()) return;
    QAccessibleTextCursorEvent event(this, int(ShownPosition(caret_)));
    QAccessible::updateAccessibility(&event);
}

// Steps back over '\r' bytes so the result never lies just behind one, matching the smallest model
// offset shown at a position: in "a\r\r\nb" offset 3 becomes 1.
std::size_t OutputLogView::Normalized(std::size_t offset) const {
    const std::string_view text = Text();
    offset = std::min(offset, text.size());
    while (offset > 0 && text[offset - 1] == '\r') --offset;
    return offset;
}

QString OutputLogView::ShownText() const { return FromLatin1ShownText(Text()); }

QString OutputLogView::ShownTextBetween(std::size_t first, std::size_t last) const {
    const std::string_view text = Text();
    first = std::min(first, text.size());
    // last is clamped to at least first, so a reversed range gives empty text.
    last = std::clamp(last, first, text.size());
    return FromLatin1ShownText(text.substr(first, last - first));
}

QString OutputLogView::SelectedText() const {
    const std::size_t first = std::min(anchor_, caret_);
    const std::size_t last = std::max(anchor_, caret_);
    return ShownTextBetween(first, last);
}

void OutputLogView::Select(std::size_t anchor, std::size_t caret) {
    anchor_ = Normalized(anchor);
    MoveCaret(caret, true);
}

// The end is normalized, so trailing '\r' bytes stay out of the selection; they show nothing.
void OutputLogView::SelectAll() { Select(0, Text().size()); }

void OutputLogView::CopySelection() const {
    // Without a selection the clipboard is left as it was.
    if (anchor_ == caret_) return;
    QGuiApplication::clipboard()->setText(SelectedText());
}

// Not const because every mapping moves the offset map's checkpoint.
std::size_t OutputLogView::ShownPosition(std::size_t offset) { return shownMap_.ToDocument(Text(), offset); }

std::size_t OutputLogView::ModelOffset(std::size_t shownPosition) { return shownMap_.ToModel(Text(), shownPosition); }

// Walks from the checkpoint to the text's end, so it costs little when the last mapping was near
// the end.
std::size_t OutputLogView::ShownLength() { return ShownPosition(Text().size()); }

// Layout ------------------------------------------------------------------

QString OutputLogView::ShownLine(std::size_t line) const {
    const std::string_view text = Text();
    const std::size_t start = lines_.LineStart(line);
    // The line's "\n" is left out.
    return FromLatin1ShownText(text.substr(start, lines_.LineEnd(text, line) - start));
}

// At least 1, so a viewport narrower than the margins still lays out.
int OutputLogView::TextWidth() const { return std::max(1, viewport()->width() - 2 * kMargin); }

int OutputLogView::LayOut(std::size_t line, QTextLayout& layout) const {
    layout.setText(ShownLine(line));
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    // Every row sits one line spacing below the previous one; OffsetAt divides by the same spacing
    // to find a row.
    const int spacing = fontMetrics().lineSpacing();
    int y = 0;
    layout.beginLayout();
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLineWidth(TextWidth());
        row.setPosition(QPointF(0, y));
        y += spacing;
    }
    layout.endLayout();
    // A layout with no rows still takes one row of height.
    return std::max(y, spacing);
}

int OutputLogView::LineHeight(std::size_t line) const {
    // Most lines fit the width: measuring them is cheaper than laying them out.
    const QString shown = ShownLine(line);
    // A line no wider than the text width fits on one row, which is the height LayOut would give.
    if (fontMetrics().horizontalAdvance(shown) <= TextWidth()) return fontMetrics().lineSpacing();
    QTextLayout layout;
    return LayOut(line, layout);
}

int OutputLogView::ColumnOf(std::size_t offset, std::size_t line) const {
    const std::string_view text = Text();
    const std::size_t start = lines_.LineStart(line);
    const std::size_t end = std::min(offset, lines_.LineEnd(text, line));
    // Example: for a line "ab\r\rc" starting at 0, offset 4 (the 'c') gives column 4 - 2 = 2;
    // offsets past the line's end count only to its end.
    return int(end - start - std::size_t(std::count(text.begin() + std::ptrdiff_t(start),
                                                     text.begin() + std::ptrdiff_t(end), '\r')));
}

std::size_t OutputLogView::OffsetOfColumn(std::size_t line, int column) const {
    const std::string_view text = Text();
    const std::size_t end = lines_.LineEnd(text, line);
    std::size_t offset = lines_.LineStart(line);
    // Stops at the line's end, so a column past the text lands there.
    for (int shown = 0; offset < end && shown < column; ++offset)
        if (text[offset] != '\r') ++shown;
    return Normalized(offset);
}

std::size_t OutputLogView::NextPosition(std::size_t offset) const {
    // Example in "a\r\nb": from offset 1 the '\r' is skipped and the "\n" passed, giving 3.
    const std::string_view text = Text();
    while (offset < text.size() && text[offset] == '\r') ++offset;
    if (offset < text.size()) ++offset;
    return Normalized(offset);
}

std::size_t OutputLogView::PreviousPosition(std::size_t offset) const {
    // Example in "a\r\nb": from 3, offset 2 is normalized back over the '\r' to 1.
    return offset == 0 ? 0 : Normalized(offset - 1);
}

std::size_t OutputLogView::VerticalMove(std::size_t offset, int rows) {
    std::size_t line = lines_.LineOf(offset);
    QTextLayout layout;
    LayOut(line, layout);
    int column = ColumnOf(offset, line);
    // A position no row holds gives -1, taken as row 0.
    int row = std::max(0, layout.lineForTextPosition(column).lineNumber());
    // x is measured once and kept while rows are passed, so the caret keeps its horizontal place
    // across wrapped rows and lines.
    const qreal x = layout.lineAt(row).cursorToX(&column);
    // Running past the last row returns the text's end; running past the first row returns 0.
    for (; rows > 0; --rows) {
        if (row + 1 < layout.lineCount()) ++row;
        else if (line + 1 < lines_.LineCount()) LayOut(++line, layout), row = 0;
        else return Text().size();
    }
    for (; rows < 0; ++rows) {
        if (row > 0) --row;
        else if (line > 0) LayOut(--line, layout), row = std::max(0, layout.lineCount() - 1);
        else return 0;
    }
    // A line with no rows maps to its start.
    if (layout.lineCount() == 0) return lines_.LineStart(line);
    return OffsetOfColumn(line, layout.lineAt(row).xToCursor(x));
}

// Scrolling ---------------------------------------------------------------

std::size_t OutputLogView::LastTopLine() const {
    // The index holds at least one line, so this does not wrap below zero.
    std::size_t line = lines_.LineCount() - 1;
    int room = viewport()->height() - 2 * kMargin;
    while (line > 0) {
        room -= LineHeight(line);
        // Stops when the line above would no longer fit; the lines from the result down to the
        // last one fill the viewport at most.
        if (room - LineHeight(line - 1) < 0) break;
        --line;
    }
    return line;
}

void OutputLogView::UpdateScrollRange() {
    // Range changes can move the scroll bar; the flag keeps scrollContentsBy from taking that for
    // the engineer's scrolling.
    FlagScope scrolling(scrolling_);
    QScrollBar* bar = verticalScrollBar();
    // Capped at INT_MAX, the scroll bar's limit.
    bar->setRange(0, int(std::min<std::size_t>(LastTopLine(), INT_MAX)));
    // A page is the number of whole rows that fit in the viewport.
    bar->setPageStep(std::max(1, (viewport()->height() - 2 * kMargin) / fontMetrics().lineSpacing()));
}

void OutputLogView::ScrollToLine(std::size_t line) {
    FlagScope scrolling(scrolling_);
    verticalScrollBar()->setValue(int(std::min<std::size_t>(line, INT_MAX)));
}

void OutputLogView::ScrollToOffset(std::size_t offset) {
    const std::size_t line = lines_.LineOf(offset);
    const auto top = std::size_t(verticalScrollBar()->value());
    if (line < top) {
        ScrollToLine(line);
        return;
    }
    // The line's bottom at the viewport's bottom, if it is not on screen whole.
    int room = viewport()->height() - 2 * kMargin;
    for (std::size_t l = top; l <= line && room >= 0; ++l) room -= LineHeight(l);
    // The line is on screen whole already.
    if (room >= 0) return;
    std::size_t first = line;
    // Takes in lines above while they still fit, so the line ends at the viewport's bottom.
    room = viewport()->height() - 2 * kMargin - LineHeight(line);
    while (first > 0 && room - LineHeight(first - 1) >= 0) room -= LineHeight(--first);
    ScrollToLine(first);
}

void OutputLogView::RequestRefresh() { refresh_.Request(); }

void OutputLogView::Refresh() {
    UpdateScrollRange();
    // Scrolls only when a caret change asked for it and the engineer has not scrolled the caret
    // away.
    if (revealCaret_ && follow_) ScrollToOffset(caret_);
    revealCaret_ = false;
    viewport()->update();
}

void OutputLogView::scrollContentsBy(int, int) {
    viewport()->update();
    // Scrolling the view does itself leaves follow_ as it is.
    if (scrolling_) return;
    // The engineer scrolled: messages keep the caret in view only while it is on screen.
    const std::size_t line = lines_.LineOf(caret_);
    const auto top = std::size_t(verticalScrollBar()->value());
    int room = viewport()->height() - 2 * kMargin;
    for (std::size_t l = top; l <= line && room >= 0; ++l) room -= LineHeight(l);
    // follow_ holds only when the caret's line is at or below the top and fits whole in the
    // viewport.
    follow_ = line >= top && room >= 0;
}

void OutputLogView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new size can change wrapping and what fits, so the caret is revealed again and the refresh
    // runs at once.
    revealCaret_ = true;
    Refresh();
}

// Drawing -----------------------------------------------------------------

void OutputLogView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const std::size_t first = std::min(anchor_, caret_);
    const std::size_t last = std::max(anchor_, caret_);
    const int bottom = viewport()->height();
    int y = kMargin;
    const std::string_view text = Text();
    for (auto line = std::size_t(verticalScrollBar()->value()); line < lines_.LineCount() && y < bottom; ++line) {
        QTextLayout layout;
        const int height = LayOut(line, layout);
        const std::size_t start = lines_.LineStart(line);
        const std::size_t end = lines_.LineEnd(text, line);
        QList<QTextLayout::FormatRange> selections;
        // The selection touches this line when it starts at or before the line's end and ends
        // behind its start.
        if (first < last && first <= end && last > start) {
            QTextLayout::FormatRange range;
            range.start = ColumnOf(std::max(first, start), line);
            // A selection running past the line's end covers its line break.
            range.length = ColumnOf(std::min(last, end), line) - range.start + (last > end ? 1 : 0);
            range.format.setBackground(palette().highlight());
            range.format.setForeground(palette().highlightedText());
            selections.append(range);
        }
        const QPointF origin(kMargin, y);
        layout.draw(&painter, origin, selections);
        // The caret is drawn only while the view has focus.
        if (caretShown_ && caret_ >= start && caret_ <= end) layout.drawCursor(&painter, origin, ColumnOf(caret_, line));
        y += height;
    }
}

QRect OutputLogView::CharacterRect(std::size_t offset) {
    const std::size_t line = lines_.LineOf(offset);
    const auto top = std::size_t(verticalScrollBar()->value());
    // A line above the top has no rectangle on screen.
    if (line < top) return {};
    int y = kMargin;
    for (std::size_t l = top; l < line; ++l) {
        y += LineHeight(l);
        // Nor does a line at or below the viewport's bottom.
        if (y >= viewport()->height()) return {};
    }
    QTextLayout layout;
    LayOut(line, layout);
    const int column = ColumnOf(offset, line);
    const QTextLine row = layout.lineForTextPosition(column);
    // A position no row holds gets a one-pixel rectangle at the line's left edge.
    if (!row.isValid()) return QRect(kMargin, y, 1, fontMetrics().lineSpacing());
    const int x = int(row.cursorToX(column));
    // At the end of the line the rectangle is one pixel wide.
    const int next = column < layout.text().size() ? int(row.cursorToX(column + 1)) : x + 1;
    return QRect(kMargin + x, y + int(row.y()), std::max(1, next - x), int(row.height()));
}

QRect OutputLogView::CaretRect() {
    const QRect character = CharacterRect(caret_);
    // The caret is a one-pixel line at the character's left edge.
    return character.isNull() ? QRect() : QRect(character.topLeft(), QSize(1, character.height()));
}

std::size_t OutputLogView::OffsetAt(QPoint point) {
    int y = kMargin;
    for (auto line = std::size_t(verticalScrollBar()->value()); line < lines_.LineCount(); ++line) {
        QTextLayout layout;
        const int height = LayOut(line, layout);
        // A point below the laid-out lines is taken on the last line.
        if (point.y() < y + height || line + 1 == lines_.LineCount()) {
            // The row comes from the fixed spacing LayOut uses; points above a line's top clamp to
            // row 0.
            const int rowNumber = std::clamp((point.y() - y) / fontMetrics().lineSpacing(), 0,
                                             std::max(0, layout.lineCount() - 1));
            if (layout.lineCount() == 0) return lines_.LineStart(line);
            // Below the last line's rows the point maps to the text's end.
            if (point.y() >= y + height) return Text().size();
            return OffsetOfColumn(line, layout.lineAt(rowNumber).xToCursor(point.x() - kMargin));
        }
        y += height;
    }
    return Text().size();
}

// Input -------------------------------------------------------------------

void OutputLogView::MoveCaret(std::size_t offset, bool keepAnchor) {
    caret_ = Normalized(offset);
    if (!keepAnchor) anchor_ = caret_;
    // A collapsed caret counts as no engineer selection, so incoming messages move it again.
    engineerSelected_ = anchor_ != caret_;
    // Moving the caret brings it back into view, and messages follow it again.
    follow_ = true;
    // The caret is scrolled into view before it is reported, and ReportCaret sends nothing while
    // the view mirrors the model.
    ScrollToOffset(caret_);
    ReportCaret();
    NotifyCaretMoved();
    viewport()->update();
}

void OutputLogView::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to the base class.
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    MoveCaret(OffsetAt(event->position().toPoint()), (event->modifiers() & Qt::ShiftModifier) != 0);
}

void OutputLogView::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) == 0) return;
    QPoint point = event->position().toPoint();
    // Dragging past the top or bottom scrolls the log a line at a time.
    if (point.y() < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    if (point.y() > viewport()->height()) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // The point is kept inside the viewport so OffsetAt finds a visible line.
    point.setY(std::clamp(point.y(), 0, viewport()->height() - 1));
    MoveCaret(OffsetAt(point), true);
}

void OutputLogView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const std::string_view text = Text();
    // The word grows from the clicked offset over word bytes on both sides; between two non-word
    // bytes the selection stays empty.
    std::size_t first = OffsetAt(event->position().toPoint());
    std::size_t last = first;
    while (first > 0 && IsWordByte(text[first - 1])) --first;
    while (last < text.size() && IsWordByte(text[last])) ++last;
    anchor_ = first;
    MoveCaret(last, true);
}

void OutputLogView::keyPressEvent(QKeyEvent* event) {
    const std::string_view text = Text();
    const std::size_t line = lines_.LineOf(caret_);
    // Page moves pass as many rows as the scroll bar's page step.
    const int page = std::max(1, verticalScrollBar()->pageStep());
    struct Move {
        QKeySequence::StandardKey key;
        bool select;
        std::function<std::size_t()> target;
    };
    // A target is worked out only for the key that matches, from the caret and line as they were
    // at the press.
    const Move moves[] = {
        {QKeySequence::MoveToNextChar, false, [&] { return NextPosition(caret_); }},
        {QKeySequence::SelectNextChar, true, [&] { return NextPosition(caret_); }},
        {QKeySequence::MoveToPreviousChar, false, [&] { return PreviousPosition(caret_); }},
        {QKeySequence::SelectPreviousChar, true, [&] { return PreviousPosition(caret_); }},
        {QKeySequence::MoveToNextLine, false, [&] { return VerticalMove(caret_, 1); }},
        {QKeySequence::SelectNextLine, true, [&] { return VerticalMove(caret_, 1); }},
        {QKeySequence::MoveToPreviousLine, false, [&] { return VerticalMove(caret_, -1); }},
        {QKeySequence::SelectPreviousLine, true, [&] { return VerticalMove(caret_, -1); }},
        {QKeySequence::MoveToNextPage, false, [&] { return VerticalMove(caret_, page); }},
        {QKeySequence::SelectNextPage, true, [&] { return VerticalMove(caret_, page); }},
        {QKeySequence::MoveToPreviousPage, false, [&] { return VerticalMove(caret_, -page); }},
        {QKeySequence::SelectPreviousPage, true, [&] { return VerticalMove(caret_, -page); }},
        {QKeySequence::MoveToStartOfLine, false, [&] { return lines_.LineStart(line); }},
        {QKeySequence::SelectStartOfLine, true, [&] { return lines_.LineStart(line); }},
        {QKeySequence::MoveToEndOfLine, false, [&] { return Normalized(lines_.LineEnd(text, line)); }},
        {QKeySequence::SelectEndOfLine, true, [&] { return Normalized(lines_.LineEnd(text, line)); }},
        {QKeySequence::MoveToStartOfDocument, false, [&] { return std::size_t(0); }},
        {QKeySequence::SelectStartOfDocument, true, [&] { return std::size_t(0); }},
        {QKeySequence::MoveToEndOfDocument, false, [&] { return text.size(); }},
        {QKeySequence::SelectEndOfDocument, true, [&] { return text.size(); }},
    };
    // Select all and copy are checked before the caret moves.
    if (event == QKeySequence::SelectAll) return SelectAll();
    if (event == QKeySequence::Copy) return CopySelection();
    for (const Move& move : moves) {
        if (!event->matches(move.key)) continue;
        MoveCaret(move.target(), move.select);
        return;
    }
    // Keys that match no move go to the base class.
    QAbstractScrollArea::keyPressEvent(event);
}

void OutputLogView::focusInEvent(QFocusEvent* event) {
    // The caret shows only with focus; the repaint draws or hides it.
    caretShown_ = true;
    viewport()->update();
    QAbstractScrollArea::focusInEvent(event);
}

void OutputLogView::focusOutEvent(QFocusEvent* event) {
    caretShown_ = false;
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(event);
}

void OutputLogView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(tr("&Copy"), QKeySequence::Copy, this, &OutputLogView::CopySelection);
    // Copy is enabled only while there is a selection.
    copy->setEnabled(anchor_ != caret_);
    menu.addSeparator();
    menu.addAction(tr("Select All"), QKeySequence::SelectAll, this, &OutputLogView::SelectAll);
    menu.exec(event->globalPos());
}

}  // namespace platform::qt
