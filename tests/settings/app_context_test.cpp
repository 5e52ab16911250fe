#include "settings/app_context.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/registry_store.h"
#include "support/temp_dir.h"

namespace orbenta {
namespace {

// The machine registry of a test, giving the processor's clock; the context's clock as it was
// before is put back.
class ProcessorClock : public testing::Test {
 protected:
  ProcessorClock() : previous_(App().cpuMhz.load()) {}
  ~ProcessorClock() override {
    platform::RegistryStore::SetLocalMachineFile({});
    App().cpuMhz = previous_;
  }

  void SetMachineClock(const std::string& mhz) {
    const std::filesystem::path file = folder_.path() / "machine-registry.xml";
    std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<registry><key name=\"HARDWARE\">"
                        << "<key name=\"DESCRIPTION\"><key name=\"System\"><key name=\"CentralProcessor\">"
                        << "<key name=\"0\"><value name=\"~MHz\" type=\"dword\">" << mhz
                        << "</value></key></key></key></key></key></registry>\n";
    platform::RegistryStore::SetLocalMachineFile(file);
  }

 private:
  test::TempDir folder_{"orbenta-clock"};
  int32_t previous_;
};

// A clock the start-up left unread is the registry's, read once; a clock that is known (also one
// known to be unknown, 0) is kept without a look at the registry.
TEST_F(ProcessorClock, AnUnreadClockIsTheRegistrysAndAKnownOneIsKept) {
  SetMachineClock("2345");
  App().cpuMhz = AppContext::kClockUnread;
  EXPECT_EQ(App().ClockMhz(), 2345);
  EXPECT_EQ(App().cpuMhz.load(), 2345);
  SetMachineClock("1000");
  EXPECT_EQ(App().ClockMhz(), 2345);

  App().cpuMhz = 0;
  EXPECT_EQ(App().ClockMhz(), 0);
  App().cpuMhz = 3000;
  EXPECT_EQ(App().ClockMhz(), 3000);
}

}  // namespace
}  // namespace orbenta
