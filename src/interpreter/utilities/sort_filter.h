#pragma once
// SORT's order: DOS compares the key bytes through its collating table, which folds lower
// case onto upper case and the common accented letters of code page 437 onto their base
// letters; lines with equal keys keep their input order.
#include <string>
#include <string_view>
#include <vector>

namespace vorn::interpreter::utilities {

// Sorts lines by their text from column `column` (1-based) on; a line shorter than that
// sorts as an empty key. `descending` reverses the order of the keys.
void SortLines(std::vector<std::string>& lines, size_t column, bool descending);

}  // namespace vorn::interpreter::utilities
