#pragma once
// Seams to everything outside the program's own logic that a test must script: message boxes,
// file dialogs, the GUI thread's millisecond pause and device-change notifications. The
// application installs the real ones; tests install scripted stand-ins (tests/support).
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "base/hid_device.h"

namespace quor {

enum class BoxIcon { none, information, warning, error };

class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    // Modal box with one OK button; returns when the user has closed it.
    virtual void show(BoxIcon icon, const QString& text) = 0;
    // Modal box with the given buttons, the first the default; returns the index of the button
    // pressed, -1 when the box was closed without one. A box that cannot offer a choice shows the
    // text and answers -1.
    virtual int ask(BoxIcon icon, const QString& text, const QStringList& buttons) {
        (void)buttons;
        show(icon, text);
        return -1;
    }
};

// A file dialog keeps its last file name between runs, like a dialog component would: callers
// propose a name by assigning fileName before run(); an empty proposal keeps the last one.
class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    // Save dialog. On confirm returns true and fileName holds the chosen path.
    virtual bool runSave(QString& fileName, const QString& filter) = 0;
    // Save dialog that offers further file types after filter's own; on confirm chosenType is 0
    // for one of filter's types and n for moreTypes[n - 1]. A dialog that cannot offer more
    // types runs the plain save dialog.
    virtual bool runSaveOffering(QString& fileName, const QString& filter,
                                 const QStringList& moreTypes, int& chosenType) {
        (void)moreTypes;
        chosenType = 0;
        return runSave(fileName, filter);
    }
    // Open dialog. On confirm returns true and fileName holds the chosen path.
    virtual bool runOpen(QString& fileName, const QString& filter) = 0;
};

class Pause {
  public:
    virtual ~Pause() = default;
    // Blocks the calling (GUI) thread for ms milliseconds.
    virtual void milliseconds(int ms) = 0;
};

// Device-change event codes, in the numbering the rest of the program uses.
enum DeviceEvent : int {
    deviceArrival = 0x8000,
    deviceNodesChanged = 0x0007,
    deviceRemoveComplete = 0x8004
};

class DeviceChangeSource {
  public:
    virtual ~DeviceChangeSource() = default;
    // Starts delivering events on the GUI thread; returns a non-zero registration id, 0 on failure.
    virtual std::uintptr_t start(std::function<void(int event)> deliver) = 0;
};

// More than one kit present: which one to open.
class KitChooser {
  public:
    virtual ~KitChooser() = default;
    // serials: the kits' serial numbers in interface order (two or more; a kit without one gives
    // ""). Returns the index of the kit to open; an index out of range means the first.
    virtual std::size_t choose(const std::vector<std::string>& serials) = 0;
    // The serial number of the only kit that may be opened, or "" when any kit may be. Asked at
    // every search, also when a single kit is present: a kit with another serial number is then
    // left closed, as if it were not there.
    virtual std::string requiredSerial() const { return {}; }
};

struct Platform {
    hid::HidBackend* hid = nullptr;
    MessageBoxes* boxes = nullptr;
    FileDialogs* dialogs = nullptr;
    Pause* pause = nullptr;
    DeviceChangeSource* deviceChanges = nullptr;
    // Asked when several kits are present (without one the first kit is opened), and for the
    // one serial number that may be opened.
    KitChooser* kitChooser = nullptr;
    // The clock the kit's readers stamp reports with; empty: the steady clock. A headless run
    // on a stepped virtual kit gives one that follows the kit, so that spans counted on arrival
    // times do not depend on how fast the test runs.
    std::function<std::chrono::steady_clock::time_point()> reportClock = nullptr;
};

}  // namespace quor
