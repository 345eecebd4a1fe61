#include "platform/qt/output_log_view.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/qt/latin1.h"
#include "platform/window.h"

namespace platform::qt {

namespace {
// Resets a flag on every way out of a scope.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = old_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool old_;
};

int DocumentLength(const QTextDocument& document) { return document.characterCount() - 1; }
}  // namespace

OutputLogView::OutputLogView(Window& model, int id, QWidget* parent)
    : QPlainTextEdit(parent), model_(model), id_(id) {
    setReadOnly(true);
    // The caret stays visible and movable, so the engineer can pick where messages go.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    document()->setUndoRedoEnabled(false);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &OutputLogView::ReportCaret);
    ShowWholeText();
}

void OutputLogView::ShowWholeText() {
    FlagScope mirroring(mirroring_);
    map_.Reset();
    setPlainText(FromLatin1ShownText(model_.Get(id_).text));
    PlaceCaretFromModel();
}

void OutputLogView::ShowInsertion(std::size_t position, std::size_t removed, std::string_view inserted) {
    FlagScope mirroring(mirroring_);
    const std::string& text = model_.Get(id_).text;
    const DocumentRange range =
        map_.Replaced(text, position, removed, inserted, std::size_t(DocumentLength(*document())));
    QTextCursor cursor(document());
    cursor.setPosition(int(range.first));
    if (range.last > range.first) cursor.setPosition(int(range.last), QTextCursor::KeepAnchor);
    cursor.insertText(FromLatin1ShownText(inserted));
    // The engineer's selection stays as it is; otherwise the caret follows the model.
    if (!textCursor().hasSelection()) PlaceCaretFromModel();
}

void OutputLogView::ShowSelection() {
    if (mirroring_) return;  // the model repeats what the view just reported
    FlagScope mirroring(mirroring_);
    PlaceCaretFromModel();
}

void OutputLogView::PlaceCaretFromModel() {
    const Control& control = model_.Get(id_);
    const std::string& text = control.text;
    QTextCursor cursor = textCursor();
    cursor.setPosition(int(map_.ToDocument(text, control.selectionStart)));
    cursor.setPosition(int(map_.ToDocument(text, control.selectionEnd)), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void OutputLogView::ReportCaret() {
    if (mirroring_) return;
    // Only a caret goes to the model, never a range, which the next message
    // would replace. With a selection it is the selection's start, so messages
    // land in front of the selected text and leave it whole.
    const std::size_t caret = map_.ToModel(model_.Get(id_).text, std::size_t(textCursor().selectionStart()));
    FlagScope mirroring(mirroring_);
    model_.UserSetSel(id_, caret, caret);
}

}  // namespace platform::qt
