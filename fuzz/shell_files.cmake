# An activity's batch file through CopyActivityBatch and VN5-S001 through
# LoadConfiguration, on a headless PC.
#   make -C build-fuzz fuzz_shell_files && build-fuzz/bin/fuzz_shell_files -max_total_time=60
vorn_fuzz_target(fuzz_shell_files shell_files_fuzz.cpp shell/launch.cpp shell/configuration.cpp
                 services/text_fields.cpp)
target_link_libraries(fuzz_shell_files PRIVATE vorn_shell)
