/*
 * Binds the options pages to the running machine: the folder is settled once, when the environment
 * is built, while the memory and processor questions stay callables, so that each call asks the
 * system afresh.
 */
#include "options/options_environment.h"

#include "platform/folders.h"
#include "platform/memory_status.h"
#include "runtime/system_info.h"
#include "settings/app_context.h"

namespace orbenta::options {

OptionsEnvironment OptionsEnvironment::FromSystem() {
  OptionsEnvironment environment;
  // The folder held in the application context wins; the platform's answer only fills in an empty
  // one.
  environment.programFolder = App().programFolder.empty() ? platform::ProgramFolder() : App().programFolder;
  environment.availablePhysicalMemory = [] { return platform::QueryMemoryStatus().availablePhysical; };
  environment.availableVirtualMemory = [] { return platform::QueryMemoryStatus().availableVirtual; };
  environment.processorTopology = [] {
    ProcessorTopology topology;
    GetProcessorTopology(topology.packages, topology.cores, topology.logical);
    return topology;
  };
  return environment;
}

}  // namespace orbenta::options
