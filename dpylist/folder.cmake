# The folders whose headers dpylist/ may include; see cmake/check_includes.cmake.
vx_folder(dpylist DEPS core records)
