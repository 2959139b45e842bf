#include "platform/system_log.h"

#include <dlfcn.h>
#include <pwd.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/pc_state.h"

namespace vorn::platform {
namespace {

std::string UserName() {
  if (const struct passwd* pw = ::getpwuid(::geteuid())) return pw->pw_name;
  return std::to_string(::geteuid());
}

std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::string PcDirectory() {
  const char* pc = std::getenv(kPcVariable);
  return pc ? pc : "";
}

// sd_journal_send from libsystemd, loaded the first time a record goes to the journal:
// a program that never sends one never loads the library.
using JournalSend = int (*)(const char*, ...);
JournalSend Journal() {
  static JournalSend send = [] {
    void* library = ::dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
    return library ? reinterpret_cast<JournalSend>(::dlsym(library, "sd_journal_send")) : nullptr;
  }();
  return send;
}

}  // namespace

void SendToSystemLog(SystemLog log, const ActivityRecord& record) {
  if (log == SystemLog::None) return;
  const std::string user = UserName(), host = HostName(), pc = PcDirectory();
  if (log == SystemLog::Journal) {
    if (JournalSend send = Journal()) {
      send("MESSAGE=%s", record.line.c_str(), "SYSLOG_IDENTIFIER=vorn", "PRIORITY=%d", LOG_INFO,
           "VORN_USER=%s", user.c_str(), "VORN_HOST=%s", host.c_str(), "VORN_PC=%s", pc.c_str(),
           "VORN_ACTIVITY=%s", record.activity.c_str(), "VORN_ITEM=%s", record.item.c_str(),
           "VORN_IDENTIFICATION=%s", record.identification.c_str(), nullptr);
      return;
    }
  }
  // syslog, and the journal's fallback: the fields as words of one line.
  ::openlog("vorn", LOG_PID, LOG_USER);
  ::syslog(LOG_INFO, "user=%s host=%s pc=%s activity=%s item=%s identification=\"%s\" record=\"%s\"", user.c_str(),
           host.c_str(), pc.c_str(), record.activity.c_str(), record.item.c_str(), record.identification.c_str(),
           record.line.c_str());
  ::closelog();
}

}  // namespace vorn::platform
