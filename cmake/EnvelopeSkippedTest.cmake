# envelope_skipped_test(NAME REASON): a test that stands for tests which cannot apply to this
# build, reported by CTest as skipped with the reason in its output.
function(envelope_skipped_test name reason)
  add_test(NAME ${name} COMMAND sh -c "echo 'skipped: ${reason}'; exit 77")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()
