# The folders whose headers graphics/ may include; see cmake/check_includes.cmake.
vx_folder(graphics DEPS core runtime)
