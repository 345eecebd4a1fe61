// The main window's status bar line: the current page's last image as its
// checks describe it ("256 x 360 px · quality 78 · ..."), or the failure of
// its last capture when that brought no image. Screen readers find
// it by its name, "Last image", with the line as its value and text.
//
// It draws its line itself at a fixed height and never asks the window for a
// new layout, so a capture loop running flat out repaints only the line.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

namespace report {
class SessionRecord;
}

class ImageStatus : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kAccessibleName = "Last image";

    explicit ImageStatus(QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    // Shows the last image of the record (nullptr: a page not set up yet).
    // Reads the record only when it changed since the last call.
    void ShowLastImageOf(const report::SessionRecord* record);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void SetText(const QString& text);

    QString text_;
    const report::SessionRecord* shown_ = nullptr;
    std::uint64_t revision_ = 0;
    bool showing_ = false;
};
