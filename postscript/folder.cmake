# The folders whose headers postscript/ may include; see cmake/check_includes.cmake.
vx_folder(postscript DEPS core graphics printer)
