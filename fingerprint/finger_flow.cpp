/*
 * Derives ridge orientation fields for a simulated finger. MasterFlow turns the master ridge field
 * into grey pixels and passes them to FieldOfPicture, together with a mask that accepts only
 * points on the pad ellipse. FlowInFrame samples that master flow at each frame block centre
 * through the pose mapping. It keeps blocks above the untouched bottom that are firmly in contact,
 * and turns each orientation by the pose rotation.
 */
#include "finger_flow.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace halvard::fingerprint {
namespace {

constexpr int kMasterBlock = 8;
constexpr float kFirmContact = 0.5f;

}  // namespace

OrientationField MasterFlow(const FingerModel& finger) {
    const ImageSize size{FingerModel::kWidth, FingerModel::kHeight};
    // A ridge field smaller than the canvas gives an empty field instead of a read past its end.
    if (finger.ridge.size() < size.Pixels()) return {};
    std::vector<uint8_t> grey(size.Pixels());
    // Maps ridge values -1..1 to grey 0..255, so ridges, which are negative, come out dark: -1
    // gives 0, 0 gives 127, and 1 gives 255.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(std::clamp((finger.ridge[i] + 1.0f) * 127.5f, 0.0f, 255.0f));
    const auto onPad = [&](int x, int y) {
        const float ex = (static_cast<float>(x) - finger.padCx) / finger.padRx, ey = (static_cast<float>(y) - finger.padCy) / finger.padRy;
        return ex * ex + ey * ey <= 1.0f;
    };
    return FieldOfPicture(grey, size, kMasterBlock, 0, 0, onPad);
}

OrientationField FlowInFrame(const FingerModel& finger, const Pose& pose, ImageSize frame, int blockSize) {
    OrientationField flow;
    if (finger.flow.Empty() || blockSize <= 0 || !frame.Valid()) return flow;
    flow.blockSize = blockSize;
    flow.columns = frame.width / blockSize;
    flow.rows = frame.height / blockSize;
    flow.cells.assign(static_cast<size_t>(flow.columns) * static_cast<size_t>(flow.rows), 0);
    const PoseMapping map(finger, pose, frame);
    const float touchedBottom = static_cast<float>(frame.height) * (1.0f - pose.cutBottom);
    for (int by = 0; by < flow.rows; ++by) {
        for (int bx = 0; bx < flow.columns; ++bx) {
            const float x = static_cast<float>(bx * blockSize + blockSize / 2), y = static_cast<float>(by * blockSize + blockSize / 2);
            if (y >= touchedBottom) continue;
            float u, v;
            map.ToMaster(x, y, u, v);
            // Blocks under 0.5 contact stay 0, as do blocks whose master point has no orientation
            // in the master flow.
            if (Contact(finger, pose, u, v) < kFirmContact) continue;
            // ToMaster turns frame offsets by +rotation, so an orientation seen in the frame is
            // the master orientation minus the pose rotation.
            if (const auto orientation = finger.flow.At(u, v))
                flow.cells[static_cast<size_t>(by * flow.columns + bx)] = OrientationCode(*orientation - pose.rotation);
        }
    }
    return Trimmed(std::move(flow));
}

}  // namespace halvard::fingerprint
