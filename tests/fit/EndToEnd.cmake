# `envhost fit` end to end: from each kind of input, the written curve holds the tolerance at
# every sample when `envhost eval` evaluates it (check_fit.py), and the refusals exit with
# their codes and messages (run_case.py).
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(fit_work ${CMAKE_CURRENT_BINARY_DIR}/work)
set(fit_check ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/check_fit.py ${ENVHOST})
set(fit_run ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/tools/run_case.py)
set(fit_track ${CMAKE_CURRENT_SOURCE_DIR}/data/track.csv)
set(fit_examples ${PROJECT_SOURCE_DIR}/examples)
file(MAKE_DIRECTORY ${fit_work})

add_test(NAME fit_sample_table COMMAND ${fit_check} ${fit_track} 0.001 ${fit_work} --table --max-keys 30)
add_test(NAME fit_curve_file
  COMMAND ${fit_check} ${fit_examples}/demo-curve.json 0.0001 ${fit_work} --step 0.25 --max-keys 10)
add_test(NAME fit_any_components
  COMMAND ${fit_check} ${fit_track} 0.001 ${fit_work}/any --table --max-keys 30 --any-components)
add_test(NAME fit_key_csv COMMAND ${fit_check} ${fit_examples}/keys.csv 0.001 ${fit_work} --step 0.5
  --reference ${fit_work}/keys-imported.json)
add_test(NAME fit_import_key_csv COMMAND ${ENVHOST} import ${fit_examples}/keys.csv -o ${fit_work}/keys-imported.json)
set_tests_properties(fit_import_key_csv PROPERTIES FIXTURES_SETUP fit_keys)
set_tests_properties(fit_key_csv PROPERTIES FIXTURES_REQUIRED fit_keys)
add_test(NAME fit_save_project COMMAND ${ENVHOST} save ${fit_examples}/demo-curve.json -o ${fit_work}/demo.tov)
set_tests_properties(fit_save_project PROPERTIES FIXTURES_SETUP fit_project)
add_test(NAME fit_project_record COMMAND ${fit_check} ${fit_work}/demo.tov 0.001 ${fit_work} --step 1
  --reference ${fit_examples}/demo-curve.json)
set_tests_properties(fit_project_record PROPERTIES FIXTURES_REQUIRED fit_project)
add_test(NAME fit_import_glb COMMAND ${ENVHOST} import ${fit_examples}/animation.glb -o ${fit_work}/glb-imported.json)
set_tests_properties(fit_import_glb PROPERTIES FIXTURES_SETUP fit_glb)
add_test(NAME fit_glb COMMAND ${fit_check} ${fit_examples}/animation.glb 0.001 ${fit_work} --step 0.5
  --reference ${fit_work}/glb-imported.json)
set_tests_properties(fit_glb PROPERTIES FIXTURES_REQUIRED fit_glb)

# fit_case(NAME EXIT code ARGS fit arguments... CHECKS run_case options...)
function(fit_case name)
  cmake_parse_arguments(CASE "" "EXIT" "ARGS;CHECKS" ${ARGN})
  add_test(NAME fit_${name} COMMAND ${fit_run} --exit ${CASE_EXIT} ${CASE_CHECKS} -- ${ENVHOST} fit ${CASE_ARGS})
endfunction()

fit_case(report EXIT 0 ARGS ${fit_examples}/demo-curve.json --tolerance 0.0001 --step 0.25 --report -o -
  CHECKS --out "\"insertType\": \"hermite\""
         --err "^fit: 9 keys [(]2 constant, 2 linear, 5 hermite[)] from 401 samples of a curve file$"
         --err "^fit: largest error [0-9.e-]+ at frame [0-9.]+ [(]tolerance 0.0001[)]$" --err "^fit: [0-9.]+ s$")
fit_case(steps_become_constant_keys EXIT 0 ARGS ${fit_track} --tolerance 0.001 --report -o -
  CHECKS --out "\"frame\": 0, \"value\": 1, \"type\": \"constant\"" --err " constant, ")
fit_case(table_on_standard_input EXIT 0 ARGS - --tolerance 0.001 --report -o -
  CHECKS --stdin ${fit_track} --err "^fit: [0-9]+ keys [(].*[)] from 320 samples of a sample table$")
fit_case(negative_tolerance EXIT 2 ARGS ${fit_track} --tolerance -1 -o -
  CHECKS --err "^envhost: error: --tolerance must be a number from 0$")
fit_case(too_many_keys EXIT 1 ARGS ${fit_examples}/demo-curve.json --tolerance 0.0001 --step 0.25 --max-keys 2 -o -
  CHECKS --err "^envhost: error: the fit needs 9 keys, more than --max-keys 2$")
fit_case(step_of_a_table EXIT 2 ARGS ${fit_track} --tolerance 0.1 --step 1 -o -
  CHECKS --err "step belongs to curves and glTF. .*track.csv is read as a table of samples")
fit_case(unknown_column EXIT 2 ARGS ${fit_track} --tolerance 0.1 --columns time,height -o -
  CHECKS --err "track.csv:1: no column \"height\"")
fit_case(frames_out_of_order EXIT 2 ARGS ${fit_track} --tolerance 0.1 --columns position,time -o -
  CHECKS --err "does not come after the sample before it")
fit_case(record_of_a_curve EXIT 2 ARGS ${fit_examples}/demo-curve.json --tolerance 0.1 --record 0 -o -
  CHECKS --err "record belongs to a project file")
