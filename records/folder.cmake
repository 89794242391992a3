# The folders whose headers records/ may include; see cmake/check_includes.cmake.
vx_folder(records DEPS core)
