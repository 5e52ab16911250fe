// The library's constants as script numbers, and its start-up with the
// settings' reach to pi and e.

#include "number/library_numbers.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "funclib/xfunclib.h"
#include "settings/library_constants.h"

namespace orbenta {

namespace {

// An int number made in place: a copy would not carry the mark.
struct IntConstant {
  explicit IntConstant(int32_t value, bool marked = false) {
    XNumber::AssignNumber(&number, &value, kArgInt, false);
    number.marked = marked ? 1 : 0;
  }
  XNumber number;
};

// The script number of pi or e as the library's constant record last gave
// it, made again when the record changes.
class ScriptConstantCache {
 public:
  std::shared_ptr<const XNumber> Number(const XFuncLib& library, LibraryConstants::Constant which) {
    const XFuncLib::ScriptConstant constant = library.ScriptConstantOf(which);
    std::lock_guard lock(mutex_);
    Entry& entry = which == LibraryConstants::kPi ? pi_ : e_;
    if (entry.stamp != constant.stamp || constant.stamp == 0) {
      entry.stamp = constant.stamp;
      entry.number = Made(constant);
    }
    return entry.number;
  }

 private:
  struct Entry {
    uint64_t stamp = 0;
    std::shared_ptr<const XNumber> number;
  };

  static std::shared_ptr<const XNumber> Made(const XFuncLib::ScriptConstant& constant) {
    if (constant.value == nullptr && constant.text.empty()) return nullptr;
    auto number = std::make_shared<XNumber>();
    if (constant.value != nullptr) {
      XNumber::AssignNumber(number.get(), constant.value.get(), kArgExtNumber, false);
    } else {
      XNumber::AssignNumber(number.get(), constant.text.c_str(), kArgText, false);
    }
    number->extremeOnOverflow = 1;
    return number;
  }

  std::mutex mutex_;
  Entry pi_;
  Entry e_;
};

ScriptConstantCache& ScriptConstants() {
  static ScriptConstantCache cache;
  return cache;
}

// The settings reach the library's pi and e through this.
class SettingsConstants : public LibraryConstants {
 public:
  explicit SettingsConstants(XFuncLib& library) : library_(library) {}

  std::optional<std::string> ConstantText(Constant which) const override {
    const std::shared_ptr<const XNumber> number = which == kPi ? PiNumber(library_) : ENumber(library_);
    std::string text;
    if (!number || !number->GetValue(text)) return std::nullopt;
    return text;
  }

  void SetConstantFromText(Constant which, std::string_view digits) override {
    library_.SetConstantFromText(which, digits);
  }

 private:
  XFuncLib& library_;
};

}  // namespace

const XNumber& NumberZero() {
  static const IntConstant zero(0);
  return zero.number;
}

const XNumber& NumberOne() {
  static const IntConstant one(1);
  return one.number;
}

const XNumber& NumberMinusOne() {
  static const IntConstant minusOne(-1);
  return minusOne.number;
}

const XNumber& ErrorValue() {
  static const IntConstant error(0, true);
  return error.number;
}

std::shared_ptr<const XNumber> PiNumber(const XFuncLib& library) {
  return ScriptConstants().Number(library, LibraryConstants::kPi);
}

std::shared_ptr<const XNumber> ENumber(const XFuncLib& library) {
  return ScriptConstants().Number(library, LibraryConstants::kE);
}

bool StartLibrary(XFuncLib& library) {
  library.SetSettingsConstants(std::make_shared<SettingsConstants>(library));
  return library.Init(false);
}

}  // namespace orbenta
