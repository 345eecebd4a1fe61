// A device page with the scripted fake library, shown by its Qt view.
#pragma once

#include <QApplication>
#include <memory>

#include "platform/qt/device_page_view.h"
#include "tests/support/page_fixture.h"

namespace qt_testing {

struct PageViewFixture {
    explicit PageViewFixture(pages::PageKind kind) : page(kind) {
        // The view exists before the set-up, so the set-up's lines reach it one by one.
        view = std::make_unique<platform::qt::DevicePageView>(page.page->CreatePageWindow());
        view->setFixedSize(view->sizeHint());
    }
    ~PageViewFixture() { view.reset(); }  // the view observes the page's window: it goes first

    void OpenAndShow() {
        page.Open();
        view->show();
        QApplication::processEvents();
    }
    platform::Window& Model() { return page.page->Wnd(); }
    template <typename W> W* Widget(int id) { return qobject_cast<W*>(view->ControlWidget(id)); }

    testing_support::PageFixture page;
    std::unique_ptr<platform::qt::DevicePageView> view;
};

}  // namespace qt_testing
