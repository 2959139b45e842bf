#pragma once
// Every key of the site file: where it may stand, what it holds, its default and what it
// means. The checks take their ranges and the keys each section allows from this table,
// and the manual page vorn-site(5) is written from it, so the two cannot differ.
#include <span>
#include <string_view>

namespace vorn::setup {

struct SiteKey {
  // The sections a key may stand in, as flags.
  enum Section : unsigned {
    System = 1,    // [system]
    Colours = 2,   // [colours]
    Options = 4,   // [options]
    Reserved = 8,  // [reserved]
    Activity = 16, // [activity.A] to [activity.V]
    Item = 32,     // [activity.A.item.1] to [activity.V.item.8]
    Site = 64,     // [site]      of a site shared by many users
    Log = 128,     // [log]
    Lockdown = 256,  // [lockdown]
  };
  enum Kind {
    Whole,       // a whole number from low to high
    Number,      // a number from low to high
    Boolean,     // true or false
    Choice,      // one of `choices`
    Text,        // a text of at most `high` characters
    SystemPath,  // a DOS path ending with a backslash
    Directory,   // a DOS path
    Drive,       // a drive letter, or ""
    Scrambled,   // 16 hexadecimal digits
    Hash,        // a password hash as the set-up program writes it
    Group,       // the name of a Unix group
    Programs,    // a list of host program names
  };
  unsigned sections;
  std::string_view key;
  Kind kind;
  long long low = 0, high = 0;
  std::string_view choices = {};  // Choice: the texts allowed, as the file writes them
  std::string_view fallback = {};  // the value taken when the key is left out, as the file
                                   // writes it; empty: nothing (no text, no password)
  bool required = false;
  std::string_view meaning = {};
};

std::span<const SiteKey> SiteKeys();
// The key of that name allowed in one of `sections`; nullptr if there is none.
const SiteKey* FindSiteKey(std::string_view key, unsigned sections = ~0u);

}  // namespace vorn::setup
