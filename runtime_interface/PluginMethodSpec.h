#pragma once

#include <string>

// How a plugin describes one script-callable method to the runtime. Shared by reference, so the
// runtime can tell one description object from another with equal content.
class PluginMethodSpec {
  public:
    PluginMethodSpec(std::string name, std::string returnType)
        : name_(std::move(name)), returnType_(std::move(returnType)) {}

    const std::string& name() const { return name_; }
    const std::string& returnType() const { return returnType_; }

  private:
    const std::string name_;
    const std::string returnType_;
};
