/*
 * Implements the window calls over a map of Control records built from the template, running each
 * change on the GUI thread through OnGui. A change to text or check state first refreshes the copy
 * in shared_ through Share, then tells observers, then the command handler through Notify. Other
 * threads read text and check state from that copy and wait on OnGui for anything else. Direct
 * drawings collect in overlay_, where Draw drops earlier copies it covers and imageEpoch_ marks
 * which drawings lie above the last image.
 */
#include "platform/window.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace platform {

// Accepts optional blanks, at least one digit, then optional blanks and nothing more: " 42\t"
// reads 42, while "4 2", "-1" and "" read 0. "4294967296" reads 0 because the check after each
// digit stops as soon as the value passes the 32-bit maximum, long before the 64-bit sum could
// overflow.
unsigned ParseDialogUnsigned(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::uint64_t value = 0;
    const std::size_t firstDigit = i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + std::uint64_t(text[i] - '0');
        if (value > std::numeric_limits<std::uint32_t>::max()) return 0;
    }
    if (i == firstDigit) return 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i != text.size()) return 0;
    return static_cast<unsigned>(value);
}

// Template entries with a negative id get no control. Edits start empty rather than with their
// caption, and multiline edits get no shared copy, so reads of their text always go through the
// GUI thread.
Window::Window(const res::DialogTemplate& templ, Dispatcher& dispatcher, MessageBoxPresenter& boxes)
    : templ_(templ), dispatcher_(dispatcher), boxes_(boxes) {
    for (const auto& t : templ.controls) {
        if (t.id < 0) continue;
        Control c;
        c.templ = &t;
        c.enabled = (t.style & res::kDisabled) == 0;
        c.visible = (t.style & res::kHidden) == 0;
        c.checked = (t.style & res::kChecked) != 0 ? 1 : 0;
        if (t.kind != res::ControlKind::Edit) c.text = std::string(t.caption);
        for (auto item : t.items) c.items.emplace_back(item);
        const bool log = t.kind == res::ControlKind::Edit && (t.style & res::kMultiline) != 0;
        if (!log) shared_.emplace(t.id, SharedState{c.text, c.checked});
        controls_.emplace(t.id, std::move(c));
    }
}

bool Window::OnGui(const std::function<void()>& fn) const { return dispatcher_.Send(fn); }

// Controls without a copy are skipped; the lock only keeps a concurrent ReadShared from seeing a
// half-written copy.
void Window::Share(int id) {
    const auto shared = shared_.find(id);  // the map's shape never changes after construction
    if (shared == shared_.end()) return;
    const Control& c = Get(id);
    std::lock_guard lock(sharedMutex_);
    shared->second.text = c.text;
    shared->second.checked = c.checked;
}

// False on the GUI thread and for controls without a copy, so the caller reads through OnGui
// instead; after shutdown it returns true without reading, leaving the caller's empty default.
template <typename Read> bool Window::ReadShared(int id, Read&& read) const {
    if (dispatcher_.IsGuiThread()) return false;
    const auto shared = shared_.find(id);
    if (shared == shared_.end()) return false;
    if (dispatcher_.IsShutDown()) return true;  // the window is gone: reads stay empty
    std::lock_guard lock(sharedMutex_);
    read(shared->second);
    return true;
}

Control& Window::At(int id) {
    auto it = controls_.find(id);
    if (it == controls_.end())
        throw std::out_of_range("window " + std::to_string(templ_.id) + " has no control " + std::to_string(id));
    return it->second;
}

const Control& Window::Get(int id) const {
    auto it = controls_.find(id);
    if (it == controls_.end())
        throw std::out_of_range("window " + std::to_string(templ_.id) + " has no control " + std::to_string(id));
    return it->second;
}

template <typename F> void Window::ForEachObserver(F&& f) {
    // Observers may add or remove observers while being told; work on a copy.
    const auto observers = observers_;
    for (auto* o : observers) f(*o);
}

void Window::AddObserver(WindowObserver* observer) { observers_.push_back(observer); }

void Window::RemoveObserver(WindowObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void Window::Notify(int id, Notification code) {
    if (handler_) handler_(id, code);
}

unsigned Window::GetDlgItemInt(int id) const { return ParseDialogUnsigned(GetDlgItemText(id)); }

void Window::SetDlgItemInt(int id, unsigned value) { SetDlgItemText(id, std::to_string(value)); }

std::string Window::GetDlgItemText(int id) const {
    std::string text;
    if (!ReadShared(id, [&](const SharedState& shared) { text = shared.text; })) OnGui([&] { text = Get(id).text; });
    return text;
}

// GUI thread only. The selection goes back to 0, and EditUpdate is sent only for edits. A log with
// 1 MB of capacity set to 100 bytes exceeds 2 * 100 + 4096, so its buffer is released.
void Window::SetText(int id, std::string_view text) {
    Control& c = At(id);
    c.text.assign(text);
    // A cleared log gives back what its long text held.
    if (c.text.capacity() > 2 * c.text.size() + 4096) c.text.shrink_to_fit();
    c.selectionStart = c.selectionEnd = 0;
    Share(id);
    ForEachObserver([&](WindowObserver& o) { o.OnTextReplaced(id); });
    if (c.templ->kind == res::ControlKind::Edit) Notify(id, Notification::EditUpdate);
}

void Window::SetDlgItemText(int id, std::string_view text) {
    OnGui([&] { SetText(id, text); });
}

// The selection is clamped to the text and its ends ordered, so a reversed or stale selection
// still works, and the insertion is cut to the room textLimit leaves. With limit 10, an 8-byte
// text and no selection, kept is 8 and room is 2, so inserting "abcd" adds "ab".
void Window::ReplaceSel(int id, std::string_view text) {
    OnGui([&] {
        Control& c = At(id);
        const std::size_t start = std::min({c.selectionStart, c.selectionEnd, c.text.size()});
        const std::size_t end = std::min(std::max(c.selectionStart, c.selectionEnd), c.text.size());
        const std::size_t kept = c.text.size() - (end - start);
        const std::size_t room = c.textLimit > kept ? c.textLimit - kept : 0;
        const std::string_view inserted = text.substr(0, std::min(room, text.size()));
        // A log that grows for hours keeps at most a quarter of its size
        // spare, not the doubling a plain append (or reserve) of the library
        // would leave: with the view's line index, under 1.5 bytes a character.
        const std::size_t needed = kept + inserted.size();
        // With capacity 1000 and 1001 bytes needed, 1250 are reserved, so the next 249 bytes fit
        // without reallocating.
        if (needed > c.text.capacity()) {
            std::string grown;
            grown.reserve(std::max(needed, c.text.capacity() + c.text.capacity() / 4));
            grown.append(c.text);
            c.text.swap(grown);
        }
        c.text.replace(start, end - start, inserted);
        c.selectionStart = c.selectionEnd = start + inserted.size();
        Share(id);
        ForEachObserver([&](WindowObserver& o) { o.OnTextInserted(id, start, end - start, inserted); });
        Notify(id, Notification::EditUpdate);
    });
}

void Window::SetSel(int id, std::size_t start, std::size_t end) {
    OnGui([&] { UserSetSel(id, start, end); });
}

void Window::LimitText(int id, std::size_t limit) {
    OnGui([&] { At(id).textLimit = limit == 0 ? std::numeric_limits<std::size_t>::max() : limit; });
}

void Window::EnableWindow(int id, bool enable) {
    OnGui([&] {
        Control& c = At(id);
        // An unchanged state returns early, so observers hear only real changes.
        if (c.enabled == enable) return;
        c.enabled = enable;
        ForEachObserver([&](WindowObserver& o) { o.OnStateChanged(id); });
    });
}

bool Window::IsWindowEnabled(int id) const {
    bool enabled = false;
    OnGui([&] { enabled = Get(id).enabled; });
    return enabled;
}

void Window::ShowWindow(int id, bool show) {
    OnGui([&] {
        Control& c = At(id);
        if (c.visible == show) return;
        c.visible = show;
        ForEachObserver([&](WindowObserver& o) { o.OnStateChanged(id); });
    });
}

bool Window::IsWindowVisible(int id) const {
    bool visible = false;
    OnGui([&] { visible = Get(id).visible; });
    return visible;
}

int Window::IsDlgButtonChecked(int id) const {
    int checked = 0;
    if (!ReadShared(id, [&](const SharedState& shared) { checked = shared.checked; })) OnGui([&] { checked = Get(id).checked; });
    return checked;
}

void Window::CheckDlgButton(int id, int check) {
    OnGui([&] {
        // Unlike EnableWindow, the value is stored and reported even when unchanged.
        At(id).checked = check;
        Share(id);
        ForEachObserver([&](WindowObserver& o) { o.OnStateChanged(id); });
    });
}

int Window::GetCurSel(int id) const {
    int selection = -1;
    OnGui([&] { selection = Get(id).currentSelection; });
    return selection;
}

void Window::SetCurSel(int id, int index) {
    OnGui([&] {
        Control& c = At(id);
        // An index outside the items sets -1; no SelChange is sent here.
        c.currentSelection = (index >= 0 && std::size_t(index) < c.items.size()) ? index : -1;
        ForEachObserver([&](WindowObserver& o) { o.OnStateChanged(id); });
    });
}

void Window::Invalidate(bool erase) {
    OnGui([&] {
        // Dropping every drawing also resets imageEpoch_, so no drawing counts as lying under the
        // image.
        if (erase) {
            overlay_.clear();
            imageEpoch_ = 0;
        }
        ForEachObserver([&](WindowObserver& o) { o.OnInvalidated(erase); });
    });
}

void Window::UpdateWindow() {
    OnGui([&] { ForEachObserver([&](WindowObserver& o) { o.OnUpdateRequested(); }); });
}

void Window::MessageBox(std::string_view text) {
    OnGui([&] { boxes_.ShowWarning(boxCaption_, text); });
}

namespace {

// Whether drawing `newer` paints over every pixel of `older`: the same figure
// at the same place with the same pen, and for ellipses a fill if the older had one.
bool Covers(const Shape& newer, const Shape& older) {
    if (const auto* n = std::get_if<EllipseShape>(&newer)) {
        const auto* o = std::get_if<EllipseShape>(&older);
        return o != nullptr && n->left == o->left && n->top == o->top && n->right == o->right &&
               n->bottom == o->bottom && n->pen.style == o->pen.style && n->pen.width == o->pen.width &&
               (n->brush.has_value() || !o->brush.has_value());
    }
    const auto& n = std::get<LineShape>(newer);
    const auto* o = std::get_if<LineShape>(&older);
    return o != nullptr && n.x1 == o->x1 && n.y1 == o->y1 && n.x2 == o->x2 && n.y2 == o->y2 &&
           n.pen.style == o->pen.style && n.pen.width == o->pen.width;
}

}  // namespace

void Window::Draw(const Shape& shape) {
    OnGui([&] {
        // A figure redrawn in place (the touch indicator, many times a second)
        // replaces its earlier copy, so the drawings never pile up.
        for (std::size_t i = overlay_.size(); i-- > 0;) {
            // Walking backwards keeps the indices still to visit valid after an erase. A removed
            // drawing below imageEpoch_ lowers it by one, so the same drawings stay on each side
            // of the image.
            if (!Covers(shape, overlay_[i])) continue;
            overlay_.erase(overlay_.begin() + static_cast<std::ptrdiff_t>(i));
            if (i < imageEpoch_) --imageEpoch_;
        }
        overlay_.push_back(shape);
        ForEachObserver([&](WindowObserver& o) { o.OnShapeDrawn(shape); });
    });
}

void Window::PostDraw(const Shape& shape) {
    if (dispatcher_.IsGuiThread()) {
        Draw(shape);
        return;
    }
    // The shape is copied into the posted task, so the caller may release its own copy at once.
    dispatcher_.Post([this, shape] { Draw(shape); });
}

void Window::DrawImage(int x, int y) {
    OnGui([&] {
        ++imageDraws_;
        // All drawings so far now lie under the image, so OverlayAboveImage is empty until the
        // next Draw.
        imageEpoch_ = overlay_.size();
        ForEachObserver([&](WindowObserver& o) { o.OnImageDrawn(x, y); });
    });
}

void Window::UserClick(int id) {
    Control& c = At(id);
    // A disabled or hidden control ignores the click and sends nothing; every other kind, plain
    // buttons included, ends with Clicked.
    if (!c.enabled || !c.visible) return;
    if (c.templ->kind == res::ControlKind::CheckBox) {
        c.checked = c.checked ? 0 : 1;
        Share(id);
        ForEachObserver([&](WindowObserver& o) { o.OnStateChanged(id); });
    } else if (c.templ->kind == res::ControlKind::RadioButton) {
        // An automatic radio button clears the others of its window.
        for (auto& [otherId, other] : controls_) {
            // The radio buttons of the whole window form one group; only those whose state changes
            // are shared and reported.
            if (other.templ->kind != res::ControlKind::RadioButton) continue;
            const int checked = otherId == id ? 1 : 0;
            if (other.checked == checked) continue;
            other.checked = checked;
            Share(otherId);
            const int changedId = otherId;
            ForEachObserver([&](WindowObserver& o) { o.OnStateChanged(changedId); });
        }
    }
    Notify(id, Notification::Clicked);
}

bool Window::UserEdit(int id, std::string_view text) {
    Control& c = At(id);
    // Refuses, changing nothing, when the control is disabled or read-only, when a digits-only
    // edit gets any non-digit, or when the text is longer than textLimit; unlike ReplaceSel it
    // never truncates. Visibility is not checked, and an empty text passes the digit test.
    if (!c.enabled || (c.templ->style & res::kReadOnly) != 0) return false;
    if ((c.templ->style & res::kDigitsOnly) != 0 &&
        std::any_of(text.begin(), text.end(), [](char ch) { return ch < '0' || ch > '9'; }))
        return false;
    if (text.size() > c.textLimit) return false;
    c.text.assign(text);
    c.selectionStart = c.selectionEnd = c.text.size();
    Share(id);
    ForEachObserver([&](WindowObserver& o) { o.OnTextReplaced(id); });
    Notify(id, Notification::EditUpdate);
    return true;
}

void Window::UserSelect(int id, int index) {
    Control& c = At(id);
    if (!c.enabled) return;
    // An out-of-range index becomes -1 and still sends SelChange.
    c.currentSelection = (index >= 0 && std::size_t(index) < c.items.size()) ? index : -1;
    ForEachObserver([&](WindowObserver& o) { o.OnStateChanged(id); });
    Notify(id, Notification::SelChange);
}

void Window::UserSetSel(int id, std::size_t start, std::size_t end) {
    Control& c = At(id);
    // Each end is clamped on its own, so start may stay above end; ReplaceSel orders them when it
    // uses them.
    c.selectionStart = std::min(start, c.text.size());
    c.selectionEnd = std::min(end, c.text.size());
    ForEachObserver([&](WindowObserver& o) { o.OnSelectionChanged(id); });
}

}  // namespace platform
