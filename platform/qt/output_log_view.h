// The output log: a read-only multi-line view of one edit of the model.
//
// Appends insert only their own text at their place in the document, so a
// long-running capture does not slow down as the log grows. The engineer's
// caret is reported to the model, so later messages follow it; a selection
// the engineer makes to copy text is kept in the view and never handed to the
// model, where the next message would replace it.
#pragma once

#include <QPlainTextEdit>
#include <string_view>

#include "platform/qt/log_offset_map.h"

namespace platform {
class Window;
}

namespace platform::qt {

class OutputLogView : public QPlainTextEdit {
    Q_OBJECT
public:
    OutputLogView(Window& model, int id, QWidget* parent);

    // Mirrors of model changes.
    void ShowWholeText();
    void ShowInsertion(std::size_t position, std::size_t removed, std::string_view inserted);
    void ShowSelection();

private:
    void ReportCaret();
    void PlaceCaretFromModel();

    Window& model_;
    const int id_;
    LogOffsetMap map_;
    bool mirroring_ = false;  // the view is changed from the model: no reports back
};

}  // namespace platform::qt
