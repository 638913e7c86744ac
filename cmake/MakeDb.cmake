# Builds an SQLite database from the schema and seed scripts.
#   -DOUT=<file> -DSCHEMA=<schema.sql> -DSEED=<seed.sql> [-DONLY_IF_MISSING=ON] [-DFROM=<file>]
# With FROM the database is copied from an already built file; with ONLY_IF_MISSING an
# existing file (a user's data) is never touched.
if(ONLY_IF_MISSING AND EXISTS "${OUT}")
  return()
endif()
get_filename_component(dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
if(FROM)
  file(COPY_FILE "${FROM}" "${OUT}")
  return()
endif()
set(tmp "${OUT}.building")
file(REMOVE "${tmp}")
foreach(script IN ITEMS "${SCHEMA}" "${SEED}")
  execute_process(COMMAND sqlite3 -bail "${tmp}" INPUT_FILE "${script}"
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    file(REMOVE "${tmp}")
    message(FATAL_ERROR "Building the shipped database from ${script} failed: ${err}")
  endif()
endforeach()
file(RENAME "${tmp}" "${OUT}")
