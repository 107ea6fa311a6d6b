// A kit emulated through the kernel's uhid interface, for the kernel end-to-end test.
//
// It appears as vendor 0x1FC9, product 0x0003 and behaves as the kit as far as the program can
// see: every output report is checked (65 bytes, the report id the descriptor gives, marker 0x3A,
// the checksum of its form); 0xA5 is answered with a register readback, each register write with
// its echo; 0x57 and 0x5A switch the stream between waveform samples and key values. Streams,
// unplugging, plugging and the descriptor are cued by lines written to a control FIFO:
//
// Options: --control FIFO, --serial SN, --descriptor plain|numbered|long, --threshold-base N.
//
//   stream N RATE        N reports of the current kind at RATE per second, sequence in bytes 2, 3
//   unplug | plug        destroy or re-create the device
//   descriptor plain|numbered|long   re-create the device with another report descriptor
//   quit
//
// Every fault it sees is printed as a line starting "KIT-FAIL", which fails the test.
#include <fcntl.h>
#include <linux/input.h>
#include <linux/uhid.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum class Layout { plain, numbered, longInput };

// Vendor page, one collection: input of `inputBytes` bytes and output of 64 bytes, optionally
// numbered with report id 1.
std::vector<std::uint8_t> descriptorFor(Layout layout) {
    const std::uint8_t inputBytes = layout == Layout::longInput ? 128 : 64;
    std::vector<std::uint8_t> d = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01};
    if (layout == Layout::numbered) d.insert(d.end(), {0x85, 0x01});
    d.insert(d.end(), {0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08});
    d.insert(d.end(), {0x95, inputBytes, 0x09, 0x01, 0x81, 0x02});
    d.insert(d.end(), {0x95, 0x40, 0x09, 0x01, 0x91, 0x02});
    d.push_back(0xC0);
    return d;
}

struct Kit {
    int uhid = -1;
    Layout layout = Layout::plain;
    bool created = false;
    std::string serial = "QK-0001";
    std::uint8_t registers[256] = {};
    bool waveformMode = false;
    // Stream state.
    long streamLeft = 0;
    long streamNext = 0;  // sequence number of the next streamed report
    double streamRate = 1000.0;
    timespec nextDue{};
    timespec streamStart{};
    long frames = 0;
    long faults = 0;
    long readbacks = 0;
};

void fail(Kit& kit, const char* what) {
    ++kit.faults;
    std::printf("KIT-FAIL %s\n", what);
    std::fflush(stdout);
}

bool sendEvent(int fd, const uhid_event& ev) {
    return write(fd, &ev, sizeof ev) == static_cast<ssize_t>(sizeof ev);
}

// Total report length as the program reads it: report id byte plus the data bytes.
int reportLength(const Kit& kit) { return kit.layout == Layout::longInput ? 129 : 65; }

void create(Kit& kit) {
    if (kit.created) return;
    uhid_event ev{};
    ev.type = UHID_CREATE2;
    std::snprintf(reinterpret_cast<char*>(ev.u.create2.name), sizeof ev.u.create2.name, "QUOR-KIT emulated");
    std::snprintf(reinterpret_cast<char*>(ev.u.create2.uniq), sizeof ev.u.create2.uniq, "%s", kit.serial.c_str());
    const auto d = descriptorFor(kit.layout);
    std::memcpy(ev.u.create2.rd_data, d.data(), d.size());
    ev.u.create2.rd_size = static_cast<std::uint16_t>(d.size());
    // Bluetooth rather than USB: there is no USB parent device behind a uhid device, and the
    // HID library lists USB interfaces only when it finds one.
    ev.u.create2.bus = BUS_BLUETOOTH;
    ev.u.create2.vendor = 0x1FC9;
    ev.u.create2.product = 0x0003;
    if (!sendEvent(kit.uhid, ev)) fail(kit, "uhid create");
    kit.created = true;
    std::printf("KIT plugged (%s, serial %s)\n",
                kit.layout == Layout::plain ? "plain" : kit.layout == Layout::numbered ? "numbered" : "long",
                kit.serial.c_str());
    std::fflush(stdout);
}

void destroy(Kit& kit) {
    if (!kit.created) return;
    uhid_event ev{};
    ev.type = UHID_DESTROY;
    sendEvent(kit.uhid, ev);
    kit.created = false;
    kit.streamLeft = 0;
    std::printf("KIT unplugged\n");
    std::fflush(stdout);
}

// Sends one input report given as the program will read it (byte 0 = report id), with the
// marker in byte 1 and the checksum in the last byte.
void sendReport(Kit& kit, std::vector<std::uint8_t> report) {
    if (!kit.created) return;
    const int length = reportLength(kit);
    report.resize(static_cast<std::size_t>(length));
    report[0] = kit.layout == Layout::numbered ? 1 : 0;
    report[1] = 0x3B;
    unsigned sum = 0;
    for (int i = 1; i < length - 1; ++i) sum += report[static_cast<std::size_t>(i)];
    report[static_cast<std::size_t>(length - 1)] = static_cast<std::uint8_t>(~sum);
    uhid_event ev{};
    ev.type = UHID_INPUT2;
    // Unnumbered reports travel without their implied id byte.
    const std::size_t skip = kit.layout == Layout::numbered ? 0 : 1;
    ev.u.input2.size = static_cast<std::uint16_t>(report.size() - skip);
    std::memcpy(ev.u.input2.data, report.data() + skip, report.size() - skip);
    if (!sendEvent(kit.uhid, ev)) fail(kit, "uhid input");
}

void sendReadback(Kit& kit) {
    std::vector<std::uint8_t> r(129, 0);
    r[4] = 0xA5;
    for (int k = 0; k < 16; ++k) r[static_cast<std::size_t>(7 + k)] = kit.registers[k];
    for (int j = 0; j < 14; ++j) r[static_cast<std::size_t>(23 + j)] = kit.registers[0x20 + j];
    for (int j = 0; j < 8; ++j) r[static_cast<std::size_t>(43 + j)] = kit.registers[0x30 + j];
    r[51] = kit.registers[0x3A];
    sendReport(kit, r);
}

void sendStreamed(Kit& kit) {
    std::vector<std::uint8_t> r(129, 0);
    const long seq = kit.streamNext++;
    r[2] = static_cast<std::uint8_t>(seq >> 8);
    r[3] = static_cast<std::uint8_t>(seq);
    r[4] = kit.waveformMode ? 0x57 : 0x5A;
    for (int k = 0; k < 16; ++k) {
        const int value = 20 + static_cast<int>((seq + k * 7) % 50);
        r[static_cast<std::size_t>(7 + 2 * k)] = static_cast<std::uint8_t>(value >> 8);
        r[static_cast<std::size_t>(8 + 2 * k)] = static_cast<std::uint8_t>(value);
    }
    sendReport(kit, r);
}

void onFrame(Kit& kit, const std::uint8_t* data, std::size_t size) {
    ++kit.frames;
    char what[160];
    if (size != 65) {
        std::snprintf(what, sizeof what, "frame of %zu bytes", size);
        return fail(kit, what);
    }
    const std::uint8_t expectedId = kit.layout == Layout::numbered ? 1 : 0;
    if (data[0] != expectedId) {
        std::snprintf(what, sizeof what, "frame with report id %u, expected %u", data[0], expectedId);
        return fail(kit, what);
    }
    if (data[1] != 0x3A) return fail(kit, "frame without marker 0x3A");
    unsigned sum = 0;
    for (int i = 2; i <= 8; ++i) sum += data[i];
    const std::uint8_t code = data[4];
    const int checksumAt = code == 0xAE ? 23 : code == 0xAF ? 40 : 10;
    if (data[checksumAt] != static_cast<std::uint8_t>(sum)) {
        std::snprintf(what, sizeof what, "frame 0x%02X with bad checksum", code);
        return fail(kit, what);
    }
    switch (code) {
        case 0xA5: {
            // The count of readbacks asked for, for the test to compare with what it saw.
            ++kit.readbacks;
            if (std::FILE* f = std::fopen("/tmp/kit-readbacks", "w")) {
                std::fprintf(f, "%ld\n", kit.readbacks);
                std::fclose(f);
            }
            sendReadback(kit);
            break;
        }
        case 0xAA: {
            kit.registers[data[7]] = data[8];
            std::printf("KIT %s write register 0x%02X = 0x%02X\n", kit.serial.c_str(), data[7], data[8]);
            std::fflush(stdout);
            std::vector<std::uint8_t> echo(129, 0);
            echo[4] = 0xAA;
            echo[7] = data[7];
            echo[8] = data[8];
            sendReport(kit, echo);
            break;
        }
        case 0x57: kit.waveformMode = true; break;
        case 0x5A: kit.waveformMode = false; break;
        default: break;
    }
}

void onUhidEvent(Kit& kit) {
    uhid_event ev{};
    const ssize_t n = read(kit.uhid, &ev, sizeof ev);
    if (n <= 0) return;
    if (ev.type == UHID_OUTPUT) {
        onFrame(kit, ev.u.output.data, ev.u.output.size);
    } else if (ev.type == UHID_GET_REPORT) {
        uhid_event reply{};
        reply.type = UHID_GET_REPORT_REPLY;
        reply.u.get_report_reply.id = ev.u.get_report.id;
        reply.u.get_report_reply.err = EIO;
        sendEvent(kit.uhid, reply);
    } else if (ev.type == UHID_SET_REPORT) {
        uhid_event reply{};
        reply.type = UHID_SET_REPORT_REPLY;
        reply.u.set_report_reply.id = ev.u.set_report.id;
        reply.u.set_report_reply.err = EIO;
        sendEvent(kit.uhid, reply);
    }
}

void resetRegisters(Kit& kit, int thresholdBase) {
    // Power-on values with recognisable thresholds: key k = base + k.
    for (int k = 0; k < 16; ++k) kit.registers[k] = static_cast<std::uint8_t>(thresholdBase + k);
    kit.registers[0x20] = 0x03;  // sensitivity
    kit.registers[0x21] = 0x11;  // work mode
    kit.registers[0x22] = 0x20;
    kit.registers[0x24] = 0xFF;
}

timespec now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

timespec timeUntil(const timespec& due) {
    const timespec t = now();
    long long ns = (static_cast<long long>(due.tv_sec) - t.tv_sec) * 1000000000LL + (due.tv_nsec - t.tv_nsec);
    if (ns < 0) ns = 0;
    return {static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
}

void advance(timespec& t, long ns) {
    t.tv_nsec += ns;
    while (t.tv_nsec >= 1000000000L) {
        t.tv_nsec -= 1000000000L;
        ++t.tv_sec;
    }
}

bool due(const timespec& t) {
    const timespec n = now();
    return n.tv_sec > t.tv_sec || (n.tv_sec == t.tv_sec && n.tv_nsec >= t.tv_nsec);
}

// Returns false on "quit".
bool onControlLine(Kit& kit, const std::string& line) {
    char word[32] = {};
    char arg[32] = {};
    long count = 0;
    double rate = 0;
    if (std::sscanf(line.c_str(), "stream %ld %lf", &count, &rate) == 2) {
        kit.streamLeft = count;
        kit.streamNext = 0;
        kit.streamRate = rate > 0 ? rate : 1000.0;
        kit.nextDue = now();
        kit.streamStart = kit.nextDue;
        std::printf("KIT streaming %ld %s reports at %.0f/s\n", count, kit.waveformMode ? "waveform" : "key-value",
                    kit.streamRate);
    } else if (std::sscanf(line.c_str(), "%31s %31s", word, arg) >= 1) {
        const std::string w = word;
        if (w == "quit") return false;
        if (w == "unplug") destroy(kit);
        if (w == "plug") create(kit);
        if (w == "descriptor") {
            destroy(kit);
            const std::string a = arg;
            kit.layout = a == "numbered" ? Layout::numbered : a == "long" ? Layout::longInput : Layout::plain;
            create(kit);
        }
    }
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Kit kit;
    int thresholdBase = 0x0A;
    const char* control = "/tmp/kit-control";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--control") control = argv[i + 1];
        if (option == "--serial") kit.serial = argv[i + 1];
        if (option == "--threshold-base") thresholdBase = static_cast<int>(std::strtol(argv[i + 1], nullptr, 0));
        if (option == "--descriptor") {
            const std::string a = argv[i + 1];
            kit.layout = a == "numbered" ? Layout::numbered : a == "long" ? Layout::longInput : Layout::plain;
        }
    }
    resetRegisters(kit, thresholdBase);
    kit.uhid = open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (kit.uhid < 0) {
        std::printf("KIT-FAIL cannot open /dev/uhid: %s\n", std::strerror(errno));
        return 1;
    }
    mkfifo(control, 0600);
    // Read-write, so that the FIFO never reports end-of-file between writers.
    const int ctl = open(control, O_RDWR | O_CLOEXEC);
    if (ctl < 0) {
        std::printf("KIT-FAIL cannot open %s\n", control);
        return 1;
    }
    create(kit);
    std::string pending;
    bool running = true;
    while (running) {
        pollfd fds[2] = {{kit.uhid, POLLIN, 0}, {ctl, POLLIN, 0}};
        // Sleeps until the next report is due (to the nanosecond: no spinning) or input comes.
        timespec wait{};
        if (kit.streamLeft > 0) wait = timeUntil(kit.nextDue);
        if (ppoll(fds, 2, kit.streamLeft > 0 ? &wait : nullptr, nullptr) < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) onUhidEvent(kit);
        if (fds[1].revents & POLLIN) {
            char buf[256];
            const ssize_t n = read(ctl, buf, sizeof buf);
            if (n > 0) pending.append(buf, static_cast<std::size_t>(n));
            for (std::size_t nl; running && (nl = pending.find('\n')) != std::string::npos;) {
                running = onControlLine(kit, pending.substr(0, nl));
                pending.erase(0, nl + 1);
            }
        }
        // One report per due period. A late report is made up for, but a backlog of more than
        // a few periods (this process held up in a slow VM) is given up: the schedule slides,
        // the count stays exact, and the kernel never sees a burst a real kit could not send.
        if (kit.streamLeft > 0 && due(kit.nextDue)) {
            sendStreamed(kit);
            --kit.streamLeft;
            const long period = static_cast<long>(1e9 / kit.streamRate);
            advance(kit.nextDue, period);
            timespec slideAfter = kit.nextDue;
            advance(slideAfter, 8 * period);
            if (due(slideAfter)) kit.nextDue = now();
            if (kit.streamLeft == 0) {
                const timespec end = now();
                const long ms = (end.tv_sec - kit.streamStart.tv_sec) * 1000 +
                                (end.tv_nsec - kit.streamStart.tv_nsec) / 1000000;
                std::printf("KIT stream done in %ld ms\n", ms);
                std::fflush(stdout);
            }
        }
    }
    destroy(kit);
    std::printf("KIT frames=%ld faults=%ld\n", kit.frames, kit.faults);
    return kit.faults == 0 ? 0 : 1;
}
