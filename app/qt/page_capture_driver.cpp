#include "app/qt/page_capture_driver.h"

#include <QCoreApplication>
#include <memory>

#include "pages/base_page.h"

PageCaptureDriver::PageCaptureDriver(pages::CBasePage& page, QObject* context, Receiver receive)
    : page_(page), context_(context), receive_(std::move(receive)) {}

bool PageCaptureDriver::StartCapture(const collect::CaptureRequest& request) {
    pages::CBasePage* page = &page_;
    // The thread holds only copies: the dialog may be gone when the reader answers.
    return page_.LoopWorker().TryStart([page, request, context = context_, receive = receive_] {
        auto result = std::make_shared<collect::JudgedCapture>(collect::CaptureAndJudge(*page, request));
        page->LoopWorker().Finish();  // the next capture may start as soon as this one is handed over
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [context, receive, result] {
                if (context) receive(std::move(*result));
            },
            Qt::QueuedConnection);
    });
}

void PageCaptureDriver::AbortCapture() { page_.Sdk().SensorAbort(); }
