// The chain of built-in names, in the order the dispatcher tests them.

#include "script/builtins/builtin_table.h"

#include <array>

#include "funclib/xfunclib.h"
#include "runtime/lexical.h"
#include "script/builtins/file_builtins.h"
#include "script/builtins/math_builtins.h"
#include "script/builtins/numeric_builtins.h"

namespace orbenta {

namespace {

// name, count, other count, wrong count reported, branch
constexpr std::array<BuiltinRow, 123> kBuiltinRows = {{
    {"log", 2, kNoOtherCount, true, LogBranch},
    {"ln", 1, kNoOtherCount, true, LnBranch},
    {"lg", 1, kNoOtherCount, true, LgBranch},
    {"exp", 1, kNoOtherCount, true, ExpBranch},
    {"min", 2, kNoOtherCount, true, MinBranch},
    {"max", 2, kNoOtherCount, true, MaxBranch},
    {"mid", kAnyArgumentCount, kNoOtherCount, false, MidBranch},
    {"mod", 2, kNoOtherCount, true, ModBranch},
    {"enable_extnumber", 1, kNoOtherCount, true, EnableExtNumberBranch},
    {"factorial", 1, kNoOtherCount, true, FactorialBranch},
    {"factorialdbl", 1, kNoOtherCount, true, FactorialDblBranch},
    {"factorialmulti", 2, kNoOtherCount, true, FactorialMultiBranch},
    {"factorialsuper", 1, kNoOtherCount, true, FactorialSuperBranch},
    {"factorialmultiply", 2, kNoOtherCount, true, FactorialMultiplyBranch},
    {"tetration", 2, kNoOtherCount, true, TetrationBranch},
    {"multinom", kAnyArgumentCount, kNoOtherCount, false, MultinomBranch},
    {"countcombin", 2, kNoOtherCount, true, CountCombinBranch},
    {"arphn", kAnyArgumentCount, kNoOtherCount, false, ArphnBranch},
    {"geonum", kAnyArgumentCount, kNoOtherCount, false, GeonumBranch},
    {"arphsum", kAnyArgumentCount, kNoOtherCount, false, ArphsumBranch},
    {"geosum", kAnyArgumentCount, kNoOtherCount, false, GeosumBranch},
    {"arphd", 4, kNoOtherCount, true, ArphdBranch},
    {"geod", 2, kNoOtherCount, true, GeodBranch},
    {"rad", 2, kNoOtherCount, true, RadBranch},
    {"gmid", kAnyArgumentCount, kNoOtherCount, false, GmidBranch},
    {"noc", kAnyArgumentCount, kNoOtherCount, false, NocBranch},
    {"nod", 2, kNoOtherCount, true, NodBranch},
    {"arrangement", 2, kNoOtherCount, true, ArrangementBranch},
    {"sin", 1, kNoOtherCount, true, TrigonometricBranch},
    {"cos", 1, kNoOtherCount, true, TrigonometricBranch},
    {"tan", 1, kNoOtherCount, true, TrigonometricBranch},
    {"cotan", 1, kNoOtherCount, true, TrigonometricBranch},
    {"sec", 1, kNoOtherCount, true, TrigonometricBranch},
    {"cosec", 1, kNoOtherCount, true, TrigonometricBranch},
    {"arcsin", 1, kNoOtherCount, true, TrigonometricBranch},
    {"arccos", 1, kNoOtherCount, true, TrigonometricBranch},
    {"arctan", 1, kNoOtherCount, true, TrigonometricBranch},
    {"arccotan", 1, kNoOtherCount, true, TrigonometricBranch},
    {"arcsec", 1, kNoOtherCount, true, TrigonometricBranch},
    {"arccosec", 1, kNoOtherCount, true, TrigonometricBranch},
    {"sinh", 1, kNoOtherCount, true, HyperbolicBranch},
    {"cosh", 1, kNoOtherCount, true, HyperbolicBranch},
    {"tanh", 1, kNoOtherCount, true, HyperbolicBranch},
    {"cotanh", 1, kNoOtherCount, true, HyperbolicBranch},
    {"sech", 1, kNoOtherCount, true, HyperbolicBranch},
    {"cosech", 1, kNoOtherCount, true, HyperbolicBranch},
    {"arcsinh", 1, kNoOtherCount, true, HyperbolicBranch},
    {"arccosh", 1, kNoOtherCount, true, HyperbolicBranch},
    {"arctanh", 1, kNoOtherCount, true, HyperbolicBranch},
    {"arccotanh", 1, kNoOtherCount, true, HyperbolicBranch},
    {"arcsech", 1, kNoOtherCount, true, HyperbolicBranch},
    {"arccosech", 1, kNoOtherCount, true, HyperbolicBranch},
    {"round", 2, kNoOtherCount, true, RoundBranch},
    {"summall", kAnyArgumentCount, kNoOtherCount, false, SummallBranch},
    {"multiall", kAnyArgumentCount, kNoOtherCount, false, MultiallBranch},
    {"median", kAnyArgumentCount, kNoOtherCount, false, MedianBranch},
    {"gettimems", 0, kNoOtherCount, true, nullptr},
    {"print", kAnyArgumentCount, kNoOtherCount, false, nullptr},
    {"showvar", 1, kNoOtherCount, true, nullptr},
    {"gettype", 1, kNoOtherCount, true, nullptr},
    {"tonumber", 1, kNoOtherCount, true, nullptr},
    {"toextnumber", 1, kNoOtherCount, true, nullptr},
    {"tostring", 1, kNoOtherCount, true, nullptr},
    {"isint", 1, kNoOtherCount, true, nullptr},
    {"isfloat", 1, kNoOtherCount, true, nullptr},
    {"isstring", 1, kNoOtherCount, true, nullptr},
    {"isextnumber", 1, kNoOtherCount, true, nullptr},
    {"trim", 1, kNoOtherCount, true, nullptr},
    {"ltrim", 1, kNoOtherCount, true, nullptr},
    {"rtrim", 1, kNoOtherCount, true, nullptr},
    {"asc", 1, kNoOtherCount, true, nullptr},
    {"strcmp", 2, kNoOtherCount, true, nullptr},
    {"strlen", 1, kNoOtherCount, true, nullptr},
    {"strpos", 3, kNoOtherCount, true, nullptr},
    {"strrev", 1, kNoOtherCount, true, nullptr},
    {"strtok", 2, kNoOtherCount, true, nullptr},
    {"strtolower", 1, kNoOtherCount, true, nullptr},
    {"strtoupper", 1, kNoOtherCount, true, nullptr},
    {"substr", 3, kNoOtherCount, true, nullptr},
    {"sleep", 1, kNoOtherCount, true, nullptr},
    {"onlyint", 1, kNoOtherCount, true, nullptr},
    {"color", 3, kNoOtherCount, true, nullptr},
    {"setformula", 2, kNoOtherCount, true, nullptr},
    {"drawgraph", 3, kNoOtherCount, true, nullptr},
    {"rand", 0, kNoOtherCount, true, nullptr},
    {"setexact", 4, kNoOtherCount, true, nullptr},
    {"setexactoption", 1, kNoOtherCount, true, nullptr},
    {"pow", 2, kNoOtherCount, true, nullptr},
    {"sizeof", 1, kNoOtherCount, true, nullptr},
    {"summation", 1, kNoOtherCount, true, SummationBranch},
    {"multiplying", 1, kNoOtherCount, true, MultiplyingBranch},
    {"showwindow", 1, kNoOtherCount, false, nullptr},
    {"hidewindow", 1, kNoOtherCount, false, nullptr},
    {"createwindow", 4, kNoOtherCount, false, nullptr},
    {"creategraphwindow", 5, kNoOtherCount, false, nullptr},
    {"setpoint", 2, 4, false, nullptr},
    {"setgraphscale", 5, kNoOtherCount, false, nullptr},
    {"getwindowid", 1, kNoOtherCount, false, nullptr},
    {"iswindow", 1, kNoOtherCount, false, nullptr},
    {"updatewindow", 1, kNoOtherCount, false, nullptr},
    {"getmessage", 1, kNoOtherCount, false, nullptr},
    {"dispatchmessage", 1, kNoOtherCount, false, nullptr},
    {"translatemessage", 1, kNoOtherCount, false, nullptr},
    {"getmsg", 1, 2, false, nullptr},
    {"getpoint", 2, kNoOtherCount, false, nullptr},
    {"creatematrix", 0, kNoOtherCount, false, CreateMatrixBranch},
    {"setmatrixsize", 3, kNoOtherCount, false, SetMatrixSizeBranch},
    {"determinant", 1, kNoOtherCount, false, DeterminantBranch},
    {"perm", 1, kNoOtherCount, false, PermBranch},
    {"minor", 3, kNoOtherCount, false, MinorBranch},
    {"getmatrixsize", 1, kNoOtherCount, false, GetMatrixSizeBranch},
    {"abs", 1, kNoOtherCount, false, AbsBranch},
    {"equal", 2, 3, false, EqualBranch},
    {"isset", kAnyArgumentCount, kNoOtherCount, false, IssetBranch},
    {"isarray", 1, kNoOtherCount, true, IsarrayBranch},
    {"ismatrix", 1, kNoOtherCount, true, IsmatrixBranch},
    {"calcvalues", 6, kNoOtherCount, false, nullptr},
    {"calcfunc", 3, kNoOtherCount, false, nullptr},
    {"openfile", 2, kNoOtherCount, false, OpenfileBranch},
    {"closefile", 1, kNoOtherCount, false, ClosefileBranch},
    {"readfile", 2, kNoOtherCount, false, ReadfileBranch},
    {"writefile", 3, kNoOtherCount, false, WritefileBranch},
    {"seekfile", 2, kNoOtherCount, false, SeekfileBranch},
}};

}  // namespace

std::span<const BuiltinRow> BuiltinRows() { return kBuiltinRows; }

const BuiltinRow* FindBuiltinRow(std::string_view name) {
  for (const BuiltinRow& row : kBuiltinRows) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

bool IsBuiltinName(std::string_view name) {
  if (!IsIdentifierText(name)) return false;
  const XFuncLib* library = FuncLibInstance();
  if (library == nullptr) return false;
  for (const char* builtIn : library->FunctionNames()) {
    if (name == builtIn) return true;
  }
  return false;
}

}  // namespace orbenta
