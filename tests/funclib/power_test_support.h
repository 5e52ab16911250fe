#pragma once

// What the tests of the power share.

#include "settings/app_context.h"
#include "settings/program_options.h"

namespace orbenta::test {

// The options the power reads, set for one test and restored after it.
class PowerOptions {
 public:
  PowerOptions() : saved_(App().options) {
    ProgramOptions& o = App().options;
    o.ProgramMemorySizeIndex64 = 34;  // 64 GiB: no memory prompt
    o.UseMoreMemory = false;
    o.UseMoreVirtualMemory = false;
    o.QuickDegree = false;
    o.QuickCalc = false;
    o.QuickCalcDegree = false;
    o.ExponentThreadMethodType = 0;
    o.StepThreads = 4;
  }
  ~PowerOptions() {
    ProgramOptions& o = App().options;
    o.ProgramMemorySizeIndex64 = saved_.ProgramMemorySizeIndex64.get();
    o.UseMoreMemory = saved_.UseMoreMemory.get();
    o.UseMoreVirtualMemory = saved_.UseMoreVirtualMemory.get();
    o.QuickDegree = saved_.QuickDegree.get();
    o.QuickCalc = saved_.QuickCalc.get();
    o.QuickCalcDegree = saved_.QuickCalcDegree.get();
    o.ExponentThreadMethodType = saved_.ExponentThreadMethodType.get();
    o.StepThreads = saved_.StepThreads.get();
  }

 private:
  ProgramOptions saved_;
};

}  // namespace orbenta::test
