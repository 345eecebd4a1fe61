// What screen readers and automation see of the output log: an accessible
// read-only multi-line text. Offsets count the shown characters (the log
// without its '\r' bytes, a line break as one "\n"); reading line by line and
// asking for the caret cost only the lines asked, however long the log is.
#pragma once

#include <QAccessibleWidget>

namespace platform::qt {

class OutputLogView;

// Registers the interface for every output log view (once per process).
void InstallOutputLogAccessibility();

class OutputLogAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit OutputLogAccessible(OutputLogView* view);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    OutputLogView* View() const;
    // The shown text of a line with its line break, and where it starts.
    QString Line(std::size_t line, int* startOffset, int* endOffset) const;
    std::size_t LineAt(int offset) const;
};

}  // namespace platform::qt
