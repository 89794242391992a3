# The folders whose headers regis/ may include; see cmake/check_includes.cmake.
vx_folder(regis DEPS core runtime graphics records)
