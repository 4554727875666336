# Installs the npm packages of the glTF checks into DIR with `npm ci`, from the package.json
# and package-lock.json copied there, once: a stamp holding the lock file's contents skips the
# install while the lock file stays the same.
# Usage: cmake -DNPM=npm -DDIR=folder -P npm_ci.cmake
file(READ ${DIR}/package-lock.json lock)
set(stamp ${DIR}/node_modules/.envhost-installed-lock)
if(EXISTS ${stamp})
  file(READ ${stamp} installed)
  if(installed STREQUAL lock)
    message(STATUS "npm packages already installed in ${DIR}")
    return()
  endif()
endif()
execute_process(COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error WORKING_DIRECTORY ${DIR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "npm ci in ${DIR} failed (${result}): the glTF checks need the npm registry once")
endif()
file(WRITE ${stamp} "${lock}")
