// A kit that is present but whose node this user may not open: the warning box stays exactly
// the one for a missing kit, and a second box names the node and says how to get access. The
// HID layer here is the virtual kit behind a backend that answers EACCES for chosen nodes.
#include <gtest/gtest.h>

#include <cerrno>
#include <set>

#include "kit/link/kit_link.h"
#include "tests/support/scripted_platform.h"
#include "virtualkit/virtual_kit.h"

namespace quor {
namespace {

using virtualkit::VirtualKit;

// Opening a denied node fails with EACCES; the ids are known from the list, as hidraw's sysfs
// entries tell them without opening the node.
class DenyingBackend : public hid::HidBackend {
  public:
    explicit DenyingBackend(hid::HidBackend& inner) : inner_(inner) {}
    bool enumerate(std::vector<std::string>& devicePaths) override {
        return inner_.enumerate(devicePaths);
    }
    hid::DevicePtr open(const std::string& devicePath, bool forReading) override {
        failure_ = {};
        if (!denied.contains(devicePath)) return inner_.open(devicePath, forReading);
        if (hid::DevicePtr peek = inner_.open(devicePath, false)) {
            failure_.idsKnown = peek->attributes(failure_.ids);
            peek->close();
        }
        failure_.error = EACCES;
        return nullptr;
    }
    OpenFailure lastOpenFailure() const override { return failure_; }

    std::set<std::string> denied;

  private:
    hid::HidBackend& inner_;
    OpenFailure failure_;
};

class KitAccess : public ::testing::Test {
  protected:
    void build(int kitIndex, bool plugged = true) {
        VirtualKit::Options options;
        options.kitIndex = kitIndex;
        options.interfaceCount = 4;
        options.plugged = plugged;
        options.streaming = false;
        kit = std::make_unique<VirtualKit>(options);
        backend = std::make_unique<DenyingBackend>(*kit);
        kit->enumerate(paths);
        platform = Platform{backend.get(), &boxes, &dialogs, &pause, &changes};
        link = std::make_unique<KitLink>(state, platform);
        link->setTitleSink([this](const QString& t) { titles.push_back(t); });
    }
    void TearDown() override {
        link.reset();
        backend.reset();
        kit.reset();
    }

    SessionState state;
    test::ScriptedBoxes boxes;
    test::ScriptedDialogs dialogs;
    test::RecordedPause pause;
    test::ManualDeviceChanges changes;
    Platform platform;
    std::unique_ptr<VirtualKit> kit;
    std::unique_ptr<DenyingBackend> backend;
    std::unique_ptr<KitLink> link;
    std::vector<std::string> paths;
    std::vector<QString> titles;
};

const QString noKitText =
    QStringLiteral("NO QUOR-KIT on your PC!!!! (read)\n\nReset hardware and try again");

TEST_F(KitAccess, DeniedKitGetsTheWarningThenTheExplanationThenTheTitle) {
    build(2);
    backend->denied = {paths.at(2)};
    boxes.whileOpen = [this](const test::ShownBox&) { EXPECT_TRUE(titles.empty()); };
    link->connect();

    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].icon, BoxIcon::warning);
    EXPECT_EQ(boxes.shown[0].text, noKitText);
    EXPECT_EQ(boxes.shown[1].icon, BoxIcon::warning);
    EXPECT_EQ(boxes.shown[1].text, accessDeniedExplanation(paths.at(2)));
    EXPECT_TRUE(boxes.shown[1].text.contains(QString::fromStdString(paths.at(2))));
    EXPECT_TRUE(boxes.shown[1].text.contains(QStringLiteral("udev")));
    EXPECT_EQ(titles, std::vector<QString>{unconnectedTitle()});
    EXPECT_EQ(state.writeHandle, noHandle);
    EXPECT_FALSE(link->readerRunning());
}

TEST_F(KitAccess, OnlyTheKitsOwnNodeCounts) {
    struct Case {
        const char* what;
        int kitIndex;
        bool plugged;
        int deniedIndex;
        std::size_t boxes;
        BoxIcon firstIcon;
    };
    const Case cases[] = {
        {"another device denied, no kit", 1, false, 0, 1, BoxIcon::warning},
        {"another device denied, kit opens", 3, true, 0, 1, BoxIcon::information},
        {"nothing denied, no kit", 1, false, -1, 1, BoxIcon::warning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.shown.clear();
        titles.clear();
        build(c.kitIndex, c.plugged);
        if (c.deniedIndex >= 0)
            backend->denied = {paths.at(static_cast<std::size_t>(c.deniedIndex))};
        link->connect();
        ASSERT_EQ(boxes.shown.size(), c.boxes);
        EXPECT_EQ(boxes.shown[0].icon, c.firstIcon);
        link.reset();
    }
}

// Once the rule is in place and the kit replugged, the next attempt connects and says nothing
// about access any more.
TEST_F(KitAccess, AGrantedRetryConnectsWithoutTheExplanation) {
    build(1);
    backend->denied = {paths.at(1)};
    link->connect();
    ASSERT_EQ(boxes.shown.size(), 2u);
    backend->denied.clear();
    boxes.shown.clear();
    link->connect();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, BoxIcon::information);
    EXPECT_EQ(titles.back(), connectedTitle());
}

}  // namespace
}  // namespace quor
