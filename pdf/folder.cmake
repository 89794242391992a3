# The folders whose headers pdf/ may include; see cmake/check_includes.cmake.
vx_folder(pdf DEPS core graphics printer)
# Page contents are compressed with zlib, a long page by worker threads.
# The folder's objects go into the driver's archive, so the archive carries
# the libraries to what links it.
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
target_link_libraries(vx_pdf PRIVATE ZLIB::ZLIB Threads::Threads)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL target_link_libraries vxdriver PUBLIC ZLIB::ZLIB Threads::Threads)
