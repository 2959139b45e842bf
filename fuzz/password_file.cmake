# The password file through the shell's own LoadPasswords and DecodePasswords on a headless
# PC. The password code, the scrambler and the field reader carry the instrumentation; the
# rest of the shell comes from its libraries.
#   make -C build-fuzz fuzz_password_file && build-fuzz/bin/fuzz_password_file -max_total_time=60
vorn_fuzz_target(fuzz_password_file fuzz_password_file.cpp shell/passwords.cpp services/password_scrambler.cpp
                 services/text_fields.cpp)
target_link_libraries(fuzz_password_file PRIVATE vorn_shell)
