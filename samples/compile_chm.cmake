# cmake -DCHMCMD=... -DSOURCE=<project folder> -DWORK=<scratch folder>
#       -DPROJECT=<name> -DOUTPUT=<file.chm> -P compile_chm.cmake
# Compiles <SOURCE>/<PROJECT>.hhp with chmcmd in a scratch copy, so that nothing is
# written into the source tree.
file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE}/ DESTINATION ${WORK})
execute_process(
  COMMAND ${CHMCMD} --no-html-scan ${PROJECT}.hhp
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE _status
  OUTPUT_VARIABLE _log
  ERROR_VARIABLE _log)
if(NOT _status EQUAL 0 OR NOT EXISTS ${WORK}/${PROJECT}.chm)
  message(FATAL_ERROR "chmcmd failed on ${PROJECT}.hhp:\n${_log}")
endif()
file(COPY_FILE ${WORK}/${PROJECT}.chm ${OUTPUT})
