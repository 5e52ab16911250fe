/*
 * Checks that calculation reports are passed to whichever sink is installed, and that they are
 * dropped quietly when there is none. The installed sink is one shared pointer, which the
 * reporting functions use and the fixture saves and restores around each test. Installing a sink
 * does not transfer ownership, so it must stay alive while reports can arrive.
 */
#include "extnum/calculation_errors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orbenta {
namespace {

class RecordingSink : public CalculationErrorSink {
 public:
  void AddErrorRecord(int32_t type, const char* text, int32_t line, std::unique_ptr<ExtNumber> number,
                      int32_t value) override {
    // A null text is stored as nullopt, because building a std::string from a null pointer is not
    // allowed.
    records.push_back({type, text != nullptr ? std::optional<std::string>(text) : std::nullopt, line,
                       std::move(number), value});
  }
  int SetErrorCode(int32_t code) noexcept override {
    codes.push_back(code);
    return 0;
  }

  std::vector<ErrorRecord> records;
  std::vector<int32_t> codes;
};

// Installs a sink for one test and puts the previous one back.
class CalculationErrors : public ::testing::Test {
 protected:
  CalculationErrors() : previous_(CalculationErrorSinkInstance()) {}
  // Runs after the test body has ended and its local sink is gone, so the shared pointer must be
  // put back here.
  ~CalculationErrors() override { InstallCalculationErrorSink(previous_); }

 private:
  CalculationErrorSink* previous_;
};

TEST_F(CalculationErrors, ReportsReachTheInstalledSinkWithTheirNumber) {
  RecordingSink sink;
  InstallCalculationErrorSink(&sink);
  auto number = std::make_unique<ExtNumber>();
  // Kept before the move, because number is null afterwards.
  const ExtNumber* given = number.get();
  ReportCalculationRecord(kErrorRecordCalculationError, "division by zero", 7, std::move(number), 3);
  ReportCalculationRecord(kErrorRecordPrecisionWarning, nullptr, 8, nullptr, 0);
  EXPECT_EQ(ReportErrorCode(8), 0);

  // An assertion, since the lines below index both records.
  ASSERT_EQ(sink.records.size(), 2u);
  EXPECT_EQ(sink.records[0].type, kErrorRecordCalculationError);
  EXPECT_EQ(sink.records[0].text, "division by zero");
  EXPECT_EQ(sink.records[0].line, 7);
  EXPECT_EQ(sink.records[0].number.get(), given) << "the sink takes the number over";
  EXPECT_EQ(sink.records[0].value, 3);
  EXPECT_EQ(sink.records[1].text, std::nullopt);
  EXPECT_EQ(sink.codes, std::vector<int32_t>{8});
}

TEST_F(CalculationErrors, WithoutASinkReportsGoNowhere) {
  InstallCalculationErrorSink(nullptr);
  ReportCalculationRecord(kErrorRecordCalculationError, "lost", 1, std::make_unique<ExtNumber>(), 0);
  EXPECT_EQ(ReportErrorCode(8), 0);
  EXPECT_EQ(CalculationErrorSinkInstance(), nullptr);
}

}  // namespace
}  // namespace orbenta
