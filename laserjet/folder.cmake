# The folders whose headers laserjet/ may include; see cmake/check_includes.cmake.
vx_folder(laserjet DEPS core graphics printer)
