# The bottom of the driver: it includes no other folder.
vx_folder(core)
