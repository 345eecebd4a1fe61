// Runs a collection's captures on the page's worker slot, as the page's own
// loops run (so neither can start while the other holds the reader), and
// hands each result back on the GUI thread. Abort is the page's SensorAbort.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "collect/collection_session.h"

namespace pages {
class CBasePage;
}

class PageCaptureDriver : public collect::CaptureDriver {
public:
    using Receiver = std::function<void(collect::JudgedCapture)>;

    // receive runs on the GUI thread, and only while context lives.
    PageCaptureDriver(pages::CBasePage& page, QObject* context, Receiver receive);

    bool StartCapture(const collect::CaptureRequest& request) override;
    void AbortCapture() override;

private:
    pages::CBasePage& page_;
    QPointer<QObject> context_;
    Receiver receive_;
};
