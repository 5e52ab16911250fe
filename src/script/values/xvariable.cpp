// The script value record: construction, assignment, conversion to a number
// and to text, references and composition with formulas.

#include "script/values/xvariable.h"

#include <new>
#include <utility>

#include "extnum/ext_number.h"
#include "extnum/ext_number_operation.h"
#include "funclib/xfunclib.h"
#include "number/number_record.h"
#include "number/taken_numbers.h"
#include "runtime/run_control.h"
#include "runtime/trace_log.h"
#include "script/values/number_steps.h"
#include "script/values/value_text.h"
#include "script/values/variable_array.h"
#include "script/values/variable_item.h"

namespace orbenta {

using namespace values_detail;

namespace {

// The length rule of text conversion: an integer part and a fraction part
// of at most this many characters make a machine number.
constexpr size_t kMachineNumberTextLength = 5;

}  // namespace

XVariable::XVariable() = default;
XVariable::~XVariable() = default;

// Tests for the number record alone, not the kind: a value that has since become text or a
// reference can still answer true.
bool XVariable::HasNumber() const { return number != nullptr; }

// The source is not const because a marked source loses its number here. Self-assignment and a
// requested run stop both leave the target unchanged. Only the payload matching the new kind is
// written, so read the kind before trusting number or text.
XVariable& XVariable::operator=(XVariable& source) {
  if (this == &source || RunStopRequested()) return *this;
  switch (source.kind) {
    case kValueNumber:
      kind = kValueNumber;
      // A marked value holds a number only since a comparison gave it one.
      if (source.noNumber != 0) source.number.reset();
      if (source.number) {
        if (!number) number = std::make_unique<XNumber>();
        CopyNumber(*number, *source.number);
      }
      break;
    case kValueText:
      kind = kValueText;
      if (!source.text) throw std::bad_alloc();
      text = source.text;
      break;
    case kValueReference:
      kind = kValueReference;
      if (source.refKind == kRefFormula) {
        if (source.formula == nullptr) throw std::bad_alloc();
        // A formula has a single owner, so the target gets its own copy. Other references, handled
        // below, share one object between both values. Each branch clears the other's holder, so
        // ref and formula are not both set.
        formula = CopyFormula(*source.formula);
        ref.reset();
      } else {
        ref = source.ref;
        formula.reset();
      }
      refKind = source.refKind;
      break;
    default:
      break;
  }
  TakeNameFrom(source);
  return *this;
}

// Moves an extended number out of the source instead of copying it. Anything else, including a
// marked value, a machine number or a stop request, falls back to plain assignment.
XVariable& XVariable::Take(XVariable& source) {
  if (this == &source || RunStopRequested() || source.kind != kValueNumber || source.noNumber != 0 ||
      !source.number || source.number->kind != __xnExtNumber || !source.number->xtNumber) {
    return *this = source;
  }
  kind = kValueNumber;
  if (!number) number = std::make_unique<XNumber>();
  // The source gives up its whole record, so afterwards it is still of number kind but HasNumber
  // is false. The emptied record is freed on return.
  const std::unique_ptr<XNumber> taken = std::move(source.number);
  TakeExtremeNumber(*number, std::move(taken->xtNumber));
  TakeNameFrom(source);
  return *this;
}

void XVariable::TakeNameFrom(const XVariable& source) {
  tokenPosition = source.tokenPosition;
  if (source.name) name = *source.name;
  // Runs after the source's name is copied, so a set nameRef wins over it.
  if (nameRef) name = *nameRef;
}

XVariable& XVariable::operator=(int32_t value) {
  kind = kValueNumber;
  if (!number) number = std::make_unique<XNumber>();
  SetNumberInt(*number, value);
  return *this;
}

// Creates a record only for number kind; text and references are left alone.
void XVariable::EnsureNumber() {
  if (kind == kValueNumber && !number) number = std::make_unique<XNumber>();
}

// A reference leaves the target untouched, and text without a readable number gives integer zero.
// Other text becomes an int, a double or an extended number, depending on its length.
void XVariable::ToNumber(XNumber& target) {
  if (kind == kValueNumber) {
    EnsureNumber();
    CopyNumber(target, *number);
    return;
  }
  if (kind != kValueText) return;
  if (!text) throw std::bad_alloc();

  const NumberText read = ReadNumberText(*text);
  if (!read.found) {
    const int32_t zero = 0;
    XNumber::AssignNumber(&target, &zero, kArgInt, false);
    return;
  }
  // The sign counts toward the integer limit: 12345 fits with five characters, while -12345 has
  // six and becomes an extended number.
  const size_t integerLength = read.sign.size() + read.integerDigits.size();
  const size_t fractionLength = read.fractionDigits.size();
  const bool machine =
      !read.exponentTooLarge && integerLength <= kMachineNumberTextLength && fractionLength <= kMachineNumberTextLength;
  if (machine && fractionLength == 0) {
    int32_t value = 0;
    // Builds the value digit by digit: 407 goes 4, 40, 407. At most five digits get here, so
    // int32_t cannot overflow.
    for (const char digit : read.integerDigits) value = value * 10 + (digit - '0');
    if (read.negative) value = -value;
    XNumber::AssignNumber(&target, &value, kArgInt, false);
  } else if (machine) {
    const double value = NumberTextToDouble(read);
    XNumber::AssignNumber(&target, &value, kArgDouble, false);
  } else {
    TakeExtremeNumber(target, FuncLib().numberOps->FromText(PlainNumberText(read), kDigitCapacityLibrary));
  }
}

// Returns false for references, missing payloads and a requested stop, leaving out unchanged in
// each case.
bool XVariable::GetValue(std::string& out) const {
  GlobalTraceLog().Write("XVariable: GetValue: init");
  if (RunStopRequested()) return false;
  if (kind == kValueText) {
    if (!text) return false;
    out = *text;
    return true;
  }
  if (kind == kValueNumber && number) {
    // The conversion writes to a local string, so a failed one cannot disturb out.
    std::string value;
    if (!number->GetValue(value)) return false;
    out = std::move(value);
    return true;
  }
  return false;
}

// Lends a raw pointer without passing on ownership. The slot keeps its old content when the value
// is not a reference.
void XVariable::GetReference(void*& slot) const {
  if (kind != kValueReference) return;
  slot = refKind == kRefFormula ? static_cast<void*>(formula.get()) : ref.get();
}

void XVariable::SetReference(int32_t subkind, std::shared_ptr<void> object) {
  // Thrown before any member changes, so a refused call leaves the value as it was.
  if (subkind == kRefFormula) throw std::invalid_argument("a formula reference owns its formula: use SetFormula");
  kind = kValueReference;
  refKind = subkind;
  ref = std::move(object);
  formula.reset();
}

void XVariable::SetFormula(FormulaPtr newFormula) {
  kind = kValueReference;
  refKind = kRefFormula;
  formula = std::move(newFormula);
  ref.reset();
}

void XVariable::SetHandle(int32_t subkind, uint64_t id) {
  SetReference(subkind, std::make_shared<OpaqueHandle>(OpaqueHandle{id}));
}

// The subkind must match exactly, because callers cast the untyped result. Formulas are refused
// since they are not held in ref; Formula lends those.
std::shared_ptr<void> XVariable::SharedReference(int32_t subkind) const {
  if (kind != kValueReference || refKind != subkind || subkind == kRefFormula) return nullptr;
  return ref;
}

std::shared_ptr<VariableArray> XVariable::Matrix() const {
  // The cast is unchecked, so whoever stores a matrix reference must pass a VariableArray.
  return std::static_pointer_cast<VariableArray>(SharedReference(kRefMatrix));
}

EquationItem* XVariable::Formula() const {
  return kind == kValueReference && refKind == kRefFormula ? formula.get() : nullptr;
}

std::optional<uint64_t> XVariable::Handle(int32_t subkind) const {
  // Only these subkinds are read as an OpaqueHandle. The cast below cannot detect another type, so
  // objects stored under them must be handles.
  switch (subkind) {
    case kRefMessageParameter:
    case kRefWindow:
    case kRefScriptWindow:
    case kRefGraphWindow:
    case kRefMessage:
      break;
    default:
      return std::nullopt;
  }
  const auto handle = std::static_pointer_cast<OpaqueHandle>(SharedReference(subkind));
  if (!handle) return std::nullopt;
  return handle->id;
}

bool XVariable::IsMatrix() const { return Matrix() != nullptr; }

// Builds a new formula from this value, the operator and a copy of the source, in that order. With
// value 3 the result reads 3, operator, source block. The append order sets the operand order,
// which matters for operators such as subtraction.
FormulaPtr XVariable::Compose(int32_t code, const EquationItem& source) {
  FormulaAlgebra& algebra = RequireFormulaAlgebra();
  FormulaPtr composed = NewFormula();
  auto literal = std::make_unique<VariableItem>();
  literal->value = std::make_unique<XVariable>();
  *literal->value = *this;
  algebra.AppendLiteral(*composed, std::move(literal));
  algebra.AppendOperator(*composed, code);
  algebra.AppendBlockCopy(*composed, source);
  return composed;
}

OperandKind DescribeValue(const XVariable& value) {
  switch (value.kind) {
    case kValueNumber:
      // Number kind does not guarantee a record, for example after Take has emptied the value, so
      // that case gets its own answer.
      return value.number ? OperandKind::kNumber : OperandKind::kValueWithoutNumber;
    case kValueText:
      return OperandKind::kText;
    case kValueReference:
      switch (value.refKind) {
        case kRefFormula: return OperandKind::kFormula;
        case kRefMatrix: return OperandKind::kMatrix;
        case kRefPoint: return OperandKind::kPoint;
        case kRefFile: return OperandKind::kFile;
        case kRefTabulation:
        case kRefTabulationEntry: return OperandKind::kTabulation;
        // Any reference subkind not listed above, including a newly added one, is reported as a
        // window or message.
        default: return OperandKind::kWindowOrMessage;
      }
    default:
      return OperandKind::kUnknown;
  }
}

}  // namespace orbenta
