/*
 * Presents the output log view to accessibility clients as read-only multi-line text, through a
 * factory that Qt asks for each object. Every offset a client gives or receives counts shown
 * characters; the methods convert them with the view's ShownPosition and ModelOffset. Line
 * questions go through the view's line index, so only the lines asked are read. Selection and
 * caret requests go through the view's Select, which moves the caret as the engineer's own input
 * would.
 */
#include "platform/qt/output_log_accessible.h"

#include <QScrollBar>
#include <algorithm>
#include <memory>

#include "platform/qt/output_log_view.h"

namespace platform::qt {

namespace {

QAccessibleInterface* OutputLogFactory(const QString& className, QObject* object) {
    auto* view = qobject_cast<OutputLogView*>(object);
    // No interface for other objects, or when the class name asked is not the view's own.
    if (view == nullptr || className != QLatin1String(OutputLogView::staticMetaObject.className())) return nullptr;
    // Qt's accessibility cache owns the interface from here.
    return std::make_unique<OutputLogAccessible>(view).release();
}

}  // namespace

void InstallOutputLogAccessibility() {
    // The static's initializer runs once per process, so the factory is registered once however
    // many views are built.
    static const bool installed = [] {
        QAccessible::installFactory(OutputLogFactory);
        return true;
    }();
    (void)installed;
}

OutputLogAccessible::OutputLogAccessible(OutputLogView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

OutputLogView* OutputLogAccessible::View() const { return static_cast<OutputLogView*>(widget()); }

void* OutputLogAccessible::interface_cast(QAccessible::InterfaceType type) {
    // Lets clients reach the text methods of this object.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State OutputLogAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.multiLine = true;
    s.selectableText = true;
    s.focusable = true;
    return s;
}

QString OutputLogAccessible::text(QAccessible::Text kind) const {
    // The value is the whole shown text, built from the entire log on each call.
    if (kind == QAccessible::Value) return View()->ShownText();
    return QAccessibleWidget::text(kind);
}

void OutputLogAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    OutputLogView* view = View();
    // The view has one selection at most; an empty one reports as none and leaves both offsets at
    // 0.
    if (selectionIndex != 0 || view->Anchor() == view->Caret()) return;
    const std::size_t first = std::min(view->Anchor(), view->Caret());
    const std::size_t last = std::max(view->Anchor(), view->Caret());
    *startOffset = int(view->ShownPosition(first));
    *endOffset = int(view->ShownPosition(last));
}

int OutputLogAccessible::selectionCount() const { return View()->Anchor() == View()->Caret() ? 0 : 1; }

// Adding replaces the one selection there is.
void OutputLogAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void OutputLogAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex != 0) return;
    // Removing collapses the selection onto the caret.
    View()->Select(View()->Caret(), View()->Caret());
}

void OutputLogAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0) return;
    OutputLogView* view = View();
    // Negative offsets count as 0; each shown offset becomes the smallest model offset shown
    // there.
    view->Select(view->ModelOffset(std::size_t(std::max(0, startOffset))),
                 view->ModelOffset(std::size_t(std::max(0, endOffset))));
}

int OutputLogAccessible::cursorPosition() const { return int(View()->ShownPosition(View()->Caret())); }

void OutputLogAccessible::setCursorPosition(int position) {
    const std::size_t offset = View()->ModelOffset(std::size_t(std::max(0, position)));
    View()->Select(offset, offset);
}

QString OutputLogAccessible::text(int startOffset, int endOffset) const {
    OutputLogView* view = View();
    const std::size_t first = view->ModelOffset(std::size_t(std::max(0, startOffset)));
    // An end in front of the start gives empty text.
    const std::size_t last = view->ModelOffset(std::size_t(std::max(startOffset, endOffset)));
    return view->ShownTextBetween(first, last);
}

int OutputLogAccessible::characterCount() const { return int(View()->ShownLength()); }

std::size_t OutputLogAccessible::LineAt(int offset) const {
    OutputLogView* view = View();
    return view->Lines().LineOf(view->ModelOffset(std::size_t(std::max(0, offset))));
}

QString OutputLogAccessible::Line(std::size_t line, int* startOffset, int* endOffset) const {
    OutputLogView* view = View();
    const LogLineIndex& lines = view->Lines();
    const std::size_t start = lines.LineStart(line);
    // The range takes in the line's "\n", so the returned text carries the line break.
    const std::size_t end = line + 1 < lines.LineCount() ? lines.LineStart(line + 1) : view->TextSize();
    *startOffset = int(view->ShownPosition(start));
    const QString shown = view->ShownTextBetween(start, end);
    *endOffset = *startOffset + int(shown.size());
    return shown;
}

QString OutputLogAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                          int* endOffset) const {
    // Only line boundaries are answered here; other boundaries go to Qt's default handling.
    if (boundaryType == QAccessible::LineBoundary) return Line(LineAt(offset), startOffset, endOffset);
    return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
}

QString OutputLogAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                              int* startOffset, int* endOffset) const {
    if (boundaryType == QAccessible::LineBoundary) {
        const std::size_t line = LineAt(offset);
        // There is no line before the first: offsets of -1 with empty text.
        if (line == 0) {
            *startOffset = *endOffset = -1;
            return {};
        }
        return Line(line - 1, startOffset, endOffset);
    }
    return QAccessibleTextInterface::textBeforeOffset(offset, boundaryType, startOffset, endOffset);
}

QString OutputLogAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const {
    if (boundaryType == QAccessible::LineBoundary) {
        const std::size_t line = LineAt(offset);
        // Likewise none after the last line.
        if (line + 1 >= View()->Lines().LineCount()) {
            *startOffset = *endOffset = -1;
            return {};
        }
        return Line(line + 1, startOffset, endOffset);
    }
    return QAccessibleTextInterface::textAfterOffset(offset, boundaryType, startOffset, endOffset);
}

QRect OutputLogAccessible::characterRect(int offset) const {
    OutputLogView* view = View();
    const QRect local = view->CharacterRect(view->ModelOffset(std::size_t(std::max(0, offset))));
    // A character off screen has no rectangle.
    if (local.isNull()) return {};
    return QRect(view->viewport()->mapToGlobal(local.topLeft()), local.size());
}

int OutputLogAccessible::offsetAtPoint(const QPoint& point) const {
    OutputLogView* view = View();
    const QPoint local = view->viewport()->mapFromGlobal(point);
    // A point outside the viewport lies on no character.
    if (!view->viewport()->rect().contains(local)) return -1;
    return int(view->ShownPosition(view->OffsetAt(local)));
}

void OutputLogAccessible::scrollToSubstring(int startIndex, int) {
    // Only the start is brought into view.
    View()->ScrollToOffset(View()->ModelOffset(std::size_t(std::max(0, startIndex))));
}

QString OutputLogAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    // One plain run: no attributes anywhere.
    *startOffset = 0;
    *endOffset = characterCount();
    (void)offset;
    return {};
}

}  // namespace platform::qt
