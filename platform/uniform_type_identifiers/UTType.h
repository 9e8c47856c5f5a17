#pragma once

#include <string>

// A content type, known by its identifier.
class UTType {
  public:
    static const UTType& pdf();

    const std::string& identifier() const { return identifier_; }

  private:
    explicit UTType(std::string identifier) : identifier_(std::move(identifier)) {}

    const std::string identifier_;
};
