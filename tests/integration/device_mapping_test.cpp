// A port number mapped to a stable by-id name reaches whatever device that
// name stands for when the port opens: the printer's adapter pulled out and
// plugged in again under another kernel name is found again.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "control/mirra_host_control.h"
#include "platform/device_names.h"
#include "platform/user_store.h"
#include "scoped_settings.h"
#include "sim_harness.h"
#include "temp_dir.h"

namespace kelt {
namespace {

using testing::TEnvScope;
using testing::TTimeoutScope;

constexpr const char* kStableName = "usb-Mirra_Impresora_fiscal_0001-if00";

class ByIdMapping : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir_.Path().empty());
        std::filesystem::create_directories(ById());
        TUserStore store(StorePath());
        ASSERT_TRUE(SetStoredDeviceForPort(store, Com3, Link()));
        ASSERT_TRUE(store.Save());
    }

    std::string StorePath() const { return dir_.File("registry.ini"); }
    std::string ById() const { return dir_.File("dev/serial/by-id"); }
    std::string Link() const { return ById() + "/" + kStableName; }

    // What udev does on a plug: a fresh link renamed over the stable name.
    void PointLinkAt(const std::string& device)
    {
        const std::string temporary = ById() + "/.new-link";
        std::filesystem::remove(temporary);
        std::filesystem::create_symlink(device, temporary);
        std::filesystem::rename(temporary, Link());
    }

    std::unique_ptr<TFPMirraHostControl> MakeControl()
    {
        auto control = std::make_unique<TFPMirraHostControl>(StorePath());
        control->SetCommPort(Com3);
        control->SetBaudRate(br9600);
        control->SetSyncMode(true);
        return control;
    }

    TTempDir dir_;
    TEnvScope config_{"XDG_CONFIG_HOME", dir_.Path()};
    TEnvScope noOverride_{"KELT_DEVICE_COM3", ""};  // empty: no override
    TTimeoutScope shortReads_{1000};
};

TEST_F(ByIdMapping, FollowsTheStableNameAcrossAReplug)
{
    TSimHarness first, second;
    ASSERT_TRUE(first.Start());
    // Started now so the kernel cannot give it the first one's name again.
    ASSERT_TRUE(second.Start());
    PointLinkAt(first.SlavePath());

    auto control = MakeControl();
    ASSERT_TRUE(control->OpenPort()) << control->LastErrorMsg();
    EXPECT_EQ(control->Port().DevicePath(), Link());
    ASSERT_TRUE(control->CmdGetStatus()) << control->LastErrorMsg();
    EXPECT_EQ(first->Record().Frames().size(), 1u);

    // Pulled out: the open port fails as it always has, and the name is gone.
    first.Stop();
    std::filesystem::remove(Link());
    EXPECT_FALSE(control->CmdGetStatus());
    EXPECT_NE(control->LastError(), EFP_Success);
    control->Purge();
    control->ClosePort();
    EXPECT_FALSE(control->OpenPort());
    EXPECT_EQ(control->LastError(), EFP_E_InvalidCom);

    // Plugged in again: the kernel gives it another name, udev the same stable one.
    ASSERT_NE(second.SlavePath(), first.SlavePath());
    PointLinkAt(second.SlavePath());
    ASSERT_TRUE(control->OpenPort()) << control->LastErrorMsg();
    ASSERT_TRUE(control->CmdGetStatus()) << control->LastErrorMsg();
    EXPECT_EQ(second->Record().Frames().size(), 1u);
}

TEST_F(ByIdMapping, AMappingChangedWhileClosedAppliesAtTheNextOpen)
{
    TSimHarness printer, other;
    ASSERT_TRUE(printer.Start());
    ASSERT_TRUE(other.Start());
    PointLinkAt(printer.SlavePath());

    auto control = MakeControl();
    ASSERT_TRUE(control->OpenPort());
    ASSERT_TRUE(control->CmdGetStatus());
    ASSERT_TRUE(control->ClosePort());

    TUserStore store(StorePath());
    ASSERT_TRUE(store.Load());
    ASSERT_TRUE(SetStoredDeviceForPort(store, Com3, other.SlavePath()));
    ASSERT_TRUE(store.Save());

    ASSERT_TRUE(control->OpenPort()) << control->LastErrorMsg();
    EXPECT_EQ(control->Port().DevicePath(), other.SlavePath());
    ASSERT_TRUE(control->CmdGetStatus());
    EXPECT_EQ(printer->Record().Frames().size(), 1u);
    EXPECT_EQ(other->Record().Frames().size(), 1u);
}

} // namespace
} // namespace kelt
