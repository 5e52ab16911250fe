#pragma once

// What the options pages ask of the machine: the folder of the digit files, the memory a new
// stack size must fit into, and the processor count that decides whether threads can help.
// The desktop program takes the system's answers; tests give their own.

#include <cstdint>
#include <filesystem>
#include <functional>

namespace orbenta::options {

struct ProcessorTopology {
  int32_t packages = 0;
  int32_t cores = 0;
  int32_t logical = 0;

  // One core with one logical processor: calculation threads cannot run side by side.
  bool SingleCore() const { return cores == 1 && logical == 1; }
};

struct OptionsEnvironment {
  // The program folder; the digits of pi and e lie in its Data folder.
  std::filesystem::path programFolder;
  std::function<uint64_t()> availablePhysicalMemory;
  std::function<uint64_t()> availableVirtualMemory;
  std::function<ProcessorTopology()> processorTopology;

  // The machine's own answers, and the application's program folder.
  static OptionsEnvironment FromSystem();
};

}  // namespace orbenta::options
