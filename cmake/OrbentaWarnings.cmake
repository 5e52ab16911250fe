# Compile options shared by every target of the project.
add_library(orbenta_options INTERFACE)
target_compile_options(orbenta_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(ORBENTA_WERROR)
  target_compile_options(orbenta_options INTERFACE -Werror)
endif()
if(ORBENTA_SANITIZE)
  target_compile_options(orbenta_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                   -fno-sanitize-recover=undefined)
  target_link_options(orbenta_options INTERFACE -fsanitize=address,undefined)
endif()
if(ORBENTA_REPLACE_NEW)
  target_compile_definitions(orbenta_options INTERFACE ORBENTA_REPLACE_NEW=1)
endif()

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
