// Build tool: writes the application icon into an icon theme tree,
//   OUT/hicolor/NxN/apps/ID.png for every desktop size and
//   OUT/hicolor/scalable/apps/ID.svg,
// all from the one drawing the window icon uses.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cstdio>
#include <string>

#include "platform/qt/app_icon.h"
#include "resources/app_icon.h"

namespace {

bool MakeParent(const QString& file) {
    return QDir().mkpath(QFileInfo(file).absolutePath());
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR APP_ID\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]) + "/hicolor/";
    const QString id = QString::fromLocal8Bit(argv[2]);
    for (int size : res::kDesktopIconSizes) {
        const QString file = out + QStringLiteral("%1x%1/apps/").arg(size) + id + ".png";
        if (!MakeParent(file) || !platform::qt::AppIconImage(size).save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    const QString svgFile = out + "scalable/apps/" + id + ".svg";
    const std::string svg = res::AppIconSvg();
    QFile svgOut(svgFile);
    if (!MakeParent(svgFile) || !svgOut.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        svgOut.write(svg.data(), qint64(svg.size())) != qint64(svg.size()) || !svgOut.flush()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svgFile));
        return 1;
    }
    return 0;
}
