#pragma once

#include <map>
#include <string>

// What a plugin resolves a call with: string keys and string values; empty is a valid result.
using ResultObject = std::map<std::string, std::string>;
