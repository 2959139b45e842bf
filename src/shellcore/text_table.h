#pragma once
// What the shell keeps where in its textTable, named once: the site's title, the
// activity records (37 entries each, A to X), and the entries after them.
namespace vorn::shellcore {

inline constexpr int kTitleText = 0;
inline constexpr int kRecordLength = 37;                       // one activity: 4 + 8 x 3 + spare
inline constexpr int kUtilitiesBase = kRecordLength * 23 + 1;  // record of X, the utilities menu
inline constexpr int kReservedText = 821;                      // read from the configuration, unused
inline constexpr int kIdentificationText = 891;                // the identification code typed
inline constexpr int kPasswordText = 892;                      // the password typed
inline constexpr int kFirstEntryLine = 893;                    // the DOS command shell's entry lines
inline constexpr int kSecondEntryLine = 894;
inline constexpr int kBatchCopyFirst = 896;                    // 896 to 955: a copied batch file
inline constexpr int kBatchCopyEnd = 956;
inline constexpr int kPathEntry = 1001;                        // the file manager's entries
inline constexpr int kNameEntry = 1002;
inline constexpr int kTargetEntry = 1003;

// The record of a letter "A" to "X".
inline int ActivityBaseOf(char letter) { return kRecordLength * (letter - 'A') + 1; }

}  // namespace vorn::shellcore
