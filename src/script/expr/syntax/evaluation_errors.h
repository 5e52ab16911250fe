#pragma once

// Exceptions of the evaluator, internal to the expression engine.

#include <stdexcept>

namespace orbenta {

// Ends the evaluation of a statement whose error has already been shown or
// recorded; the entry points turn it into "no value" without another message.
class EvaluationAbandoned : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Ends the parse of a text when the run is asked to stop; the parse entry
// turns it into the reading-stopped error.
class ParseStopped : public std::exception {
 public:
  const char* what() const noexcept override { return "the parse was stopped"; }
};

}  // namespace orbenta
