// The chain of built-in names, in the order the dispatcher tests them.

#include "script/builtins/builtin_table.h"

#include <array>

#include "funclib/xfunclib.h"
#include "runtime/lexical.h"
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
    {"sin", 1, kNoOtherCount, true, nullptr},
    {"cos", 1, kNoOtherCount, true, nullptr},
    {"tan", 1, kNoOtherCount, true, nullptr},
    {"cotan", 1, kNoOtherCount, true, nullptr},
    {"sec", 1, kNoOtherCount, true, nullptr},
    {"cosec", 1, kNoOtherCount, true, nullptr},
    {"arcsin", 1, kNoOtherCount, true, nullptr},
    {"arccos", 1, kNoOtherCount, true, nullptr},
    {"arctan", 1, kNoOtherCount, true, nullptr},
    {"arccotan", 1, kNoOtherCount, true, nullptr},
    {"arcsec", 1, kNoOtherCount, true, nullptr},
    {"arccosec", 1, kNoOtherCount, true, nullptr},
    {"sinh", 1, kNoOtherCount, true, nullptr},
    {"cosh", 1, kNoOtherCount, true, nullptr},
    {"tanh", 1, kNoOtherCount, true, nullptr},
    {"cotanh", 1, kNoOtherCount, true, nullptr},
    {"sech", 1, kNoOtherCount, true, nullptr},
    {"cosech", 1, kNoOtherCount, true, nullptr},
    {"arcsinh", 1, kNoOtherCount, true, nullptr},
    {"arccosh", 1, kNoOtherCount, true, nullptr},
    {"arctanh", 1, kNoOtherCount, true, nullptr},
    {"arccotanh", 1, kNoOtherCount, true, nullptr},
    {"arcsech", 1, kNoOtherCount, true, nullptr},
    {"arccosech", 1, kNoOtherCount, true, nullptr},
    {"round", 2, kNoOtherCount, true, nullptr},
    {"summall", kAnyArgumentCount, kNoOtherCount, false, nullptr},
    {"multiall", kAnyArgumentCount, kNoOtherCount, false, nullptr},
    {"median", kAnyArgumentCount, kNoOtherCount, false, nullptr},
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
    {"summation", 1, kNoOtherCount, true, nullptr},
    {"multiplying", 1, kNoOtherCount, true, nullptr},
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
    {"creatematrix", 0, kNoOtherCount, false, nullptr},
    {"setmatrixsize", 3, kNoOtherCount, false, nullptr},
    {"determinant", 1, kNoOtherCount, false, nullptr},
    {"perm", 1, kNoOtherCount, false, nullptr},
    {"minor", 3, kNoOtherCount, false, nullptr},
    {"getmatrixsize", 1, kNoOtherCount, false, nullptr},
    {"abs", 1, kNoOtherCount, false, nullptr},
    {"equal", 2, 3, false, nullptr},
    {"isset", kAnyArgumentCount, kNoOtherCount, false, nullptr},
    {"isarray", 1, kNoOtherCount, true, nullptr},
    {"ismatrix", 1, kNoOtherCount, true, nullptr},
    {"calcvalues", 6, kNoOtherCount, false, nullptr},
    {"calcfunc", 3, kNoOtherCount, false, nullptr},
    {"openfile", 2, kNoOtherCount, false, nullptr},
    {"closefile", 1, kNoOtherCount, false, nullptr},
    {"readfile", 2, kNoOtherCount, false, nullptr},
    {"writefile", 3, kNoOtherCount, false, nullptr},
    {"seekfile", 2, kNoOtherCount, false, nullptr},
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
