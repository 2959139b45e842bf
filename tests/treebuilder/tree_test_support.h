#pragma once
// What the tree builder's tests share: an empty directory of their own and whole files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vorn::treebuilder::testing {

namespace fs = std::filesystem;

// An empty temporary directory named after the running test.
inline fs::path FreshTestDirectory() {
  const fs::path dir = fs::temp_directory_path() / ("vorn-tree-test-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

inline std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

}  // namespace vorn::treebuilder::testing
