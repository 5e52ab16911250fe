# cmake -DSRC=... -DDST=... -P CopyData.cmake: mirrors Data/ beside the binaries.
file(MAKE_DIRECTORY "${DST}")
if(EXISTS "${SRC}")
  file(COPY "${SRC}/" DESTINATION "${DST}")
endif()
