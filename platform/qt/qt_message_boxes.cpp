/*
 * Shows a warning in a QMessageBox built on the stack, with the caption and text converted from
 * Latin-1.
 */
#include "platform/qt/qt_message_boxes.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/qt/latin1.h"

namespace platform::qt {

void QtMessageBoxes::ShowWarning(std::string_view caption, std::string_view text) {
    QMessageBox box(QMessageBox::Warning, FromLatin1(caption), FromLatin1ShownText(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    // exec() blocks in a nested event loop until the box is closed.
    box.exec();
}

}  // namespace platform::qt
