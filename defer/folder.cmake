# The folders whose headers defer/ may include; see cmake/check_includes.cmake.
vx_folder(defer DEPS core runtime)
