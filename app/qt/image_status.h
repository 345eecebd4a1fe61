// The main window's status bar line: the current page's last image as its
// checks describe it ("256 x 360 px · quality 78 · ..."). Screen readers find
// it by its name, "Last image", with the line as its value and text.
#pragma once

#include <QLabel>
#include <cstdint>

namespace report {
class SessionRecord;
}

class ImageStatus : public QLabel {
    Q_OBJECT
public:
    static constexpr const char* kAccessibleName = "Last image";

    explicit ImageStatus(QWidget* parent = nullptr);

    // Shows the last image of the record (nullptr: a page not set up yet).
    // Reads the record only when it changed since the last call.
    void ShowLastImageOf(const report::SessionRecord* record);

private:
    const report::SessionRecord* shown_ = nullptr;
    std::uint64_t revision_ = 0;
    bool showing_ = false;
};
