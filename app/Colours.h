#pragma once
#include <QColor>

// The program's own colours (0xRRGGBB), named once.
namespace Colours {

// The face of the updater button, and while it is held down.
constexpr QColor UpdaterFace(0x00, 0x40, 0x80);
constexpr QColor UpdaterFaceDown(0x00, 0x69, 0xD2);
// The face of the client's window button, and while it is held down.
constexpr QColor ClientWindowFace(0xFF, 0x80, 0x00);
constexpr QColor ClientWindowFaceDown(0xFF, 0x80, 0x40);
// Both buttons' caption, and their look while disabled.
constexpr QColor CustomButtonText(0xFF, 0xFF, 0xFF);
constexpr QColor DisabledFace(0xB0, 0xB0, 0xB0);
constexpr QColor DisabledText(0xE0, 0xE0, 0xE0);

// Assigned to the windows but not shown: they keep the platform's background.
constexpr QColor WindowBackground(0xFF, 0xFF, 0xFF);
// The setup-key field and the dialog's label.
constexpr QColor FieldBackground(0xFF, 0xFF, 0xFF);
constexpr QColor FieldText(0x00, 0x00, 0x00);

} // namespace Colours
