// DATE and TIME: they read and set the DOS clock (an offset to the host clock, which is
// never changed).
#include <cstdio>

#include "interpreter/internal_commands.h"

namespace vorn::interpreter {
namespace {

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysIn(int month, int year) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

// Reads numbers separated by any of `separators`; false when something else is there.
bool ReadNumbers(std::string_view text, std::string_view separators, std::vector<int>& numbers, std::string* tail) {
  numbers.clear();
  size_t i = 0;
  while (i < text.size()) {
    size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && i - start < 4) ++i;
    if (i == start) break;
    numbers.push_back(std::stoi(std::string(text.substr(start, i - start))));
    if (i < text.size() && separators.find(text[i]) != std::string_view::npos) ++i;
    else break;
  }
  std::string rest = ToUpper(Trim(text.substr(i)));
  if (tail) *tail = rest;
  return !numbers.empty() && (tail != nullptr || rest.empty());
}

bool ParseDate(std::string_view text, platform::DosDateTime& when) {
  std::vector<int> n;
  if (!ReadNumbers(text, "-/.", n, nullptr) || n.size() != 3) return false;
  int year = n[2] < 80 ? 2000 + n[2] : n[2] < 100 ? 1900 + n[2] : n[2];
  if (year < 1980 || year > 2099 || n[0] < 1 || n[0] > 12 || n[1] < 1 || n[1] > DaysIn(n[0], year)) return false;
  when.month = n[0];
  when.day = n[1];
  when.year = year;
  return true;
}

bool ParseTime(std::string_view text, platform::DosDateTime& when) {
  std::vector<int> n;
  std::string tail;
  if (!ReadNumbers(text, ":.", n, &tail) || n.size() > 4) return false;
  n.resize(4, 0);
  int hour = n[0];
  if (tail == "A" || tail == "AM" || tail == "P" || tail == "PM") {
    if (hour < 1 || hour > 12) return false;
    hour = hour % 12 + (tail[0] == 'P' ? 12 : 0);
  } else if (!tail.empty()) {
    return false;
  }
  if (hour > 23 || n[1] > 59 || n[2] > 59 || n[3] > 99) return false;
  when.hour = hour;
  when.minute = n[1];
  when.second = n[2];
  when.hundredths = n[3];
  return true;
}

// Shows the current value, then takes the new one from the tail or the keyboard until it
// is valid (an empty entry keeps the clock as it is).
int SetClock(CommandRun& run, Msg current, Msg ask, std::string_view invalid,
             bool (*parse)(std::string_view, platform::DosDateTime&), std::string (*show)(const platform::DosDateTime&)) {
  std::string entry = Trim(run.tail);
  if (entry.empty()) run.printLine(Message(current, {show(platform::DosNow())}));
  while (true) {
    if (entry.empty()) {
      run.print(Message(ask));
      std::optional<std::string> typed = run.readLine(127);
      if (!typed) return 1;
      entry = Trim(*typed);
      if (entry.empty()) return 0;
    }
    platform::DosDateTime when = platform::DosNow();
    if (parse(entry, when)) {
      platform::SetDosDateTime(when);
      return 0;
    }
    run.printLine(invalid);
    entry.clear();
  }
}

}  // namespace

int CommandDate(CommandRun& run) {
  return SetClock(run, Msg::CurrentDate, Msg::EnterNewDate,
                  platform::DosErrorMessage(platform::DosError::InvalidDate), ParseDate, DosDateText);
}

int CommandTime(CommandRun& run) {
  return SetClock(run, Msg::CurrentTime, Msg::EnterNewTime, Message(Msg::InvalidTime), ParseTime, DosTimeText);
}

}  // namespace vorn::interpreter
