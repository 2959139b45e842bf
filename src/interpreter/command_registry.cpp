// The registered commands (the DOS utilities), by upper-case name.
#include <map>

#include "interpreter/command.h"

namespace vorn::interpreter {
namespace {

std::map<std::string, CommandFunction, std::less<>>& Registry() {
  static std::map<std::string, CommandFunction, std::less<>> registry;
  return registry;
}

}  // namespace

void RegisterCommand(const std::string& name, CommandFunction function) { Registry()[name] = std::move(function); }

const CommandFunction* FindCommand(std::string_view name) {
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : &it->second;
}

}  // namespace vorn::interpreter
