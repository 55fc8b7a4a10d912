/*
 * Builds failure results that own their cause on the heap, and renders such a chain by recursion.
 */
#include "System/Console/Result.h"

const Result Result::NoError = Result::MakeNoError();

Result::Result(const std::string& message) : message_(message), success_(false) {}

// The heap copy goes through the copy constructor, so the caller's cause loses its own nested
// cause to the new chain.
Result::Result(Result& cause, const std::string& message)
    : message_(message), success_(false), cause_(new Result(cause)) {}

Result::Result(Result&& cause, const std::string& message)
    : message_(message), success_(false), cause_(new Result(cause)) {}

Result::Result(const Result& other)
    : message_(other.message_), success_(other.success_), cause_(std::move(other.cause_)) {}

Result& Result::operator=(const Result& other) {
  if (this != &other) {
    message_ = other.message_;
    success_ = other.success_;
    cause_ = std::move(other.cause_);
  }
  return *this;
}

// A result "A" with cause "B" gives "A", a line break, then ">>>> B".
std::string Result::GetDescription() const {
  std::string description = message_;
  if (cause_ != nullptr) {
    description += "\n>>>> ";
    description += cause_->GetDescription();
  }
  return description;
}
