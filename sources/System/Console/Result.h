// Outcome of an operation whose failure a user may see: a success flag, a message and an
// optional owned chain of causes, rendered by GetDescription as one multi-line text.
#pragma once

#include <memory>
#include <string>

class Result {
public:
  explicit Result(const std::string& message);
  Result(Result& cause, const std::string& message);
  Result(Result&& cause, const std::string& message);
  // Copies take over the source's cause; the source is left without one.
  Result(const Result& other);
  Result& operator=(const Result& other);

  bool Failed() const { return !success_; }
  bool Succeeded() const { return success_; }
  const std::string& GetMessage() const { return message_; }
  bool HasCause() const { return cause_ != nullptr; }
  std::string GetDescription() const;

  static const Result NoError;

private:
  Result(const std::string& message, bool success) : message_(message), success_(success) {}
  static Result MakeNoError() { return Result("success", true); }

  std::string message_;
  bool success_;
  // Mutable so that a copy can take the cause over from a const source.
  mutable std::unique_ptr<Result> cause_;
};
