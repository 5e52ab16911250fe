#pragma once

// orbenta-run as a user starts it, in a home of its own: a copy of the program and its Data, the
// user's data and configuration folders, and a script file. A test changes what it tests (a file
// damaged, an option set) and runs the script.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/folders.h"
#include "support/temp_dir.h"

extern char** environ;

namespace orbenta::test {

namespace program_home_detail {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

struct Outcome {
  int exitCode = -1;  // -1 when the program did not exit on its own in time
  std::string out;
  std::string err;
  std::chrono::milliseconds took{0};
};

// A program folder of its own (the program and a copy of its Data), a data and a configuration
// folder of its own, and a script; each test changes what it tests.
class ProgramHome : public ::testing::Test {
 protected:
  ProgramHome() {
    const fs::path shipped = platform::ProgramFolder();
    std::error_code linked;
    fs::create_hard_link(shipped / "orbenta-run", Program(), linked);
    if (linked) fs::copy_file(shipped / "orbenta-run", Program());
    fs::copy(shipped / "Data", ProgramData(), fs::copy_options::recursive);
    fs::create_directories(ConfigHome());
  }

  fs::path Program() const { return home_.path() / "orbenta-run"; }
  fs::path ProgramData() const { return home_.path() / "Data"; }
  fs::path DataHome() const { return home_.path() / "data"; }
  fs::path ConfigHome() const { return home_.path() / "config"; }
  fs::path UserOptions() const { return DataHome() / "Orbenta" / "options.xml"; }
  fs::path UserRegistry() const { return ConfigHome() / "Orbenta" / "registry.xml"; }

  // The user's options (at first the shipped ones) with one option's text replaced.
  std::string OptionsWith(const std::string& id, const std::string& text) const {
    std::string options = ReadFile(fs::exists(UserOptions()) ? UserOptions() : ProgramData() / "options.xml");
    const std::string key = "id=\"" + id + "\" text=\"";
    const size_t start = options.find(key) + key.size();
    options.replace(start, options.find('"', start) - start, text);
    return options;
  }

  // Runs the script; a run still going after `patience` is killed.
  Outcome Run(const std::string& script, std::chrono::milliseconds patience = std::chrono::minutes(2)) {
    const fs::path scriptFile = home_.path() / "script.orbscr";
    WriteFile(scriptFile, script);
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string variable = *entry;
      if (variable.rfind("XDG_DATA_HOME=", 0) != 0 && variable.rfind("XDG_CONFIG_HOME=", 0) != 0) {
        variables.push_back(variable);
      }
    }
    variables.push_back("XDG_DATA_HOME=" + DataHome().string());
    variables.push_back("XDG_CONFIG_HOME=" + ConfigHome().string());
    std::vector<char*> env;
    for (std::string& variable : variables) env.push_back(variable.data());
    env.push_back(nullptr);
    std::string program = Program().string();
    std::string argument = scriptFile.string();
    char* argv[] = {program.data(), argument.data(), nullptr};

    const fs::path out = home_.path() / "stdout";
    const fs::path err = home_.path() / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    Outcome outcome;
    EXPECT_EQ(started, 0);
    if (started != 0) return outcome;
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() - start < patience) {
      std::this_thread::sleep_for(5ms);
    }
    if (ended == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    } else if (WIFEXITED(status)) {
      outcome.exitCode = WEXITSTATUS(status);
    }
    outcome.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    outcome.out = ReadFile(out);
    outcome.err = ReadFile(err);
    return outcome;
  }

  TempDir home_{"orbenta-home"};
};

}  // namespace program_home_detail

using program_home_detail::Outcome;
using program_home_detail::ProgramHome;
using program_home_detail::ReadFile;
using program_home_detail::WriteFile;

}  // namespace orbenta::test
