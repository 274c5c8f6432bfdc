# EXPECTED_DIGEST is fixed at build time. Sources, in order of precedence:
#   TESSARN_EXPECTED_DIGEST  64 lowercase hex characters;
#   TESSARN_ALLOWED_PROGRAM  a file whose SHA-256 is computed at build time;
#   otherwise the demo child program tessarn-demo built for the same target.
set(_digest_dir ${CMAKE_BINARY_DIR}/generated)
set(_digest_script ${CMAKE_CURRENT_LIST_DIR}/write_digest.cmake)

# Writes a source defining EXPECTED_DIGEST as the SHA-256 of `file`, redone
# whenever `file` (or the target named by `depends`) changes.
function(tessarn_digest_of_file out_var name file depends)
  set(output ${_digest_dir}/${name}.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${output} -P ${_digest_script}
    DEPENDS ${file} ${depends} ${_digest_script}
    COMMENT "Pinning the SHA-256 of ${file}" VERBATIM)
  set(${out_var} ${output} PARENT_SCOPE)
endfunction()

function(tessarn_expected_digest out_var)
  if(NOT TESSARN_EXPECTED_DIGEST STREQUAL "")
    if(NOT TESSARN_EXPECTED_DIGEST MATCHES "^[0-9a-f]+$")
      message(FATAL_ERROR "TESSARN_EXPECTED_DIGEST must be 64 lowercase hexadecimal characters, got '${TESSARN_EXPECTED_DIGEST}'")
    endif()
    string(LENGTH "${TESSARN_EXPECTED_DIGEST}" length)
    if(NOT length EQUAL 64)
      message(FATAL_ERROR "TESSARN_EXPECTED_DIGEST must be 64 lowercase hexadecimal characters, got ${length}")
    endif()
    set(output ${_digest_dir}/expected_digest.cpp)
    execute_process(COMMAND ${CMAKE_COMMAND} -DDIGEST=${TESSARN_EXPECTED_DIGEST} -DOUTPUT=${output}
                    -P ${_digest_script} COMMAND_ERROR_IS_FATAL ANY)
    set(${out_var} ${output} PARENT_SCOPE)
  elseif(NOT TESSARN_ALLOWED_PROGRAM STREQUAL "")
    if(NOT EXISTS "${TESSARN_ALLOWED_PROGRAM}" OR IS_DIRECTORY "${TESSARN_ALLOWED_PROGRAM}")
      message(FATAL_ERROR "TESSARN_ALLOWED_PROGRAM names no file: '${TESSARN_ALLOWED_PROGRAM}'")
    endif()
    tessarn_digest_of_file(output expected_digest "${TESSARN_ALLOWED_PROGRAM}" "")
    set(${out_var} ${output} PARENT_SCOPE)
  else()
    tessarn_digest_of_file(output expected_digest $<TARGET_FILE:tessarn-demo> tessarn-demo)
    set(${out_var} ${output} PARENT_SCOPE)
  endif()
endfunction()
