# The set-up program's site-file check: arbitrary text through the TOML parser, the checks
# and the messages of its errors; a valid site is written out as VN5-S001 and read back.
#   make -C build-fuzz fuzz_site_file && build-fuzz/bin/fuzz_site_file -max_total_time=60
vorn_fuzz_target(fuzz_site_file site_file_fuzz.cpp setup/site_file.cpp setup/toml_guard.cpp setup/site_file_writer.cpp
                 setup/site_config.cpp setup/site_keys.cpp setup/config_files.cpp services/password_scrambler.cpp
                 services/password_hash.cpp
                 services/text_fields.cpp platform/cp437.cpp platform/dos_error.cpp)
target_compile_definitions(fuzz_site_file PRIVATE TOML_HEADER_ONLY=1)
target_include_directories(fuzz_site_file SYSTEM PRIVATE ${TOMLPP_INCLUDE_DIRS})
target_link_libraries(fuzz_site_file PRIVATE ${VORN_CRYPT_LIBRARY})
