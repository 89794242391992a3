# The folders whose headers runtime/ may include; see cmake/check_includes.cmake.
vx_folder(runtime DEPS core)
