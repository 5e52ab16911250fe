// The states the screenshot tour takes its pictures in show what their names say.

#include <gtest/gtest.h>

#include <QAction>

#include <algorithm>
#include <vector>

#include "app/main_window.h"
#include "app/open_files.h"
#include "app/orbenta_app.h"
#include "app/screenshot_tour.h"
#include "app_test_support.h"

namespace orbenta::app {
namespace {

class ScreenshotStatesTest : public test::ProgramTest {
 protected:
  ScreenshotState State(const QString& name) {
    const std::vector<ScreenshotState> states = ScreenshotStates(App());
    const auto found =
        std::find_if(states.begin(), states.end(), [&name](const ScreenshotState& state) { return state.name == name; });
    EXPECT_NE(found, states.end()) << name.toStdString();
    return found != states.end() ? *found : ScreenshotState{};
  }
};

// The picture of a run in progress is taken while the run goes on; leaving the state stops it.
TEST_F(ScreenshotStatesTest, TheRunInProgressIsInProgressWhenItsPictureIsTaken) {
  const ScreenshotState state = State(QStringLiteral("run-in-progress"));
  ASSERT_TRUE(state.enter && state.leave);
  state.enter(*window_);
  EXPECT_TRUE(app_.scriptThread.Running());
  EXPECT_TRUE(window_->Action(kCmdStop)->isEnabled());
  state.leave(*window_);
  EXPECT_FALSE(app_.scriptThread.Running());
  EXPECT_EQ(window_->OpenFiles().GetTabCount(), 0);
}

}  // namespace
}  // namespace orbenta::app
