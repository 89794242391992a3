# The folders whose headers printer/ may include; see cmake/check_includes.cmake.
vx_folder(printer DEPS core runtime)
