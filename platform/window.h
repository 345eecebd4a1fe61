// The control model of one window (a dialog or a device page), built from its
// template. It offers the window calls the pages use, under their familiar
// names and with the semantics the pages rely on, and reports every change to
// observers (the Qt view, tests).
//
// Threads: the model lives on the GUI thread. A window call made on another
// thread is carried out on the GUI thread through the dispatcher while the
// caller waits, like a synchronous window message; once the dispatcher is shut
// down such a call does nothing and reads return empty values. Reading a
// field's text or a check box needs no wait: the GUI thread leaves a copy of
// every single-line control's text and check state for other threads with
// each change it makes (every change is made there), so such a read sees what
// a synchronous one would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dispatcher.h"
#include "platform/drawing.h"
#include "platform/message_box.h"
#include "resources/dialog_template.h"

namespace platform {

enum class Notification {
    Clicked,     // button clicked, check box toggled
    EditUpdate,  // an edit's text changed (typed or set by code)
    SelChange,   // combo box selection changed by the user
};

struct Control {
    const res::ControlTemplate* templ = nullptr;
    std::string text;  // Latin-1, one byte per character
    bool enabled = true;
    bool visible = true;
    int checked = 0;
    std::vector<std::string> items;  // combo boxes
    int currentSelection = -1;       // combo boxes: -1 is none
    std::size_t selectionStart = 0;  // edits: the selection, caret at its end
    std::size_t selectionEnd = 0;
    std::size_t textLimit = 32767;   // edits: the most ReplaceSel and typing may hold
};

class WindowObserver {
public:
    virtual ~WindowObserver() = default;
    virtual void OnTextReplaced(int /*id*/) {}  // whole text set
    // [position, position + removed) was replaced by inserted.
    virtual void OnTextInserted(int /*id*/, std::size_t /*position*/, std::size_t /*removed*/,
                                std::string_view /*inserted*/) {}
    virtual void OnSelectionChanged(int /*id*/) {}
    virtual void OnStateChanged(int /*id*/) {}  // enabled, visible, check, combo items or selection
    virtual void OnInvalidated(bool /*erase*/) {}
    virtual void OnUpdateRequested() {}             // repaint pending parts now
    virtual void OnShapeDrawn(const Shape& /*shape*/) {}
    virtual void OnImageDrawn(int /*x*/, int /*y*/) {}
};

class Window {
public:
    using CommandHandler = std::function<void(int id, Notification code)>;

    Window(const res::DialogTemplate& templ, Dispatcher& dispatcher, MessageBoxPresenter& boxes);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const res::DialogTemplate& Template() const { return templ_; }
    Dispatcher& GetDispatcher() const { return dispatcher_; }
    void SetCommandHandler(CommandHandler handler) { handler_ = std::move(handler); }
    void SetMessageBoxCaption(std::string caption) { boxCaption_ = std::move(caption); }

    // Window calls (any thread).
    unsigned GetDlgItemInt(int id) const;  // unsigned decimal; a non-number reads 0
    void SetDlgItemInt(int id, unsigned value);
    std::string GetDlgItemText(int id) const;
    void SetDlgItemText(int id, std::string_view text);  // caret to the start
    void ReplaceSel(int id, std::string_view text);      // caret behind the insertion
    void SetSel(int id, std::size_t start, std::size_t end);
    void LimitText(int id, std::size_t limit);           // 0: the largest limit
    void EnableWindow(int id, bool enable);
    bool IsWindowEnabled(int id) const;
    void ShowWindow(int id, bool show);
    bool IsWindowVisible(int id) const;
    int IsDlgButtonChecked(int id) const;
    void CheckDlgButton(int id, int check);
    int GetCurSel(int id) const;
    void SetCurSel(int id, int index);
    void Invalidate(bool erase = true);  // an erasing invalidate clears the direct drawings
    void UpdateWindow();
    void MessageBox(std::string_view text);  // warning icon, OK, the application title
    void Draw(const Shape& shape);            // a direct drawing, kept until an erasing invalidate
    void PostDraw(const Shape& shape);        // the same without waiting (library callback threads)
    void DrawImage(int x, int y);             // the image display was drawn at (x, y)

    // User input, reported by the view or pressed by tests (GUI thread).
    void UserClick(int id);                        // buttons; check boxes toggle
    bool UserEdit(int id, std::string_view text);  // false: refused (digits-only edit)
    void UserSelect(int id, int index);            // combo box choice
    void UserSetSel(int id, std::size_t start, std::size_t end);

    // Reading the model (GUI thread).
    const Control& Get(int id) const;
    bool Has(int id) const { return controls_.count(id) != 0; }
    const std::vector<Shape>& Overlay() const { return overlay_; }
    // The direct drawings made after the image display was last drawn: those
    // made before lie under that image inside its box.
    std::span<const Shape> OverlayAboveImage() const {
        return std::span<const Shape>(overlay_).subspan(imageEpoch_);
    }
    int ImageDrawCount() const { return imageDraws_; }

    void AddObserver(WindowObserver* observer);
    void RemoveObserver(WindowObserver* observer);

private:
    // What other threads read of a control without waiting.
    struct SharedState {
        std::string text;
        int checked = 0;
    };

    // Runs fn on the GUI thread; returns false if it could not.
    bool OnGui(const std::function<void()>& fn) const;
    // The copy other threads read, after a change of the control's text or
    // check state (GUI thread). The log's long text is not copied: other
    // threads read it through the GUI thread.
    void Share(int id);
    // Reads `read` of the control's copy from another thread; false when the
    // control has none (then the read goes to the GUI thread).
    template <typename Read> bool ReadShared(int id, Read&& read) const;
    Control& At(int id);
    void SetText(int id, std::string_view text);
    void Notify(int id, Notification code);
    template <typename F> void ForEachObserver(F&& f);

    const res::DialogTemplate& templ_;
    Dispatcher& dispatcher_;
    MessageBoxPresenter& boxes_;
    std::string boxCaption_;
    CommandHandler handler_;
    std::map<int, Control> controls_;
    std::vector<Shape> overlay_;
    std::size_t imageEpoch_ = 0;  // overlay_ size at the last image draw
    int imageDraws_ = 0;
    std::vector<WindowObserver*> observers_;
    mutable std::mutex sharedMutex_;
    std::map<int, SharedState> shared_;  // the single-line controls
};

// The unsigned decimal reading of a dialog field: leading blanks are skipped,
// and a text that is not a number, or does not fit in 32 bits, reads 0.
unsigned ParseDialogUnsigned(std::string_view text);

}  // namespace platform
