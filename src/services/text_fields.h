#pragma once
// The sequential text-field format of the configuration, password, activity-batch and
// listing files: fields separated by commas or line ends (CR, optionally followed by LF;
// a lone LF also ends a line, and line feeds are never part of a text); blanks before a
// field are skipped; a field that starts with a double quote runs to the next quote and
// may hold commas; an unquoted text runs to the next comma or line end, keeping blanks
// before that end; a number ends at a comma, a blank or a line end.
#include <string>
#include <string_view>
#include <vector>

namespace vorn::services {

// Lines of a text, without their line ends (CR LF, LF, and a lone CR unless
// `loneCrEndsLine` is false: then it stays in the line, except right before the text's
// end); a last line without a line end counts, an empty text has no lines.
std::vector<std::string> SplitTextLines(std::string_view text, bool loneCrEndsLine = true);

class TextFieldReader {
 public:
  explicit TextFieldReader(std::string data) : data_(std::move(data)) {}
  // True when only blanks and line ends (or nothing) are left.
  bool atEnd() const;
  // Reads the next text field; past the end throws DosException(InputPastEnd).
  std::string readText();
  // Reads the next numeric field; a field that is no number reads as 0.
  double readNumber();

 private:
  void skipLeadingBlanks();
  void skipFieldEnd();
  // One past the last character that is neither a blank nor a line end (found once).
  size_t contentEnd() const;
  std::string data_;
  size_t pos_ = 0;
  mutable size_t contentEnd_ = std::string::npos;
};

}  // namespace vorn::services
