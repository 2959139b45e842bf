/*
 * Holds the site file's keys as one constant table and hands it out whole, as a span to walk, or
 * one row at a time, looked up by name and section flags. Nothing changes at run time, so the
 * calls need no order, and the rows stay valid for the life of the program. The order of the rows
 * counts: a lookup gives the first row that fits, and SiteFileManual prints its headings in the
 * order in which each set of sections first appears.
 */
#include "setup/site_keys.h"

#include "setup/site_config.h"

namespace vorn::setup {
namespace {

using K = SiteKey;
// Flags combine by OR: 16 | 32 = 48. One row marked so serves activities and their items alike,
// and a lookup with either flag finds it.
constexpr unsigned kEntries = K::Activity | K::Item;
// 1 | 16 | 32 = 49. The manual groups rows by this whole value, so the password keys get a heading
// of their own, apart from the other [system] keys; a row with a different mix of flags would
// start another group.
constexpr unsigned kPasswords = K::System | K::Activity | K::Item;
// The limit comes from site_config.h, like those of the activity and item titles below, so the
// range in the table follows the constant. The cast gives it the type of SiteKey::high.
constexpr long long kTitle = static_cast<long long>(kSystemTitleMax);

// The values are given by position, in the order of SiteKey's fields: sections, key, kind, low,
// high, choices, fallback, required, meaning. A field added in the middle of the struct shifts
// each row. Where a kind has no range, low and high are 0. Choices and fallbacks are spelled as in
// the site file, quotes included: "N" carries its quotes, while 5 and true have none. An empty
// fallback stands for no value, and the manual then prints "default none" unless the row is
// required. A name may have several rows, as title has three with their own limits, but their
// sections must not overlap, or the later row is never found for the shared section.
constexpr SiteKey kSiteKeys[] = {
    {K::System, "title", K::Text, 0, kTitle, {}, "\"DOS VORN\"", false, "The title in the header of the main menu."},
    {K::System, "system_path", K::SystemPath, 0, 66, {}, {}, true,
     "Where the system's programs and its log files are, like 'C:\\SYS\\'."},
    {K::System, "home_directory", K::Directory, 0, 66, {}, {}, true,
     "Where the shell lives and comes back to, like 'C:\\SHELL': its batch files, configuration and site file."},
    {kPasswords, "password", K::Text, 0, kPasswordLength, {}, {}, false,
     "The password itself, in capitals as the shell compares it; replaced in the file by its scrambled form when "
     "the file is compiled. The system password puts the activity and item passwords in force (unless it begins "
     "with \"*\")."},
    {kPasswords, "ask_password", K::Boolean, 0, 0, {}, "false", false,
     "true: the set-up program asks for the password, without showing it, when it compiles the file, and writes "
     "its scrambled form in its place."},
    {kPasswords, "password_scrambled", K::Scrambled, 0, 0, {}, {}, false,
     "The scrambled form of the password, as the set-up program writes it. Only one of password, ask_password, "
     "password_scrambled and password_hash may be given."},
    {kPasswords, "password_hash", K::Hash, 0, 0, {}, {}, false,
     "A site's one-way hash of the password (yescrypt), as the set-up program writes it in place of a typed, "
     "asked or scrambled password when it compiles a site shared by many users (vorn --site DIR --compile)."},

    {K::Colours, "header_foreground", K::Whole, 0, 15, {}, "15", false, "Colour of the header and status row text."},
    {K::Colours, "header_background", K::Whole, 0, 7, {}, "1", false,
     "Colour of the header, the status row and the side bars."},
    {K::Colours, "accent_foreground", K::Whole, 0, 15, {}, "14", false, "Colour of letters, digits and headings."},
    {K::Colours, "text_foreground", K::Whole, 0, 15, {}, "7", false, "Colour of titles and other text."},
    {K::Colours, "screen_background", K::Whole, 0, 7, {}, "0", false, "Colour of the screen behind the text."},
    {K::Colours, "colour_display", K::Boolean, 0, 0, {}, "true", false,
     "false: the display is monochrome, and the entry fields are drawn in normal or reverse video."},

    {K::Options, "idle_minutes", K::Whole, 0, 1440, {}, "5", false,
     "Blank the screen after so many minutes without a key; 0: never."},
    {K::Options, "activity_log", K::Boolean, 0, 0, {}, "false", false,
     "Log each activity started in VNX-L002 in the system directory."},
    {K::Options, "expanded_log", K::Choice, 0, 0, "\"N\", \"1\", \"2\"", "\"N\"", false,
     "How much the log holds: \"N\" the activities only, \"2\" also the starts of the shell and the ends of "
     "periods."},
    {K::Options, "identification", K::Choice, 0, 0, "\"none\", \"optional\", \"required\"", "\"none\"", false,
     "Whether users give an identification code before an activity starts."},
    {K::Options, "default_identification", K::Text, 0, static_cast<long long>(kIdentificationMax), {}, {}, false,
     "The code F1 enters on the identification screen."},
    {K::Options, "log_non_identified", K::Boolean, 0, 0, {}, "false", false,
     "Log the activities run without an identification code too."},
    {K::Options, "sound", K::Boolean, 0, 0, {}, "true", false, "The key click and the error beep."},
    {K::Options, "click_frequency", K::Number, 0, 32767, {}, "1000", false, "The key click's tone, in Hz."},
    {K::Options, "click_duration", K::Number, 0, 100, {}, "0.2", false,
     "The key click's length, in clock ticks of 1/18.2 second."},
    {K::Options, "printer_blank_lines", K::Whole, 0, 60, {}, "3", false,
     "Blank lines the DOS command shell sends to the printer with Alt L."},
    {K::Options, "alternate_drive", K::Drive, 0, 1, {}, {}, false,
     "The drive that holds a second copy of the system, or \"\" for none."},

    {K::Activity, "title", K::Text, 0, static_cast<long long>(kActivityTitleMax), {}, {}, false,
     "The activity's title on the main menu."},
    {K::Item, "title", K::Text, 0, static_cast<long long>(kItemTitleMax), {}, {}, false,
     "The item's title on its sub menu."},
    {kEntries, "directory", K::Directory, 0, 66, {}, {}, false, "The directory the command runs in."},
    {kEntries, "command", K::Text, 0, 127, {}, {}, false,
     "The DOS command line to run. One beginning with \"SHELL \" runs while the shell waits; any other runs "
     "through 00.BAT, the shell ending meanwhile. A batch file of the activity in the home directory (A0.BAT, or "
     "A1.BAT for item 1) runs instead of the directory and command."},
    {K::Activity, "sub_menu", K::Boolean, 0, 0, {}, {}, false,
     "true: the activity opens a sub menu of its items; by default it does when it has items."},

    {K::Site, "administrators", K::Group, 0, 0, {}, {}, false,
     "A Unix group whose members administer the site: they change its configuration (activity W, vorn --site DIR "
     "--compile). The owner of the site directory always does."},
    {K::Log, "to", K::Choice, 0, 0, "\"file\", \"journal\", \"syslog\"", "\"file\"", false,
     "Where each record of the site's activity log goes besides the site's VNX-L002: \"journal\" the system journal "
     "(fields VORN_USER, VORN_HOST, VORN_PC, VORN_ACTIVITY, VORN_ITEM, VORN_IDENTIFICATION), \"syslog\" syslog."},
    {K::Lockdown, "dos_prompt", K::Boolean, 0, 0, {}, "true", false,
     "false: the site's users never reach the DOS prompt: the temporary exit, the final exits, Alt E and activities "
     "that start COMMAND.COM are refused with the error beep."},
    {K::Lockdown, "host_programs", K::Programs, 0, 0, {}, {}, false,
     "The only host programs that run by name from the DOS prompt, batch files and command lines, like [\"less\", "
     "\"vi\"]; any other name, and any program on a drive, is \"Bad command or file name\". Left out: every one."},
    {K::Lockdown, "command_lines", K::Boolean, 0, 0, {}, "true", false,
     "false: vorn -c LINE and vorn --command LINE (ssh host LINE, scp, sftp) are refused for the site's users "
     "other than its administrators."},
    {K::Lockdown, "logout_minutes", K::Whole, 0, 1440, {}, "0", false,
     "End a user's login after so many minutes without a key (a period end in the expanded log); 0: never."},

    {K::Reserved, "text", K::Text, 0, 255, {}, {}, false, "Kept as found; the shell does not use it."},
    {K::Reserved, "display_flag", K::Whole, -32768, 32767, {}, "0", false, "Kept as found; the shell does not use it."},
    {K::Reserved, "option_13", K::Text, 0, 255, {}, {}, false, "Kept as found; the shell does not use it."},
    {K::Reserved, "option_17", K::Text, 0, 255, {}, {}, false, "Kept as found; the shell does not use it."},
    {K::Reserved, "option_18", K::Text, 0, 255, {}, {}, false, "Kept as found; the shell does not use it."},
    {K::Reserved, "option_19", K::Text, 0, 255, {}, {}, false, "Kept as found; the shell does not use it."},
    {K::Reserved, "option_20", K::Text, 0, 255, {}, {}, false, "Kept as found; the shell does not use it."},
    {K::Reserved, "option_21", K::Text, 0, 255, {}, {}, false, "Kept as found; the shell does not use it."},
    {K::Reserved, "option_22", K::Text, 0, 255, {}, {}, false, "Kept as found; the shell does not use it."},
};

}  // namespace

// The array converts to a span that carries its length, so a new row needs no count to be changed.
// The span only refers to the table; it copies nothing.
std::span<const SiteKey> SiteKeys() { return kSiteKeys; }

// The section test asks for an overlap, not for equal flags. With "title" and Activity, the
// [system] row is passed over (1 & 16 is 0) and the row with the activity limit is returned. With
// the default ~0u each row's sections fit, so "title" gives the [system] row, the first in the
// table; pass the section wherever the limits matter. Flags of 0 match nothing. Names are compared
// exactly, capitals included.
const SiteKey* FindSiteKey(std::string_view key, unsigned sections) {
  // The loop takes each row by reference because its address is returned: the address of a copy
  // would be dead after the return.
  for (const SiteKey& entry : kSiteKeys)
    if (entry.key == key && (entry.sections & sections)) return &entry;
  // Reached both for an unknown name and for a known one in the wrong section: "sound" with System
  // ends here, though it stands in [options]. A second call without flags tells the two cases
  // apart.
  return nullptr;
}

}  // namespace vorn::setup
