# The folders whose headers svg/ may include; see cmake/check_includes.cmake.
vx_folder(svg DEPS core graphics printer)
