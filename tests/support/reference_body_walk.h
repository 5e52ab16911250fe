#pragma once

// The tests' reference for bodies of statements: a plain walk of the
// statement tree, run in place of the compiled list of steps while the
// expressions take the reference evaluation (--reference-evaluation, and the tests
// that compare the two evaluations). It gives the same run: the same report,
// boxes, variables, errors and trace lines.

namespace orbenta::test {

void InstallReferenceBodyWalk();

}  // namespace orbenta::test
