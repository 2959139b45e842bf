#pragma once
// Constant data of the field editor that the shell's start-up and the utilities set up.
namespace vorn::input {

// Slots 9, 10 and 11 of the field slot table: what the access screens need at start-up.
void LoadAccessFieldSlots();
// The whole field slot table (slots 1 to 18), loaded when the utilities are prepared.
void LoadFieldSlots();
// dateTemplate, timeTemplate and columnRuler, set by the DOS command shell.
void SetEntryTemplates();

}  // namespace vorn::input
