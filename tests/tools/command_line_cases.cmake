# The command line and the outputs, end to end: a table of bad command lines, each with its exit
# code and the message it must give, then the tool's new options at work, then the scenarios of
# check_outputs.py (failed writes of every output, links, pipes, interrupts, plots).
# Included from CMakeLists.txt, whose envhost_case and folders it uses.

# envhost_bad(NAME EXIT code ERR regex [REQUIRES fixture] ARGS envhost arguments...)
function(envhost_bad name)
  cmake_parse_arguments(BAD "" "EXIT;ERR" "REQUIRES;ARGS" ${ARGN})
  envhost_case(${name} EXIT ${BAD_EXIT} ARGS ${BAD_ARGS} REQUIRES ${BAD_REQUIRES} CHECKS --err "${BAD_ERR}")
endfunction()

set(RAMP ${EXAMPLES}/ramp.json)
# Standard input is read once: the commands that take several inputs refuse '-' twice, before reading.
envhost_bad(cli_standard_input_twice_to_save EXIT 2 ARGS save - ${RAMP} - -o ${WORK}/twice.tov
  ERR "^envhost: error: '-' is given 2 times: standard input is read once, so it can give one input. give '-' once$")
envhost_bad(cli_standard_input_twice_to_plot EXIT 2 ARGS plot - - -o -
  ERR "^envhost: error: '-' is given 2 times: ")
# Messages hold ';', which CMake reads as a list separator: '.' stands for it.
envhost_bad(cli_unknown_command_near EXIT 2 ARGS evaluate ${RAMP} 1
  ERR "^envhost: error: unknown command 'evaluate'. did you mean 'eval'[?] [(]'envhost --help' lists the commands[)]$")
envhost_bad(cli_unknown_command_far EXIT 2 ARGS frobnicate
  ERR "^envhost: error: unknown command 'frobnicate'. the commands are modules, eval, sample, plot, save, show, blocks, check, demo, export, import, fit ")
string(ASCII 27 ESCAPE)
envhost_bad(cli_unknown_command_escaped EXIT 2 ARGS "ev${ESCAPE}al"
  ERR "^envhost: error: unknown command 'ev\\\\u001Bal'")
envhost_bad(cli_unknown_option_near EXIT 2 ARGS sample ${RAMP} --setp 1
  ERR "^envhost: error: sample: unknown option '--setp'. did you mean '--step'[?]")
envhost_bad(cli_unknown_option_before_missing_argument EXIT 2 ARGS eval --no-heder
  ERR "^envhost: error: eval: unknown option '--no-heder'. did you mean '--no-header'[?]")
envhost_bad(cli_unexpected_argument EXIT 2 ARGS modules extra
  ERR "^envhost: error: modules: unexpected argument 'extra'")
envhost_bad(cli_option_wants_a_number EXIT 2 ARGS sample ${RAMP} --step x
  ERR "^envhost: error: sample: --step wants a number, not 'x'")
envhost_bad(cli_option_wants_a_finite_number EXIT 2 ARGS sample ${RAMP} --step inf
  ERR "^envhost: error: sample: --step wants a number, not 'inf': it is not a finite number [(]")
envhost_bad(cli_option_wants_a_value EXIT 2 ARGS sample ${RAMP} --from 0 --step
  ERR "^envhost: error: sample: --step wants a number: step between times")
envhost_bad(cli_option_wants_a_whole_number EXIT 2 ARGS plot ${RAMP} -o x.svg --width 1.5
  ERR "^envhost: error: plot: --width wants a whole number, not '1[.]5'")
envhost_bad(cli_missing_argument EXIT 2 ARGS eval
  ERR "^envhost: error: eval: CURVE is required: curve file")
envhost_bad(cli_missing_output EXIT 2 ARGS plot ${RAMP}
  ERR "^envhost: error: plot: --output is required: SVG file to write")
envhost_bad(cli_negative_record EXIT 2 ARGS show --record -1 ${WORK}/no-such-file.tov
  ERR "^envhost: error: show: --record wants a record number [(]0 for the first record[)], not '-1': records are counted from 0 ")
envhost_bad(cli_negative_record_to_export EXIT 2 ARGS export ${RAMP} --record -1 --format csv -o -
  ERR "^envhost: error: export: --record wants a record number [(]0 for the first record[)], not '-1': records are counted from 0 ")
envhost_bad(cli_record_not_a_number EXIT 2 ARGS eval ${RAMP} 1 --record 1x
  ERR "^envhost: error: eval: --record wants a record number [(]0 for the first record[)], not '1x' [(]'envhost eval --help' tells more[)]$")
# eval, sample and plot take a record as `show` does: the same refusals, the same words.
envhost_bad(cli_record_beyond_the_project EXIT 2 REQUIRES saved_two ARGS eval ${WORK}/two.tov 1 --record 2
  ERR "^envhost: error: there is no record 2 in .*two[.]tov: the project has 2 records$")
envhost_bad(cli_record_beyond_the_project_hint EXIT 2 REQUIRES projects ARGS sample ${PROJECTS}/known.tov --step 1 --record 5
  ERR "^envhost: hint: records count from 0, as `envhost blocks .*known[.]tov` numbers them$")
envhost_bad(cli_record_of_another_type EXIT 2 REQUIRES projects ARGS sample ${PROJECTS}/known.tov --step 1 --record 1
  ERR "^envhost: error: .*known[.]tov record 1 is a channel of type 0D15EA5E-1234-4321-8000-00000000BEEF, not an envelope$")
envhost_bad(cli_record_that_does_not_load EXIT 1 REQUIRES projects ARGS plot ${PROJECTS}/no-tcbs.tov --record 0 -o x.svg
  ERR "^envhost: error: .*no-tcbs[.]tov record 0: the envelope does not load as it is stored: no TCBS block: LoadChannel answers false. the keys are rebuilt ")
envhost_bad(cli_record_with_a_type_code_without_interpolator EXIT 1 REQUIRES projects ARGS eval ${PROJECTS}/bad-type.tov 5 --record 0
  ERR "^envhost: error: .*bad-type[.]tov record 0: the envelope does not load as it is stored: key 0: type code 7 names no interpolator: the loader leaves the key constant$")
envhost_bad(cli_record_damaged_check_hint EXIT 1 REQUIRES projects ARGS eval ${PROJECTS}/nan-frame.tov 5 --record 0
  ERR "^envhost: hint: `envhost check .*nan-frame[.]tov` lists all that is wrong with it$")
envhost_bad(cli_sample_without_keys_or_range EXIT 2 ARGS sample ${CURVES}/empty.json --step 1
  ERR "^envhost: error: '.*empty[.]json' has no keys, so there is no range to sample by default: give --from and --to$")
envhost_bad(cli_save_into_folder_name EXIT 1 ARGS save ${RAMP} -o ${WORK}/
  ERR "^envhost: error: cannot save project file '.*/': the name ends with '/', so it names a folder, not a file$")
envhost_bad(cli_save_onto_folder EXIT 1 ARGS save ${RAMP} -o ${WORK}
  ERR "^envhost: error: cannot save project file '.*work': it is a folder, not a file$")
envhost_bad(cli_plot_unwritable EXIT 1 ARGS plot ${RAMP} -o ${WORK}/no-such-folder/x.svg
  ERR "^envhost: error: cannot write '.*no-such-folder/x[.]svg': cannot create a temporary file beside it: No such file or directory$")

# What works now.
envhost_case(cli_version ARGS --version CHECKS --out "^envhost 1[.]0[.]0\n$")
envhost_case(cli_negative_times ARGS eval --no-header ${RAMP} -inf -.5 -5 -0 -nan CHECKS
  --out "^-inf,0\n-0[.]5,0\n-5,0\n-0[.]0,0\nnan,0\n$")
envhost_case(cli_negative_times_explained ARGS eval --explain ${RAMP} -inf CHECKS
  --out "^time -inf: at or before the first key: the first key's value$")
envhost_case(cli_negative_sample_range ARGS sample --no-header ${RAMP} --from -.5 --to 0 --step .25 CHECKS
  --out "^-0[.]5,0\n-0[.]25,0\n0,0\n$")
envhost_case(cli_sample_defaults_to_the_keys_range ARGS sample ${RAMP} --step 5 CHECKS
  --out "^time,value\n0,0\n5,5\n10,10\n15,10\n20,2[.]5\n$")
envhost_case(cli_sample_from_a_record ARGS sample --no-header ${WORK}/two.tov --record 1 --step 10 --from 10 --to 30
  REQUIRES saved_two CHECKS --out "^10,4\n20,2\n30,6\n$")
envhost_case(cli_eval_from_a_record ARGS eval --no-header ${WORK}/two.tov 15 --record 1 REQUIRES saved_two CHECKS
  --out "^15,2[.]775\n$")
envhost_case(cli_save_warns_of_a_timer_without_keys ARGS save ${CURVES}/timer-no-keys.json -o ${WORK}/timer.tov CHECKS
  --err "^envhost: warning: .*timer-no-keys[.]json: the timer \"main\" is not saved: an envelope without keys saves none of its blocks, so it loads back without a timer$")
envhost_case(cli_help_shows_the_new_options ARGS sample --help CHECKS
  --out "--record N" --out "-o,--output FILE" --out "--from NUMBER +First time [(]default: the first key's frame[)]")

# Writing files and standard output, pipes, interrupts and plots.
set(CHECK_OUTPUTS ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/check_outputs.py)
# Windows has no file size limit, no full device, no symbolic links that the replace follows
# and no signal sent from outside: the scenarios that need them are POSIX's.
set(scenarios pipes terminals bare_call plots)
if(NOT WIN32)
  list(APPEND scenarios failed_writes failed_standard_output failed_demo symbolic_links interrupted_write)
endif()
foreach(scenario ${scenarios})
  add_test(NAME envhost_outputs_${scenario}
    COMMAND ${CHECK_OUTPUTS} ${scenario} ${ENVHOST} ${EXAMPLES} ${WORK}/outputs-${scenario})
endforeach()
if(TEST envhost_outputs_interrupted_write)
  set_tests_properties(envhost_outputs_interrupted_write PROPERTIES TIMEOUT 120)
endif()
