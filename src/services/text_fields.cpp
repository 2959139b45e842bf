#include "services/text_fields.h"

#include <cctype>
#include <cstdlib>

#include "platform/dos_error.h"

namespace vorn::services {

std::vector<std::string> SplitTextLines(std::string_view text, bool loneCrEndsLine) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool crEnds = text[i] == '\r' && (loneCrEndsLine || i + 1 == text.size() || text[i + 1] == '\n');
    if (text[i] != '\n' && !crEnds) continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

namespace {

// BASIC's longest string; a longer field is cut, and the rest of it is skipped.
constexpr size_t kMaxField = 255;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Parses a decimal number with optional sign, point and exponent (E or D, as BASIC
// writes double precision); anything else reads as 0.
double ParseNumber(const std::string& text) {
  size_t i = 0, n = text.size();
  std::string normal;
  if (i < n && (text[i] == '+' || text[i] == '-')) normal += text[i++];
  bool digits = false;
  while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) normal += text[i++], digits = true;
  if (i < n && text[i] == '.') {
    normal += text[i++];
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) normal += text[i++], digits = true;
  }
  if (!digits) return 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::string exponent = "e";
    size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    bool expDigits = false;
    while (j < n && std::isdigit(static_cast<unsigned char>(text[j]))) exponent += text[j++], expDigits = true;
    if (expDigits) {
      normal += exponent;
      i = j;
    }
  }
  if (i != n) return 0;
  return std::strtod(normal.c_str(), nullptr);
}

}  // namespace

size_t TextFieldReader::contentEnd() const {
  if (contentEnd_ == std::string::npos) {
    size_t end = data_.size();
    while (end > 0 && (data_[end - 1] == ' ' || IsLineEnd(data_[end - 1]))) --end;
    contentEnd_ = end;
  }
  return contentEnd_;
}

bool TextFieldReader::atEnd() const { return pos_ >= contentEnd(); }

void TextFieldReader::skipLeadingBlanks() {
  while (pos_ < data_.size() && data_[pos_] == ' ') ++pos_;
}

// Consumes the separator after a field: a comma, or a line end (CR, CR LF or LF).
void TextFieldReader::skipFieldEnd() {
  if (pos_ >= data_.size()) return;
  if (data_[pos_] == ',') {
    ++pos_;
  } else if (data_[pos_] == '\r') {
    ++pos_;
    if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
  } else if (data_[pos_] == '\n') {
    ++pos_;
  }
}

std::string TextFieldReader::readText() {
  if (atEnd()) throw platform::DosException(platform::DosError::InputPastEnd);
  skipLeadingBlanks();
  std::string field;
  if (pos_ < data_.size() && data_[pos_] == '"') {
    // Quoted: up to the closing quote, or the line end when there is none.
    ++pos_;
    while (pos_ < data_.size() && data_[pos_] != '"' && !IsLineEnd(data_[pos_])) {
      if (field.size() < kMaxField) field += data_[pos_];
      ++pos_;
    }
    if (pos_ < data_.size() && data_[pos_] == '"') ++pos_;
    // Whatever follows the closing quote up to the field's end is not part of it.
    while (pos_ < data_.size() && data_[pos_] != ',' && !IsLineEnd(data_[pos_])) ++pos_;
  } else {
    while (pos_ < data_.size() && data_[pos_] != ',' && !IsLineEnd(data_[pos_])) {
      if (field.size() < kMaxField) field += data_[pos_];
      ++pos_;
    }
  }
  skipFieldEnd();
  return field;
}

double TextFieldReader::readNumber() {
  if (atEnd()) throw platform::DosException(platform::DosError::InputPastEnd);
  skipLeadingBlanks();
  std::string token;
  if (pos_ < data_.size() && data_[pos_] == '"') {
    token = readText();
    size_t b = token.find_first_not_of(' ');
    size_t e = token.find_last_not_of(' ');
    return b == std::string::npos ? 0 : ParseNumber(token.substr(b, e - b + 1));
  }
  while (pos_ < data_.size() && data_[pos_] != ',' && data_[pos_] != ' ' && !IsLineEnd(data_[pos_])) {
    if (token.size() < kMaxField) token += data_[pos_];
    ++pos_;
  }
  // A blank ends a number; blanks up to a following comma or line end belong to its end.
  skipLeadingBlanks();
  if (pos_ < data_.size() && (data_[pos_] == ',' || IsLineEnd(data_[pos_]))) skipFieldEnd();
  return ParseNumber(token);
}

}  // namespace vorn::services
