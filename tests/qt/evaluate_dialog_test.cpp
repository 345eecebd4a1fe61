// The Evaluate window over drawn sets: the figures it shows are the ones
// halvard-eval's library gives for the folder, cell for cell, with the charts
// beside them; Cancel ends a run at once; Save Report writes halvard-eval's
// HTML and CSV, and says why when it cannot.
#include <QApplication>
#include <QChartView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "app/qt/evaluate_dialog.h"
#include "eval/command_options.h"
#include "eval/figures_table.h"
#include "eval/sample_set.h"
#include "tests/eval/finger_set.h"
#include "tests/qt/main_window_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using qt_test::PumpUntil;

QString Cell(const QTableWidget& table, int row, int column) {
    const QTableWidgetItem* item = table.item(row, column);
    return item ? item->text() : QString();
}

bool WriteSet(const fs::path& dir, int fingers, int impressions) {
    eval_test::FingerSetSpec spec;
    spec.fingers = fingers;
    spec.impressions = impressions;
    spec.range = eval_test::EasyImpressions();
    return eval_test::WriteFingerSet(dir, spec);
}

TEST(EvaluateDialogTest, ShowsTheFiguresHalvardEvalGivesWithTheChartsAndSavesTheReport) {
    eval_test::TempFolder dir("evaluate-window");
    ASSERT_TRUE(WriteSet(dir.Path() / "set", 4, 4));
    const QString folder = QString::fromStdString((dir.Path() / "set").string());

    EvaluateDialog dialog(folder);
    dialog.Run();
    EXPECT_TRUE(dialog.Running());
    ASSERT_TRUE(PumpUntil([&] { return !dialog.Running(); }, 300s));
    ASSERT_NE(dialog.Result(), nullptr);
    ASSERT_TRUE(dialog.Result()->Evaluated());
    EXPECT_TRUE(dialog.Result()->libfprint.ran) << dialog.Result()->libfprint.failure;  // measured beside

    // The same run as `halvard-eval --dpi 500 FOLDER`.
    halvard::eval::EvalCommand command;
    command.folder = folder.toStdString();
    const auto expected = halvard::eval::MakeFiguresTable(
        halvard::eval::Evaluate(halvard::eval::ScanSampleSet(command.folder), halvard::eval::EvalOptionsFor(command)));
    const QTableWidget& shown = dialog.FiguresTable();
    ASSERT_EQ(shown.rowCount(), int(expected.rows.size()));
    for (int r = 0; r < shown.rowCount(); ++r) {
        const auto& row = expected.rows[size_t(r)];
        EXPECT_EQ(Cell(shown, r, 0).toStdString(), row.figure);
        EXPECT_EQ(Cell(shown, r, 1).toStdString(), row.halvard) << row.figure;
        EXPECT_EQ(Cell(shown, r, 2).toStdString(), row.libfprint) << row.figure;
    }
    // The DET curve and the score histograms as chart widgets.
    EXPECT_GE(dialog.findChildren<QChartView*>().size(), 2);

    // Save Report: the HTML and the scores beside it.
    const fs::path html = dir.Path() / "report.html";
    EXPECT_TRUE(dialog.SaveReportTo(QString::fromStdString(html.string())).isEmpty());
    std::ifstream page(html);
    const std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("DET curve"), std::string::npos);
    EXPECT_GT(fs::file_size(dir.Path() / "report.csv"), 100u);

    // A folder it cannot write into: the reason, nothing claimed.
    const fs::path locked = dir.Path() / "locked";
    fs::create_directory(locked);
    ::chmod(locked.c_str(), 0500);
    if (::access(locked.c_str(), W_OK) != 0)  // root writes anywhere
        EXPECT_FALSE(dialog.SaveReportTo(QString::fromStdString((locked / "report.html").string())).isEmpty());
    ::chmod(locked.c_str(), 0700);
}

TEST(EvaluateDialogTest, CancelEndsARunAtOnceAndLeavesNoFigures) {
    eval_test::TempFolder dir("evaluate-cancel");
    ASSERT_TRUE(WriteSet(dir.Path(), 12, 6));
    EvaluateDialog dialog(QString::fromStdString(dir.Path().string()));
    dialog.Run();
    ASSERT_TRUE(dialog.Running());
    QApplication::processEvents();
    std::this_thread::sleep_for(300ms);  // under way
    dialog.Cancel();
    ASSERT_TRUE(PumpUntil([&] { return !dialog.Running(); }, 10s));
    ASSERT_NE(dialog.Result(), nullptr);
    EXPECT_TRUE(dialog.Result()->cancelled);
    EXPECT_EQ(dialog.FiguresTable().rowCount(), 0);
    EXPECT_FALSE(dialog.SaveReportTo(QString::fromStdString((dir.Path() / "r.html").string())).isEmpty());
}

TEST(EvaluateDialogTest, AFolderThatIsNotThereIsNamedAndNothingRuns) {
    EvaluateDialog dialog(QStringLiteral("/nonexistent/impressions"));
    dialog.Run();
    EXPECT_FALSE(dialog.Running());
    EXPECT_EQ(dialog.Result(), nullptr);
}

}  // namespace
