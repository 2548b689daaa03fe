# Fails when client/i18n/orvanel.ts is not what `lupdate` makes of the sources today: a text was added,
# changed or removed without running the lupdate target. Runs lupdate on a copy, never on the template.
set(copy ${SCRATCH}/orvanel-check.ts)
file(COPY_FILE ${TEMPLATE} ${copy})
execute_process(COMMAND ${LUPDATE} -ts ${copy} RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "lupdate failed")
endif()
file(READ ${TEMPLATE} expected)
file(READ ${copy} actual)
file(REMOVE ${copy})
if(NOT expected STREQUAL actual)
  message(FATAL_ERROR "client/i18n/orvanel.ts is out of date: run `cmake --build build/dev --target lupdate`")
endif()
