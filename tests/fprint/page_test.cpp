// The whole KV560 page over the libfprint module and the virtual image
// device, headless: a capture is shown and saved as a bitmap, a finger is
// enrolled from three captures and identified.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/page_commands.h"
#include "enrollment/template_file.h"
#include "pages/base_page.h"
#include "resources/resource_ids.h"
#include "sdk/module_loader.h"
#include "sdk/sensor_library.h"
#include "tests/support/headless_platform.h"
#include "tests/support/page_fixture.h"
#include "virtual_reader.h"

namespace fprint_test {
namespace {

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

class FprintPage {
public:
    FprintPage() {
        UseVirtualReader();
        module_ = sdk::LoadedModule::Open(HALVARD_FPRINT_MODULE_PATH);
        if (!module_.Loaded()) throw std::runtime_error("libfprint module not loaded: " + module_.Error());
        library_ = std::make_unique<sdk::SensorLibrary>(module_.Descriptor());
        services_ = std::make_unique<pages::PageServices>(pages::PageServices{
            *library_, dispatcher, boxes, pointer_, "Corvane Fingerprint Sensor USB Device UnitTest Tool", [](int) {}});
        page = app::MakePage(pages::PageKind::KV560, *services_);
        page->CreatePageWindow();
        page->OnInitDialog();
        page->OnSetActive();
    }
    ~FprintPage() {
        dispatcher.Shutdown();
        page->StopWorkers();
    }

    std::string Log() { return page->Wnd().Get(IDC_OUTPUT).text; }

    // Presses a button that runs captures and feeds the images one by one,
    // each once the capture before it has been reported.
    bool RunCaptures(int id, const std::vector<std::vector<uint8_t>>& images) {
        page->Wnd().SetDlgItemText(IDC_OUTPUT, "");
        page->Wnd().UserClick(id);
        size_t fed = 0;
        return dispatcher.PumpUntil(
            [&] {
                if (fed < images.size() && Count(Log(), "Normal state") == fed) {
                    if (!reader.SendImage(images[fed], kFingerImage)) return true;
                    ++fed;
                }
                return page->LoopWorker().Idle();
            },
            std::chrono::seconds(60));
    }

    testing_support::HeadlessDispatcher dispatcher;
    testing_support::RecordingMessageBoxes boxes;
    VirtualReader reader;
    std::unique_ptr<pages::CBasePage> page;

private:
    testing_support::ScopedWorkingDirectory cwd_;
    sdk::LoadedModule module_;
    std::unique_ptr<sdk::SensorLibrary> library_;
    testing_support::RecordingPointer pointer_;
    std::unique_ptr<pages::PageServices> services_;
};

TEST(FprintPageEndToEnd, CapturesSavesEnrollsAndIdentifiesThroughLibfprint) {
    FprintPage f;
    EXPECT_TRUE(f.boxes.boxes.empty());  // the reader opened at set-up
    EXPECT_EQ(f.Log().find("not found"), std::string::npos) << f.Log();

    // A capture is shown and, with "save" ticked, written as 0000.bmp at the frame's size.
    if (f.page->Wnd().IsDlgButtonChecked(IDC_SAVE_IMAGE) != 1) f.page->Wnd().UserClick(IDC_SAVE_IMAGE);
    const std::vector<uint8_t> shown = FingerImage(21, 0);
    ASSERT_TRUE(f.RunCaptures(IDC_GETIMAGE, {shown}));
    EXPECT_NE(f.Log().find("Image Width = 384, Image Height = 512"), std::string::npos) << f.Log();
    EXPECT_NE(f.Log().find("OK, "), std::string::npos) << f.Log();
    std::ifstream file("0000.bmp", std::ios::binary);
    ASSERT_TRUE(file) << f.Log();
    const std::vector<unsigned char> bmp((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[18] | (bmp[19] << 8), 384);
    EXPECT_EQ(bmp[22] | (bmp[23] << 8), 512);
    // The middle row of the fed finger, centred in the frame; the file's rows
    // run bottom up, so the picture stands as the reader handed it out.
    const size_t pixels = bmp[10] | (bmp[11] << 8) | (bmp[12] << 16);
    const int pictureRow = (512 - kFingerImage.height) / 2 + kFingerImage.height / 2;
    const size_t rowStart = pixels + static_cast<size_t>(511 - pictureRow) * 384 + (384 - kFingerImage.width) / 2;
    ASSERT_LE(rowStart + kFingerImage.width, bmp.size());
    const auto fedRow = shown.begin() + (kFingerImage.height / 2) * kFingerImage.width;
    EXPECT_TRUE(std::equal(fedRow, fedRow + kFingerImage.width, bmp.begin() + static_cast<std::ptrdiff_t>(rowStart)));

    // Enrolled from three captures under a name, stored in the template file.
    ASSERT_TRUE(f.RunCaptures(IDC_GETIMAGE3, {FingerImage(21, 1), FingerImage(21, 2), FingerImage(21, 3)}));
    ASSERT_TRUE(f.page->Wnd().Get(IDC_ENROLL).enabled) << f.Log();
    f.page->Wnd().UserEdit(IDC_USERNAME, "Alice");
    f.page->Wnd().UserClick(IDC_ENROLL);
    ASSERT_TRUE(f.dispatcher.PumpUntil([&] { return f.page->LoopWorker().Idle(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(std::filesystem::exists(enrollment::kTemplateFileName)) << f.Log();

    // The same finger is identified, another one is not.
    ASSERT_TRUE(f.RunCaptures(IDC_GETIMAGE, {FingerImage(21, 4)}));
    f.page->Wnd().UserClick(IDC_IDENTIFY);
    f.dispatcher.PumpUntil([&] { return f.page->LoopWorker().Idle(); }, std::chrono::seconds(20));
    EXPECT_EQ(f.page->Wnd().Get(IDC_USERNAME).text, "Alice") << f.Log();

    ASSERT_TRUE(f.RunCaptures(IDC_GETIMAGE, {FingerImage(22, 0)}));
    f.page->Wnd().UserClick(IDC_IDENTIFY);
    f.dispatcher.PumpUntil([&] { return f.page->LoopWorker().Idle(); }, std::chrono::seconds(20));
    EXPECT_EQ(f.page->Wnd().Get(IDC_USERNAME).text, "Failed") << f.Log();
}

}  // namespace
}  // namespace fprint_test
