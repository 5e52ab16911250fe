#pragma once

// The tests' reference for bodies of statements: a plain walk of the
// statement tree, run in place of the compiled list of steps while the
// expressions take the item road (--evaluation-road=items, and the tests
// that compare the two roads). It gives the same run: the same report,
// boxes, variables, errors and trace lines.

namespace orbenta::test {

void InstallReferenceBodyWalk();

}  // namespace orbenta::test
