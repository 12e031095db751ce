#pragma once
// Errors that reach the user carry a message naming the file or element at fault.
// Some operations also carry the number and source of the format's own error codes.

#include <stdexcept>
#include <string>

namespace folia {

class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& message, long number = 0, std::string source = {})
        : std::runtime_error(message), number_(number), source_(std::move(source)) {}

    long Number() const { return number_; }
    const std::string& Source() const { return source_; }

  private:
    long number_;
    std::string source_;
};

}  // namespace folia
