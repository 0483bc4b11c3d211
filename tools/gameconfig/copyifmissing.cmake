# cmake -DSOURCE=file -DTARGET=file -P copyifmissing.cmake
if(NOT EXISTS "${TARGET}")
  configure_file("${SOURCE}" "${TARGET}" COPYONLY)
endif()
