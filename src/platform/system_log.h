#pragma once
// Records of the activity log sent on to the system's own log as well, so that a site
// that outgrows one host gathers every host's records with journald's or rsyslog's
// forwarding: to the journal with structured fields, or to syslog as one line.
#include <string>

#include "platform/site.h"

namespace vorn::platform {

struct ActivityRecord {
  std::string line;            // the record as the log file holds it (no line end)
  std::string activity;        // the activity letter ("Z" start, "*" period end, ...)
  std::string item;            // the item's key, "0" for none
  std::string identification;  // the identification field, blanks trimmed
};

// Sends the record; a journal or syslog that is not there costs nothing and says nothing.
void SendToSystemLog(SystemLog log, const ActivityRecord& record);

}  // namespace vorn::platform
