// The box on a device page where the process-wide image display is shown:
// the display's source window stretched into 182 x 273 pixels, with the
// page's direct drawings over it.
#pragma once

#include <QImage>
#include <QWidget>

namespace platform {
class Window;
}

namespace imaging {
struct DisplaySnapshot;
}

namespace platform::qt {

// The display as an image, top row first (the display keeps its rows bottom-up).
QImage ToQImage(const imaging::DisplaySnapshot& snapshot);

class ImageBox : public QWidget {
    Q_OBJECT
public:
    ImageBox(const Window& page, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Window& page_;
};

}  // namespace platform::qt
