#pragma once
// The one field editor behind every typed entry: applies keyText/extendedKey to the entry
// named by the shell state's entry variables and reports through sharedStatus.
namespace vorn::input {

void EditField();

}  // namespace vorn::input
